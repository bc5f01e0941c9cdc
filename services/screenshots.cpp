#include "services/screenshots.h"

#include <allegro.h>
#include <loadpng.h>
#include <unistd.h>

#include <cstdio>

#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"

int gScreenshotNumber;

namespace {

constexpr int QUARTER_TURN = 64;   // 256 to the turn

void formatScreenshotName (int number, char *name, size_t size)
{
    snprintf (name, size, "qiv%i.png", number);
}

// The first number from gScreenshotNumber on whose file does not exist yet.
void skipTakenNumbers (char *name, size_t size)
{
    for (;;)
    {
        formatScreenshotName (gScreenshotNumber, name, size);
        if (access (name, F_OK) != 0)
            return;
        gScreenshotNumber++;
    }
}

// The turned modes are saved upright: a quarter turn back about the centre.
BITMAP *captureTurnedScreen ()
{
    const int width = screen->w;
    const int height = screen->h;
    BITMAP *copy = create_bitmap_ex (8, width, height);
    if (!copy)
        return nullptr;
    BITMAP *upright = create_bitmap_ex (8, height, width);
    if (upright)
    {
        blit (screen, copy, 0, 0, 0, 0, width, height);
        clear_to_color (upright, 0);
        const int angle = gScreenMode == 4 ? -QUARTER_TURN : QUARTER_TURN;
        pivot_scaled_sprite (upright, copy, height / 2, width / 2, width / 2, height / 2,
                             itofix (angle), itofix (1));
    }
    destroy_bitmap (copy);
    return upright;
}

BITMAP *captureScreen ()
{
    BITMAP *copy = create_bitmap_ex (8, screen->w, screen->h);
    if (copy)
        blit (screen, copy, 0, 0, 0, 0, screen->w, screen->h);
    return copy;
}

}

void takeScreenshot ()
{
    if (!key[KEY_F12] || !screen)
        return;
    gPaused = 1;
    char name[32];
    skipTakenNumbers (name, sizeof name);
    get_palette (gScratchPalette);

    BITMAP *picture = (gScreenMode == 4 || gScreenMode == 5) ? captureTurnedScreen () : captureScreen ();
    if (picture)
    {
        // A file that cannot be written is not reported; the number advances all the same.
        save_png (name, picture, gScratchPalette);
        destroy_bitmap (picture);
    }
    gScreenshotNumber++;

    // One file per press: wait, without sleeping, for F12 to come up.
    while (key[KEY_F12])
        if (keyboard_needs_poll ())
            poll_keyboard ();
    gPaused = 0;
}
