/*
 * Runs the title menu: an entry routine prepares the picture, pointer and counters, then the
 * screen loop is handed a step and a draw function until the step names another screen. The
 * keyboard cursor has no choosing path of its own: it moves the mouse pointer, and fire or the
 * button chooses the item under the hot spot. The step leaves the sampled pointer and hovered item
 * in gMainMenu, from which the frame is drawn. Entry must come first, since it loads the picture
 * that drawing uses and clears the noise layer.
 */
#include "frontend/main_menu.h"

#include <allegro.h>
#include <cstdlib>

#include "common/controls.h"
#include "common/demo_states.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/stage.h"
#include "common/settings.h"
#include "common/timing.h"
#include "frontend/new_game_choosers.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_pictures.h"
#include "frontend/screen_style.h"
#include "services/blitters.h"
#include "services/demo_file.h"
#include "services/font.h"
#include "services/input.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/random_table.h"
#include "services/screen_modes.h"
#include "services/settings_files.h"
#include "services/sound.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "session/hud.h"
#include "session/new_game.h"
#include "session/stage_start.h"

int gMenuCursor;
// Both start at zero, so the first visit places the pointer by gMenuCursor.
int gMenuPointerX;
int gMenuPointerY;
MainMenuState gMainMenu;
void (*gMainMenuEntryObserver) ();

namespace {

constexpr int OUTLINE_COLOUR = 15;
constexpr int OUTLINE_BLINK_COLOUR = 30;

// The pointer's corner for the keyboard cursor: the course row, or item i.
constexpr int CURSOR_POINTER_X = 77;
constexpr int COURSE_POINTER_Y = 128;
constexpr int ITEM_POINTER_Y = 144;
constexpr int ITEM_PITCH = 21;
// Where fire-chosen extras and options put the pointer: off the items.
constexpr int POINTER_AWAY = -8;

// The static: noise rows and even columns, the windows' rows in the frame,
// the noise row and column each window starts from.
constexpr int NOISE_ROWS = 164;
constexpr int NOISE_LAST_COLUMN = 94;
// Less NOISE_ROW_OFFSET, frame rows 183 to 299 read noise rows 42 to 158, inside the 164 that are
// filled.
constexpr int WINDOW_FIRST_ROW = 183;
constexpr int WINDOW_LAST_ROW = 299;
constexpr int NOISE_ROW_OFFSET = 141;
constexpr int LEFT_WINDOW_LAST_COLUMN = 64;
constexpr int RIGHT_WINDOW_FIRST_COLUMN = 222;
constexpr int RIGHT_WINDOW_LAST_COLUMN = 278;
// Frame columns 222 to 278 read noise columns 22 to 78. The offset must stay even, because odd
// noise columns are never filled.
constexpr int RIGHT_WINDOW_NOISE_OFFSET = 200;
const int STATIC_COLOURS[12] = {218, 226, 111, 184, 185, 237, 191, 112, 224, 225, 4, 252};

constexpr int PALETTE_REFRESH_STEPS = 60;

void placeCursorPointer ()
{
    // The course row needs its own value: the item formula would give 144 - 21 = 123 for cursor
    // -1, not 128.
    const int y = gMenuCursor == MENU_COURSE_ROW ? COURSE_POINTER_Y : ITEM_POINTER_Y + ITEM_PITCH * gMenuCursor;
    placePointer (CURSOR_POINTER_X, y);
}

void setCourse (int course)
{
    gCourse = course;
    loadHighScores ();
}

// Left and right change the course on the course row; up and down move the
// cursor. Returns with the latch set when a direction acted.
void stepKeyboardCursor ()
{
    MainMenuState &menu = gMainMenu;
    // Left and right take precedence: while either is held, up and down do nothing. They also
    // restart the idle count here, even when the latch blocks the change.
    if (gInputLeft || gInputRight)
    {
        menu.idleSteps = 0;
        if (!menu.latch)
        {
            menu.latch = 1;
            if (gMenuCursor == MENU_COURSE_ROW)
            {
                if (gInputLeft)
                    gCourse = 0;
                // Tested second, so with both directions held course 1 wins.
                if (gInputRight)
                    gCourse = 1;
                setCourse (gCourse);
                playMenuSound (SOUND_MOVE);
            }
        }
    }
    else if ((gInputDown || gInputUp) && !menu.latch)
    {
        if (gInputDown)
        {
            // The cursor runs in a ring of the course row and the items: down from 6 gives 7,
            // which becomes -1, and up from -1 gives -2, which becomes 6.
            gMenuCursor++;
            if (gMenuCursor == MENU_ITEMS)
                gMenuCursor = MENU_COURSE_ROW;
        }
        if (gInputUp)
        {
            gMenuCursor--;
            if (gMenuCursor == MENU_COURSE_ROW - 1)
                gMenuCursor = MENU_ITEMS - 1;
        }
        placeCursorPointer ();
        playMenuSound (SOUND_MOVE);
        menu.latch = 1;
    }
}

int itemBandHolds (int item, int hy)
{
    // Both limits are excluded: item 0 holds rows 151 to 167 and item 1 rows 172 to 188. The four
    // rows between belong to neither, so no two items match at once.
    return hy > 150 + ITEM_PITCH * item && hy < 168 + ITEM_PITCH * item;
}

int quitMenu ()
{
    playMenuSound (SOUND_CONFIRM);
    stopMusic ();
    drawScreenEffect (SCREEN_EFFECT_WIPE, WIPE_CLOSING_ROWS);
    return SCREEN_EXIT;
}

// A course game: the choices, then the run set up for the first stage.
int startCourseGame ()
{
    // The choices come before any run state is changed here, so a screen request raised during
    // them leaves through the return below with no game set up.
    chooseGameSettings ();
    if (gScreenRequest != SCREEN_NONE)
        return gScreenRequest;
    gBossRush = 0;
    gSingleLevelRun = 0;
    resetForNewGame ();
    // The stage list's position comes from resetForNewGame; one outside the list starts its first stage.
    const int index = gStageIndex >= 0 && gStageIndex < STAGE_LIST_SIZE ? gStageIndex : 0;
    startLevel (gStageLevels[index]);
    return SCREEN_PLAY;
}

int chooseItem (int item, int hx, int hy)
{
    // The hot spot is saved for enterMainMenu, which puts the pointer back there on the next
    // visit. Quitting saves nothing.
    if (item != MENU_ITEM_QUIT)
    {
        gMenuPointerX = hx;
        gMenuPointerY = hy;
    }
    // Brings the keyboard cursor to an item picked with the mouse, so that up and down continue
    // from it.
    gMenuCursor = item;
    switch (item)
    {
    case MENU_ITEM_START:
        playMenuSound (SOUND_CONFIRM);
        return startCourseGame ();
    case MENU_ITEM_LEVEL_SELECT:
        playMenuSound (SOUND_MOVE);
        return SCREEN_LEVEL_SELECT;
    case MENU_ITEM_EXTRAS:
    case MENU_ITEM_OPTIONS:
        playMenuSound (SOUND_MOVE);
        if (gInputFire)
            placePointer (POINTER_AWAY, POINTER_AWAY);
        return item == MENU_ITEM_EXTRAS ? SCREEN_EXTRAS : SCREEN_OPTIONS;
    case MENU_ITEM_HIGH_SCORES:
        playMenuSound (SOUND_MOVE);
        return SCREEN_HIGH_SCORES;
    case MENU_ITEM_CREDITS:
        playMenuSound (SOUND_MOVE);
        return SCREEN_CREDITS;
    default:
        return quitMenu ();
    }
}

void drawCourseRow ()
{
    rect (gBackBuffer, 88, 138, 137, 148, OUTLINE_COLOUR);
    drawTextMasked (gBackBuffer, "ARCADE", 89, 139, gCourse == 0 ? FONT_ROW_BRIGHT : FONT_ROW_PLAIN);
    rect (gBackBuffer, 139, 138, 158, 148, OUTLINE_COLOUR);
    drawTextMasked (gBackBuffer, "EX", 140, 139, gCourse == 1 ? FONT_ROW_BRIGHT : FONT_ROW_PLAIN);
}

void copyNoiseIntoWindow (int firstColumn, int lastColumn, int noiseOffset)
{
    // Fills the picture's colour-0 pixels and leaves the rest, so the artwork around and inside a
    // window survives. Rows are accessed as bytes, without clipping, so the columns must lie
    // within both bitmaps. For the right window, frame pixel (222, 183) takes noise pixel (22,
    // 42).
    for (int y = WINDOW_FIRST_ROW; y <= WINDOW_LAST_ROW; y++)
    {
        unsigned char *frameRow = gBackBuffer->line[y];
        const unsigned char *noiseRow = gLayerTemp->line[y - NOISE_ROW_OFFSET];
        for (int x = firstColumn; x <= lastColumn; x += 2)
            if (frameRow[x] == 0)
                frameRow[x] = noiseRow[x - noiseOffset];
    }
}

}

ScreenRequest runMainMenu ()
{
    if (gMainMenuEntryObserver)
        gMainMenuEntryObserver ();
    enterMainMenu ();
    return (ScreenRequest) runScreenLoop (stepMainMenu, drawMainMenuFrame);
}

void enterMainMenu ()
{
    BITMAP *picture = screenPicture (MENU_PICTURE_SLOT, "png/system/menu01.png");
    // A game ended by its tally or game over still has its demo open.
    closeDemoFile ();
    gDemoRecordState = DEMO_RECORDING_NONE;
    gDemoPlayback = 0;
    gBossRush = 0;
    gFrameCounter = 0;
    loadHighScores ();
    installLogicTimer (gFps);
    if (gMenuPointerX != 0 && gMenuPointerY != 0)
    {
        // The saved point is the hot spot while placePointer takes the corner, hence the
        // subtraction. Clearing it afterwards makes it serve one visit.
        placePointer (gMenuPointerX - POINTER_HOT_SPOT, gMenuPointerY - POINTER_HOT_SPOT);
        gMenuPointerX = 0;
        gMenuPointerY = 0;
    }
    else
        placeCursorPointer ();
    resetPaletteAndFrame ();
    clear_to_color (gBackBuffer, 0);
    // The static builds up in this layer from frame to frame, so whatever it held before would
    // show through the windows.
    clear_to_color (gLayerTemp, 0);
    if (gBackBuffer2x)
        clear_to_color (gBackBuffer2x, 0);
    blit (picture, gBackBuffer, 0, 0, 0, 0, picture->w, picture->h);
    presentFrame ();
    // Without this wait, the press that left the previous screen could choose an item at once. The
    // picture is presented first so that the menu is visible meanwhile, and the ticks are reset
    // afterwards because the wait has no fixed length.
    waitConfirmRelease ();
    resetTimerTicks ();
    gMainMenu.idleSteps = 0;
    gMainMenu.latch = 0;
    gMainMenu.hover = 0;
    gMainMenu.mouseX = mouse_x;
    gMainMenu.mouseY = mouse_y;
}

int stepMainMenu ()
{
    MainMenuState &menu = gMainMenu;
    serviceFrontEndFrame ();
    // The pointer and button as they stand now serve the whole step and the next frame.
    menu.mouseX = mouse_x;
    menu.mouseY = mouse_y;
    const int hx = pointerHotSpotX (menu.mouseX);
    const int hy = pointerHotSpotY (menu.mouseY);
    const int button = mouse_b & 1;
    menu.idleSteps++;

    // Counts logic steps, so the limit scales with the rate: at a gFps of 40 it would be 2,040
    // steps. Moving the mouse alone does not restart the count.
    if (menu.idleSteps >= MENU_IDLE_SECONDS * gFps)
    {
        stopMusic ();
        return SCREEN_INTRO;
    }

    // hx and hy were taken before this call, so a cursor move affects the hover from the next step
    // on. Down and fire in the same step choose the item the pointer was on before.
    stepKeyboardCursor ();
    if (gInputUp || gInputDown || gInputFire || button)
        menu.idleSteps = 0;
    if (!gInputUp && !gInputDown && !gInputLeft && !gInputRight)
        menu.latch = 0;

    // Columns 89 to 135 pick course 0 and 139 to 161 course 1; 136 to 138 pick neither. The wait
    // for release keeps a held button from repeating the change and its sound in each step. These
    // rows end above the first item's band, so the same click cannot also choose an item.
    if (button && hy >= 139 && hy < 148 && ((hx > 88 && hx <= 135) || (hx > 138 && hx <= 161)))
    {
        setCourse (hx <= 135 ? 0 : 1);
        playMenuSound (SOUND_CONFIRM);
        waitConfirmRelease ();
    }

    menu.hover = -1;
    if (hx > 88 && hx < 193)
        for (int item = 0; item < MENU_ITEMS; item++)
            if (itemBandHolds (item, hy))
            {
                menu.hover = item;
                if (button || gInputFire)
                    return chooseItem (item, hx, hy);
            }
    // Tested after the items, so a choice made in the same step wins over Escape.
    if (key[KEY_ESC])
        return quitMenu ();

    if (key[KEY_F1])
    {
        // The 800 x 600 mode with the frame at double size.
        gScreenMode = 0;
        setGraphicsMode (MODE_POLICY_FALL_BACK, 0);
        // Holds the step until F1 is up; otherwise a held key would set the mode again in every
        // step.
        while (key[KEY_F1])
            waitTurn ();
    }
    return SCREEN_NONE;
}

void drawMainMenuFrame ()
{
    BITMAP *picture = gPictures[MENU_PICTURE_SLOT];
    // The full redraw removes the last frame's outline and pointer and restores the windows'
    // colour-0 pixels, which the static needs in order to change.
    blit (picture, gBackBuffer, 0, 0, 0, 0, picture->w, picture->h);
    drawTextMasked (gBackBuffer, "TAVOK", 234, 122, FONT_ROW_BRIGHT);
    drawCourseRow ();
    const int item = gMainMenu.hover;
    if (item >= 0 && item < MENU_ITEMS)
        rect (gBackBuffer, 86, 148 + ITEM_PITCH * item, 195, 169 + ITEM_PITCH * item,
              gFrameCounter % 2 == 0 ? OUTLINE_COLOUR : OUTLINE_BLINK_COLOUR);
    // Drawn before the pointer, so that the pointer stays on top of the noise.
    drawMenuStatic ();
    if (gCursorImage)
        draw_sprite (gBackBuffer, gCursorImage, gMainMenu.mouseX - gScreenOffsetX, gMainMenu.mouseY - gScreenOffsetY);
    presentFrame ();
    if (gPaletteReady == 1 && gFrameCounter % PALETTE_REFRESH_STEPS == 0)
        set_palette (gGamePalette);
}

void drawMenuStatic ()
{
    // Each frame redraws about half of the dots: a value of 0 to 3 out of 0 to 7 draws, the others
    // leave the old dot. One takeRandomA value is used per dot either way, 48 columns by 164 rows
    // or 7,872 a frame, while the colour comes from rand and leaves that sequence alone.
    drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
    for (int y = 0; y < NOISE_ROWS; y++)
        for (int x = 0; x <= NOISE_LAST_COLUMN; x += 2)
            if (takeRandomA () % 8 < 4)
                putPixelMode (gLayerTemp, x, y, STATIC_COLOURS[rand () % 12]);
    // Allegro's rect follows the drawing mode too, so the next frame's outlines depend on this
    // return to solid.
    drawing_mode (DRAW_MODE_SOLID, nullptr, 0, 0);
    copyNoiseIntoWindow (0, LEFT_WINDOW_LAST_COLUMN, 0);
    copyNoiseIntoWindow (RIGHT_WINDOW_FIRST_COLUMN, RIGHT_WINDOW_LAST_COLUMN, RIGHT_WINDOW_NOISE_OFFSET);
}
