// Slot allocation: the free-slot searches, the eviction passes of a full
// table, the reserve at the top of the table and the busy marks.
#include <gtest/gtest.h>

#include "tests/engine/thing_world.h"

namespace {

// The tests fill the table with this type because its things match no eviction pass, so a slot
// that comes back was either free or held the candidate a test put there.
constexpr int ENEMY = 20;          // ordinary enemy: no flag that any pass looks at
constexpr int SCORE_TAG = SCORE_TAG_TYPE;
constexpr int DECORATION = 30;
constexpr int ENEMY_BULLET = 40;
constexpr int PLAYER_SHOT = 50;
constexpr int FIRST_ITEM = 61;
constexpr int SECOND_ITEM = 62;
constexpr int THIRD_ITEM = 63;
constexpr int SHADOWED_DECORATION = 31;
constexpr int ODD_BULLET = 41;     // enemyBullet 2

// Has to stay one below RESERVE. If the reserve began higher, the slots between would stay free
// after a fill, and the tests of a full table would get one of those instead of an eviction.
constexpr int LAST_ORDINARY = 4079;
constexpr int RESERVE = FIRST_RESERVED_THING;

// Both ends are included, and whatever the slots held is overwritten. Slots outside the range keep
// their state, so a fill up to LAST_ORDINARY leaves the reserve free.
void fillWithEnemies (int first, int last)
{
    for (int slot = first; slot <= last; slot++)
        placeThing (slot, ENEMY);
}

class ThingAlloc : public ThingWorld
{
protected:
    void SetUp () override
    {
        ThingWorld::SetUp ();
        resetTables ();
    }

    // The world and the types whose words the passes look at.
    static void resetTables ()
    {
        resetWorld ();
        gTdefs[DECORATION].boundsMode = DECORATION_BOUNDS_MODE;
        gTdefs[SHADOWED_DECORATION].boundsMode = DECORATION_BOUNDS_MODE;
        gTdefs[SHADOWED_DECORATION].castsShadow = 1;
        gTdefs[ENEMY_BULLET].enemyBullet = 1;
        gTdefs[ODD_BULLET].enemyBullet = 2;
        gPlayerShotType = PLAYER_SHOT;
        gItemTypes[0] = FIRST_ITEM;
        gItemTypes[1] = SECOND_ITEM;
        gItemTypes[2] = THIRD_ITEM;
    }
};

// One candidate of each pass, in the order the passes are tried.
struct PassCase
{
    const char *name;
    void (*place) (int slot);
    bool shotsMayEvict;   // allocShotThing may take it too
};

// The row order is itself the expected pass order: a test below treats each row with a higher
// index as a weaker choice. A score tag counts only with a negative creationParam, and 1.0 is the
// highest maxHitPoints that is still weak, since 1.01 is a near miss further down.
const PassCase PASSES[] = {
    { "free slot", [] (int slot) { freeSlot (slot); }, true },
    { "score tag", [] (int slot) { placeThing (slot, SCORE_TAG); gThings[slot].creationParam = -500; }, true },
    { "decoration", [] (int slot) { placeThing (slot, DECORATION); }, true },
    { "enemy bullet", [] (int slot) { placeThing (slot, ENEMY_BULLET); }, false },
    { "player shot", [] (int slot) { placeThing (slot, PLAYER_SHOT); }, true },
    { "third item", [] (int slot) { placeThing (slot, THIRD_ITEM); }, false },
    { "first item", [] (int slot) { placeThing (slot, FIRST_ITEM); }, false },
    { "second item", [] (int slot) { placeThing (slot, SECOND_ITEM); }, false },
    { "weak thing", [] (int slot) { placeThing (slot, ENEMY).maxHitPoints = 1.0f; }, false },
    { "dying thing", [] (int slot) { placeThing (slot, ENEMY, 1); }, false },
};
constexpr int PASS_COUNT = sizeof PASSES / sizeof PASSES[0];

// In the fresh world slot 0 is free too, yet the answer is 1: slot 0 is never handed out, even
// when the search is told to start there.
TEST_F (ThingAlloc, withSlotOneFreeEveryAllocatorReturnsOne)
{
    EXPECT_EQ (allocThing (), 1);
    EXPECT_EQ (allocShotThing (), 1);
    EXPECT_EQ (findFreeThingSlot (), 1);
    EXPECT_EQ (findFreeThingFrom (0), 1);
}

// Each pass's candidate sits high in the table, every later pass's candidate
// below it: the pass order, not the slot order, decides.
TEST_F (ThingAlloc, eachEvictionPassBeatsEveryLaterPassWhateverTheSlots)
{
    for (int pass = 0; pass < PASS_COUNT; pass++)
    {
        SCOPED_TRACE (PASSES[pass].name);
        resetTables ();
        fillWithEnemies (1, LAST_ORDINARY);
        PASSES[pass].place (3000);
        // Row n goes to slot 10 + n. When the enemy bullet (row 3) is in slot 3000, the player
        // shot is in 14 and the dying thing in 19, so a search that took the lowest evictable slot
        // would return 14. The last row has no rivals.
        for (int later = pass + 1; later < PASS_COUNT; later++)
            PASSES[later].place (10 + later);
        EXPECT_EQ (allocThing (), 3000);
    }
}

TEST_F (ThingAlloc, shotAllocatorTakesOnlyFreeSlotsScoreTagsDecorationsAndPlayerShots)
{
    for (int pass = 0; pass < PASS_COUNT; pass++)
    {
        SCOPED_TRACE (PASSES[pass].name);
        resetTables ();
        fillWithEnemies (1, LAST_ORDINARY);
        PASSES[pass].place (3000);
        // For the rows shots may not take, the answer is -1 although the reserve is free: a shot
        // is refused rather than given a reserved slot.
        EXPECT_EQ (allocShotThing (), PASSES[pass].shotsMayEvict ? 3000 : -1);
    }
}

TEST_F (ThingAlloc, shotAllocatorTriesPlayerShotsLastOfItsPasses)
{
    fillWithEnemies (1, LAST_ORDINARY);
    // The slots run against the pass order: the weakest choice has the lowest number. Each slot
    // won is then filled with an enemy, which takes that candidate away and lets the next pass
    // decide.
    placeThing (5, PLAYER_SHOT);
    placeThing (3000, DECORATION);
    placeThing (3500, SCORE_TAG);
    gThings[3500].creationParam = -10;
    EXPECT_EQ (allocShotThing (), 3500);
    placeThing (3500, ENEMY);
    EXPECT_EQ (allocShotThing (), 3000);
    placeThing (3000, ENEMY);
    EXPECT_EQ (allocShotThing (), 5);
}

TEST_F (ThingAlloc, scoreTagInSlot3000IsTakenBeforeDecorationInSlot10)
{
    fillWithEnemies (1, LAST_ORDINARY);
    placeThing (10, DECORATION);
    placeThing (3000, SCORE_TAG);
    gThings[3000].creationParam = -100;
    EXPECT_EQ (allocThing (), 3000);
    // The same slot comes back because nothing was created in it after the first call. Eviction
    // leaves the old record standing, so the tag is still there to be found.
    EXPECT_EQ (allocShotThing (), 3000);
}

// Things that resemble a pass's candidate but miss one of its conditions.
TEST_F (ThingAlloc, nearMissesOfThePassesAreNotEvicted)
{
    struct NearMiss
    {
        const char *name;
        void (*place) (int slot);
    };
    // Two rows change the definition after the thing is placed. They hold only if the passes read
    // the definition at search time instead of a copy made at placing.
    const NearMiss misses[] = {
        { "score tag with points not negated", [] (int slot) { placeThing (slot, SCORE_TAG); } },
        { "decoration that casts a shadow", [] (int slot) { placeThing (slot, SHADOWED_DECORATION); } },
        { "decoration that collides",
          [] (int slot) { placeThing (slot, DECORATION); gTdefs[DECORATION].collisionClass = 1; } },
        { "type 0 with decoration words",
          [] (int slot) { placeThing (slot, 0); gTdefs[0].boundsMode = DECORATION_BOUNDS_MODE; gTdefs[0].enemyBullet = 1; } },
        { "type outside the table", [] (int slot) { placeThing (slot, ENEMY); gThings[slot].type = 600; } },
        { "hit points just above 1", [] (int slot) { placeThing (slot, ENEMY).maxHitPoints = 1.01f; } },
        { "hit state", [] (int slot) { placeThing (slot, ENEMY, 3); } },
    };
    for (const NearMiss &miss : misses)
    {
        SCOPED_TRACE (miss.name);
        resetTables ();
        fillWithEnemies (1, LAST_ORDINARY);
        miss.place (10);
        // Reaching the reserve shows that each earlier pass turned the thing in slot 10 down.
        EXPECT_EQ (allocThing (), RESERVE);
        EXPECT_EQ (allocShotThing (), -1);
    }
}

TEST_F (ThingAlloc, anyNonZeroEnemyBulletWordMakesABulletEvictable)
{
    fillWithEnemies (1, LAST_ORDINARY);
    placeThing (10, ODD_BULLET);
    EXPECT_EQ (allocThing (), 10);
}

// The passes read the words the thing was made with, not those of its type.
TEST_F (ThingAlloc, aRetypedThingIsJudgedByItsOwnDefinition)
{
    fillWithEnemies (1, LAST_ORDINARY);
    placeThing (10, ENEMY_BULLET);
    gThings[10].type = 39;
    placeThing (20, ENEMY);
    gThings[20].type = DECORATION;
    // Judged by type, slot 20 would be a decoration and would win, as that pass comes before the
    // bullets. Slot 10 wins as the bullet it was made as, and the shot search below finds nothing
    // it may take.
    EXPECT_EQ (allocThing (), 10);
    EXPECT_EQ (allocShotThing (), -1);
}

TEST_F (ThingAlloc, fullTableGivesTheDyingThingThenTheReserveInOrderThenSlot4080Again)
{
    fillWithEnemies (1, LAST_ORDINARY);
    placeThing (2000, ENEMY, 1);
    EXPECT_EQ (allocThing (), 2000);
    placeThing (2000, ENEMY);

    // The caller fills each slot before asking again.
    for (int expected = RESERVE; expected < MAX_THINGS; expected++)
    {
        ASSERT_EQ (allocThing (), expected);
        placeThing (expected, ENEMY);
    }
    // With the reserve used up, its first slot is overwritten, and again on the next call: the
    // choice does not move on to 4081.
    EXPECT_EQ (allocThing (), RESERVE);
    placeThing (RESERVE, ENEMY);
    EXPECT_EQ (allocThing (), RESERVE);
    EXPECT_EQ (allocShotThing (), -1);
}

TEST_F (ThingAlloc, reserveSlot4080ComesFirstThenTheFirstFreeOfTheRest)
{
    fillWithEnemies (1, MAX_THINGS - 1);
    freeSlot (4090);
    freeSlot (4085);
    EXPECT_EQ (allocThing (), 4085);
    freeSlot (RESERVE);
    EXPECT_EQ (allocThing (), RESERVE);
}

TEST_F (ThingAlloc, shotAllocatorNeverUsesTheReserve)
{
    fillWithEnemies (1, LAST_ORDINARY);
    EXPECT_EQ (allocShotThing (), -1);
    // The reserve slot was free all along, so the refusal was not for want of a slot.
    EXPECT_EQ (gThings[RESERVE].state, -1);
}

TEST_F (ThingAlloc, findFreeThingFromStartsAtOneAndStopsBelowTheReserve)
{
    fillWithEnemies (1, 200);
    freeSlot (1);
    freeSlot (150);
    freeSlot (4079);
    struct Case
    {
        int start;
        int expected;
    };
    // Starts below 1 count as 1. Start 2 skips the free slot 1 and finds 150; start 151 passes the
    // enemies up to 200 and finds 201. From 4080 on the answer is -1, though the reserve is free.
    const Case cases[] = {
        { -5, 1 }, { 0, 1 }, { 1, 1 }, { 2, 150 }, { 150, 150 }, { 151, 201 },
        { 4079, 4079 }, { 4080, -1 }, { 4095, -1 }, { 100000, -1 },
    };
    for (const Case &c : cases)
        EXPECT_EQ (findFreeThingFrom (c.start), c.expected) << "start " << c.start;
}

TEST_F (ThingAlloc, searchesGiveMinusOneWhenOnlySlotZeroAndTheReserveAreFree)
{
    fillWithEnemies (1, LAST_ORDINARY);
    EXPECT_EQ (gThings[0].state, -1);
    EXPECT_EQ (findFreeThingSlot (), -1);
    EXPECT_EQ (findFreeThingFrom (0), -1);
}

TEST_F (ThingAlloc, busySlotsAreNeverHandedOut)
{
    // A free slot that is busy: a thing freed by its own running code.
    gThingBusy[1] = THING_OWN_CALL;
    EXPECT_EQ (allocThing (), 2);
    EXPECT_EQ (allocShotThing (), 2);
    EXPECT_EQ (findFreeThingSlot (), 2);
    EXPECT_EQ (findFreeThingFrom (1), 2);

    resetTables ();
    fillWithEnemies (1, LAST_ORDINARY);
    // The dying thing, the score tag and the player shot would each be evicted if idle. Being busy
    // rules them out, so allocThing goes on to the reserve.
    placeThing (5, ENEMY, 1);
    gThingBusy[5] = THING_OWN_CALL;
    placeThing (7, SCORE_TAG);
    gThings[7].creationParam = -1;
    gThingBusy[7] = THING_OWN_CALL;
    placeThing (9, PLAYER_SHOT);
    gThingBusy[9] = THING_OWN_CALL;
    EXPECT_EQ (allocThing (), RESERVE);
    EXPECT_EQ (allocShotThing (), -1);
}

TEST_F (ThingAlloc, aBusyReserveSlotIsPassedOverEvenWhenEverythingIsTaken)
{
    fillWithEnemies (1, MAX_THINGS - 1);
    gThingBusy[RESERVE] = THING_OWN_CALL;
    // Slot 4081 holds an enemy here, so it is overwritten in place of the busy 4080.
    EXPECT_EQ (allocThing (), RESERVE + 1);
    gThingBusy[RESERVE + 1] = THING_OWN_CALL;
    freeSlot (4093);
    // A free reserve slot is preferred to overwriting: 4093 is taken although 4082 is neither free
    // nor busy.
    EXPECT_EQ (allocThing (), 4093);
    for (int slot = RESERVE; slot < MAX_THINGS; slot++)
        gThingBusy[slot] = THING_OWN_CALL;
    // The one case in these tests where allocThing itself gives -1, so a caller cannot count on
    // getting a slot.
    EXPECT_EQ (allocThing (), -1);
}

TEST_F (ThingAlloc, evictionReleasesTheEvictedThingsCircles)
{
    fillWithEnemies (1, LAST_ORDINARY);
    placeThing (300, DECORATION);
    gThings[300].circles[0] = 40;
    gThings[300].circles[3] = 41;
    gCircles[40].timer = -2;   // permanent
    gCircles[41].timer = 25;
    gCircles[42].timer = 25;   // someone else's
    EXPECT_EQ (allocShotThing (), 300);
    // A timer of -1 marks a released circle. Permanent circles go as well, and the thing's own
    // indices are cleared so that it no longer names records another thing may take.
    EXPECT_EQ (gCircles[40].timer, -1);
    EXPECT_EQ (gCircles[41].timer, -1);
    EXPECT_EQ (gCircles[42].timer, 25);
    for (int circle : gThings[300].circles)
        EXPECT_EQ (circle, -1);
}

TEST_F (ThingAlloc, overwritingSlot4080ReleasesItsCircles)
{
    fillWithEnemies (1, MAX_THINGS - 1);
    // Overwriting the reserve is not one of the eviction passes, but the thing there owns circles
    // just the same; left alone, a permanent one would have no owner to release it.
    gThings[RESERVE].circles[5] = 60;
    gCircles[60].timer = -2;
    EXPECT_EQ (allocThing (), RESERVE);
    EXPECT_EQ (gCircles[60].timer, -1);
    EXPECT_EQ (gThings[RESERVE].circles[5], -1);
}

// A free record keeps whatever circle indices it last held; those circles
// may belong to other things by now.
TEST_F (ThingAlloc, takingAFreeSlotLeavesCirclesAlone)
{
    gThings[1].circles[0] = 70;
    gCircles[70].timer = 30;
    EXPECT_EQ (allocThing (), 1);
    EXPECT_EQ (gCircles[70].timer, 30);
}

TEST_F (ThingAlloc, evictionRunsNoDeathOrDestroyEffects)
{
    fillWithEnemies (1, LAST_ORDINARY);
    placeThing (300, DECORATION);
    gTacts[DECORATION].destroyExplosion = 3;
    gTacts[DECORATION].deathExplosion = 4;
    gThings[300].deathEvent = 9;
    gBossThing = 300;
    EXPECT_EQ (allocThing (), 300);
    EXPECT_TRUE (engineEvents ().empty ());
    // The allocator does not free the record: the old thing stays in state 0 until the caller
    // creates a new one over it.
    EXPECT_EQ (gThings[300].state, 0);
    EXPECT_EQ (gThings[300].type, DECORATION);
}

} // namespace
