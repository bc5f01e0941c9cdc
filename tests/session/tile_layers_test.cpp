// Layer scrolling with its row triggers and ends, effect motion, the depth
// order, and the tile rows' animation chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "common/stage.h"
#include "common/things.h"
#include "common/tiles.h"
#include "session/map_layers.h"
#include "session/stage_calls.h"
#include "session/tile_layers.h"
#include "tests/session/map_writer.h"

namespace {

// One logged trigger call: the value handed to runScriptRow and where the layer stood at that
// moment. The equality lets a whole run be compared as a vector, and the stream operator makes a
// mismatch readable in the test output.
struct TriggerRun
{
    int row;
    int layerRow;   // the layer's current row while it ran

    bool operator== (const TriggerRun &other) const { return row == other.row && layerRow == other.layerRow; }
};

std::ostream &operator<< (std::ostream &out, const TriggerRun &run)
{
    return out << "row " << run.row << " at " << run.layerRow;
}

// The log that recordRun fills in call order. SetUp empties it, but cases looped inside one test
// add to the same log.
std::vector<TriggerRun> gRuns;
int gWatchedLayer;
// An optional hook that plays the part of a script changing the layer in mid-step. It is a plain
// function pointer, so only lambdas without captures fit; they reach their data through globals or
// statics.
void (*gOnRun) (int row);

void recordRun (int row)
{
    // Logged before the hook runs, so layerRow is the row at which the trigger fired and not the
    // row the hook moved the layer to.
    gRuns.push_back ({ row, gTileLayers[gWatchedLayer].currentRow });
    if (gOnRun)
        gOnRun (row);
}

// Puts every layer into a known inactive state and routes script rows to recordRun. The stage
// calls and the scroll speed are saved in SetUp and put back in TearDown, since they are globals
// shared with other tests.
class TileLayerTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        mCalls = gStageCalls;
        mScrollSpeed = gScrollSpeed;
        gStageCalls.runScriptRow = recordRun;
        gRuns.clear ();
        gWatchedLayer = 0;
        gOnRun = nullptr;
        gInterlude = 0;
        gThingsChanged = 0;
        // With the scroll speed at zero, a test that leaves it alone sees only the layer's own
        // xSpeed and ySpeed at work.
        gScrollSpeed = 0.0f;
        // The release comes first because the loop below overwrites each layer with a fresh value.
        releaseTileLayers ();
        for (TileLayer &layer : gTileLayers)
        {
            layer = TileLayer {};
            layer.active = LAYER_INACTIVE;
        }
    }

    void TearDown () override
    {
        releaseTileLayers ();
        gScrollSpeed = mScrollSpeed;
        gStageCalls = mCalls;
        gInterlude = 0;
    }

    // Sends the map through the file writer and the real reader into a slot of gTileLayers. The
    // returned reference is to the slot itself, so it still shows the layer after a reload. The
    // check is an EXPECT because an ASSERT may only be used in a function returning void.
    static TileLayer &load (int layer, const MapFile &map)
    {
        EXPECT_EQ (readMapBytes (layer, writeMapFile (map)), MAP_LAYER_LOADED);
        return gTileLayers[layer];
    }

    StageCalls mCalls;
    float mScrollSpeed;
};

TEST_F (TileLayerTest, aMapOf200RowsOfTileSize20EndsWhenItsRowReaches170)
{
    // The last row, 170, is the 200 rows of the map less twice the 15 visible ones.
    TileLayer &layer = load (0, plainMap (200, 20));
    ASSERT_EQ (layer.visibleRows, 15);
    gScrollSpeed = 20.0f;   // one row a step at depth 0
    // Stops after step 169, the last one that leaves the layer active; the step that ends it is
    // taken separately below.
    for (int step = 1; step < 170; step++)
    {
        scrollTileLayers ();
        ASSERT_EQ (layer.active, LAYER_ACTIVE) << step;
        ASSERT_EQ (layer.currentRow, step);
    }
    EXPECT_EQ (gThingsChanged, 0);
    EXPECT_EQ (gLayerOrderCount, MAX_TILE_LAYERS);
    scrollTileLayers ();
    EXPECT_EQ (layer.currentRow, 170);
    EXPECT_EQ (layer.active, LAYER_INACTIVE);
    EXPECT_EQ (gThingsChanged, 1);
    EXPECT_EQ (gLayerOrderCount, MAX_TILE_LAYERS - 1) << "the layer ending in this step is left out";
    scrollTileLayers ();
    EXPECT_EQ (layer.currentRow, 170) << "an ended layer no longer moves";
    EXPECT_EQ (gLayerOrderCount, MAX_TILE_LAYERS) << "a layer that ended earlier is listed again";
}

// The expected step is scrollSpeed x 256 / (256 - depth) + ySpeed / 10. Depth 192 gives 256 / 64 =
// 4, depth -256 gives 256 / 512 = 0.5, and depth 384 gives 256 / -128 = -2.
TEST_F (TileLayerTest, theStepIsTheScrollSpeedTimesTheParallaxPlusTheLayersOwnSpeed)
{
    struct Case
    {
        float scrollSpeed;
        int depth;
        int ySpeedTenths;
        float yPosAfterOneStep;
    };
    const Case cases[] = {
        {1.0f, 128, 0, 2.0f},
        {1.0f, 0, 0, 1.0f},
        {1.0f, 192, 0, 4.0f},
        {1.0f, -256, 0, 0.5f},
        {1.0f, 0, 5, 1.5f},
        {0.0f, 0, -5, -0.5f},
        {1.0f, 256, 0, 256.0f},    // divisor 0 taken as 1
        {1.0f, 384, 0, -2.0f},     // beyond 256 the layer runs backwards
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "depth " << c.depth << ", speed " << c.scrollSpeed);
        // Tiles of 300 are taller than the largest step of 256, so no row is crossed and yPos
        // shows the whole step.
        MapFile map = plainMap (100, 300);
        map.depth = c.depth;
        map.ySpeed = c.ySpeedTenths;
        TileLayer &layer = load (0, map);
        gScrollSpeed = c.scrollSpeed;
        scrollTileLayers ();
        EXPECT_FLOAT_EQ (layer.yPos, c.yPosAfterOneStep);
        EXPECT_EQ (layer.currentRow, 0);
    }
}

// A crossing reads the trigger of row currentRow + 15 before currentRow goes up, so row 15 fires
// at row 0 and row 20 at row 5. The first step makes the crossings from rows 0 to 4 and the second
// those from 5 to 9, which is why the last two runs belong to the second step.
TEST_F (TileLayerTest, eachRowEnteringTheViewRunsItsTriggerOnceEvenWhenAStepCrossesSeveral)
{
    MapFile map = plainMap (60, 20);
    map.triggers[16] = 5;     // enters the view when row 1 is at the bottom
    map.triggers[20] = 17;
    map.triggers[21] = 17;
    map.triggers[15] = 9;     // enters at the first crossing
    map.triggers[14] = 8;     // in view from the start: never runs
    TileLayer &layer = load (0, map);
    gScrollSpeed = 100.0f;    // five rows a step
    scrollTileLayers ();
    scrollTileLayers ();
    EXPECT_EQ (gRuns, (std::vector<TriggerRun> {{9, 0}, {5, 1}, {17, 5}, {17, 6}}));
    EXPECT_EQ (layer.currentRow, 10);
    EXPECT_FLOAT_EQ (layer.yPos, 0.0f);
}

TEST_F (TileLayerTest, aTriggerThatMovesItsLayerCarriesOnFromWhereItLeftIt)
{
    MapFile map = plainMap (80, 20);
    map.triggers[15] = 3;
    map.triggers[40] = 4;
    TileLayer &layer = load (0, map);
    // The hook adds 24 while the crossing is still under way. The crossing then adds its own 1,
    // giving 25, and the second crossing of the same step ends at 26.
    gOnRun = [] (int row) {
        if (row == 3)
            gTileLayers[0].currentRow += 24;
    };
    gScrollSpeed = 40.0f;     // two rows a step
    scrollTileLayers ();
    // Row 15 runs at row 0 and jumps to 24; the next crossing reads row 25 + 15.
    EXPECT_EQ (gRuns, (std::vector<TriggerRun> {{3, 0}, {4, 25}}));
    EXPECT_EQ (layer.currentRow, 26);
}

// A trigger may load a new map into its own layer (script command 44): the
// step goes on with the new buffers and sizes.
TEST_F (TileLayerTest, aTriggerThatReloadsItsLayerCarriesOnWithTheNewMap)
{
    MapFile map = plainMap (40, 20);
    map.triggers[15] = 6;
    TileLayer &layer = load (0, map);
    gOnRun = [] (int row) {
        // The new map's trigger 8 reaches this hook too; without the return it would load the map
        // again and put the layer back at its start.
        if (row != 6)
            return;
        MapFile small = plainMap (50, 100);
        small.triggers[4] = 8;
        ASSERT_EQ (readMapBytes (0, writeMapFile (small)), MAP_LAYER_LOADED);
    };
    // Five rows of the old size 20, but one of the new size 100. After the reload only the
    // crossing in progress is finished, which takes 100 from a y of 0.
    gScrollSpeed = 100.0f;
    scrollTileLayers ();
    // The reload left row 0 at y 0; the crossing then moves on by one row of the new size.
    EXPECT_EQ (layer.tileSize, 100);
    EXPECT_EQ (layer.currentRow, 1);
    EXPECT_FLOAT_EQ (layer.yPos, -100.0f);
    // The first of these steps brings y from -100 to 0 and the second to 100, a full row. That
    // crossing, made at row 1 with 3 visible rows, reads trigger row 4.
    scrollTileLayers ();
    scrollTileLayers ();
    EXPECT_EQ (gRuns, (std::vector<TriggerRun> {{6, 0}, {8, 1}}));
    EXPECT_EQ (layer.currentRow, 2);
}

TEST_F (TileLayerTest, scrollingBackRunsNoTriggersAndEndsBelowRowZero)
{
    MapFile map = plainMap (60, 20);
    map.ySpeed = -100;        // -10 pixels a step
    for (int &trigger : map.triggers)
        trigger = 1;
    TileLayer &layer = load (0, map);
    // Two steps of -10 make one row of 20. Five steps from row 2 cover 50 pixels and leave the
    // layer in row 0; seven cover 70 and take it past the top to -1.
    layer.currentRow = 2;
    for (int step = 0; step < 5; step++)
        scrollTileLayers ();
    EXPECT_EQ (layer.currentRow, 0);
    EXPECT_EQ (layer.active, LAYER_ACTIVE);
    scrollTileLayers ();
    scrollTileLayers ();
    EXPECT_EQ (layer.currentRow, -1);
    EXPECT_EQ (layer.active, LAYER_INACTIVE);
    EXPECT_TRUE (gRuns.empty ());
}

TEST_F (TileLayerTest, aHugeStepCrossesAtMostTheBufferRowsAndReadsTriggersOnlyInside)
{
    MapFile map = plainMap (50, 30);   // 10 visible rows, 70 buffer rows
    for (int &trigger : map.triggers)
        trigger = 2;
    TileLayer &layer = load (0, map);
    // Far more rows than any map has, so the step must be cut off: the 70 buffer rows are the
    // limit, and currentRow stops there.
    gScrollSpeed = 1e30f;
    scrollTileLayers ();
    EXPECT_EQ (layer.currentRow, 70);
    EXPECT_EQ (layer.active, LAYER_INACTIVE);
    EXPECT_EQ (gRuns.size (), 40u) << "rows 10 to 49 hold triggers; rows past them read 0";

    // A trigger that throws the layer far outside its map.
    for (int jump : {INT_MAX, INT_MIN, 1000000})
    {
        SCOPED_TRACE (jump);
        // Static so that the lambda below can read it without a capture, which gOnRun could not
        // hold.
        static int sJump;
        sJump = jump;
        TileLayer &moved = load (1, map);
        gWatchedLayer = 1;
        // Row 10 enters at the first crossing and has a trigger, so the jump happens with most of
        // the ten-row step still to go. At INT_MAX or INT_MIN one more row in the same direction
        // would overflow an int.
        gOnRun = [] (int) { gTileLayers[1].currentRow = sJump; };
        gScrollSpeed = 300.0f;
        scrollTileLayers ();
        EXPECT_EQ (moved.active, LAYER_INACTIVE);
        gOnRun = nullptr;
    }
}

TEST_F (TileLayerTest, duringTheInterludeNothingMovesAndNoLayerIsInTheOrder)
{
    TileLayer &layer = load (3, plainMap (60, 20));
    layer.xSpeed = 3.0f;
    // A growing fill adds param 1 to param 0 in each step, so 10 stays put during the interlude
    // and becomes 15 in the first step after it.
    layer.effect[0] = { {10, 5}, LAYER_EFFECT_GROWING_FILL };
    gScrollSpeed = 7.0f;
    gInterlude = 5;
    scrollTileLayers ();
    EXPECT_EQ (gLayerOrderCount, 0);
    EXPECT_EQ (layer.yPos, 0.0f);
    EXPECT_EQ (layer.xPos, 0.0f);
    EXPECT_EQ (layer.effect[0].param[0], 10);
    gInterlude = 0;
    scrollTileLayers ();
    EXPECT_EQ (gLayerOrderCount, MAX_TILE_LAYERS);
    EXPECT_EQ (layer.yPos, 7.0f);
    EXPECT_EQ (layer.xPos, 3.0f);
    EXPECT_EQ (layer.effect[0].param[0], 15);
}

// The width is 400 and is taken off or added at most once a step: 300 + 150 = 450 becomes 50. The
// two ends differ, as reaching +400 wraps to 0 while -400 stays and wraps only in the next step,
// from -600 to -200.
TEST_F (TileLayerTest, theHorizontalPositionWrapsByOneWidthAStep)
{
    struct Case
    {
        float xSpeed;
        std::vector<float> positions;
    };
    const Case cases[] = {
        {150.0f, {150.0f, 300.0f, 50.0f, 200.0f, 350.0f, 100.0f}},
        {-150.0f, {-150.0f, -300.0f, -50.0f, -200.0f, -350.0f, -100.0f}},
        {200.0f, {200.0f, 0.0f, 200.0f}},
        {-200.0f, {-200.0f, -400.0f, -200.0f}},   // -400 is not below -400
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.xSpeed);
        TileLayer &layer = load (0, plainMap (500, 300));
        layer.xSpeed = c.xSpeed;
        for (float expected : c.positions)
        {
            scrollTileLayers ();
            EXPECT_FLOAT_EQ (layer.xPos, expected);
        }
    }
}

// A growing fill is held between 0 and INT_MAX. A pulse moves param 2 by one a step between 9 x
// param 0 and 9 x param 1, and param 3 is its direction, 0 for up and 1 for down. With params 1
// and 2 the range is 9 to 18, so 16 climbs to 18, flips the flag in that same step and comes back
// to 17.
TEST_F (TileLayerTest, effectSlotsMoveOnActiveAndInactiveLayersAlike)
{
    struct Case
    {
        const char *what;
        TileLayerEffect start;
        std::vector<std::vector<int>> params;   // params 0 to 3 after each step
    };
    const Case cases[] = {
        {"growing fill", { {10, -4}, LAYER_EFFECT_GROWING_FILL },
         {{6, -4, 0, 0}, {2, -4, 0, 0}, {0, -4, 0, 0}, {0, -4, 0, 0}}},
        {"growing fill saturates", { {INT_MAX - 1, INT_MAX}, LAYER_EFFECT_GROWING_FILL },
         {{INT_MAX, INT_MAX, 0, 0}, {INT_MAX, INT_MAX, 0, 0}}},
        {"pulse up then down", { {1, 2, 16, 0}, LAYER_EFFECT_PULSE },
         {{1, 2, 17, 0}, {1, 2, 18, 1}, {1, 2, 17, 1}, {1, 2, 16, 1}}},
        {"pulse turns at 9 x param 0", { {1, 2, 10, 1}, LAYER_EFFECT_PULSE },
         {{1, 2, 9, 0}, {1, 2, 10, 0}}},
        {"pulse with another flag stays", { {1, 2, 10, 7}, LAYER_EFFECT_PULSE }, {{1, 2, 10, 7}}},
        {"huge pulse bounds", { {INT_MAX, INT_MAX, INT_MAX, 0}, LAYER_EFFECT_PULSE }, {{INT_MAX, INT_MAX, INT_MAX, 0}}},
        {"row wave does not move here", { {5, 6, 7, 8}, LAYER_EFFECT_ROW_WAVE }, {{5, 6, 7, 8}}},
        {"noise does not move here", { {2, 6, 7, 8}, LAYER_EFFECT_NOISE }, {{2, 6, 7, 8}}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        // Set again for each case, since the steps of the case before have changed the slot.
        gTileLayers[2].effect[1] = c.start;                      // never loaded
        TileLayer &active = load (5, plainMap (500, 300));
        active.effect[3] = c.start;
        for (const std::vector<int> &expected : c.params)
        {
            scrollTileLayers ();
            for (const TileLayerEffect *effect : {&gTileLayers[2].effect[1], &active.effect[3]})
                EXPECT_EQ (std::vector<int> (effect->param, effect->param + 4), expected);
        }
    }
}

// The order against a stable sort by depth of the layers in number order.
TEST_F (TileLayerTest, theOrderListsLayersByDepthWithEqualDepthsInNumberOrder)
{
    // The fixed seed gives the same depths in every run.
    std::mt19937 rng (3104);
    for (int trial = 0; trial < 200; trial++)
    {
        std::vector<LayerOrderEntry> expected;
        for (int layer = 0; layer < MAX_TILE_LAYERS; layer++)
        {
            // Trial 0 uses the lowest depths an int can hold, already in order, and trial 1
            // alternates both extremes, whose difference does not fit an int. The others draw from
            // -2 to 2, so equal depths are frequent and the tie rule is put to work.
            int depth = trial == 0 ? INT_MIN + layer : (int) (rng () % 5) - 2;
            if (trial == 1)
                depth = layer % 2 ? INT_MAX : INT_MIN;
            gTileLayers[layer].depth = depth;
            expected.push_back ({ depth, layer });
        }
        std::stable_sort (expected.begin (), expected.end (),
                          [] (const LayerOrderEntry &a, const LayerOrderEntry &b) { return a.depth < b.depth; });
        scrollTileLayers ();
        ASSERT_EQ (gLayerOrderCount, MAX_TILE_LAYERS);
        for (int at = 0; at < MAX_TILE_LAYERS; at++)
        {
            EXPECT_EQ (gLayerOrder[at].depth, expected[at].depth) << trial << " " << at;
            EXPECT_EQ (gLayerOrder[at].layer, expected[at].layer) << trial << " " << at;
        }
    }
}

// Works on the global gTileDefs table, which is copied whole before each test and put back after
// it.
class TileAnimationTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        std::memcpy (mSavedDefs, gTileDefs, sizeof gTileDefs);
        clearRows ();
    }

    void TearDown () override { std::memcpy (gTileDefs, mSavedDefs, sizeof gTileDefs); }

    // Rows showing NO_TILE_IMAGE do not count, so after this only the rows a test fills in are
    // animated.
    static void clearRows ()
    {
        for (int row = 0; row < MAX_TILE_ROWS; row++)
            gTileDefs[row] = TileDef {row, 0, 0, NO_TILE_IMAGE, 0, 0, NO_TILE_IMAGE, 0};
    }

    // Makes a row that starts on its own image with its counter at 0 and goes over to row `next`
    // after `delay` steps.
    static void setRow (int row, int next, int delay)
    {
        gTileDefs[row] = TileDef {row, next, delay, row, 0, delay, next, 0};
    }

    TileDef mSavedDefs[MAX_TILE_ROWS];
};

TEST_F (TileAnimationTest, aChainOfTwoRowsAlternatesByEachRowsDelay)
{
    setRow (5, 6, 4);
    setRow (6, 5, 8);
    std::vector<int> images;
    for (int step = 0; step < 30; step++)
    {
        animateTiles ();
        images.push_back (gTileDefs[5].currentImage);
    }
    // Row 5 shows 5 for 4 steps, then 6 for 8, then 5 for 4 ...
    std::vector<int> expected;
    int image = 5;
    int left = 4;
    // A plain model of the chain. The change falls in the fourth call itself, so image 5 is seen
    // after the first three calls only, then 6 after the next eight, then 5 after four.
    for (int step = 0; step < 30; step++)
    {
        if (--left == 0)
        {
            image = image == 5 ? 6 : 5;
            left = image == 5 ? 4 : 8;
        }
        expected.push_back (image);
    }
    EXPECT_EQ (images, expected);
}

// Stopping a chain and not counting are different outcomes: a stopped chain keeps its image while
// the counter goes on to 10, whereas image or next row 93 leaves the counter at 0. In the last
// case the chain moves to row 8 in step 3 and the counter starts again, so it reads 7 after ten
// steps.
TEST_F (TileAnimationTest, chainsStopAtNextRowZeroOrAbove127AndRowsOf93DoNotCount)
{
    struct Case
    {
        const char *what;
        TileDef start;
        int counterAfter10;
        int imageAfter10;
    };
    const Case cases[] = {
        {"next row 0 stops, the counter counts on", {7, 0, 3, 7, 0, 3, 0, 0}, 10, 7},
        {"next row 128 stops", {7, 128, 3, 7, 0, 3, 128, 0}, 10, 7},
        {"next row -1 stops", {7, -1, 3, 7, 0, 3, -1, 0}, 10, 7},
        {"image 93 does not count", {7, 8, 3, NO_TILE_IMAGE, 0, 3, 8, 0}, 0, NO_TILE_IMAGE},
        {"next row 93 does not count", {7, 93, 3, 7, 0, 3, NO_TILE_IMAGE, 0}, 0, 7},
        {"delay 0 never changes the frame", {7, 8, 0, 7, 0, 0, 8, 0}, 10, 7},
        {"chain to row 8 after 3 steps", {7, 8, 3, 7, 0, 3, 8, 0}, 7, 8},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        clearRows ();
        gTileDefs[7] = c.start;
        // The delay of 50 is longer than the steps left after the jump to row 8, so that row's
        // image stays until the check.
        gTileDefs[8] = TileDef {8, 0, 50, NO_TILE_IMAGE, 0, 0, NO_TILE_IMAGE, 0};
        for (int step = 0; step < 10; step++)
            animateTiles ();
        EXPECT_EQ (gTileDefs[7].counter, c.counterAfter10);
        EXPECT_EQ (gTileDefs[7].currentImage, c.imageAfter10);
    }
}

}
