/*
 * Draws the status bar over the top of the finished play frame and runs the closing wipe. The bar
 * is blended first, then icons, lives, shields, score and the mode's figures are printed over it.
 * Numbers pass through the shared gHudText, so each must be printed before the next is formatted.
 * The wipe is different in kind: it blocks inside its own loop, consuming ticks and presenting
 * frames itself until the bars meet.
 */
#include "session/hud.h"

#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/timing.h"
#include "services/font.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/saturate.h"
#include "services/ticks.h"

char gHudText[HUD_TEXT_SIZE];
void (*gWipeWaitHook) ();

namespace {

constexpr int BAR_RIGHT = 280;
constexpr int BAR_BOTTOM = 17;
constexpr int BAR_LINE_Y = 18;
constexpr int BAR_FILL_COLOUR = 16;
constexpr int BAR_LINE_COLOUR = 15;

constexpr int LIFE_ICON_SLOT = 10;
constexpr int SHIELD_ICON_SLOT = 11;
constexpr int MAX_ICONS_SHOWN = 5;   // more are one icon and a count
constexpr int ICON_X = 74;
constexpr int ICON_PITCH = 9;
constexpr int COUNT_X = 84;
constexpr int FIRST_LINE_Y = 1;
constexpr int SECOND_LINE_Y = 9;
constexpr int FIGURES_X = 120;
constexpr int RIGHT_EDGE = 279;
constexpr int HUD_FONT_ROW = 0;
constexpr int FIGURES_FONT_ROW = 64;

constexpr int CHAIN_BAR_X = 240;
constexpr int CHAIN_BAR_TOP = 11;
constexpr int CHAIN_BAR_BOTTOM = 16;
constexpr int CHAIN_BAR_STEPS_PER_PIXEL = 3;
constexpr int CHAIN_BAR_COLOUR = 41;
constexpr int COMBO_PER_CHAIN_POINT = 200;
constexpr int STEPS_PER_SECOND = 60;

constexpr int WIPE_MEETING_ROW = 159;   // a bar edge past it closes the frame

void printHud (const char *text, int x, int y, int row)
{
    drawTextMasked (gBackBuffer, text, x, y, row);
}

// Up to five icons in a row, else one icon and the count.
void drawStock (int count, int slot, int iconY, int countY)
{
    // The slot may be empty: the icons are then left out, but a count above five is still printed.
    BITMAP *icon = pictureInSlot (slot);
    // The reserve passed for the lives is gLives - 1, so with no lives left the count is negative
    // and nothing is drawn.
    if (count < 1)
        return;
    if (count <= MAX_ICONS_SHOWN)
    {
        // Three in stock stand at x 74, 83 and 92; six are one icon at 74 and "x6" at 84.
        for (int k = 0; k < count; k++)
            if (icon)
                draw_sprite (gBackBuffer, icon, ICON_X + ICON_PITCH * k, iconY);
        return;
    }
    if (icon)
        draw_sprite (gBackBuffer, icon, ICON_X, iconY);
    snprintf (gHudText, sizeof gHudText, "x%i", count);
    printHud (gHudText, COUNT_X, countY, HUD_FONT_ROW);
}

void drawOverdriveLine ()
{
    // The line has two readings. With no overdrive running it shows how full the gauge is: 30 of
    // 120 gives 25%. While it runs it shows the time left: 120 steps give 2 sec.
    if (gOverdriveTimer < 1)
    {
        // Saturated: a gauge maximum of 0 divides to no number or to infinity.
        const int percent = saturateToInt ((float) gGrazeGauge / (float) gGrazeGaugeMax * 100);
        snprintf (gHudText, sizeof gHudText, "OVERDRIVE:%i%%", percent);
    }
    else
        snprintf (gHudText, sizeof gHudText, "OVERDRIVE:%i sec.", saturateToInt (gOverdriveTimer / STEPS_PER_SECOND));
    printHud (gHudText, FIGURES_X, SECOND_LINE_Y, HUD_FONT_ROW);
}

void drawRightAligned (long long value, int y)
{
    snprintf (gHudText, sizeof gHudText, "%lli", value);
    // The start is found from the formatted length, so the text must be in gHudText first; each
    // further digit moves it one cell left of x 279.
    printHud (gHudText, RIGHT_EDGE - FONT_CELL * (int) strlen (gHudText), y, FIGURES_FONT_ROW);
}

// Doom shows the combo alone, on the second line. Massacre puts it on the first with a chain bar
// below: a timer of 90 fills x 240 to 270. The other modes print the chain's worth instead: a
// combo of 1000 with a timer of 30 gives 5 * 30 = 150, and a combo below 200 gives 0.
void drawModeFigures ()
{
    if (gGameMode == GAME_MODE_DOOM)
    {
        drawRightAligned (gCombo, SECOND_LINE_Y);
        return;
    }
    drawRightAligned (gCombo, FIRST_LINE_Y);
    if (gGameMode == GAME_MODE_MASSACRE)
        rectfill (gBackBuffer, CHAIN_BAR_X, CHAIN_BAR_TOP, CHAIN_BAR_X + gChainTimer / CHAIN_BAR_STEPS_PER_PIXEL,
                  CHAIN_BAR_BOTTOM, CHAIN_BAR_COLOUR);
    else
        drawRightAligned ((long long) (gCombo / COMBO_PER_CHAIN_POINT) * gChainTimer, SECOND_LINE_Y);
}

void closeWipeRows (int top, int bottom)
{
    // Only the rows newly closed are painted, and mirrored at the bottom: 6 to 12 from the top go
    // with 6 to 12 up from PLAYFIELD_HEIGHT.
    rectfill (gBackBuffer, 0, top, gPlayfieldWidth, bottom, 0);
    rectfill (gBackBuffer, 0, PLAYFIELD_HEIGHT - bottom, gPlayfieldWidth, PLAYFIELD_HEIGHT - top, 0);
}

void runClosingWipe (int rows)
{
    // With fewer than one row a step the edge would never pass the meeting row and the loop would
    // not end.
    if (rows < 1 || !gBackBuffer)
        return;
    int closed = 0;
    for (;;)
    {
        // The timer raises the counter under our feet: it is read afresh each time.
        while (gTimerTicks > 0)
        {
            // At 6 rows a step the edges run 6, 12 and so on to 156; the 27th, 162, is past 159
            // and returns before its tick is consumed.
            const int edge = closed + rows;
            closeWipeRows (closed, edge);
            // The fully closed frame is not presented.
            if (edge > WIPE_MEETING_ROW)
                return;
            consumeTimerTick ();
            pollMusic ();
            gDrawPending = 1;
            closed = edge;
        }
        if (gDrawPending == 1)
        {
            presentFrame ();
            // Cleared so that the same frame is not presented again while waiting for the next
            // tick.
            gDrawPending = 0;
        }
        else if (gWipeWaitHook)
            gWipeWaitHook ();
    }
}

}

void drawHud ()
{
    if (!gBackBuffer)
        return;
    color_map = &gTransMap128;
    drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill (gBackBuffer, 0, 0, BAR_RIGHT, BAR_BOTTOM, BAR_FILL_COLOUR);
    hline (gBackBuffer, 0, BAR_LINE_Y, BAR_RIGHT, BAR_LINE_COLOUR);
    // Back to solid, or the drawing that follows would be blended too; the bar and its line are
    // both drawn translucent.
    drawing_mode (DRAW_MODE_SOLID, nullptr, 0, 0);

    printHud ("LIVES:", 1, FIRST_LINE_Y, HUD_FONT_ROW);
    printHud ("R.SHIELD:", 1, SECOND_LINE_Y, HUD_FONT_ROW);
    // The lives in reserve: the ship in play is not shown.
    drawStock (gLives - 1, LIFE_ICON_SLOT, 0, FIRST_LINE_Y);
    drawStock (gShieldStock, SHIELD_ICON_SLOT, SECOND_LINE_Y, SECOND_LINE_Y);

    snprintf (gHudText, sizeof gHudText, "SCORE:%u", (unsigned) gScore);
    printHud (gHudText, FIGURES_X, FIRST_LINE_Y, HUD_FONT_ROW);
    if (gGameMode == GAME_MODE_ORIGINAL)
        drawOverdriveLine ();
    drawModeFigures ();
}

void drawScreenEffect (int type, int parameter)
{
    if (type == SCREEN_EFFECT_WIPE)
        runClosingWipe (parameter);
}
