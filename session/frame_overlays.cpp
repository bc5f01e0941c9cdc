// What the play frame draws over the draw list: the interlude backdrop, the
// boss bar, the transition overlays, the state pictures, the demo labels, the
// frame rate and the mouse cross.
#include "session/game_frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "common/controls.h"
#include "common/definitions.h"
#include "common/demo_states.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "common/timing.h"
#include "services/blitters.h"
#include "services/font.h"
#include "services/saturate.h"
#include "session/draw_support.h"
#include "session/player_drawing.h"

namespace {

constexpr int INTERLUDE_PLAY_DEF = 6;      // + level id
constexpr int INTERLUDE_BACKDROP_WORD = 11;
constexpr int BLINK_SHOWN_BELOW = 31;
constexpr int BANNER_X = 5;
constexpr int BANNER_Y = 32;
constexpr int TITLE_Y = 60;
constexpr int DISSOLVE_ROWS = 80;
constexpr int BAR_TOP = 18;
constexpr int BAR_BOTTOM = 22;
constexpr int BAR_COLOUR = 41;
constexpr int FRAME_OUTER_COLOUR = 25;
constexpr int FRAME_INNER_COLOUR = 16;

// The fills of the interlude veil by the steps left: from the top of each
// band down, the levels of the maps laid one over another.
struct VeilBand
{
    // The band applies from this value of gInterlude upwards, until a higher band takes over.
    int lowest;
    int maps[7];
    // Keeps the unused zeros of maps away from mapOfLevel, whose default would turn them into
    // gTransMap128 fills.
    int count;
};

// Must stay in descending order, because drawInterludeBackdrop takes the first band whose lowest
// is not above the counter. At 480 that is the 476 band with four fills; from 400 down to 200
// there are none and the backdrop shows unveiled.
const VeilBand kVeil[] = {
    { 551, { 166, 141, 115, 90, 64, 38, 38 }, 7 },
    { 526, { 141, 115, 90, 64, 38, 38 }, 6 },
    { 501, { 115, 90, 64, 38, 38 }, 5 },
    { 476, { 90, 64, 38, 38 }, 4 },
    { 451, { 64, 38, 38 }, 3 },
    { 426, { 38, 38 }, 2 },
    { 401, { 38 }, 1 },
    { 200, {}, 0 },
    { 175, { 38 }, 1 },
    { 150, { 38 }, 1 },
    { 125, { 64 }, 1 },
    { 100, { 90 }, 1 },
    { 75, { 115 }, 1 },
    { 50, { 141 }, 1 },
    { 1, { 166 }, 1 },
};

COLOR_MAP *mapOfLevel (int level)
{
    switch (level)
    {
    case 38:
        return &gTransMap38;
    case 64:
        return &gTransMap64;
    case 90:
        return &gTransMap90;
    case 115:
        return &gTransMap115;
    case 141:
        return &gTransMap141;
    case 166:
        return &gTransMap166;
    default:
        return &gTransMap128;
    }
}

void drawPicture (int slot, int x, int y)
{
    if (BITMAP *picture = pictureInSlot (slot))
        drawMaskedSprite (gBackBuffer, picture, x, y);
}

void drawBlinking (int slot)
{
    if (gTransitionBlink < BLINK_SHOWN_BELOW)
        drawPicture (slot, BANNER_X, BANNER_Y);
}

// Text in a box of two frames, the text starting at x.
void drawFramedText (const char *text, int x)
{
    // Allows 8 pixels a character: "Get Ready!" at x = 100 gives right = 180, an inner frame from
    // 99 to 180 and an outer one from 98 to 181.
    int right = x + 8 * (int) strlen (text);
    rect (gBackBuffer, x - 2, TITLE_Y - 2, right + 1, TITLE_Y + 9, FRAME_OUTER_COLOUR);
    rect (gBackBuffer, x - 1, TITLE_Y - 1, right, TITLE_Y + 8, FRAME_INNER_COLOUR);
    drawText (gBackBuffer, text, x, TITLE_Y, 0);
}

// Fills the playfield from the top down to row gTransition and frays the edge over the 80 rows
// from there on. The title and the player are drawn afterwards so that they stay visible over the
// fill.
void drawStageStart ()
{
    rectfill (gBackBuffer, 0, -2, PLAYFIELD_WIDTH, gTransition, 15);
    // 280 numbers a row are drawn for every row, seen or not.
    for (int r = gTransition; r < gTransition + DISSOLVE_ROWS; r++)
        for (int x = 0; x < PLAYFIELD_WIDTH; x++)
        {
            int n = rand ();
            // The chance of a filled pixel falls with the distance from the edge: row gTransition
            // passes for every n, 20 rows lower 60 remainders of 80 pass, and 79 rows lower just
            // one. The row limits are needed because line[] is written directly, without clipping.
            if (r >= 1 && r <= PLAYFIELD_HEIGHT - 1 && r - gTransition <= n % DISSOLVE_ROWS)
                gBackBuffer->line[r][x] = 15;
        }
    drawBlinking (PICTURE_BEGIN);
    char title[STAGE_TITLE_SIZE];
    // Copies one character less than the buffer holds and adds the terminator, so strlen stops
    // inside title even if gStageTitle has none.
    memcpy (title, gStageTitle, STAGE_TITLE_SIZE - 1);
    title[STAGE_TITLE_SIZE - 1] = '\0';
    // Half of 8 pixels a character is 4, so a ten-character title starts 40 pixels left of the
    // middle.
    drawFramedText (title, PLAYFIELD_WIDTH / 2 - 4 * (int) strlen (title));
    gCircles[1].flicker = toggledFlicker (gCircles[1].flicker);
    gCircles[3].flicker = toggledFlicker (gCircles[3].flicker);
    if (gPlayerState != PLAYER_DESTROYED)
        drawPlayer ();
}

// Overwrites every playfield pixel with a random colour from 15 to 28, so nothing drawn there
// earlier shows through. The picture appears on about half of the frames, at random.
void drawTimeOut ()
{
    for (int y = 0; y < PLAYFIELD_HEIGHT; y++)
        for (int x = 0; x < PLAYFIELD_WIDTH; x++)
            gBackBuffer->line[y][x] = (unsigned char) (15 + rand () % 14);
    if (rand () % 2 == 0)
        drawPicture (PICTURE_TIME_OUT, BANNER_X, BANNER_Y);
}

void drawStatic ()
{
    // Set before the loop because blendPixel is given no map. The noise takes colours 15 to 24 and
    // is blended, not written over the picture as in drawTimeOut.
    color_map = &gTransMap64;
    for (int y = 0; y < PLAYFIELD_HEIGHT; y++)
        for (int x = 0; x < PLAYFIELD_WIDTH; x++)
            blendPixel (gBackBuffer, x, y, 15 + rand () % 10);
    drawPicture (PICTURE_STATIC, BANNER_X, BANNER_Y);
}

}

// Draws the backdrop first and the veil over it. A level without a valid record or picture still
// gets the veil.
void drawInterludeBackdrop ()
{
    int v = gInterlude;
    if (v < 1)
        return;
    int record = INTERLUDE_PLAY_DEF + gLevelId;
    if (record >= 0 && record < MAX_PLAY_DEFS)
        if (BITMAP *backdrop = pictureInSlot (gPlayDefs[record].words[INTERLUDE_BACKDROP_WORD]))
        {
            color_map = &gTransMap128;
            // Three copies stand 300 rows apart and move with the counter: at v = 350 their tops
            // are at -250, 50 and 350.
            drawBlendedSprite (gBackBuffer, backdrop, -gCameraX, v - 600);
            drawBlendedSprite (gBackBuffer, backdrop, -gCameraX, v - 300);
            drawBlendedSprite (gBackBuffer, backdrop, -gCameraX, v);
        }
    for (const VeilBand &band : kVeil)
    {
        if (v < band.lowest)
            continue;
        // Each pass blends over the result of the one before, so the fills add up.
        for (int i = 0; i < band.count; i++)
        {
            selectTranslucent (mapOfLevel (band.maps[i]));
            rectfill (gBackBuffer, 0, 0, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT, 15);
        }
        // Lower bands would match too, so the search has to stop at the first.
        break;
    }
    // The drawing mode is global to the library; left translucent, it would affect the shapes
    // drawn next.
    selectSolid ();
}

void drawBossBar ()
{
    if (!thingSlotInRange (gBossThing) || gInterlude != 0)
        return;
    const Thing &boss = gThings[gBossThing];
    // Written as !(max > 0) so that a NaN is refused along with zero and negatives, before the
    // division below.
    if (boss.hitPoints <= 0 || boss.state != STATE_NORMAL || !(boss.maxHitPoints > 0))
        return;
    // With 35 of 140 hit points the length is 280 / 140 * 35 = 70. The clamp keeps a boss with
    // more than its maximum from running past the playfield.
    int length = clampToRange (saturateToInt (280 / boss.maxHitPoints * boss.hitPoints), 0, PLAYFIELD_WIDTH);
    // Exactly a quarter already counts as low; from then on the bar changes colour with
    // gFrameParity.
    bool low = boss.hitPoints <= boss.maxHitPoints / 4;
    selectTranslucent (&gTransMap166);
    rectfill (gBackBuffer, 0, BAR_TOP, PLAYFIELD_WIDTH, BAR_BOTTOM, 16);
    rectfill (gBackBuffer, 0, BAR_TOP, 1 + length, BAR_BOTTOM, low && !gFrameParity ? 15 : BAR_COLOUR);
    rect (gBackBuffer, -1, BAR_TOP, PLAYFIELD_WIDTH + 1, BAR_BOTTOM, 15);
    selectSolid ();
}

void drawTransitionOverlay ()
{
    if (gTransition <= TRANSITION_OVER)
        return;
    switch (gTransitionType)
    {
    case TRANSITION_STAGE_START:
        drawStageStart ();
        return;
    case TRANSITION_STAGE_END:
        // The reverse of the stage start: the fill reaches from row gTransition down to the
        // bottom.
        rectfill (gBackBuffer, 0, gTransition, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT + 2, 15);
        drawBlinking (PICTURE_STAGE_CLEAR);
        return;
    case TRANSITION_BOSS_WARNING:
        // The picture is drawn on odd-parity frames only, while the framed text is drawn on each
        // one.
        if (gFrameParity == 1)
            drawPicture (PICTURE_BOSS_WARNING, BANNER_X, BANNER_Y);
        drawFramedText ("Get Ready!", 100);
        return;
    case TRANSITION_TIME_OUT:
        drawTimeOut ();
        return;
    case TRANSITION_BOSS_DOWN:
        drawStatic ();
        return;
    default:
        return;
    }
}

void drawStatePictures ()
{
    if (gLevelState < LEVEL_STATE_CONTINUE)
        drawPicture (PICTURE_GAME_OVER, 60, 120);
    // Comes after the game over picture, so the veil dims that too, while the pause picture is
    // drawn on top in solid mode. The continue state shows neither veil nor picture, even when
    // paused.
    if (gPaused == 1 && gLevelState != LEVEL_STATE_CONTINUE)
    {
        selectTranslucent (&gTransMap128);
        rectfill (gBackBuffer, 0, 0, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT, 16);
        selectSolid ();
        drawPicture (PICTURE_PAUSE, 0, 120);
    }
}

void drawDemoLabels ()
{
    // Playback is tested first, so at most one label appears.
    if (gDemoPlayback == 1)
        drawTextMasked (gBackBuffer, "demo playing", 183, 290, 0);
    else if (gDemoRecordState == DEMO_RECORDING_NAMED)
        drawTextMasked (gBackBuffer, "demo rec", 215, 290, 0);
}

void drawFrameRate ()
{
    if (gShowFps != 1)
        return;
    char text[32];
    snprintf (text, sizeof text, "%i/%i", gFpsShown, gLagRate);
    drawText (gBackBuffer, text, 0, 292, 0);
}

void drawMouseCross ()
{
    if (gControlType != CONTROL_TYPE_MOUSE)
        return;
    // Mouse positions are in screen coordinates; taking off the offset gives back buffer
    // coordinates, which may lie outside the buffer, hence the checked pixel calls.
    int x = mouse_x - gScreenOffsetX;
    int y = mouse_y - gScreenOffsetY;
    // The mouse point is the top of a three-pixel stem, with the arms one row below. Stem and arms
    // swap colours 15 and 16 with the frame parity, so the cross flickers.
    putPixelChecked (gBackBuffer, x, y, 15 + gFrameParity);
    putPixelChecked (gBackBuffer, x, y + 1, 15 + gFrameParity);
    putPixelChecked (gBackBuffer, x, y + 2, 15 + gFrameParity);
    putPixelChecked (gBackBuffer, x - 1, y + 1, 16 - gFrameParity);
    putPixelChecked (gBackBuffer, x + 1, y + 1, 16 - gFrameParity);
}
