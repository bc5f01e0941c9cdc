// The ship: its circles' timers and flicker per drawn frame, the blink, the
// hit-box dots and the glow.
#include <allegro.h>
#include <gtest/gtest.h>

#include "services/blitters.h"
#include "services/circles.h"
#include "session/player_drawing.h"
#include "tests/session/render_world.h"
#include "tests/support/pictures.h"

namespace {

// Draws the ship with drawPlayer and compares the back buffer and the ship's globals with expected
// values. The fixture installs a test sprite and places the ship at 100, 200 before each test.
// Drawing itself changes state, namely circle timers, flicker and the flash flag, so the number of
// drawPlayer calls is part of what each test checks.
constexpr int SHIP_SLOT = 40;

class PlayerDrawing : public ::testing::Test
{
protected:
    // As a member it is constructed before SetUp runs, which needs it to install the picture.
    RenderWorld mWorld;
    BITMAP *mShip = nullptr;

    void SetUp () override
    {
        mShip = makeSprite (24, 32, 1);
        mWorld.setPicture (SHIP_SLOT, mShip);
        gPlayerPicture = SHIP_SLOT;
        gPlayerX = 100;
        gPlayerY = 200;
        gPlayerZ = 0;
        // Ship circle i uses entry i of gCircles, so the tests can set a ship's circle up directly
        // there.
        for (int i = 0; i < PLAYER_CIRCLES; i++)
            gPlayerCircles[i] = i;
    }
};

// Frames in which the ship's circle 2 showed, out of `frames` drawn.
int framesShown (int timer, int frames)
{
    gCircles[2] = Circle{};
    // The offset counts from the ship's corner: 100 + 12 and 200 + 40 give the pixel at column
    // 112, row 240 that is sampled below.
    gCircles[2].x = 12;
    gCircles[2].y = 40;
    gCircles[2].size = 140;
    gCircles[2].coreColour = 250;
    gCircles[2].haloColour = 251;
    gCircles[2].timer = timer;
    int shown = 0;
    for (int f = 0; f < frames; f++)
    {
        // Cleared before every draw, or a core pixel left from an earlier frame would be counted
        // again.
        gBackBuffer->line[240][112] = 0;
        drawPlayer ();
        shown += gBackBuffer->line[240][112] == 250;
    }
    return shown;
}

TEST_F (PlayerDrawing, circleTimersCountDrawnFramesAndPermanentOnesStay)
{
    EXPECT_EQ (framesShown (3, 10), 3);
    // A timer that runs out rests at -1, the hidden state, while -2 shows the circle for good and
    // is never counted down.
    EXPECT_EQ (gCircles[2].timer, -1);
    EXPECT_EQ (framesShown (-2, 10), 10);
    EXPECT_EQ (gCircles[2].timer, -2);
    EXPECT_EQ (framesShown (-1, 10), 0);
    EXPECT_EQ (framesShown (1, 10), 1);
}

TEST_F (PlayerDrawing, flickerTogglesOnEveryDrawnFrame)
{
    gCircles[0] = Circle{};
    gCircles[0].timer = -2;
    // Starts at neither of the two toggled values; the first draw must bring it to 1.
    gCircles[0].flicker = 7;
    const int expected[] = { 1, 2, 1, 2 };
    for (int f : expected)
    {
        drawPlayer ();
        EXPECT_EQ (gCircles[0].flicker, f);
    }
}

TEST_F (PlayerDrawing, blinkOnOddStepsDrawsOnlyTheRings)
{
    BitmapPtr before = cloneBitmap (gBackBuffer);
    gPlayerBlink = 5;
    gFrameParity = 1;
    gCircles[0] = Circle{};
    gCircles[0].timer = 3;
    drawPlayer ();
    EXPECT_TRUE (samePixels (before.get (), gBackBuffer));
    // A skipped frame must not use up circle time, so the timer keeps its 3.
    EXPECT_EQ (gCircles[0].timer, 3);

    gBlastRings[1] = BlastRing{ 0, 0, 30 };
    BitmapPtr expected = cloneBitmap (gBackBuffer);
    drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
    // The ring is centred on the 24 by 32 sprite: 100 + 12 and 200 + 16.
    fillCircle (expected.get (), 112, 216, 21, 53);
    solid_mode ();
    drawPlayer ();
    EXPECT_EQ (firstDifference (expected.get (), gBackBuffer), "");
}

TEST_F (PlayerDrawing, shipAndHitboxDotsByColourCycle)
{
    // The colour changes at each multiple of 3 listed; 18 and -3, past either end, give the same
    // 15 as 0.
    const std::pair<int, int> cases[] = { { 0, 15 }, { 3, 223 }, { 6, 100 }, { 9, 76 }, { 12, 11 }, { 15, 52 }, { 18, 15 }, { -3, 15 } };
    gGameMode = 2;   // no glow outside Original
    for (const auto &[cycle, colour] : cases)
    {
        // Repainted for each case, because the previous one left its ship in the buffer.
        paintPattern (gBackBuffer);
        BitmapPtr expected = cloneBitmap (gBackBuffer);
        draw_sprite (expected.get (), mShip, 100, 200);
        for (int j = 1; j <= 2; j++)
            for (int i = 1; i <= 2; i++)
                putpixel (expected.get (), 110 + i, 216 + j, colour);
        // Outlines the two-by-two centre in colour 3, leaving the four corners of the block
        // untouched.
        for (const auto &dot : { std::pair{ 1, 0 }, { 2, 0 }, { 0, 1 }, { 3, 1 }, { 0, 2 }, { 3, 2 }, { 1, 3 }, { 2, 3 } })
            putpixel (expected.get (), 110 + dot.first, 216 + dot.second, 3);
        gHitboxColourCycle = cycle;
        drawPlayer ();
        EXPECT_EQ (firstDifference (expected.get (), gBackBuffer), "") << "cycle " << cycle;
    }
}

TEST_F (PlayerDrawing, grazeGlowIsDrawnOnceInOriginalMode)
{
    gGameMode = 0;
    gPlayerFlash = 1;
    BitmapPtr plain = cloneBitmap (gBackBuffer);
    draw_sprite (plain.get (), mShip, 100, 200);
    drawPlayer ();
    EXPECT_EQ (gPlayerFlash, 0);
    BitmapPtr glowing = cloneBitmap (gBackBuffer);
    // Both draws start from the same background, so the flash is the only difference between them.
    paintPattern (gBackBuffer);
    drawPlayer ();
    EXPECT_FALSE (samePixels (glowing.get (), gBackBuffer)) << "the glow shows once";
    // Beside the ship's first opaque pixel the glow blended once through the 64-level map.
    int x = 100, y = 201;
    // Painting over the ship leaves the bare background, which the lookup needs as the colour
    // under the glow; a second blend would give another value.
    paintPattern (plain.get ());
    EXPECT_EQ (glowing->line[y][x], gTransMap64.data[15][plain->line[y][x]]);
}

}
