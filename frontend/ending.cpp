/*
 * Plays the closing sequence, a run of pictures with a slice of the text rising over each.
 * runEnding enters, loops and leaves in that order, since entering loads the pictures that leaving
 * frees. gEnding holds the page and two counters, one timing the page change and one the rise of
 * the lines, while the total length is measured on gFrameCounter.
 */
#include "frontend/ending.h"

#include <allegro.h>
#include <cstring>

#include "common/controls.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/timing.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_pictures.h"
#include "services/font.h"
#include "services/input.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/screen_modes.h"
#include "services/startup.h"
#include "services/ticks.h"

const char *const ENDING_TEXT[ENDING_LINES] = {
    "Code",
    "The QIV Drosk Tavok team",
    " ",
    "Design/Graphics",
    "The QIV Drosk Tavok team",
    "The picture generator",
    "The sprite generator",
    "The level generator",
    "Game Design",
    "The QIV Drosk Tavok team",
    " ",
    "Level Design",
    "The QIV Drosk Tavok team",
    " ",
    "Music",
    "The QIV Drosk Tavok team",
    "The module generator",
    "Graphics, sound, input: Allegro",
    "And many others :)",
    "Module music: DUMB",
    "Special Thanks to",
    "Everyone who plays and tests",
    "The free software community",
    "And all fans!",
    "Thanks for playing!",
    " ",
    "The End",
};
const int ENDING_PAGE_FIRST_LINE[ENDING_PAGES + 1] = {0, 8, 17, 20, 24, ENDING_LINES};
EndingState gEnding;

namespace {

BITMAP *gEndingPictures[ENDING_PAGES];

const char *const PICTURE_PATHS[ENDING_PAGES] = {
    "png/system/endgame0.png", "png/system/endgame1.png", "png/system/endgame2.png",
    "png/system/endgame3.png", "png/system/endgame4.png",
};

constexpr int TICK_AFTER_PAGE_CHANGE = -4;
constexpr int RISE_TICKS_PER_PIXEL = 7;
constexpr int LINE_PITCH = 12;
constexpr int TEXT_ROW = 192;

// The controls as the keyboard reads them when the mouse or no device is
// chosen: else fire set by ENTER or Z would never clear.
void pollEndingInput ()
{
    const int controlType = gControlType;
    if (controlType == CONTROL_TYPE_MOUSE || controlType == CONTROL_TYPE_NONE)
        gControlType = CONTROL_TYPE_KEYBOARD;
    pollInput ();
    // The player's own choice is put back, so the switch lasts only for this poll.
    gControlType = controlType;
}

}

void runEnding ()
{
    enterEnding ();
    runScreenLoop (stepEnding, drawEndingFrame);
    leaveEnding ();
}

void enterEnding ()
{
    // Set on entry, so leaving early with fire or ESC still counts as completed.
    gGameCompleted = 1;
    playMusic ("mod/endgame.xm");
    loadSidebarImage ("png/system/sidebar_endgame2.png");
    for (int page = 0; page < ENDING_PAGES; page++)
        if (!gEndingPictures[page])
            gEndingPictures[page] = loadScreenPicture (PICTURE_PATHS[page]);
    // stepEnding tests the whole length on this counter, so a high count left from play could end
    // the sequence at once.
    gFrameCounter = 0;
    waitConfirmRelease ();
    resetTimerTicks ();
    gEnding = EndingState {0, 0, 0};
}

int stepEnding ()
{
    EndingState &ending = gEnding;
    ending.tick++;
    pollEndingInput ();
    ending.pageTick++;
    if (ending.tick > ENDING_PAGE_TICKS - 1)
    {
        ending.pageTick = 0;
        // Stopping at the last page also keeps page + 1 inside ENDING_PAGE_FIRST_LINE when
        // drawing.
        if (ending.page < ENDING_PAGES - 1)
            ending.page++;
        ending.tick = TICK_AFTER_PAGE_CHANGE;
        resetTimerTicks ();
        // runPendingSteps takes this step's tick after the reset.
        gTimerTicks = gTimerTicks + 1;
    }
    return gFrameCounter > ENDING_LAST_TICK || gInputFire || key[KEY_ESC];
}

void drawEndingFrame ()
{
    const EndingState &ending = gEnding;
    clear_to_color (gBackBuffer, 0);
    const int page = ending.page;
    if (gEndingPictures[page])
        blit (gEndingPictures[page], gBackBuffer, 0, 0, 0, 0, gEndingPictures[page]->w, gEndingPictures[page]->h);
    // At pageTick 700 the rise is 100, so the page's first line stands at y 200 and its third at
    // 224.
    const int rise = ending.pageTick / RISE_TICKS_PER_PIXEL;
    for (int line = ENDING_PAGE_FIRST_LINE[page]; line < ENDING_PAGE_FIRST_LINE[page + 1]; line++)
    {
        const int i = line - ENDING_PAGE_FIRST_LINE[page];
        // Centres the line on x 140 at 8 pixels a character: "The End" has 7, so it starts at 112.
        const int x = 140 - 4 * (int) strlen (ENDING_TEXT[line]);
        drawTextMasked (gBackBuffer, ENDING_TEXT[line], x, 300 - rise + LINE_PITCH * i, TEXT_ROW);
    }
    presentFrame ();
}

void leaveEnding ()
{
    // Taken by reference so that the null reaches the array: enterEnding loads only empty slots
    // and would otherwise keep a freed bitmap.
    for (BITMAP *&picture : gEndingPictures)
        if (picture)
        {
            destroy_bitmap (picture);
            picture = nullptr;
        }
    waitConfirmRelease ();
    resetPaletteAndFrame ();
}
