// Map-layer files: the loader against files written from the format, bad
// sizes as error 3, damaged and short files, and the first row's trigger.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "common/stage.h"
#include "common/things.h"
#include "common/tiles.h"
#include "session/map_layers.h"
#include "session/stage_calls.h"
#include "session/tile_layers.h"
#include "tests/session/map_writer.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_archive.h"

namespace {

// Checks the map-layer loader by writing map files from a MapFile record, loading them and
// comparing the resulting entry of gTileLayers with values worked out by hand. Bytes reach the
// loader in two ways: loadMapLayer reads a packed archive and ends the process on an error, so its
// failing cases run in a child, while readMapBytes passes a stream and returns a status. The
// layers and gStageCalls are globals shared by the tests, so the fixture resets them around each
// of its tests and the plain tests release or restore what they changed.
std::vector<int> gRowsRun;

// Appends instead of setting a flag, so a test can tell no call, one call and repeated calls
// apart.
void recordRow (int row)
{
    gRowsRun.push_back (row);
}

class MapLayerTest : public ::testing::Test, protected PackedMainArchive
{
protected:
    void SetUp () override
    {
        // The copy must be taken before the hook is replaced, because TearDown puts it back;
        // otherwise recordRow would stay installed for later tests.
        mCalls = gStageCalls;
        gStageCalls.runScriptRow = recordRow;
        gRowsRun.clear ();
        releaseTileLayers ();
    }

    void TearDown () override
    {
        releaseTileLayers ();
        gStageCalls = mCalls;
    }

    // Call this before openArchive; the tests open the archive again after a later add so that
    // loadMapLayer finds the new object.
    void addMap (const std::string &name, const std::string &bytes)
    {
        mSource.write (name, bytes);
    }

    StageCalls mCalls;
};

// Every cell of a loaded layer, as TileDef rows (NO_MAP_TILE for none).
std::vector<int> cellsOf (const TileLayer &layer)
{
    std::vector<int> cells;
    // Covers the spare rows after the map as well as the map's own. The product is taken in long
    // long because columns times bufferRows can exceed an int.
    for (long long cell = 0; cell < (long long) layer.columns * layer.bufferRows; cell++)
        cells.push_back (layerCellTileRow (layer, cell));
    return cells;
}

std::vector<int> triggersOf (const TileLayer &layer)
{
    std::vector<int> triggers;
    for (int row = 0; row < layer.bufferRows; row++)
        triggers.push_back (layerRowTrigger (layer, row));
    return triggers;
}

TEST_F (MapLayerTest, theLoaderReadsWhatTheWriterWrote)
{
    MapFile map;
    map.xSpeed = -15;
    map.ySpeed = 5;
    map.depth = 128;
    map.depthFar = -40;
    map.tileSize = 20;
    map.columns = 3;
    map.shadowMode = 2;
    map.rows = {{tileChar (0), tileChar (1), tileChar (93)},
                {tileChar (5), tileChar (6), tileChar (7)},
                {tileChar (92), tileChar (10), tileChar (0)}};
    map.triggers = {17, 0, 255};
    addMap ("level/levelA/levelAmap2.dat", writeMapFile (map));
    openArchive ();

    TileLayer &layer = gTileLayers[2];
    // Leftover values are planted here so that the zero checks below prove the load resets
    // position, row and effects.
    layer.xPos = 33.0f;
    layer.currentRow = 12;
    layer.effect[3].type = LAYER_EFFECT_PULSE;
    layer.effect[1].param[4] = 9;
    loadMapLayer (2, "level/levelA/levelAmap2.dat");

    // The product is rounded to float from double, and the comparison is exact, so the expected
    // value has to be computed in the same precision.
    EXPECT_EQ (layer.xSpeed, (float) (-15 * 0.1));
    EXPECT_EQ (layer.ySpeed, (float) (5 * 0.1));
    EXPECT_EQ (layer.depth, 128);
    EXPECT_EQ (layer.depthFar, -40);
    EXPECT_EQ (layer.tileSize, 20);
    EXPECT_EQ (layer.columns, 3);
    EXPECT_EQ (layer.shadowMode, 2);
    EXPECT_EQ (layer.xPos, 0.0f);
    EXPECT_EQ (layer.yPos, 0.0f);
    EXPECT_EQ (layer.wrapWidth, 400);
    EXPECT_EQ (layer.currentRow, 0);
    // The sizes in these tests fit 300 divided by the tile size: 20 gives 15 visible rows. The
    // buffer holds the map's rows plus twice that, here 3 + 30 = 33.
    EXPECT_EQ (layer.visibleRows, 15);
    EXPECT_EQ (layer.rows, 3);
    EXPECT_EQ (layer.bufferRows, 3 + 2 * 15);
    EXPECT_EQ (layer.active, LAYER_ACTIVE);
    for (const TileLayerEffect &effect : layer.effect)
    {
        EXPECT_EQ (effect.type, 0);
        for (int param : effect.param)
            EXPECT_EQ (param, 0);
    }
    // 3 columns by 33 rows make 99 cells; the first nine come from the file and the other 90 must
    // read as tile row 0.
    std::vector<int> cells (3 * 33, 0);
    const int written[] = {0, 1, 93, 5, 6, 7, 92, 10, 0};
    std::copy (std::begin (written), std::end (written), cells.begin ());
    EXPECT_EQ (cellsOf (layer), cells);
    std::vector<int> triggers (33, 0);
    triggers[0] = 17;
    triggers[2] = 255;
    EXPECT_EQ (triggersOf (layer), triggers);
    // Row 2 holds 255, but it must not run on loading.
    EXPECT_EQ (gRowsRun, std::vector<int> {17}) << "loading runs the first row's trigger";

    // Loading again replaces the buffers; a first trigger of 0 runs nothing.
    MapFile other = plainMap (2, 300, 1);
    addMap ("level/levelA/levelAmap2-1.dat", writeMapFile (other));
    openArchive ();
    gRowsRun.clear ();
    loadMapLayer (2, "level/levelA/levelAmap2-1.dat");
    // Tile size 300 gives one visible row, so the buffer is 2 + 2 * 1 = 4 rows of one cell.
    EXPECT_EQ (layer.visibleRows, 1);
    EXPECT_EQ (layer.bufferRows, 4);
    EXPECT_EQ (cellsOf (layer), (std::vector<int> {1, 1, 0, 0}));
    EXPECT_TRUE (gRowsRun.empty ());
}

TEST_F (MapLayerTest, aLayerNumberOutsideZeroToSevenLoadsNothing)
{
    openArchive ();
    // The object is absent: opening it would stop the program.
    loadMapLayer (8, "level/levelA/absent.dat");
    loadMapLayer (-1, "level/levelA/absent.dat");
    // SetUp released the layers, so an active one here could only come from the two refused calls.
    for (const TileLayer &layer : gTileLayers)
        EXPECT_EQ (layer.active, LAYER_INACTIVE);
}

TEST_F (MapLayerTest, sizesOutsideTheirRangesStopWithError3)
{
    struct Case
    {
        int tileSize;
        int columns;
        bool valid;
    };
    // Pairs each upper limit with the first value past it, 300 with 301 and 400 with 401. A
    // refused case has one bad size only, so a failure points to the check at fault.
    const Case cases[] = {
        {1, 1, true},    {300, 400, true}, {0, 4, false},   {301, 4, false},
        {-20, 4, false}, {20, 0, false},   {20, 401, false}, {20, -3, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "tile size " << c.tileSize << ", columns " << c.columns);
        // Rows stay one tile wide whatever the header claims. With 400 columns the file ends
        // inside the first row, which still loads because only the sizes decide the status.
        MapFile map = plainMap (3, 20, 1);
        map.tileSize = c.tileSize;
        map.columns = c.columns;
        std::string bytes = writeMapFile (map);

        // The map's own depth is 0, so a loader that stored fields before checking the sizes would
        // overwrite the 77.
        gTileLayers[1].depth = 77;
        EXPECT_EQ (readMapBytes (1, bytes), c.valid ? MAP_LAYER_LOADED : MAP_LAYER_BAD_SIZE);
        if (!c.valid)
        {
            EXPECT_EQ (gTileLayers[1].depth, 77) << "a refused map leaves the layer alone";
        }
        releaseTileLayers ();

        addMap ("level/levelA/levelAmap1.dat", bytes);
        openArchive ();
        // The error path exits with status 1, which would end the test run itself if it happened
        // in this process.
        ChildResult result = runInChild ([] { loadMapLayer (1, "level/levelA/levelAmap1.dat"); });
        if (c.valid)
        {
            EXPECT_EQ (result.exitStatus, 0) << result.errors;
        }
        else
        {
            EXPECT_EQ (result.exitStatus, 1);
            EXPECT_EQ (result.errors, "Ack!  Error 3: Data file Corrupted!\n\n");
        }
    }
}

// A map whose buffers would pass the largest size the count can show asks
// for that size and gets error 17 instead of an overflowed, too small buffer.
TEST_F (MapLayerTest, buffersTooLargeToCountStopWithError17)
{
    MapFile map = plainMap (0, 300, 400);
    // Each space counts as a row. INT_MAX / 400 - 1 is 5368708 rows, and two spare rows make
    // 5368710; times 400 columns that is 2147484000 cells, just past INT_MAX.
    std::string bytes = writeMapFile (map) + std::string (INT_MAX / 400 - 1, ' ');
    int requested = 0;
    gTileLayers[6].depth = 5;
    EXPECT_EQ (readMapBytes (6, bytes, &requested), MAP_LAYER_NO_MEMORY);
    EXPECT_EQ (requested, INT_MAX);
    EXPECT_EQ (gTileLayers[6].depth, 5);
    EXPECT_EQ (gTileLayers[6].tiles, nullptr);

    addMap ("level/levelA/levelAmap6.dat", bytes);
    openArchive ();
    ChildResult result = runInChild ([] { loadMapLayer (6, "level/levelA/levelAmap6.dat"); });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_EQ (result.errors,
               "Ack!  Error 17: Unable to allocate space for map/script data, requested amount was 2147483647 bytes\n\n");
}

TEST (MapLayerFile, tileCharactersTriggersAndShortFilesReadAsTheRulesSay)
{
    struct Case
    {
        const char *what;
        std::string rowBytes;          // after the 37-byte header of 2 columns
        std::vector<int> cells;        // the first cells, the rest 0
        std::vector<int> triggers;     // the first triggers, the rest 0
        // Rows are counted by their spaces, not their line ends: a line cut before its space adds
        // no row, while one cut inside the trigger still does.
        int rows;
    };
    // Without rows the file is '#', seven fields of five bytes and a line end: 1 + 35 + 1 = 37
    // bytes.
    std::string header = writeMapFile (plainMap (0, 100, 2));
    // A tile row is the byte minus 33, so '!' is 0 and byte 160 is 127; byte 161 and those below
    // 33 give -1. A trigger outside 0 to 255 becomes 0, as does "00/", whose last character lies
    // just below '0'.
    const Case cases[] = {
        {"plain", "!\" 017,\n#$ 200,\n", {0, 1, 2, 3}, {17, 200}, 2},
        {"last row without its line end", "!\" 017,\n#$ 200", {0, 1, 2, 3}, {17, 200}, 2},
        // The '-' row has no space, so four lines count three rows.
        {"trigger outside 0 to 255", "!! 256,\n!!-001,\n!! 999,\n!! 255,\n", {0, 0, 0, 0, 0, 0}, {0, 0, 0}, 3},
        {"characters as they are", "~\x7f 00/,\n", {93, 94}, {0}, 1},
        {"rows above 127 are no tile", "\xa0\xa1 001,\n\x10\x1f 002,\n", {127, -1, -1, -1}, {1, 2}, 2},
        {"cut inside the tiles", "!\" 017,\n#", {0, 1}, {17}, 1},
        {"cut inside a trigger", "!\" 017,\n#$ 20", {0, 1, 2, 3}, {17, 0}, 2},
        {"no rows at all", "", {}, {}, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (readMapBytes (0, header + c.rowBytes), MAP_LAYER_LOADED);
        const TileLayer &layer = gTileLayers[0];
        EXPECT_EQ (layer.rows, c.rows);
        // Tile size 100 gives three visible rows, so a two-row map has 8 buffer rows and 16 cells.
        ASSERT_EQ (layer.bufferRows, c.rows + 2 * 3);
        std::vector<int> cells = c.cells;
        cells.resize (2 * layer.bufferRows, 0);
        EXPECT_EQ (cellsOf (layer), cells);
        std::vector<int> triggers = c.triggers;
        triggers.resize (layer.bufferRows, 0);
        EXPECT_EQ (triggersOf (layer), triggers);
        releaseTileLayer (0);
    }
}

TEST (MapLayerFile, aHeaderCutShortReadsItsMissingFieldsAsZero)
{
    // With '#' at offset 0, the columns field fills offsets 26 to 30 and the shadow mode 31 to 35.
    // A cut at 33 therefore keeps the columns whole, and a cut at 28 leaves only their sign and
    // first digit.
    std::string whole = writeMapFile (plainMap (0, 20, 4));
    // Cut inside the shadow mode: sizes stand, no rows.
    ASSERT_EQ (readMapBytes (0, whole.substr (0, 33)), MAP_LAYER_LOADED);
    EXPECT_EQ (gTileLayers[0].rows, 0);
    EXPECT_EQ (gTileLayers[0].shadowMode, 0);
    // Cut inside the columns: a size of 0.
    EXPECT_EQ (readMapBytes (1, whole.substr (0, 28)), MAP_LAYER_BAD_SIZE);
    EXPECT_EQ (readMapBytes (1, whole.substr (0, 1)), MAP_LAYER_BAD_SIZE);
    releaseTileLayers ();
}

// Damaged copies of a good map load (or are refused) and scroll to their ends
// without reading outside the buffers: the sanitizer build checks this.
TEST (MapLayerFile, damagedMapsLoadAndScrollCleanly)
{
    // This test has no fixture, so it saves and restores the hook and the scroll speed itself.
    StageCalls calls = gStageCalls;
    gStageCalls.runScriptRow = [] (int) {};
    MapFile map = plainMap (40, 10, 12);
    for (int row = 0; row < 40; row++)
        map.triggers[row] = row * 7 % 256;
    std::string good = writeMapFile (map);
    // The fixed seed repeats the same damage on each run of a build, so a failing trial can be
    // reproduced.
    std::mt19937 rng (3104);
    float savedSpeed = gScrollSpeed;
    for (int trial = 0; trial < 300; trial++)
    {
        std::string bytes = good;
        int edits = 1 + (int) (rng () % 8);
        for (int e = 0; e < edits; e++)
        {
            size_t at = rng () % bytes.size ();
            // Overwrites, removes or inserts bytes. Half of the insertions are spaces, which raise
            // the row count as well as shifting what follows.
            switch (rng () % 3)
            {
            case 0: bytes[at] = (char) (rng () % 256); break;
            case 1: bytes.erase (at, 1 + rng () % 20); break;
            default: bytes.insert (at, 1 + rng () % 5, (char) (rng () % 2 ? ' ' : rng () % 256)); break;
            }
            // The next edit takes a remainder by the size, which must not be 0.
            if (bytes.empty ())
                bytes = "#";
        }
        // Layers are not released between trials, so later maps also load over buffers already in
        // use.
        if (readMapBytes (trial % 8, bytes) != MAP_LAYER_LOADED)
            continue;
        TileLayer &layer = gTileLayers[trial % 8];
        // Starts one cell before the buffer and ends one past it, so the lookup's own bounds are
        // exercised too.
        for (long long cell = -1; cell <= (long long) layer.columns * layer.bufferRows; cell++)
            layerCellTileRow (layer, cell);
        gScrollSpeed = (float) (rng () % 40);
        // The step limit ends the loop when the random speed is 0 and the layer never reaches its
        // end.
        for (int step = 0; step < 400 && layer.active == LAYER_ACTIVE; step++)
            scrollTileLayers ();
    }
    gScrollSpeed = savedSpeed;
    releaseTileLayers ();
    gStageCalls = calls;
}

}
