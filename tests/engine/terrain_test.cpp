// Things against the map layers' solid tiles, the shadow layer search and
// the playfield bounds by type.
#include <allegro.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/tiles.h"
#include "engine/terrain.h"
#include "tests/engine/spawn_world.h"

namespace {

// The slot that the tests place their thing in and hand to checkThingTerrain. Its type is 1, so a
// test changes the thing's behaviour through gTdefs[1] and gTacts[1].
constexpr int SLOT = 2;
constexpr int TILE = 16;
constexpr int COLUMNS = 25;
constexpr int ROWS = 20;
// A thing's map row is VISIBLE minus its projected y divided by TILE, with the layer as SetUp
// leaves it. A y of 150 gives 18 - 9 = 9, so larger rows lie higher on the screen.
constexpr int VISIBLE = LAYER_VIEW_HEIGHT / TILE;   // 18

// TileDef rows of the test map.
constexpr int EMPTY = 0;
constexpr int SOLID = 1;
constexpr int NOT_SOLID = 2;       // an image, but mode 2
constexpr int HIDDEN = 92;         // no image, solid
constexpr int FAR_IMAGE = 5;       // its current image lies outside the table
constexpr int BLANK = 6;           // no image

// Puts a small, predictable map in place of the global tile tables and the first two layers. Cells
// start as EMPTY, so a test paints just the ones it wants touched. Only layer 0 is in the layer
// order at first; a test that needs layer 1 must give it a place there and raise the count.
class Terrain : public SpawnWorld
{
protected:
    void SetUp () override
    {
        SpawnWorld::SetUp ();
        // The tables are global, so they are saved whole before being zeroed, and TearDown puts
        // them back. The base SetUp runs first, so the copy also holds whatever it has written
        // there.
        std::memcpy (mTileDefs, gTileDefs, sizeof mTileDefs);
        std::memcpy (mTileImages, gTileImages, sizeof mTileImages);
        std::memset (gTileDefs, 0, sizeof gTileDefs);
        std::memset (gTileImages, 0, sizeof gTileImages);
        delayEveryExplosion ();
        // Each row points at its own image slot, so filling that slot is enough to make the row
        // solid. FAR_IMAGE breaks this pairing below: its own slot is filled but its current image
        // is not, which tells the two lookups apart.
        for (int row = 0; row < MAX_TILE_ROWS; row++)
            gTileDefs[row].currentImage = row;
        gTileImages[SOLID] = &sImage;
        gTileImages[NOT_SOLID] = &sImage;
        gTileDefs[NOT_SOLID].mode = 2;
        gTileDefs[FAR_IMAGE].currentImage = 200;
        gTileImages[FAR_IMAGE] = &sImage;   // counts as a neighbour, not as a solid cell
        gPlayerX = 0.0f;
        for (int layer = 0; layer < 2; layer++)
        {
            // The buffer holds 20 map rows and 36 spare ones, 56 x 25 = 1400 cells. bufferRows
            // must match this size, as it describes the same memory.
            mTiles[layer].assign ((size_t) COLUMNS * (ROWS + 2 * VISIBLE), EMPTY);
            TileLayer &tiles = gTileLayers[layer];
            tiles = TileLayer {};
            tiles.active = LAYER_ACTIVE;
            tiles.tileSize = TILE;
            tiles.columns = COLUMNS;
            tiles.rows = ROWS;
            tiles.visibleRows = VISIBLE;
            tiles.bufferRows = ROWS + 2 * VISIBLE;
            tiles.depth = 10;
            tiles.depthFar = -10;
            // Mode 1 takes no shadow, so the contact tests are not disturbed by one. The shadow
            // tests set mode 0 or 2 themselves.
            tiles.shadowMode = 1;
            tiles.tiles = mTiles[layer].data ();
        }
        // An order entry is the depth followed by the layer number.
        gLayerOrder[0] = { 10, 0 };
        gLayerOrderCount = 1;
    }

    void TearDown () override
    {
        // The cell buffers belong to the fixture and go away with it. The global layers must let
        // go of them here, or they would point at freed memory afterwards.
        for (TileLayer &layer : gTileLayers)
            layer.tiles = nullptr;
        std::memcpy (gTileDefs, mTileDefs, sizeof mTileDefs);
        std::memcpy (gTileImages, mTileImages, sizeof mTileImages);
        gLayerOrderCount = 0;
        gFrameParity = 0;
        SpawnWorld::TearDown ();
    }

    void setCell (int column, int row, int tileRow, int layer = 0)
    {
        // The map is one flat array, row after row: column 10 of row 5 is 5 x 25 + 10 = 135.
        // Column and row are not checked, and the tile row is cut to a byte, so it has to lie in 0
        // to 255.
        mTiles[layer][(size_t) row * COLUMNS + column] = (uint8_t) tileRow;
    }

    void fill (int tileRow, int layer = 0)
    {
        // Paints the 20 map rows only; the spare rows of the buffer stay EMPTY.
        for (int row = 0; row < ROWS; row++)
            for (int column = 0; column < COLUMNS; column++)
                setCell (column, row, tileRow, layer);
    }

    // The cell and its four neighbours.
    void block (int column, int row, int tileRow)
    {
        // The cell needs a neighbour on every side. With row 0 the last call would index before
        // the start of the buffer.
        setCell (column, row, tileRow);
        setCell (column + 1, row, tileRow);
        setCell (column - 1, row, tileRow);
        setCell (column, row + 1, tileRow);
        setCell (column, row - 1, tileRow);
    }

    // A thing at depth 0 whose centre projects onto the cell: at depth 0 the
    // projection is the identity, and rows above the view need y below -16
    // (the division truncates towards 0).
    Thing &thingOnCell (int column, int row, int terrainExplosion = 3)
    {
        Thing &thing = placeThing (SLOT);
        thing.x = column * TILE + 8.0f;
        // Row 5 gives 13 x 16 + 8 = 216, and 216 / 16 = 13 leads back to 18 - 13 = 5. Row 19 gives
        // -16 - 8 = -24, which divides to -1 and so to row 19. With +8 it would be -8, which
        // divides to 0 and lands on row 18.
        thing.y = (VISIBLE - row) * TILE + (row > VISIBLE ? -8.0f : 8.0f);
        thing.hitPoints = 40.0f;
        thing.terrainExplosion = terrainExplosion;
        // Cleared last, so that the log holds only what the call under test adds.
        engineEvents ().clear ();
        return thing;
    }

    // Only its address matters here: a slot that is not null marks a tile row as having an image.
    static inline RLE_SPRITE sImage {};
    std::vector<uint8_t> mTiles[2];
    TileDef mTileDefs[MAX_TILE_ROWS];
    RLE_SPRITE *mTileImages[MAX_TILE_ROWS];
};

// ---- Terrain contact ----

TEST_F (Terrain, theTerrainCodeChoosesPassingDamageOrAnExplosionOnEmbeddedCells)
{
    struct Case
    {
        int code;
        bool embedded;
        float hitPoints;
        bool explodes;
    };
    // Code 0 passes through solid ground unharmed. The others lose 16 points per contact, 40 to
    // 24. Codes 3 and 255 also name an explosion, which needs an embedded cell; 1, 2, negative
    // codes and 256 upwards never start one.
    const Case cases[] = {
        { 0, true, 40.0f, false },   { 1, true, 24.0f, false },   { 2, true, 24.0f, false },
        { -7, true, 24.0f, false },  { 3, true, 24.0f, true },    { 3, false, 24.0f, false },
        { 255, true, 24.0f, true },  { 256, true, 24.0f, false }, { INT_MAX, true, 24.0f, false },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.code) + (c.embedded ? " embedded" : " on an edge"));
        fill (EMPTY);
        block (10, 5, SOLID);
        // One open neighbour is enough to make the cell an edge. The cell itself stays solid, so
        // the damage remains and only the explosion is lost.
        if (!c.embedded)
            setCell (10, 6, EMPTY);
        // An explosion rewrites offsetZ in the shared table. The snapshot undoes that after each
        // case, and it also proves that the cases without an explosion wrote nothing there.
        ExpDef saved[MAX_EXP_DEFS];
        std::memcpy (saved, gExpDefs, sizeof saved);
        clearDelayedEvents ();
        gExplosionsLogged = 0;
        // From cursor 0 the first draw reads entry 1 of the random table. A cursor still at 0
        // afterwards shows that nothing was drawn.
        resetRandomCursors ();
        Thing &thing = thingOnCell (10, 5, c.code);
        checkThingTerrain (SLOT);
        EXPECT_EQ (thing.hitPoints, c.hitPoints);
        EXPECT_EQ (thing.state, 0);
        if (c.explodes)
        {
            EXPECT_EQ (engineEvents (), (std::vector<std::string> { "explosion 2 " + std::to_string (c.code) }));
            // depth 10 + 1 + (first value 1 mod 4) - z 0
            EXPECT_EQ (gExpDefs[c.code].offsetZ, 12);
        }
        else
        {
            EXPECT_TRUE (engineEvents ().empty ());
            EXPECT_EQ (std::memcmp (saved, gExpDefs, sizeof saved), 0);
            EXPECT_EQ (gRandCursorA, 0);
        }
        std::memcpy (gExpDefs, saved, sizeof saved);
    }
}

TEST_F (Terrain, theRewrittenDepthOffsetPutsTheBurstJustInFrontOfTheLayer)
{
    // With z 3 the projection is no longer the identity, so the whole map is solid and the exact
    // cell does not matter.
    fill (SOLID);
    Thing &thing = thingOnCell (10, 5, 7);
    thing.z = 3.0f;
    thing.depthThickness = 10;
    gRandomTable[1] = 6;   // 6 mod 4 = 2
    checkThingTerrain (SLOT);
    // The offset is relative to the thing. Layer depth 10, plus 1, plus the random 2 puts the
    // burst at 13, and taking off the thing's z of 3 leaves 10. Adding z again gives the 13 found
    // in the queue below.
    EXPECT_EQ (gExpDefs[7].offsetZ, 10 + 1 + 2 - 3);
    ASSERT_EQ (eventsNamed ("explosion").size (), 1u);
    EXPECT_EQ (gDelayedEvents[0].z, 13);   // the queued burst read the new offset
    // The call holds the slot while it works and has to release it on the way out.
    EXPECT_EQ (gThingBusy[SLOT], 0);
}

TEST_F (Terrain, solidCellsAreImagesOrRow92AndNeverMode2)
{
    struct Case
    {
        int tileRow;
        bool solid;
    };
    // A single painted cell is never embedded, and code 1 only damages, so the hit points alone
    // tell whether the cell was solid. FAR_IMAGE fails although its own slot is filled, because
    // solidity goes through currentImage, here 200.
    const Case cases[] = {
        { SOLID, true }, { HIDDEN, true }, { NOT_SOLID, false }, { FAR_IMAGE, false }, { BLANK, false },
        { EMPTY, false }, { 127, false }, { 128, false }, { 200, false }, { 255, false },
    };
    for (const Case &c : cases)
    {
        fill (EMPTY);
        setCell (10, 5, c.tileRow);
        Thing &thing = thingOnCell (10, 5, 1);
        checkThingTerrain (SLOT);
        EXPECT_EQ (thing.hitPoints, c.solid ? 24.0f : 40.0f) << c.tileRow;
    }
    // Row 92 keeps its rule whatever its image; with mode 2 it is not solid either.
    gTileDefs[HIDDEN].currentImage = 5000;
    fill (HIDDEN);
    Thing &thing = thingOnCell (10, 5, 1);
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.hitPoints, 24.0f);
    gTileDefs[HIDDEN].mode = 2;
    // The contact above left 24 points; they are put back so that an unwanted second contact would
    // show.
    thing.hitPoints = 40.0f;
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.hitPoints, 40.0f);
}

TEST_F (Terrain, neighboursCountByTheirOwnImageSlotWithoutTheModeTest)
{
    struct Case
    {
        int neighbour;
        bool explodes;
    };
    // NOT_SOLID and FAR_IMAGE are not solid themselves, as the test before shows, yet they embed a
    // cell. A neighbour is judged by the image slot of its own row number, without a look at
    // currentImage or mode. Row 92 counts without an image here too.
    const Case cases[] = {
        { SOLID, true }, { HIDDEN, true }, { NOT_SOLID, true }, { FAR_IMAGE, true }, { BLANK, false },
        { EMPTY, false }, { 200, false },
    };
    for (const Case &c : cases)
    {
        fill (EMPTY);
        block (10, 5, c.neighbour);
        // block painted the centre as well. It has to be SOLID again, or the contact itself would
        // depend on the neighbour's tile.
        setCell (10, 5, SOLID);
        clearDelayedEvents ();
        gExplosionsLogged = 0;
        thingOnCell (10, 5, 9);
        checkThingTerrain (SLOT);
        EXPECT_EQ (eventsNamed ("explosion").size (), c.explodes ? 1u : 0u) << c.neighbour;
    }
}

TEST_F (Terrain, aCellIsEmbeddedOnlyWhenAllFourNeighboursLieInsideTheMap)
{
    struct Case
    {
        int column, row;
        bool explodes;
    };
    // Neighbours are found by flat index, plus or minus 1 and 25, and tested against cells 0 to
    // 499. Column 0 of row 5 is cell 125, whose left neighbour 124 ends row 4. Cell 10 has 10 - 25
    // = -15 below it, and row 19 has 485 + 25 = 510 above it, both outside.
    const Case cases[] = {
        { 10, 0, false },            // below it lies outside
        { 10, ROWS - 1, false },     // above it lies outside
        { 0, 0, false },             // cell 0
        { 0, 5, true },              // left is the previous row's last cell, inside the map
        { COLUMNS - 1, 5, true },    // right is the next row's first
        { 0, 1, true },
    };
    for (const Case &c : cases)
    {
        fill (SOLID);
        clearDelayedEvents ();
        gExplosionsLogged = 0;
        Thing &thing = thingOnCell (c.column, c.row, 9);
        checkThingTerrain (SLOT);
        // The damage depends on the cell alone, so it comes in each case; the neighbours decide
        // only about the explosion.
        EXPECT_EQ (thing.hitPoints, 24.0f) << c.column << " " << c.row;
        EXPECT_EQ (eventsNamed ("explosion").size (), c.explodes ? 1u : 0u) << c.column << " " << c.row;
    }
    // Outside the map: no contact at all.
    fill (SOLID);
    Thing &thing = thingOnCell (10, ROWS, 9);
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.hitPoints, 40.0f);
    // 500 / 16 is 31, and 18 - 31 = -13.
    thing.y = 500.0f;   // a negative map row
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.hitPoints, 40.0f);
}

TEST_F (Terrain, aSurvivorFlashesOnEvenTicksAndStartsItsHitActAndMove)
{
    heldAct (33);
    soundingMove (44);
    gTacts[1].hitAct = 33;
    gTacts[1].hitMove = 44;
    fill (SOLID);
    for (int parity : { 0, 1 })
    {
        // Both passes expect the sound, so the cooldown left by the first must not silence the
        // second.
        clearSoundCooldowns ();
        gFrameParity = parity;
        gFrameCounter = 1;
        Thing &thing = thingOnCell (10, 5, 1);
        // A marker. Tick 1 allows the shadow search, and as the layer takes no shadow, a search
        // would replace the 5 with 888.
        thing.shadowLayer = 5;
        checkThingTerrain (SLOT);
        EXPECT_EQ (thing.hitFlash, parity == 0 ? 1 : 0);
        EXPECT_EQ (thing.act, 33);
        EXPECT_EQ (thing.state, STATE_HIT);
        EXPECT_EQ (engineEvents (), (std::vector<std::string> { "sound 44 170" }));
        EXPECT_EQ (thing.shadowLayer, 5);   // the contact ends the call
    }
}

TEST_F (Terrain, aThingWornDownDiesAndItsWreckFallsWithTheGround)
{
    gScrollSpeed = 0.5f;
    gTacts[1].deathAct = 30;
    heldAct (30);
    fill (SOLID);
    struct Case
    {
        int rotatedVelocity;
        int scrollDrift;
        float dy;
    };
    // The wreck gains the scroll speed, 1.0 + 0.5 = 1.5, only when both values are 0. Rotated
    // velocity or a scroll drift of its own leaves dy alone.
    for (const Case &c : { Case { 0, 0, 1.5f }, Case { 1, 0, 1.0f }, Case { 0, 2, 1.0f } })
    {
        gTdefs[1].scrollDrift = c.scrollDrift;
        Thing &thing = thingOnCell (10, 5, 1);
        // Exactly one contact's damage: reaching 0 is already death.
        thing.hitPoints = 16.0f;
        thing.dy = 1.0f;
        thing.rotatedVelocity = c.rotatedVelocity;
        checkThingTerrain (SLOT);
        EXPECT_EQ (thing.state, STATE_DYING);
        EXPECT_EQ (thing.dy, c.dy) << c.rotatedVelocity << " " << c.scrollDrift;
        EXPECT_EQ (thing.hitPoints, -999.0f);   // killed
    }
    // Without a death act the slot is free and nothing more is written.
    gTacts[1].deathAct = 0;
    gTdefs[1].scrollDrift = 0;
    Thing &thing = thingOnCell (10, 5, 1);
    thing.hitPoints = 3.0f;
    thing.dy = 1.0f;
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.state, STATE_FREE);
    // Drift and rotation are both 0, which gave 1.5 above. Here dy stays at 1.0, since a slot that
    // has been freed must not be written to.
    EXPECT_EQ (thing.dy, 1.0f);
    // Dying, worn out or without layers: no contact.
    for (int variant = 0; variant < 3; variant++)
    {
        Thing &other = thingOnCell (10, 5, 1);
        gLayerOrderCount = variant == 2 ? 0 : 1;
        if (variant == 0)
            other.state = STATE_DYING;
        if (variant == 1)
            other.hitPoints = 0.0f;
        float before = other.hitPoints;
        checkThingTerrain (SLOT);
        EXPECT_EQ (other.hitPoints, before) << variant;
    }
}

TEST_F (Terrain, onlyActiveLayersWhoseSolidRangeMeetsTheThingsDepthAreHit)
{
    fill (SOLID, 1);
    // Layer 0 is left EMPTY, so each hit in this test comes from layer 1.
    gTileLayers[1].depth = 40;
    gTileLayers[1].depthFar = 30;
    gLayerOrder[0] = { 10, 0 };
    gLayerOrder[1] = { 40, 1 };
    gLayerOrderCount = 2;
    struct Case
    {
        float z;
        int thickness;
        bool hit;
    };
    // Layer 1's range is 30 to 40; the thing's slab is z - t/2 to z + t/2.
    const Case cases[] = {
        { 35.0f, 0, true }, { 40.0f, 0, true }, { 40.5f, 0, false }, { 30.0f, 0, true }, { 29.5f, 0, false },
        { 25.0f, 10, true }, { 45.0f, 10, true }, { 45.0f, 9, false }, { 35.0f, -30, false },
    };
    // Both ends of the range count. At z 45 a thickness of 10 reaches down to 40 and touches,
    // while 9 stops at 40.5 and misses. A thickness of -30 turns the slab round, from 50 to 20,
    // and nothing is hit although the centre lies inside the range.
    for (const Case &c : cases)
    {
        Thing &thing = thingOnCell (10, 5, 1);
        thing.z = c.z;
        thing.depthThickness = c.thickness;
        // The projection moves with z: the whole map is solid.
        checkThingTerrain (SLOT);
        EXPECT_EQ (thing.hitPoints, c.hit ? 24.0f : 40.0f) << c.z << " " << c.thickness;
    }
    gTileLayers[1].active = LAYER_INACTIVE;
    Thing &thing = thingOnCell (10, 5, 1);
    // The same depth was a hit above, so only the inactive layer can explain the miss.
    thing.z = 35.0f;
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.hitPoints, 40.0f);
}

TEST_F (Terrain, theFirstSolidLayerInTheOrderTakesTheContact)
{
    fill (SOLID, 0);
    fill (SOLID, 1);
    gTileLayers[1].depth = 20;
    gTileLayers[1].depthFar = -20;
    // Layer 1 comes first here, so the result shows that the order array decides and not the layer
    // number.
    gLayerOrder[0] = { 20, 1 };
    gLayerOrder[1] = { 10, 0 };
    gLayerOrderCount = 2;
    thingOnCell (10, 5, 9);
    checkThingTerrain (SLOT);
    // The depth in the sum is layer 1's 20. Layer 0 would have given 10 + 1 + 1 = 12, and a search
    // that went on after the first contact would have logged a second explosion.
    EXPECT_EQ (gExpDefs[9].offsetZ, 20 + 1 + 1);
    EXPECT_EQ (eventsNamed ("explosion").size (), 1u);
}

TEST_F (Terrain, aPerspectiveDivisorOf0DividesBy1)
{
    // The divisor becomes 0 at z 256, so the layer's solid range is moved to 200 to 300 for a
    // contact to be possible there.
    gTileLayers[0].depth = 300;
    gTileLayers[0].depthFar = 200;
    // x 140.5 projects to 0.5 x 256 + 140 = 268, column 16; y 150 stays 150,
    // map row 18 - 9 = 9.
    setCell (16, 9, SOLID);
    Thing &thing = thingOnCell (0, 0, 1);
    thing.x = 140.5f;
    thing.y = 150.0f;
    thing.z = 256.0f;
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.hitPoints, 24.0f);
    // Emptying this one cell ends the contact, which proves that column 16 of row 9 was the cell
    // read.
    setCell (16, 9, EMPTY);
    thing.hitPoints = 40.0f;
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.hitPoints, 40.0f);
}

// ---- Shadows ----

TEST_F (Terrain, theShadowFallsOnTheLastLayerInOrderThatTakesIt)
{
    gFrameCounter = 1;
    // Mode 0 takes a shadow only where the thing's cell holds a tile, mode 2 takes it on the whole
    // layer, and mode 1 takes none.
    gTileLayers[0].shadowMode = 0;
    gTileLayers[1].shadowMode = 0;
    gTileLayers[1].depth = -20;
    gLayerOrder[0] = { -20, 1 };
    gLayerOrder[1] = { 10, 0 };
    gLayerOrderCount = 2;
    struct Case
    {
        const char *what;
        int tile0, tile1, mode0, mode1;
        float z;
        int shadowLayer;
    };
    // The search keeps the last layer that fits, and the order runs from far to near. A layer fits
    // when its depth is not above the thing's z: at 10 both do, at 9.5 only the one at -20, at -21
    // neither. 888 is written when no layer takes the shadow.
    const Case cases[] = {
        { "both solid: the last in order", SOLID, SOLID, 0, 0, 10.0f, 0 },
        { "only the far one", EMPTY, SOLID, 0, 0, 10.0f, 1 },
        { "none", EMPTY, EMPTY, 0, 0, 10.0f, 888 },
        { "a whole-layer shadow", EMPTY, EMPTY, 2, 0, 10.0f, 0 },
        { "no shadows on layer 0", SOLID, SOLID, 1, 0, 10.0f, 1 },
        { "layer 0 lies nearer than the thing", SOLID, SOLID, 0, 0, 9.5f, 1 },
        { "neither lies at or behind it", SOLID, SOLID, 0, 0, -21.0f, 888 },
        { "mode-2 tiles take shadows", NOT_SOLID, EMPTY, 0, 0, 10.0f, 0 },
    };
    for (const Case &c : cases)
    {
        fill (c.tile0, 0);
        fill (c.tile1, 1);
        gTileLayers[0].shadowMode = c.mode0;
        gTileLayers[1].shadowMode = c.mode1;
        // Terrain code 0 matters here: any other would make a contact on the solid tiles and end
        // the call before the shadow search.
        Thing &thing = thingOnCell (10, 5, 0);
        thing.z = c.z;
        thing.shadowLayer = 5;
        checkThingTerrain (SLOT);
        EXPECT_EQ (thing.shadowLayer, c.shadowLayer) << c.what;
    }
    // None cast, every third tick skipped.
    Thing &thing = thingOnCell (10, 5, 0);
    thing.shadowLayer = -1;
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.shadowLayer, -1);
    thing.shadowLayer = 5;
    // 3 is divisible by 3, so this tick is skipped and the thing keeps the layer found earlier.
    gFrameCounter = 3;
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.shadowLayer, 5);
}

TEST_F (Terrain, aShadowOutsideTheMapIsTakenFromCell0)
{
    gFrameCounter = 2;
    gTdefs[1].boundsMode = 12;   // so far out it stays
    gTileLayers[0].shadowMode = 0;
    fill (EMPTY);
    // A y of 2000 gives a negative map row, and cell 0 stands in for it. This one cell therefore
    // decides between layer 0 and 888. Row 92 takes the shadow although it has no image.
    setCell (0, 0, HIDDEN);
    Thing &thing = thingOnCell (10, 5, 0);
    thing.z = 10.0f;
    thing.y = 2000.0f;
    thing.shadowLayer = 5;
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.shadowLayer, 0);
    setCell (0, 0, EMPTY);
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.shadowLayer, 888);
}

// ---- Bounds ----

TEST_F (Terrain, theBoundsModesKeepBounceWrapOrDestroy)
{
    // Without layers there is no contact that could end the call early, and tick 1 lets the bounds
    // run.
    gLayerOrderCount = 0;
    gFrameCounter = 1;
    struct Case
    {
        int mode;
        float x, y, z;
        int halfWidth, halfHeight;
        bool kept;
        // Compared only for things that are kept, so the destroyed rows simply hold 0 for the
        // position.
        float newX, newY, dx, dy;
    };
    const float S = 1.0f;   // the velocities before
    // The playfield is 400 x 300. In mode 0 at z -40 with half width 10 the margin is 4 x 10 + 40
    // = 80, so x may run from -80 to 480; at z 40 nothing is added and the limit is 440. The rows
    // with half size 0 test the depth limit of 208 on either side.
    const Case cases[] = {
        // mode 0: margins of 4 half sizes, wider by -m far away
        { 0, -80.0f, 100.0f, -40.0f, 10, 10, true, -80.0f, 100.0f, S, S },
        { 0, -80.5f, 100.0f, -40.0f, 10, 10, false, 0, 0, S, S },
        { 0, 480.0f, 100.0f, -40.0f, 10, 10, true, 480.0f, 100.0f, S, S },
        { 0, 480.5f, 100.0f, -40.0f, 10, 10, false, 0, 0, S, S },
        { 0, 100.0f, -40.0f, 0.0f, 10, 10, true, 100.0f, -40.0f, S, S },
        { 0, 100.0f, 340.5f, 0.0f, 10, 10, false, 0, 0, S, S },
        { 0, 440.0f, 100.0f, 40.0f, 10, 10, true, 440.0f, 100.0f, S, S },   // near things: m = 0
        { 0, 100.0f, 100.0f, 208.0f, 0, 0, true, 100.0f, 100.0f, S, S },
        { 0, 100.0f, 100.0f, 208.5f, 0, 0, false, 0, 0, S, S },
        { 0, 100.0f, 100.0f, -208.0f, 0, 0, true, 100.0f, 100.0f, S, S },
        { 0, 100.0f, 100.0f, -208.5f, 0, 0, false, 0, 0, S, S },
        { 1, -1280.0f, 100.0f, 0.0f, 10, 10, true, -1280.0f, 100.0f, S, S },
        { 1, -1281.0f, 100.0f, 0.0f, 10, 10, false, 0, 0, S, S },
        { 2, 5000.0f, 420.0f, 0.0f, 10, 10, true, 5000.0f, 420.0f, S, S },
        { 2, 5000.0f, 421.0f, 0.0f, 10, 10, false, 0, 0, S, S },
        { 3, 5000.0f, -120.0f, 0.0f, 10, 10, true, 5000.0f, -120.0f, S, S },
        { 3, 5000.0f, -121.0f, 0.0f, 10, 10, false, 0, 0, S, S },
        { 4, 0.0f, 540.0f, 0.0f, 10, 10, true, 0.0f, 540.0f, S, S },
        { 4, 0.0f, 541.0f, 0.0f, 10, 10, false, 0, 0, S, S },
        { 5, -120.0f, 0.0f, 0.0f, 10, 10, true, -120.0f, 0.0f, S, S },
        { 5, -121.0f, 0.0f, 0.0f, 10, 10, false, 0, 0, S, S },
        { 6, 1.0e9f, -1.0e9f, 900.0f, 10, 10, true, 1.0e9f, -1.0e9f, S, S },
        { 7, -30.0f, 0.0f, 0.0f, 10, 10, true, -30.0f, 0.0f, S, S },
        { 7, -31.0f, 0.0f, 0.0f, 10, 10, false, 0, 0, S, S },
        { 7, 0.0f, 0.0f, 138.0f, 10, 10, true, 0.0f, 0.0f, S, S },
        { 7, 0.0f, 0.0f, 138.5f, 10, 10, false, 0, 0, S, S },
        { 8, -1.0f, 301.0f, 0.0f, 10, 10, true, -1.0f, 301.0f, -S, -S },
        { 8, 391.0f, 291.0f, 0.0f, 10, 10, true, 391.0f, 291.0f, -S, -S },
        { 8, 390.0f, 290.0f, 0.0f, 10, 10, true, 390.0f, 290.0f, S, S },
        { 9, -1.0f, -1.0f, 0.0f, 10, 10, true, -1.0f, -1.0f, -S, S },
        { 11, -1.0f, -1.0f, 0.0f, 10, 10, true, -1.0f, -1.0f, S, -S },
        { 10, -9.0f, 100.0f, 0.0f, 8, 8, true, 398.0f, 100.0f, S, S },
        { 10, 401.0f, 100.0f, 0.0f, 8, 8, true, -8.0f, 100.0f, S, S },
        { 10, -8.0f, 301.0f, 0.0f, 8, 8, true, -8.0f, -8.0f, S, S },
        { 10, 100.0f, -8.5f, 0.0f, 8, 8, false, 0, 0, S, S },
        { 12, 1.0e9f, 1.0e9f, 1.0e9f, 10, 10, true, 1.0e9f, 1.0e9f, S, S },
        { -1, 1.0e9f, 1.0e9f, 1.0e9f, 10, 10, true, 1.0e9f, 1.0e9f, S, S },
    };
    for (const Case &c : cases)
    {
        // Modes 8, 9 and 11 bounce: they flip velocities and leave the position alone, 9 only dx
        // and 11 only dy. With half width 10, x 390 still fits in 400 and 391 flips. Mode 10
        // wraps: with half width 8, x 401 comes back at -8. A y of 301 wraps too, but -8.5
        // destroys the thing.
        gTdefs[1].boundsMode = c.mode;
        Thing &thing = placeThing (SLOT);
        thing.x = c.x;
        thing.y = c.y;
        thing.z = c.z;
        thing.halfWidth = c.halfWidth;
        thing.halfHeight = c.halfHeight;
        thing.dx = thing.dy = S;
        checkThingTerrain (SLOT);
        SCOPED_TRACE ("mode " + std::to_string (c.mode) + " at " + std::to_string (c.x) + " " + std::to_string (c.y)
                      + " " + std::to_string (c.z));
        EXPECT_EQ (thing.state, c.kept ? 0 : -1);
        if (!c.kept)
            continue;
        EXPECT_EQ (thing.x, c.newX);
        EXPECT_EQ (thing.y, c.newY);
        EXPECT_EQ (thing.dx, c.dx);
        EXPECT_EQ (thing.dy, c.dy);
    }
}

TEST_F (Terrain, strictCullingDestroysWhatLeavesTheScreenUnlessTheModeEndedTheCheck)
{
    gLayerOrderCount = 0;
    gFrameCounter = 1;
    // This test comes on top of the mode's own limits.
    gTdefs[1].strictCull = 1;
    gTacts[1].destroyExplosion = 4;
    struct Case
    {
        int mode;
        float x, y;
        bool kept;
    };
    // With half sizes of 10, x is kept from -20 to 400. In mode 0 an x of -30 is within the mode's
    // own margin of 40 and is then culled. Mode 6 ends the check before the culling, so even 1000
    // stays.
    const Case cases[] = {
        { 12, -20.0f, 0.0f, true }, { 12, -20.5f, 0.0f, false }, { 12, 400.0f, 0.0f, true },
        { 12, 400.5f, 0.0f, false }, { 12, 0.0f, -20.0f, true }, { 12, 0.0f, 301.0f, false },
        { 6, 1000.0f, 1000.0f, true }, { 0, -30.0f, 0.0f, false },
    };
    for (const Case &c : cases)
    {
        gTdefs[1].boundsMode = c.mode;
        Thing &thing = placeThing (SLOT);
        thing.x = c.x;
        thing.y = c.y;
        thing.halfWidth = 10;
        thing.halfHeight = 10;
        engineEvents ().clear ();
        checkThingTerrain (SLOT);
        EXPECT_EQ (thing.state, c.kept ? 0 : -1) << c.mode << " " << c.x << " " << c.y;
        // Destroyed: no death effects, only the destroy explosion.
        EXPECT_EQ (engineEvents ().size (), c.kept ? 0u : 1u);
    }
    // Bounds skip every third tick.
    gFrameCounter = 3;
    Thing &thing = placeThing (SLOT);
    // Mode 0 and strict culling would each destroy a thing this far out, so surviving shows that
    // the tick was skipped.
    thing.x = 5000.0f;
    checkThingTerrain (SLOT);
    EXPECT_EQ (thing.state, 0);
}

// ---- Damaged values ----

TEST_F (Terrain, damagedLayersAndThingsAreCheckedWithoutFault)
{
    fill (SOLID);
    gFrameCounter = 1;
    gTileLayers[0].shadowMode = 2;
    struct Variant
    {
        const char *what;
        void (*damage) (TileLayer &, Thing &);
    };
    // Each entry spoils the layer, the thing or both. The lambdas capture nothing, as they must to
    // convert to plain function pointers.
    const Variant variants[] = {
        { "tile size 0", [] (TileLayer &l, Thing &) { l.tileSize = 0; } },
        { "no columns", [] (TileLayer &l, Thing &) { l.columns = 0; } },
        { "no buffers", [] (TileLayer &l, Thing &) { l.tiles = nullptr; } },
        { "rows past the buffer", [] (TileLayer &l, Thing &) { l.rows = INT_MAX; } },
        { "a far current row", [] (TileLayer &l, Thing &) { l.currentRow = INT_MAX; } },
        { "negative sizes", [] (TileLayer &l, Thing &) { l.columns = -25; l.tileSize = -16; } },
        { "a huge position", [] (TileLayer &, Thing &t) { t.x = 1.0e30f; t.y = -1.0e30f; } },
        { "not a number", [] (TileLayer &, Thing &t) { t.x = NAN; t.z = NAN; } },
        { "an infinite depth", [] (TileLayer &l, Thing &t) { t.z = INFINITY; l.depth = INT_MAX; l.depthFar = INT_MIN; } },
        { "extreme half sizes", [] (TileLayer &, Thing &t) { t.halfWidth = INT_MIN; t.halfHeight = INT_MAX; } },
        { "an extreme thickness", [] (TileLayer &, Thing &t) { t.depthThickness = INT_MIN; } },
        { "layer depth 256", [] (TileLayer &l, Thing &t) { l.depth = 256; t.z = 300.0f; } },
    };
    for (int mode : { 0, 1, 5, 7, 8, 10 })
        for (const Variant &v : variants)
        {
            SCOPED_TRACE (std::string (v.what) + " mode " + std::to_string (mode));
            gTdefs[1].boundsMode = mode;
            // Layer 1 is never damaged and serves as the source for repairing layer 0 before each
            // variant. The copy brings layer 1's cell pointer along, so the next line has to set
            // layer 0's own buffer again.
            gTileLayers[0] = gTileLayers[1];
            gTileLayers[0].tiles = mTiles[0].data ();
            gTileLayers[0].shadowMode = 2;
            Thing &thing = thingOnCell (10, 5, 9);
            v.damage (gTileLayers[0], thing);
            checkThingTerrain (SLOT);
            // Returning at all is the main result. Beyond that only the release of the slot is
            // checked, not what became of the thing.
            EXPECT_EQ (gThingBusy[SLOT], 0);
        }
    // Order entries naming no layer, and counts past the order.
    for (int layer : { -1, 8, INT_MAX })
    {
        // An entry that names no layer is skipped, so the solid map does no damage.
        gLayerOrder[0].layer = layer;
        Thing &thing = thingOnCell (10, 5, 9);
        checkThingTerrain (SLOT);
        EXPECT_EQ (thing.hitPoints, 40.0f) << layer;
    }
    gLayerOrder[0].layer = 0;
    for (int count : { -5, 100 })
    {
        gLayerOrderCount = count;
        checkThingTerrain (SLOT);
    }
    // The first slot numbers outside the table at either end; the call has to return without using
    // them.
    checkThingTerrain (-1);
    checkThingTerrain (MAX_THINGS);
}

}
