// The shot search against the plain passes over the whole table: seeded
// random tables of free, busy, held and evictable slots, changed between
// searches the ways the game and the tests change them.
#include <gtest/gtest.h>

#include <random>

#include "engine/nesting_bound.h"
#include "tests/engine/thing_world.h"

namespace {

constexpr int ENEMY = 20;
constexpr int DECORATION = 30;
constexpr int ENEMY_BULLET = 40;
constexpr int PLAYER_SHOT = 50;
constexpr int LAST_ORDINARY = FIRST_RESERVED_THING - 1;

// One of the things the passes tell apart: kept ones, each evictable kind
// and near misses of them.
void placeRandomThing (int slot, std::mt19937 &rng)
{
    switch (rng () % 7)
    {
    case 0: placeThing (slot, ENEMY); break;
    case 1: placeThing (slot, SCORE_TAG_TYPE).creationParam = rng () % 2 ? -50 : 50; break;
    case 2: placeThing (slot, DECORATION); break;
    case 3: placeThing (slot, PLAYER_SHOT); break;
    case 4: placeThing (slot, ENEMY_BULLET); break;
    case 5: placeThing (slot, ENEMY, STATE_DYING); break;
    default: placeThing (slot, 0); break;
    }
}

class ShotSearch : public ThingWorld
{
protected:
    void SetUp () override
    {
        ThingWorld::SetUp ();
        gTdefs[DECORATION].boundsMode = DECORATION_BOUNDS_MODE;
        gTdefs[ENEMY_BULLET].enemyBullet = 1;
        gPlayerShotType = PLAYER_SHOT;
    }

    void TearDown () override
    {
        std::memset (gSearchHeld, 0, sizeof gSearchHeld);
        ThingWorld::TearDown ();
    }

    // A cleared table, filled up to a random height with a few holes, busy
    // and held slots among them.
    static void randomTable (std::mt19937 &rng)
    {
        clearThingTable ();
        std::memset (gThingBusy, 0, sizeof gThingBusy);
        std::memset (gSearchHeld, 0, sizeof gSearchHeld);
        const int filled = (int) (rng () % (LAST_ORDINARY + 1));
        const int holePercent = (int) (rng () % 4);
        for (int slot = 1; slot <= filled; slot++)
            if ((int) (rng () % 100) >= holePercent)
                placeRandomThing (slot, rng);
        for (int k = (int) (rng () % 20); k > 0; k--)
            gThingBusy[1 + rng () % LAST_ORDINARY] = THING_OWN_CALL;
        for (int k = (int) (rng () % 20); k > 0; k--)
            gSearchHeld[1 + rng () % LAST_ORDINARY]++;
    }
};

int randomSlot (std::mt19937 &rng)
{
    return 1 + (int) (rng () % LAST_ORDINARY);
}

// Inside an engine run the table changes only through the engine's own
// code; between runs a test or a stage start may write it directly.
struct EngineRun
{
    bool entered = enterEngineNesting () != 0;
    ~EngineRun ()
    {
        if (entered)
            leaveEngineNesting ();
    }
};

// One step of engine code on a random slot: a search, a removal, a thing
// created straight into a slot, a busy or held mark, a retyped definition.
void engineStep (std::mt19937 &rng, int &searches)
{
    const int roll = (int) (rng () % 100);
    const int slot = randomSlot (rng);
    if (roll < 60)
    {
        const int want = allocShotThingPlain ();
        const int got = allocShotThing ();
        ASSERT_EQ (got, want) << "search " << searches;
        searches++;
        if (got >= 0 && rng () % 8 != 0)   // now and then a slot is asked for twice
            placeRandomThing (got, rng);
    }
    else if (roll < 70)
        destroyThing (slot);
    else if (roll < 78)
        killThing (slot);
    else if (roll < 84)
        placeRandomThing (slot, rng);
    else if (roll < 87)
        placeThing (slot, ENEMY, STATE_FREE);   // created free, as act command 5 may leave it
    else if (roll < 91)
        gThingBusy[slot] = gThingBusy[slot] ? THING_IDLE : THING_OWN_CALL;
    else if (roll < 95)
        gSearchHeld[slot] = gSearchHeld[slot] ? 0 : 1;
    else if (roll < 98)
        gTdefs[DECORATION].castsShadow ^= 1;
    else
        gPlayerShotType = gPlayerShotType == PLAYER_SHOT ? ENEMY : PLAYER_SHOT;
}

// Each search is checked against the plain one on the same table; the plain
// one runs first and evicts, so both see the same circles. Between runs the
// table is cleared and refilled, or single slots freed, behind its back.
TEST_F (ShotSearch, givesThePlainPassesSlotThroughRandomTakesFreesAndRewrites)
{
    gTacts[ENEMY].deathAct = 0;
    for (uint32_t seed = 1; seed <= 40; seed++)
    {
        SCOPED_TRACE (seed);
        std::mt19937 rng (seed);
        randomTable (rng);
        int searches = 0;
        for (int run = 0; run < 60; run++)
        {
            if (rng () % 4 == 0)
                randomTable (rng);
            for (int k = (int) (rng () % 4); k > 0; k--)
                freeSlot (randomSlot (rng));
            EngineRun engine;
            ASSERT_TRUE (engine.entered);
            for (int step = 0; step < 100; step++)
            {
                engineStep (rng, searches);
                if (HasFatalFailure ())
                    return;
            }
        }
        EXPECT_GT (searches, 2000);
        gTdefs[DECORATION].castsShadow = 0;
        gPlayerShotType = PLAYER_SHOT;
    }
}

// Slots freed behind the search's back between runs, far below the last
// slot it found: a cleared table, a single slot.
TEST_F (ShotSearch, aTableChangedBetweenRunsIsSearchedFromSlotOne)
{
    for (int slot = 1; slot <= 3000; slot++)
        placeThing (slot, ENEMY);
    {
        EngineRun engine;
        EXPECT_EQ (allocShotThing (), 3001);
        placeThing (3001, ENEMY);
        EXPECT_EQ (allocShotThing (), 3002);
    }
    clearThingTable ();
    for (int slot = 1; slot <= 3100; slot++)
        placeThing (slot, ENEMY);
    freeSlot (2000);
    {
        EngineRun engine;
        EXPECT_EQ (allocShotThing (), 2000);
        placeThing (2000, ENEMY);
        EXPECT_EQ (allocShotThing (), 3101);
    }
    freeSlot (10);
    EXPECT_EQ (allocShotThing (), 10);   // outside any run
}

// Slots freed by the engine's removals within a run, far below the last
// slot found.
TEST_F (ShotSearch, slotsFreedByDestroysKillsAndFreeCreationsAreFoundAgain)
{
    gTacts[ENEMY].deathAct = 0;
    for (int slot = 1; slot <= 3000; slot++)
        placeThing (slot, ENEMY);
    EngineRun engine;
    EXPECT_EQ (allocShotThing (), 3001);
    placeThing (3001, ENEMY);
    destroyThing (1500);
    EXPECT_EQ (allocShotThing (), 1500);
    placeThing (1500, ENEMY);
    killThing (700);
    EXPECT_EQ (allocShotThing (), 700);
    placeThing (700, ENEMY);
    placeThing (200, ENEMY, STATE_FREE);
    EXPECT_EQ (allocShotThing (), 200);
    placeThing (200, ENEMY);
    EXPECT_EQ (allocShotThing (), 3002);
}

// A free slot whose code still runs is passed over, and found once it ends.
TEST_F (ShotSearch, aFreeBusySlotIsPassedOverUntilItsCodeEnds)
{
    for (int slot = 1; slot <= 100; slot++)
        placeThing (slot, ENEMY);
    freeSlot (50);
    gThingBusy[50] = THING_OWN_CALL;
    EngineRun engine;
    EXPECT_EQ (allocShotThing (), 101);
    placeThing (101, ENEMY);
    EXPECT_EQ (allocShotThing (), 102);
    gThingBusy[50] = THING_IDLE;
    EXPECT_EQ (allocShotThing (), 50);
}

} // namespace
