// The overlays of a play frame against the library's translucent rectfill
// with the same maps, the transitions' random draws against a model, and the
// whole frame: draw-list dispatch and nothing written that logic reads.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/blitters.h"
#include "services/circles.h"
#include "services/font.h"
#include "common/random_table.h"
#include "services/geometry.h"
#include "services/random_table.h"
#include "session/game_frame.h"
#include "session/hud.h"
#include "tests/session/render_world.h"
#include "tests/support/pictures.h"

namespace {

// Each test draws the picture it expects into mExpected with plain library calls, runs the code
// under test on gBackBuffer, and compares the two. Both bitmaps must hold the same pixels
// beforehand, because a translucent draw mixes with what lies under it; tests that draw more than
// once therefore repaint or clone again between cases.
class GameFrame : public ::testing::Test
{
protected:
    RenderWorld mWorld;
    BitmapPtr mExpected;

    // mWorld is a member, so it is already constructed when SetUp runs and the clone copies the
    // frame as that world left it.
    void SetUp () override { mExpected = cloneBitmap (gBackBuffer); }

    void expectFrame (const char *what)
    {
        EXPECT_EQ (firstDifference (mExpected.get (), gBackBuffer), "") << what;
    }
};

// Reference for a translucent fill: the library blends through the global color_map, and both
// corners are included. solid_mode comes last so that later plain rectfill and rect calls stay
// opaque; color_map itself stays set to the given map.
void transFill (BITMAP *bmp, COLOR_MAP *map, int x1, int y1, int x2, int y2, int colour)
{
    color_map = map;
    drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill (bmp, x1, y1, x2, y2, colour);
    solid_mode ();
}

// Finds a map by the level it was built for, and gives null when no map has that level, so the
// levels named in a test must be among renderMaps.
COLOR_MAP *levelMap (int level)
{
    for (const NamedMap &named : renderMaps ())
        if (named.seed == level)
            return named.map;
    return nullptr;
}

TEST_F (GameFrame, interludeVeilMatchesTheLibrarysTranslucentFills)
{
    struct Case
    {
        int steps;
        std::vector<int> levels;
    };
    // The levels are listed in drawing order. From 600 down to 400 the stack thins: 501 still
    // takes five fills, 500 only four, 425 one and 400 none. Nothing is drawn at 400 or 200; below
    // 200 a single fill grows from 38 at 199 to 166 at 49, and from 0 down there is none again.
    // Neighbouring counts such as 501 and 500, or 75 and 74, pin the exact step of a change.
    const Case cases[] = {
        { 600, { 166, 141, 115, 90, 64, 38, 38 } }, { 576, { 166, 141, 115, 90, 64, 38, 38 } },
        { 550, { 141, 115, 90, 64, 38, 38 } },     { 501, { 115, 90, 64, 38, 38 } },
        { 500, { 90, 64, 38, 38 } },               { 451, { 64, 38, 38 } },
        { 426, { 38, 38 } },                       { 425, { 38 } },
        { 400, {} },                               { 200, {} },
        { 199, { 38 } },                           { 150, { 38 } },
        { 149, { 64 } },                           { 100, { 90 } },
        { 75, { 115 } },                           { 74, { 141 } },
        { 49, { 166 } },                           { 10, { 166 } },
        { 0, {} },                                 { -5, {} },
    };
    for (const Case &c : cases)
    {
        paintPattern (gBackBuffer);
        paintPattern (mExpected.get ());
        gInterlude = c.steps;
        // Each fill blends over the result of the one before, so a repeated 38 darkens twice and
        // may not be merged into one.
        for (int level : c.levels)
            transFill (mExpected.get (), levelMap (level), 0, 0, 280, 300, 15);
        drawInterludeBackdrop ();
        SCOPED_TRACE (testing::Message () << "interlude " << c.steps);
        expectFrame ("");
    }
}

TEST_F (GameFrame, interludeBackdropScrollsThreeTranslucentCopies)
{
    BITMAP *backdrop = makeSprite (280, 300, 3);
    mWorld.setPicture (40, backdrop);
    gLevelId = 2;
    // The record is borrowed from a shared table and put back at the end of the test.
    PlayDef saved = gPlayDefs[8];
    gPlayDefs[8].words[11] = 40;
    // 300 lies between the 400 and 200 of the veil test, which expect no fill, so only the
    // backdrop shows here.
    gInterlude = 300;
    gCameraX = 50;
    RLE_SPRITE *rle = get_rle_sprite (backdrop);
    color_map = &gTransMap128;
    // The copies lie one backdrop height of 300 apart, and the camera's 50 moves them left to x =
    // -50.
    for (int y : { -300, 0, 300 })
        draw_trans_rle_sprite (mExpected.get (), rle, -50, y);
    destroy_rle_sprite (rle);
    drawInterludeBackdrop ();
    expectFrame ("backdrop");

    // A slot outside the table, or one not loaded, shows no backdrop.
    for (int slot : { -1, 64, 41, 1000000 })
    {
        // The clone only supplies a bitmap of the right size; it is then repainted with the same
        // pattern, so the comparison shows that the call changed no pixel. Slot 41 is the
        // neighbour of the one slot this test fills.
        paintPattern (gBackBuffer);
        gPlayDefs[8].words[11] = slot;
        drawInterludeBackdrop ();
        BitmapPtr plain = cloneBitmap (gBackBuffer);
        paintPattern (plain.get ());
        EXPECT_EQ (firstDifference (plain.get (), gBackBuffer), "") << "slot " << slot;
    }
    // No pixels are compared here: the call only has to return.
    gLevelId = 40;   // a record outside the table
    drawInterludeBackdrop ();
    gPlayDefs[8] = saved;
    gLevelId = 0;
}

TEST_F (GameFrame, bossBarLengthAndFlashByHitPoints)
{
    struct Case
    {
        float hitPoints, maxHitPoints;
        int state, parity, interlude;
        bool drawn;
        int length, colour;
    };
    // The length is 280 * hitPoints / maxHitPoints, cut to a whole number and held to 280: 26 of
    // 100 gives 72.8, so 72, and 300 of 100 gives 280. At a quarter or less the colour alternates
    // with parity, 15 on even frames and 41 on odd ones; 26 of 100 is just above and stays 41. No
    // hit points, a maximum of zero or less, a non-zero state or a running interlude means no bar.
    const Case cases[] = {
        { 100, 100, 0, 0, 0, true, 280, 41 },  { 25, 100, 0, 0, 0, true, 70, 15 },   { 25, 100, 0, 1, 0, true, 70, 41 },
        { 26, 100, 0, 0, 0, true, 72, 41 },    { 50, 200, 0, 0, 0, true, 70, 15 },   { 300, 100, 0, 1, 0, true, 280, 41 },
        { 0, 100, 0, 0, 0, false, 0, 0 },      { 50, 100, 1, 0, 0, false, 0, 0 },    { 50, 100, 0, 0, 5, false, 0, 0 },
        { 50, 0, 0, 0, 0, false, 0, 0 },       { 50, -10, 0, 0, 0, false, 0, 0 },
    };
    for (const Case &c : cases)
    {
        // A fresh world for every case hides the fixture's own, and the expected frame is cloned
        // again from it.
        RenderWorld world;
        mExpected = cloneBitmap (gBackBuffer);
        Thing &boss = world.makeThing (77, FIRST_TEST_TYPE, 0, 0, 0);
        boss.hitPoints = c.hitPoints;
        boss.maxHitPoints = c.maxHitPoints;
        boss.state = c.state;
        gBossThing = 77;
        gFrameParity = c.parity;
        gInterlude = c.interlude;
        if (c.drawn)
        {
            // The order counts, since all three layers blend: the full-width trough, the bar on
            // top, then the outline. The right edge is included, so a length of 70 reaches x = 71.
            transFill (mExpected.get (), &gTransMap166, 0, 18, 280, 22, 16);
            transFill (mExpected.get (), &gTransMap166, 0, 18, 1 + c.length, 22, c.colour);
            color_map = &gTransMap166;
            drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
            rect (mExpected.get (), -1, 18, 281, 22, 15);
            solid_mode ();
        }
        drawBossBar ();
        SCOPED_TRACE (testing::Message () << "hp " << c.hitPoints << "/" << c.maxHitPoints << " parity " << c.parity);
        expectFrame ("");
    }
    // Slots meant to hold no boss; nothing is compared, the call only has to return.
    for (int slot : { -1, 4096, -7 })
    {
        gBossThing = slot;
        drawBossBar ();
    }
}

TEST_F (GameFrame, pauseVeilsThePlayfieldUnlessTheContinuePromptShows)
{
    BITMAP *pause = makeSprite (200, 40, 2);
    mWorld.setPicture (9, pause);
    gPaused = 1;
    transFill (mExpected.get (), &gTransMap128, 0, 0, 280, 300, 16);
    draw_sprite (mExpected.get (), pause, 0, 120);
    drawStatePictures ();
    expectFrame ("paused");

    paintPattern (gBackBuffer);
    // gPaused is still 1, so this level state alone must hold back both the veil and the picture.
    gLevelState = -1;
    BitmapPtr before = cloneBitmap (gBackBuffer);
    drawStatePictures ();
    EXPECT_TRUE (samePixels (before.get (), gBackBuffer));
}

// The overlay shares rand () with whoever calls it next, so the test fixes how many numbers it
// takes as well as what it paints: 80 rows of 280, or 22400, wherever the edge stands.
TEST_F (GameFrame, stageStartDissolveTakes280NumbersForEveryRow)
{
    for (int edge : { -50, 0, 100, 250 })
    {
        RenderWorld world;
        mExpected = cloneBitmap (gBackBuffer);
        gTransitionType = 0;
        gTransition = edge;
        gPlayerState = -1;
        gCircles[1].flicker = 1;
        gCircles[3].flicker = 5;
        rectfill (mExpected.get (), 0, -2, 280, edge, 15);
        srand (1234);
        for (int r = edge; r < edge + 80; r++)
            for (int x = 0; x < 280; x++)
            {
                // The number is drawn before the row is tested, so rows off the frame use theirs
                // up too: at edge -50 only rows 1 to 29 can be painted, yet all 80 are paid for.
                // The chance falls with the distance from the edge; at edge 100, row 100 is solid
                // and row 140 is painted for 40 of the 80 remainders.
                int n = rand ();
                if (r >= 1 && r <= 299 && r - edge <= n % 80)
                    mExpected->line[r][x] = 15;
            }
        // This is the value after the last one the dissolve takes; the overlay, started from the
        // same seed, must leave the generator exactly here.
        int next = rand ();
        strcpy (gStageTitle, "AB");
        // Two letters of 8 pixels centred on 140 span 132 to 147; the inner border lies one pixel
        // outside them and the outer border two.
        rect (mExpected.get (), 130, 58, 149, 69, 25);
        rect (mExpected.get (), 131, 59, 148, 68, 16);
        srand (1234);
        drawTransitionOverlay ();
        SCOPED_TRACE (testing::Message () << "edge " << edge);
        expectFrame ("");
        EXPECT_EQ (rand (), next);
        // The overlay also advances these flickers: 1 goes on to 2, and 5 wraps round to 1.
        EXPECT_EQ (gCircles[1].flicker, 2);
        EXPECT_EQ (gCircles[3].flicker, 1);
    }
}

TEST_F (GameFrame, timeOutAndStaticOverlaysFollowTheStandardGenerator)
{
    gTransition = 0;
    gTransitionType = 3;
    srand (99);
    // Row by row, then left to right, is part of the expectation: another order would give the
    // same numbers to other pixels. The colours run from 15 to 28.
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
            mExpected->line[y][x] = (unsigned char) (15 + rand () % 14);
    rand ();   // one more value decides the picture
    int next = rand ();
    srand (99);
    drawTransitionOverlay ();
    expectFrame ("time out");
    EXPECT_EQ (rand (), next);

    paintPattern (gBackBuffer);
    paintPattern (mExpected.get ());
    gTransitionType = 4;
    srand (7);
    // Unlike the time-out, the static blends: the random colour, 15 to 24, picks the map's row and
    // the pixel already there picks the column. That is why both bitmaps were repainted first.
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
            mExpected->line[y][x] = gTransMap64.data[15 + rand () % 10][mExpected->line[y][x]];
    srand (7);
    drawTransitionOverlay ();
    expectFrame ("static");

    paintPattern (gBackBuffer);
    paintPattern (mExpected.get ());
    gTransitionType = 1;
    gTransition = 200;
    rectfill (mExpected.get (), 0, 200, 280, 302, 15);
    drawTransitionOverlay ();
    expectFrame ("stage end");

    paintPattern (gBackBuffer);
    BitmapPtr before = cloneBitmap (gBackBuffer);
    gTransition = -260;
    drawTransitionOverlay ();
    EXPECT_TRUE (samePixels (before.get (), gBackBuffer)) << "over at -260";
}

TEST_F (GameFrame, mouseCrossInFrameCoordinates)
{
    gControlType = 3;
    gScreenOffsetX = 100;
    gScreenOffsetY = 50;
    position_mouse (240, 150);
    // Read back from the library instead of assumed, then shifted by the screen offset: a mouse at
    // (240, 150) becomes (140, 100) in the frame. That point is the top of the cross, whose arms
    // sit one row lower.
    int x = mouse_x - 100, y = mouse_y - 50;
    gFrameParity = 1;
    for (int dy = 0; dy < 3; dy++)
        putpixel (mExpected.get (), x, y + dy, 16);
    putpixel (mExpected.get (), x - 1, y + 1, 15);
    putpixel (mExpected.get (), x + 1, y + 1, 15);
    drawMouseCross ();
    expectFrame ("cross");
    gScreenOffsetX = gScreenOffsetY = 0;
}

TEST_F (GameFrame, frameRateAndDemoLabelsUseTheFontSheet)
{
    BITMAP *savedSheet = gFontSheet;
    // The test owns this sheet, so it destroys it before putting the saved one back.
    gFontSheet = makeSprite (128, 256, 9);
    struct Case
    {
        int showFps, playback, recording;
        const char *text;
        int x, y;
        bool masked;
    };
    // The demo labels end one pixel short of the right edge at 280: twelve letters of 8 pixels
    // start at 280 - 96 - 1 = 183, eight at 215. Recording state 2 shows no label.
    const Case cases[] = {
        { 1, 0, 0, "60/0", 0, 292, false },
        { 0, 1, 0, "demo playing", 183, 290, true },
        { 0, 0, 1, "demo rec", 215, 290, true },
        { 0, 0, 2, "", 0, 0, true },
    };
    for (const Case &c : cases)
    {
        paintPattern (gBackBuffer);
        paintPattern (mExpected.get ());
        gShowFps = c.showFps;
        gFpsShown = 60;
        gLagRate = 0;
        gDemoPlayback = c.playback;
        gDemoRecordState = c.recording;
        if (c.masked)
            drawTextMasked (mExpected.get (), c.text, c.x, c.y, 0);
        else
            drawText (mExpected.get (), c.text, c.x, c.y, 0);
        drawDemoLabels ();
        drawFrameRate ();
        expectFrame (c.text);
    }
    destroy_bitmap (gFontSheet);
    gFontSheet = savedSheet;
}

// A busy world: every kind of draw-list entry, each render mode, circles,
// shrapnel, layers with effects, the overlays.
void fillBusyWorld (RenderWorld &world)
{
    world.setSprite (300, makeSprite (20, 12, 1));
    world.setSprite (301, makeSprite (60, 50, 2));
    world.setSprite (302, makeSprite (200, 210, 3), true);
    world.setPicture (40, makeSprite (24, 32, 4));
    world.setTile (5, makeSprite (20, 20, 5), 1);
    gPlayerPicture = 40;
    gPlayerX = 120;
    gPlayerY = 220;
    gPlayerFlash = 1;
    gBlastRings[0] = BlastRing{ 0, 1, 40 };
    // Six types in a row take render modes 0 to 5, and the things below cycle through them.
    for (int type = FIRST_TEST_TYPE; type < FIRST_TEST_TYPE + 6; type++)
        gTdefs[type].renderMode = type - FIRST_TEST_TYPE;
    gTdefs[FIRST_TEST_TYPE].bossClass = 2;
    gPlayerBlink = 3;
    world.listOnly ({});
    for (int i = 0; i < 60; i++)
    {
        Thing &thing = world.makeThing (i + 1, FIRST_TEST_TYPE + i % 6, 300 + i % 3, (float) (i * 7 % 300), (float) (i * 13 % 320), (float) (i % 5 * 30 - 60));
        // Every fourth thing stays unrotated, so upright and turned sprites both occur.
        thing.angle = (float) (i % 4 == 0 ? 0 : i * 11);
        thing.halfWidth = 10;
        thing.halfHeight = 6;
        thing.shadowLayer = i % 2;
        thing.circles[0] = 100 + i;
        gCircles[100 + i] = Circle{};
        gCircles[100 + i].kind = i % 2;
        gCircles[100 + i].size = 200;
        gCircles[100 + i].coreColour = 30;
        gCircles[100 + i].haloColour = 31;
        gCircles[100 + i].endX = 20;
        gCircles[100 + i].flicker = 2;
        gCircles[100 + i].timer = -2;
        gCircles[100 + i].angle = (float) i;
        // For a thing the entry's id is its slot, which is why it matches the i + 1 given to
        // makeThing.
        gDrawList[gDrawCount++] = { 0, i + 1 };
    }
    for (int i = 0; i < 200; i++)
    {
        ShrapnelParticle &particle = gShrapnel[i];
        particle = ShrapnelParticle{};
        // Positions are fixed point with 16 fraction bits, so the pixel is shifted up.
        particle.x = (i * 37 % 280) << 16;
        particle.y = (i * 53 % 300) << 16;
        // Shape, layer and sparkle repeat every 5, 3 and 4 particles, so all 60 combinations occur
        // within the 200.
        particle.shape = i % 5;
        particle.layer = i % 3;
        particle.life = i % 40;
        particle.glow = 9 + i % 3;
        particle.glowRadius = 3;
        particle.glowJitter = 2;
        particle.sparkle = i % 4;
    }
    gShrapnelHighWater = 200;
    for (int n = 0; n < 3; n++)
    {
        TileLayer &layer = world.makeLayer (n, 20, 20, 40, 5);
        layer.xPos = (float) (n * 10);
        layer.shadowMode = n;
        layer.effect[0].type = n == 0 ? 0 : 4;
        layer.effect[0].param[0] = 1;
        layer.effect[0].param[1] = 6;
        layer.effect[0].param[7] = n - 1;
        layer.effect[1].type = n == 2 ? 1 : 0;
    }
    // Layers numbered at or past this count are skipped, so 3 is needed for layers 0 to 2 to be
    // drawn.
    gLayerOrderCount = 3;
    gDrawList[gDrawCount++] = { 0, 6000 };
    for (int id : { 7000, 7001, 7002, 8000, 8001, 8002, 8003, 8007, 8008, 6001, 9000, -1 })
        gDrawList[gDrawCount++] = { 0, id };
    // 10 of 40 hit points is exactly a quarter, so the bar flashes as the parity changes between
    // frames.
    gBossThing = 1;
    gThings[1].hitPoints = 10;
    gThings[1].maxHitPoints = 40;
    gTransition = 100;
    gTransitionType = 0;
    strcpy (gStageTitle, "A TITLE");
    gShowFps = 1;
}

TEST_F (GameFrame, drawingLeavesEverythingLogicReadsAsItWas)
{
    fillBusyWorld (mWorld);
    std::vector<Thing> things (gThings, gThings + MAX_THINGS);
    // The copy starts at 4 because the stage-start overlay, which this world shows, advances the
    // flicker of circles 1 and 3.
    std::vector<Circle> circles (gCircles + 4, gCircles + MAX_CIRCLES);
    std::vector<ShrapnelParticle> shrapnel (gShrapnel, gShrapnel + MAX_SHRAPNEL);
    std::vector<TileLayer> layers (gTileLayers, gTileLayers + MAX_TILE_LAYERS);
    int cursorA = gRandCursorA, cursorC = gRandCursorC;
    float rotatedX = gRotatedX, rotatedY = gRotatedY;
    for (int frame = 0; frame < 4; frame++)
    {
        gFrameParity = frame & 1;
        drawGameFrameContents ();
    }
    // Whole arrays are compared byte by byte, so a write to any field of any entry fails the test,
    // also in slots the world never filled.
    EXPECT_EQ (memcmp (things.data (), gThings, sizeof gThings), 0);
    EXPECT_EQ (memcmp (circles.data (), gCircles + 4, circles.size () * sizeof (Circle)), 0);
    EXPECT_EQ (memcmp (shrapnel.data (), gShrapnel, sizeof gShrapnel), 0);
    EXPECT_EQ (memcmp (layers.data (), gTileLayers, sizeof gTileLayers), 0);
    EXPECT_EQ (gRandCursorA, cursorA);
    EXPECT_EQ (gRandCursorC, cursorC);
    EXPECT_EQ (gRotatedX, rotatedX);
    EXPECT_EQ (gRotatedY, rotatedY);
    // The flash is the exception: fillBusyWorld set it to 1, and drawing is expected to clear it.
    EXPECT_EQ (gPlayerFlash, 0);
}

TEST_F (GameFrame, layersAtOrPastTheOrderCountAreNotDrawn)
{
    mWorld.setTile (5, makeSprite (20, 20, 5));
    mWorld.makeLayer (2, 20, 14, 40, 5);
    mWorld.listOnly ({ 8002 });
    gLayerOrderCount = 2;
    BITMAP *const frame = gBackBuffer;   // the status bar is drawn over every frame
    // drawHud paints into gBackBuffer, so the pointer is aimed at the expected bitmap for this one
    // call and must be put back before the real frame is drawn.
    gBackBuffer = mExpected.get ();
    drawHud ();
    gBackBuffer = frame;
    drawGameFrameContents ();
    expectFrame ("layer 2 of 2");
    // With the count raised to 3 the same list entry does draw, which shows that the count, and
    // not a bad entry or an empty layer, held it back before.
    gLayerOrderCount = 3;
    drawGameFrameContents ();
    EXPECT_FALSE (samePixels (mExpected.get (), gBackBuffer));
}

}
