/*
 * Switches the display between 8-bit screen modes and keeps the playfield offsets, doubled buffers
 * and palette in step. setGraphicsMode asks the driver through gSetGfxModeHook and passes an
 * accepted mode to finishMode. A mode set as asked leaves gScreenMode untouched, while the
 * fallback chain stores its pick there; clearPlayFrame reads it to choose its fill.
 * loadGamePalette fills gGamePalette, which finishMode applies again after a mode change.
 */
#include "services/screen_modes.h"

#include <allegro.h>

#include "common/file_errors.h"
#include "common/pictures.h"
#include "common/screen.h"
#include "common/settings.h"
#include "services/archive.h"
#include "services/fatal_errors.h"
#include "services/presenter.h"

int (*gSetGfxModeHook) (int card, int w, int h, int vw, int vh) = set_gfx_mode;

namespace {

constexpr int SIDEBAR_W = 60;
constexpr int OPAQUE_FILL_COLOUR = 16;
constexpr int SIDEBAR_PICTURE_SLOT = 25;
constexpr int AUTOMATIC_MODES = 4;   // the chain tries modes 0 to 3
constexpr int GRAPHICS_ERROR = 8;

struct ModeSize
{
    int width;
    int height;
};

// Indexed by mode number without a check, so requestMode takes 0 to 5 only.
constexpr ModeSize MODE_SIZES[6] = {
    { 800, 600 }, { 640, 480 }, { 512, 384 }, { 400, 300 }, { 800, 600 }, { 800, 600 },
};

bool isKnownMode (int mode)
{
    return mode >= 0 && mode <= 5;
}

bool isDoubleSizeMode (int mode)
{
    return mode == 0 || mode == 4 || mode == 5;
}

// The size the driver reports; a screen stood in by a test has no driver.
int screenWidth ()
{
    return gfx_driver ? SCREEN_W : (screen ? screen->w : 0);
}

int screenHeight ()
{
    return gfx_driver ? SCREEN_H : (screen ? screen->h : 0);
}

int requestMode (int mode)
{
    return gSetGfxModeHook (GFX_AUTODETECT, MODE_SIZES[mode].width, MODE_SIZES[mode].height, 0, 0);
}

// The memory of a new bitmap is undefined, hence the clearing; null is passed on when creation
// fails.
BITMAP *createCleared (int width, int height)
{
    BITMAP *bitmap = create_bitmap_ex (8, width, height);
    if (bitmap)
        clear_to_color (bitmap, 0);
    return bitmap;
}

// Takes the pointer by reference and nulls it, so a second call does nothing and finishMode's null
// tests know to create the buffer again.
void destroyIfPresent (BITMAP *&bitmap)
{
    if (bitmap)
        destroy_bitmap (bitmap);
    bitmap = nullptr;
}

// Runs only after a mode is accepted, because the offsets come from the new screen's size.
int finishMode (int mode)
{
    clearPlayFrame ();
    if (isDoubleSizeMode (mode))
    {
        // Half the doubled width is one PLAYFIELD_WIDTH: on an 800-pixel screen the left edge is
        // 400 - PLAYFIELD_WIDTH.
        gScreenOffsetX = screenWidth () / 2 - PLAYFIELD_WIDTH;
        gScreenOffsetY = screenHeight () / 2 - PLAYFIELD_HEIGHT;
        // A buffer kept from another double-size mode is reused as it is.
        if (!gBackBuffer2x)
            gBackBuffer2x = createCleared (2 * PLAYFIELD_WIDTH, 2 * PLAYFIELD_HEIGHT);
        if (!gSidebar2x)
            gSidebar2x = createCleared (2 * SIDEBAR_W, 2 * PLAYFIELD_HEIGHT);
    }
    else
    {
        gScreenOffsetX = screenWidth () / 2 - PLAYFIELD_WIDTH / 2;
        gScreenOffsetY = screenHeight () / 2 - PLAYFIELD_HEIGHT / 2;
        destroyIfPresent (gBackBuffer2x);
        destroyIfPresent (gSidebar2x);
    }
    gPaletteReady = 1;
    set_palette (gGamePalette);
    return mode;
}

}

int setGraphicsMode (int policy, int mode)
{
    // Allegro applies the colour depth at the next mode set, so this comes before the first
    // request.
    set_color_depth (8);
    if (isKnownMode (mode))
    {
        if (requestMode (mode) == 0)
            return finishMode (mode);
        if (policy == MODE_POLICY_EXACT)
            return -1;
        // Every other policy falls back to the chain, so the game never runs on without a screen.
    }
    // Largest first: 800x600, 640x480, 512x384, then 400x300. Mode -1 comes straight here.
    for (int chainMode = 0; chainMode < AUTOMATIC_MODES; chainMode++)
        if (requestMode (chainMode) == 0)
        {
            gScreenMode = chainMode;
            return finishMode (chainMode);
        }
    // No return value follows, so this call must not come back.
    exitWithError (GRAPHICS_ERROR, 0);
}

void clearPlayFrame ()
{
    if (!screen)
        return;
    acquire_screen ();
    // rectfill obeys the current drawing mode; one left translucent would blend with the old
    // pixels.
    drawing_mode (DRAW_MODE_SOLID, nullptr, 0, 0);
    const int x = gScreenOffsetX;
    const int y = gScreenOffsetY;
    if (gScreenMode == 0)
        rectfill (screen, x, y, x + 2 * PLAYFIELD_WIDTH, y + 2 * PLAYFIELD_HEIGHT, OPAQUE_FILL_COLOUR);
    else if (gScreenMode >= 1 && gScreenMode <= 3)
        rectfill (screen, x, y, x + PLAYFIELD_WIDTH, y + PLAYFIELD_HEIGHT, OPAQUE_FILL_COLOUR);
    else
        clear_to_color (screen, 0);
    release_screen ();
}

void loadGamePalette ()
{
    BITMAP *picture = loadImageObject (makeObjectName ("png/system/pal01.png"));
    // Only the palette is used.
    if (picture)
        destroy_bitmap (picture);
    // Colour 0 is forced to black before the copy, so areas cleared to 0 show black.
    gScratchPalette[0].r = 0;
    gScratchPalette[0].g = 0;
    gScratchPalette[0].b = 0;
    for (int k = 0; k < PAL_SIZE; k++)
    {
        gGamePalette[k].r = gScratchPalette[k].r;
        gGamePalette[k].g = gScratchPalette[k].g;
        gGamePalette[k].b = gScratchPalette[k].b;
    }
    set_palette (gGamePalette);
}

void resetPaletteAndFrame ()
{
    loadGamePalette ();
    clearPlayFrame ();
}

void loadSidebarImage (const char *path)
{
    // The slot is emptied first, so the old picture is freed before its pointer is overwritten.
    destroyIfPresent (gPictures[SIDEBAR_PICTURE_SLOT]);
    gPictures[SIDEBAR_PICTURE_SLOT] = loadImageObject (makeObjectName (path));
    if (!gPictures[SIDEBAR_PICTURE_SLOT])
        exitWithFileError (FILE_ERROR_NOT_FOUND, path);
    gSidebarTimer = SIDEBAR_FADE_START;
    // The next presented frame makes it 4 and redraws both panels.
    gSidebarFrameCount = 3;
}
