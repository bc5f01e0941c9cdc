// The draw list: what goes in with which key, and the order the quicksort
// leaves equal keys in, checked against a model written from its steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "tests/engine/thing_world.h"
#include "tests/engine/draw_list_model.h"

namespace {

// Fills the engine's global tables by hand, calls buildDrawList, and reads the result back from
// gDrawList and gDrawCount. An entry's id says where it came from: a thing has its slot number,
// the player 6000, the shrapnel layers 7000 to 7002, and a tile layer 8000 plus its index. The key
// tests look entries up by id, while the order tests compare whole id sequences with literal lists
// or with modelSorted. The tables are shared by the tests, so each one starts from the fixture's
// SetUp.
TileLayer layerAt (int depth, int active)
{
    TileLayer layer {};
    layer.depth = depth;
    layer.active = active;
    return layer;
}

// Orders are compared by id because entries with equal keys look the same by key alone, and how
// ties are arranged is what the sort tests check.
std::vector<int> idsOf (const DrawListEntry *entries, int count)
{
    std::vector<int> ids;
    for (int k = 0; k < count; k++)
        ids.push_back (entries[k].id);
    return ids;
}

std::vector<int> idsOf (const std::vector<DrawListEntry> &list)
{
    return idsOf (list.data (), (int) list.size ());
}

// Gives the first match. A missing id returns INT_MIN, which is also a real key in the clamping
// test, so the recorded failure is what tells the two apart.
int keyOfId (int id)
{
    for (int k = 0; k < gDrawCount; k++)
        if (gDrawList[k].id == id)
            return gDrawList[k].key;
    ADD_FAILURE () << "id " << id << " is not in the draw list";
    return INT_MIN;
}

bool listHolds (int id)
{
    for (int k = 0; k < gDrawCount; k++)
        if (gDrawList[k].id == id)
            return true;
    return false;
}

// Slots in gTdefs. SetUp gives each of the others one unusual field and leaves PLAIN alone as the
// baseline.
constexpr int PLAIN = 20;
constexpr int BIASED = 21;
constexpr int BULLET = 22;
constexpr int ODD_BULLET = 23;
constexpr int SUNK = 24;

class DrawList : public ThingWorld
{
protected:
    void SetUp () override
    {
        ThingWorld::SetUp ();
        // Active must be set to -1 here: a layer with active 0 counts as active and would add an
        // entry to each build.
        for (TileLayer &layer : gTileLayers)
            layer = layerAt (0, -1);
        gTdefs[BIASED].drawDepthBias = 5;
        gTdefs[BULLET].enemyBullet = 1;
        gTdefs[ODD_BULLET].enemyBullet = 2;
        gTdefs[SUNK].drawDepthBias = -2;
    }
};

TEST_F (DrawList, emptyTableHoldsThePlayerAndTheThreeShrapnelLayers)
{
    // 5.7 cuts to 5, and the player's offset of 8 makes 13. The final order is ascending by key:
    // -16, -8, 13, 16.
    gPlayerZ = 5.7f;
    buildDrawList ();
    ASSERT_EQ (gDrawCount, 4);
    EXPECT_EQ (keyOfId (6000), 13);
    EXPECT_EQ (keyOfId (7000), -16);
    EXPECT_EQ (keyOfId (7001), 16);
    EXPECT_EQ (keyOfId (7002), -8);
    EXPECT_EQ (idsOf (gDrawList, gDrawCount), (std::vector<int> { 7000, 7002, 6000, 7001 }));
}

TEST_F (DrawList, playerKeyTruncatesTowardZero)
{
    struct Case
    {
        float z;
        int key;
    };
    // The negative cases tell cutting from flooring: -8.5 gives -8 + 8 = 0 and -20.5 gives -12,
    // where flooring would give -1 and -13.
    const Case cases[] = { { 0.0f, 8 }, { 0.99f, 8 }, { -8.5f, 0 }, { -20.5f, -12 }, { 100.25f, 108 } };
    for (const Case &c : cases)
    {
        gPlayerZ = c.z;
        // Each build must start the list afresh. keyOfId stops at the first match, so a player
        // entry left from the case before would be read instead.
        buildDrawList ();
        EXPECT_EQ (keyOfId (6000), c.key) << "z " << c.z;
    }
}

TEST_F (DrawList, activeTileLayersJoinWithTheirDepthLessTwo)
{
    gTileLayers[0] = layerAt (40, 1);
    gTileLayers[3] = layerAt (-100, 1);
    gTileLayers[5] = layerAt (7, -1);
    gTileLayers[7] = layerAt (0, 0);   // anything but -1 counts as active
    buildDrawList ();
    // Four fixed entries plus layers 0, 3 and 7; layer 5 is held out by its -1.
    EXPECT_EQ (gDrawCount, 7);
    EXPECT_EQ (keyOfId (8000), 38);
    EXPECT_EQ (keyOfId (8003), -102);
    EXPECT_EQ (keyOfId (8007), -2);
    EXPECT_FALSE (listHolds (8005));
}

TEST_F (DrawList, thingKeysAddBiasBulletOffsetAndDyingOffset)
{
    struct Case
    {
        int type;
        float z;
        int state;
        int key;
    };
    // The bias joins z before the fraction is cut: 10.9 + 5 = 15.9 gives 15. The bullet's 8 and
    // the dying 2 apply to the whole number, and state 1 alone takes the dying offset.
    const Case cases[] = {
        { PLAIN, 0.0f, 0, 0 },
        { PLAIN, 10.9f, 0, 10 },
        { PLAIN, -3.7f, 0, -3 },
        { BIASED, 10.9f, 0, 15 },
        { BULLET, 0.0f, 0, 8 },
        { BULLET, 0.0f, 1, 6 },        // dying enemy bullet at z 0
        { ODD_BULLET, 0.0f, 0, 0 },    // only exactly 1 moves a bullet forward
        { PLAIN, 4.0f, 1, 2 },
        { SUNK, 0.5f, 1, -3 },         // int(-1.5) is -1, then -2
        { PLAIN, 3.0f, 2, 3 },
        { PLAIN, 3.0f, 3, 3 },
    };
    // Slots follow the case order from 1, so the second loop finds each case's entry by counting
    // the same way.
    int slot = 1;
    for (const Case &c : cases)
        placeThing (slot++, c.type, c.state).z = c.z;
    buildDrawList ();
    ASSERT_EQ (gDrawCount, 4 + (int) (sizeof cases / sizeof cases[0]));
    slot = 1;
    for (const Case &c : cases)
        EXPECT_EQ (keyOfId (slot++), c.key) << "type " << c.type << " z " << c.z << " state " << c.state;
}

// Every thing but a free one is listed, its key read through its own
// definition pointer whatever its type says; no pointer reads as zero words.
TEST_F (DrawList, onlyFreeThingsAreLeftOutAndKeysComeThroughTheThingsOwnDefinition)
{
    // The first and last slots of the table, to show that the walk covers both ends.
    placeThing (0, PLAIN).z = 1.0f;
    placeThing (4095, PLAIN).z = 2.0f;
    placeThing (10, BIASED).z = 3.0f;
    // The type is changed after placement, so the pointer still leads to BIASED and the key is 3 +
    // 5 = 8. Slot 14 does the same with a valid type, and slot 13, with no pointer, loses its bias
    // and gets 3.
    gThings[10].type = 512;
    placeThing (11, BULLET).z = 3.0f;
    gThings[11].type = -1;
    placeThing (12, PLAIN).z = 3.0f;
    gThings[12].frozen = 1;
    placeThing (13, BIASED).z = 3.0f;
    gThings[13].tdef = nullptr;
    placeThing (14, BIASED).z = 3.0f;
    gThings[14].type = PLAIN;
    placeThing (15, PLAIN, -1).z = 3.0f;
    buildDrawList ();
    EXPECT_EQ (gDrawCount, 11);
    EXPECT_EQ (keyOfId (0), 1);
    EXPECT_EQ (keyOfId (4095), 2);
    EXPECT_EQ (keyOfId (10), 8);
    EXPECT_EQ (keyOfId (11), 11);
    EXPECT_EQ (keyOfId (12), 3);
    EXPECT_EQ (keyOfId (13), 3);
    EXPECT_EQ (keyOfId (14), 8);
    EXPECT_FALSE (listHolds (15));
}

TEST_F (DrawList, depthIsClampedBeforeItBecomesAWholeNumber)
{
    // Converting a float outside int's range is undefined in C++, so the limit must come first.
    // The offsets must not wrap either: a bullet's +8 stays at INT_MAX, and the dying -2 and the
    // layer's -2 stay at INT_MIN. NaN becomes 0.
    placeThing (1, BULLET).z = 1e30f;
    placeThing (2, PLAIN, 1).z = -1e30f;
    placeThing (3, PLAIN).z = NAN;
    placeThing (4, PLAIN).z = 3e9f;
    gPlayerZ = -1e20f;
    gTileLayers[2] = layerAt (INT_MIN, 1);
    buildDrawList ();
    EXPECT_EQ (keyOfId (1), INT_MAX);
    EXPECT_EQ (keyOfId (2), INT_MIN);
    EXPECT_EQ (keyOfId (3), 0);
    EXPECT_EQ (keyOfId (4), INT_MAX);
    EXPECT_EQ (keyOfId (6000), INT_MIN);
    EXPECT_EQ (keyOfId (8002), INT_MIN);
}

TEST_F (DrawList, listStopsAt4096EntriesTakingThingsInSlotOrder)
{
    for (int slot = 0; slot < MAX_THINGS; slot++)
        placeThing (slot, PLAIN).z = 0.0f;
    for (TileLayer &layer : gTileLayers)
        layer = layerAt (10, 1);
    buildDrawList ();
    ASSERT_EQ (gDrawCount, MAX_THINGS);
    // The player, three shrapnel layers and eight tile layers take 12 places, leaving 4096 - 12 =
    // 4084 for things, which are slots 0 to 4083.
    EXPECT_TRUE (listHolds (4083));
    EXPECT_FALSE (listHolds (4084));
    EXPECT_TRUE (listHolds (8007));
}

// The whole build against the model: entries in the order the build adds
// them, sorted by the model.
TEST_F (DrawList, builtListIsTheModelsSortOfTheEntriesInBuildOrder)
{
    std::mt19937 rng (2103);
    std::uniform_int_distribution<int> depth (-4, 4);
    std::uniform_int_distribution<int> coin (0, 3);
    gPlayerZ = 0.0f;
    gTileLayers[1] = layerAt (2, 1);
    gTileLayers[4] = layerAt (10, 1);
    // The order here matters as much as the keys, because the sort is not stable and places ties
    // by where they started. Layer 4 gets 10 - 2 = 8 and so ties with the player.
    std::vector<DrawListEntry> expected = { { 8, 6000 }, { -16, 7000 }, { 16, 7001 }, { -8, 7002 },
                                            { 0, 8001 }, { 8, 8004 } };
    for (int slot = 0; slot < 600; slot++)
    {
        if (coin (rng) == 0)
            continue;
        // Multiples of four from -16 to 16 leave few distinct keys, so ties are plentiful, also
        // with the fixed entries.
        int z = depth (rng) * 4;
        bool bullet = coin (rng) == 1;
        bool dying = coin (rng) == 2;
        placeThing (slot, bullet ? BULLET : PLAIN, dying ? 1 : 0).z = (float) z;
        expected.push_back ({ z + (bullet ? 8 : 0) - (dying ? 2 : 0), slot });
    }
    buildDrawList ();
    std::vector<DrawListEntry> sorted = modelSorted (expected);
    ASSERT_EQ (gDrawCount, (int) sorted.size ());
    EXPECT_EQ (idsOf (gDrawList, gDrawCount), idsOf (sorted));
}

TEST_F (DrawList, equalKeysComeOutInTheQuicksortsOrderNotInSlotOrder)
{
    // A stable sort would leave 1, 2, 3. In the mixed array the ties move too: key 1 comes out as
    // 15, 11 and key 2 as 14, 10, 12.
    DrawListEntry entries[] = { { 5, 1 }, { 5, 2 }, { 5, 3 } };
    sortDrawList (entries, 3);
    EXPECT_EQ (idsOf (entries, 3), (std::vector<int> { 3, 1, 2 }));

    DrawListEntry mixed[] = { { 2, 10 }, { 1, 11 }, { 2, 12 }, { 3, 13 }, { 2, 14 }, { 1, 15 } };
    sortDrawList (mixed, 6);
    EXPECT_EQ (idsOf (mixed, 6), (std::vector<int> { 15, 11, 14, 10, 12, 13 }));
}

TEST_F (DrawList, sortMatchesTheModelOnAThousandTieHeavyArrays)
{
    std::mt19937 rng (4096);
    std::uniform_int_distribution<int> size (0, 700);
    std::uniform_int_distribution<int> spread (0, 3);
    for (int round = 0; round < 1000; round++)
    {
        int n = size (rng);
        // Mostly a handful of distinct keys; now and then a wide range.
        const int spreads[] = { 1, 3, 8, 100000 };
        int width = spreads[spread (rng)];
        std::uniform_int_distribution<int> key (-width, width);
        std::vector<DrawListEntry> list;
        // The id is the starting position, so the compared ids show exactly where each entry went.
        for (int k = 0; k < n; k++)
            list.push_back ({ key (rng), k });
        std::vector<DrawListEntry> ours = list;
        sortDrawList (ours.data (), n);
        std::vector<DrawListEntry> model = modelSorted (list);
        ASSERT_EQ (idsOf (ours), idsOf (model)) << "round " << round << " size " << n;
    }
}

TEST_F (DrawList, sortMatchesTheModelOnSortedReversedAndConstantRuns)
{
    for (int pattern = 0; pattern < 3; pattern++)
    {
        std::vector<DrawListEntry> list;
        for (int k = 0; k < MAX_THINGS; k++)
        {
            // Rising keys, then falling keys from 4096 to 1, then one key throughout, each at the
            // full table size.
            int key = pattern == 0 ? k : pattern == 1 ? MAX_THINGS - k : 7;
            list.push_back ({ key, k });
        }
        std::vector<DrawListEntry> ours = list;
        sortDrawList (ours.data (), MAX_THINGS);
        EXPECT_EQ (idsOf (ours), idsOf (modelSorted (list))) << "pattern " << pattern;
        // Checks the keys without the model, so a mistake shared by the sort and the model would
        // still show.
        EXPECT_TRUE (std::is_sorted (ours.begin (), ours.end (),
                                     [] (const DrawListEntry &a, const DrawListEntry &b) { return a.key < b.key; }));
    }
}

TEST_F (DrawList, sortOfNoneOrOneEntryLeavesItAlone)
{
    DrawListEntry one[] = { { 9, 44 } };
    sortDrawList (one, 1);
    // With a count of 0 the array still holds an entry, which must not be touched.
    sortDrawList (one, 0);
    EXPECT_EQ (one[0].key, 9);
    EXPECT_EQ (one[0].id, 44);
}

} // namespace
