/*
 * Draws the ship with its circles, glow, hitbox marker, armour rings and blast rings, in that
 * order, so later parts cover earlier ones. Most flashing effects come from gFrameParity, which
 * selects other radii, colours or drawing orders on alternate frames. Drawing also changes state:
 * circle timers and flicker advance here and a pending flash is used up, so an extra call would
 * speed these effects up.
 */
#include "session/player_drawing.h"

#include <allegro.h>

#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/things.h"
#include "services/blitters.h"
#include "services/circles.h"
#include "services/saturate.h"
#include "session/draw_support.h"

namespace {

constexpr int MAX_SHIP_CIRCLE_RADIUS = 55;
constexpr int DOT_FRAME_COLOUR = 3;
constexpr int GLOW_COLOUR = 15;

const int kHitboxColours[] = { 15, 223, 100, 76, 11, 52 };

// The ship's centre on the screen.
int centreX ()
{
    return saturateToInt (gPlayerX + 12 - gCameraX);
}

int centreY ()
{
    return saturateToInt (gPlayerY + 16);
}

void drawShipCircles ()
{
    static const int kEvenOrder[PLAYER_CIRCLES] = { 0, 1, 2, 3 };
    static const int kOddOrder[PLAYER_CIRCLES] = { 1, 0, 2, 3 };
    // Swapping the first two circles on alternate frames lets each of them lie on top in turn
    // where they overlap.
    const int *order = gFrameParity ? kOddOrder : kEvenOrder;
    for (int i = 0; i < PLAYER_CIRCLES; i++)
    {
        int record = gPlayerCircles[order[i]];
        // Unused entries hold -1 and are rejected before gCircles is indexed.
        if (!circleInRange (record) || gCircles[record].timer == CIRCLE_TIMER_FREE)
            continue;
        Circle &circle = gCircles[record];
        // Size is scaled by the ship's depth, then divided by 6. If the divisor comes to 256, size
        // 18 gives 3, and a flicker of 1 makes it 4.
        int radius = saturateToInt (((circle.size - 140) * 256.0f / perspectiveDivisor (gPlayerZ + 256) + 140) / 6)
                     + circle.flicker;
        if (circle.layer == 0 && radius >= 1 && radius <= MAX_SHIP_CIRCLE_RADIUS)
        {
            int x = saturateToInt (gPlayerX + circle.x - gCameraX);
            int y = saturateToInt (gPlayerY + circle.y);
            fillCircle (gBackBuffer, x, y, radius, circle.coreColour);
            drawCircleOutline (gBackBuffer, x, y, radius, circle.haloColour);
        }
        // The timer runs even when the radius kept the circle from being drawn. Reaching 0 becomes
        // CIRCLE_TIMER_FREE, which skips the circle from the next frame on.
        if (circle.timer != CIRCLE_TIMER_PERMANENT)
        {
            circle.timer--;
            if (circle.timer == 0)
                circle.timer = CIRCLE_TIMER_FREE;
        }
        circle.flicker = toggledFlicker (circle.flicker);
    }
}

void drawShipGlow (BITMAP *ship)
{
    // Overdrive takes precedence, so a flash requested meanwhile stays pending until the overdrive
    // ends.
    if (gOverdriveTimer > 0)
        color_map = &gTransMap128;
    else if (gPlayerFlash == 1)
    {
        color_map = &gTransMap64;
        // Cleared on use, so one request lights one frame.
        gPlayerFlash = 0;
    }
    else
        return;
    selectTranslucent ();
    drawPictureOutline (gBackBuffer, ship, gPlayerX - gCameraX, gPlayerY, GLOW_COLOUR);
    selectSolid ();
}

void drawHitboxDots ()
{
    int px = saturateToInt (gPlayerX + 10 - gCameraX);
    int py = saturateToInt (gPlayerY + 16);
    // The counter runs from 0 to 17, so each of the six colours shows for three steps.
    int cycle = gHitboxColourCycle / 3;
    int colour = cycle >= 1 && cycle <= 5 ? kHitboxColours[cycle] : kHitboxColours[0];
    for (int j = 1; j <= 2; j++)
        for (int i = 1; i <= 2; i++)
            putPixelChecked (gBackBuffer, px + i, py + j, colour);
    // Eight dots around the 2 by 2 centre, with the four corners left out.
    static const int kFrame[][2] = { { 1, 0 }, { 2, 0 }, { 0, 1 }, { 3, 1 }, { 0, 2 }, { 3, 2 }, { 1, 3 }, { 2, 3 } };
    for (const auto &dot : kFrame)
        putPixelChecked (gBackBuffer, px + dot[0], py + dot[1], DOT_FRAME_COLOUR);
}

// The three radii are one pixel larger when the parity is set, which makes the rings pulse.
void drawArmourRings ()
{
    int x = centreX ();
    int y = centreY ();
    int odd = gFrameParity;
    drawCircleOutline (gBackBuffer, x, y, odd ? 16 : 15, 15);
    drawCircleOutline (gBackBuffer, x, y, odd ? 15 : 14, 11);
    drawCircleOutline (gBackBuffer, x, y, odd ? 17 : 16, 11);
}

void drawBlastRings ()
{
    int x = centreX ();
    int y = centreY ();
    for (const BlastRing &ring : gBlastRings)
    {
        if (ring.state == BLAST_RING_FREE)
            continue;
        int radius = saturateToInt (ring.radius);
        if (!gFrameParity)
        {
            static const int kRingColours[] = { 15, 15, 11, 11, 9, 9 };
            // Six nested outlines form a band running inward from the radius, and the copy one
            // pixel higher thickens it. The band shows only on frames with parity 0; the inner
            // disc is drawn on both, in alternating colours.
            for (int k = 0; k < 6; k++)
            {
                drawCircleOutline (gBackBuffer, x, y, radius - k, kRingColours[k]);
                drawCircleOutline (gBackBuffer, x, y - 1, radius - k, kRingColours[k]);
            }
        }
        selectTranslucent ();
        fillCircle (gBackBuffer, x, y, radius - 9, gFrameParity ? 53 : 9);
        selectSolid ();
    }
}

}

int toggledFlicker (int flicker)
{
    // Any value other than 1 becomes 1, so a circle set up with 0 joins the 1, 2 alternation after
    // its first frame.
    return flicker == 1 ? 2 : 1;
}

void drawPlayer ()
{
    BITMAP *ship = pictureInSlot (gPlayerPicture);
    // On hidden frames the ship's circles are skipped too, so their timers and flicker stand
    // still. The blast rings are drawn regardless, as they must not blink with the ship.
    if ((gPlayerBlink > 0 && gFrameParity) || !ship)
    {
        drawBlastRings ();
        return;
    }
    drawShipCircles ();
    if (gGameMode == GAME_MODE_ORIGINAL)
        drawShipGlow (ship);
    drawMaskedSprite (gBackBuffer, ship, saturateToInt (gPlayerX - gCameraX), saturateToInt (gPlayerY));
    drawHitboxDots ();
    if (gArmourHitTimer != 0)
        drawArmourRings ();
    drawBlastRings ();
}
