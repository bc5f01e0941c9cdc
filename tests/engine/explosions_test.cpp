// Explosions: spawn points, delayed records, chains, the burst of things and
// the order of its random values, items, thinning and bad records.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/explosions.h"
#include "services/geometry.h"
#include "services/sound.h"
#include "common/game_modes.h"
#include "tests/engine/spawn_world.h"

namespace {

constexpr int DEBRIS = 80;        // the type explosions spawn
constexpr int DEBRIS_ACT = 30;
constexpr int LONG_ACT = 31;      // lasts 50 ticks
// A slot in the thing table, not a type or an act like the other constants here.
constexpr int SOURCE = 10;
constexpr int ITEM = 33;
constexpr int BIG_ITEM = 34;

// Prepares three spawnable types that share one act, so expected positions depend on a single box.
// A test fills records through debris(), places a source if it needs one, then calls
// triggerExplosion for the whole path (spawn point, delay, chain, burst) or spawnExplosionThings
// for the burst alone.
class Explosions : public SpawnWorld
{
protected:
    void SetUp () override
    {
        SpawnWorld::SetUp ();
        Act &act = heldAct (DEBRIS_ACT);
        act.halfWidth = 4;
        act.offsetX = 2;
        act.halfHeight = 3;
        act.offsetY = 1;
        // Enters the mirrored spawn point: with offset 7 the x becomes 100 + 2 x 10 - (7 + 9) =
        // 104.
        act.boxX2 = 9;
        Act &longAct = heldAct (LONG_ACT);
        // A finite length lets a positive thinOrJitter draw a random value for the act's duration;
        // the held act above draws none.
        longAct.length = 50;
        gTacts[DEBRIS].spawnAct = DEBRIS_ACT;
        gTacts[ITEM].spawnAct = DEBRIS_ACT;
        gTacts[BIG_ITEM].spawnAct = DEBRIS_ACT;
        // Being listed here is what sets these two types apart from debris in the tests of
        // overdrive, Massacre and falling items.
        gItemTypes[0] = ITEM;
        gItemTypes[2] = BIG_ITEM;
    }

    // A live source at (100, 50, 5), 20 x 12, its hit box from (2, 3), 8 x 6.
    static Thing &makeSource ()
    {
        Thing &source = placeThing (SOURCE);
        source.x = 100.0f;
        source.y = 50.0f;
        source.z = 5.0f;
        source.halfWidth = 10;
        source.halfHeight = 6;
        source.hitBoxX1 = 2;
        source.hitBoxY1 = 3;
        source.hitBoxWidth = 8;
        source.hitBoxHeight = 6;
        return source;
    }

    // Clears the record before filling it, so nothing set by an earlier case survives. It returns
    // the global record itself, so a test can go on changing it. A count of n spawns n + 1 things;
    // the default 0 therefore gives one.
    static ExpDef &debris (int record, int count = 0)
    {
        ExpDef &def = gExpDefs[record];
        def = ExpDef {};
        def.thingType = DEBRIS;
        def.count = count;
        return def;
    }

    // Filters by type, which keeps the placed source out of the counts that the tests compare.
    static std::vector<int> debrisSlots ()
    {
        std::vector<int> slots;
        for (int slot : thingsInUse ())
            if (gThings[slot].type == DEBRIS)
                slots.push_back (slot);
        return slots;
    }
};

// ---- Spawn points ----

struct PointCase
{
    const char *name;
    int offsetX, offsetY, offsetZ, areaWidth, areaHeight, mirrored;
    int x, y, z;           // the spawn point
    int drawsTaken;        // random values the point took
};

// A's half width 4 + x offset 2 = 6, half height 3 + y offset 1 = 4; the
// source's centre is (110, 56). The first random value is 1.
TEST_F (Explosions, theSpawnPointFollowsTheOffsetCodes)
{
    // Code 888 centres the area on the source: x is 110 - 20 / 2 - 6 = 94. Halves are cut toward
    // zero, so width 21 also gives 94, and height -11 gives 56 + 5 - 4 = 57. For z the code gives
    // 0, not the source's 5. Code 999 draws one value per axis: x is 96 + 1 % 8 = 97 and y is 49 +
    // 2 % 6 = 51.
    const PointCase cases[] = {
        { "plain", 7, -3, 2, 0, 0, 0, 107, 47, 7, 0 },
        { "mirrored x", 7, -3, 2, 0, 0, 1, 100 + 20 - (7 + 9), 47, 7, 0 },
        { "centred", 888, 888, 888, 20, 10, 0, 110 - 10 - 6, 56 - 5 - 4, 0, 0 },
        { "centred, odd area", 888, 888, 0, 21, -11, 0, 110 - 10 - 6, 56 + 5 - 4, 5, 0 },
        { "in the hit box", 999, 999, 0, 0, 0, 0, 100 + 2 - 6 + 1 % 8, 50 + 3 - 4 + 2 % 6, 5, 2 },
    };
    for (const PointCase &c : cases)
    {
        // Each case reads entry 0 of the delayed events, so the event of the case before must be
        // gone by now.
        clearThings ();
        makeSource ().creationParam = c.mirrored;
        ExpDef &def = debris (1);
        def.offsetX = c.offsetX;
        def.offsetY = c.offsetY;
        def.offsetZ = c.offsetZ;
        def.areaWidth = c.areaWidth;
        def.areaHeight = c.areaHeight;
        def.delay = 5;   // the queue shows the point itself
        triggerExplosion (SOURCE, 1);
        EXPECT_EQ (gDelayedEvents[0].x, c.x) << c.name;
        EXPECT_EQ (gDelayedEvents[0].y, c.y) << c.name;
        EXPECT_EQ (gDelayedEvents[0].z, c.z) << c.name;
        // Fixed and centred offsets must leave the random sequence where it was, since an extra
        // draw would shift every value taken after it.
        EXPECT_EQ (gRandCursorA, c.drawsTaken) << c.name;
    }
}

TEST_F (Explosions, codeCentredSpreadsTheThingsAroundTheSourcesCentre)
{
    makeSource ();
    // Count 39 gives 40 things. The random values run 1, 2, 3 and so on, so 40 of them cover each
    // remainder of 20 twice and reach both ends of the spread.
    ExpDef &def = debris (1, 39);
    def.offsetX = 888;
    def.areaWidth = 20;
    triggerExplosion (SOURCE, 1);
    std::vector<int> slots = debrisSlots ();
    ASSERT_EQ (slots.size (), 40u);
    int left = 1000;
    int right = -1000;
    for (int slot : slots)
    {
        // Undoes the act's box: x offset 2 plus half width 4 leads from the thing's x back to its
        // centre.
        int centre = (int) gThings[slot].x + 2 + 4;
        left = std::min (left, centre);
        right = std::max (right, centre);
    }
    EXPECT_EQ (left, 110 - 10);
    // The spread is a value modulo 20, so 0 to 19: the rightmost centre is 100 + 19 = 119, not
    // 120.
    EXPECT_EQ (right, 110 + 9);
}

TEST_F (Explosions, aZeroWidthHitBoxBecomesOneWideAndPutsEveryThingAtItsLeftEdge)
{
    Thing &source = makeSource ();
    source.hitBoxWidth = 0;
    source.hitBoxHeight = 0;
    debris (1, 3).offsetX = 999;
    // debris() wipes record 1, so the second offset has to be written after that call.
    gExpDefs[1].offsetY = 999;
    triggerExplosion (SOURCE, 1);
    // The source's own box is changed, not a copy. The random value is taken modulo the width, and
    // a divisor of 0 would trap; with 1 the remainder is 0 for any value, hence the left edge.
    EXPECT_EQ (source.hitBoxWidth, 1);
    EXPECT_EQ (source.hitBoxHeight, 1);
    std::vector<int> slots = debrisSlots ();
    ASSERT_EQ (slots.size (), 4u);
    for (int slot : slots)
    {
        EXPECT_EQ (gThings[slot].x + 2 + 4, 100 + 2);
        EXPECT_EQ (gThings[slot].y + 1 + 3, 50 + 3);
    }
}

// ---- Delays and chains ----

TEST_F (Explosions, aDelayedRecordIsQueuedWithItsRowAndOwner)
{
    makeSource ();
    // An attached record is queued with its source as owner. A loose one has no owner and keeps
    // the point worked out when it was triggered, here (100 + 5, 50, 5).
    ExpDef &attached = debris (7);
    attached.delay = 30;
    attached.attach = 1;
    attached.next = 8;
    ExpDef &loose = debris (8);
    loose.delay = 12;
    loose.offsetX = 5;
    loose.next = 9;
    debris (9);   // at once
    triggerExplosion (SOURCE, 7);

    EXPECT_EQ (gDelayedEvents[0].delay, 30);
    // The row is the record number plus 900, which tells explosions from other events in the same
    // queue.
    EXPECT_EQ (gDelayedEvents[0].row, 907);
    EXPECT_EQ (gDelayedEvents[0].owner, SOURCE);
    EXPECT_EQ (gDelayedEvents[1].delay, 12);
    EXPECT_EQ (gDelayedEvents[1].row, 908);
    EXPECT_EQ (gDelayedEvents[1].owner, EVENT_NO_OWNER);
    EXPECT_EQ (gDelayedEvents[1].x, 105);
    EXPECT_EQ (gDelayedEvents[1].y, 50);
    EXPECT_EQ (gDelayedEvents[1].z, 5);
    // Record 9 has no delay, so it takes no queue entry and spawns its one thing during the call.
    EXPECT_EQ (gDelayedEvents[2].delay, EVENT_FREE);
    EXPECT_EQ (debrisSlots ().size (), 1u);
}

TEST_F (Explosions, aFullQueueDropsTheDelayedRecordAndTheChainGoesOn)
{
    makeSource ();
    // These fillers carry row 1, while record 3 would be queued as row 903, so the loop at the end
    // would notice a replaced entry.
    for (int index = 0; index < MAX_DELAYED_EVENTS; index++)
        queueDelayedEvent (100, 1, 0, 0, 0, 0);
    debris (3).delay = 4;
    gExpDefs[3].next = 4;
    debris (4);
    triggerExplosion (SOURCE, 3);
    EXPECT_EQ (debrisSlots ().size (), 1u);
    for (int index = 0; index < MAX_DELAYED_EVENTS; index++)
        ASSERT_EQ (gDelayedEvents[index].row, 1);
}

struct ChainCase
{
    const char *name;
    std::vector<std::pair<int, int>> links;   // record, next
    int first;
    std::vector<int> spawned;                 // counts of things, one per record, in order
};

TEST_F (Explosions, aChainVisitsEachRecordOnceAndEndsAtARecordOutOfRange)
{
    const ChainCase cases[] = {
        { "to its end", { { 1, 2 }, { 2, 3 }, { 3, 0 } }, 1, { 0, 1, 2 } },
        { "looping back", { { 1, 2 }, { 2, 3 }, { 3, 1 } }, 1, { 0, 1, 2 } },
        { "naming itself", { { 5, 5 } }, 5, { 0 } },
        { "into a loop", { { 1, 2 }, { 2, 3 }, { 3, 2 } }, 1, { 0, 1, 2 } },
        { "next out of range", { { 1, 256 } }, 1, { 0 } },
        { "next negative", { { 1, -4 } }, 1, { 0 } },
        { "first out of range", {}, 256, {} },
        { "first 0", {}, 0, {} },
    };
    for (const ChainCase &c : cases)
    {
        clearThings ();
        // Links written by an earlier case must go, or a chain could run on into a record that
        // this case does not define.
        std::memset (gExpDefs, 0, sizeof gExpDefs);
        makeSource ();
        // Record r spawns r + 1 things of its own z offset, so each shows.
        for (auto [record, next] : c.links)
        {
            ExpDef &def = debris (record, record);
            def.offsetZ = record * 10;
            def.next = next;
        }
        triggerExplosion (SOURCE, c.first);
        std::vector<int> order;
        for (int slot : debrisSlots ())
        {
            // Record r puts its things at z = 5 + 10 x r, so a z of 25 leads back to (25 - 5) / 10
            // = 2.
            int record = ((int) gThings[slot].z - 5) / 10;
            // Things of one record lie in a run and are noted once. A chain that went round a
            // second time would add its first record again after the last.
            if (order.empty () || order.back () != record)
                order.push_back (record);
        }
        std::vector<int> expected;
        // The numbers in spawned are positions in links, so { 0, 1, 2 } in the first case stands
        // for records 1, 2 and 3.
        for (int index : c.spawned)
            expected.push_back (c.links[index].first);
        EXPECT_EQ (order, expected) << c.name;
        size_t total = 0;
        for (int index : c.spawned)
            total += c.links[index].first + 1;
        // Chain 1, 2, 3 leaves 2 + 3 + 4 = 9 things. The total is needed for the record that names
        // itself: two visits in a row would merge into one run above, but would give 12 things
        // here, not 6.
        EXPECT_EQ (debrisSlots ().size (), total) << c.name;
    }
}

TEST_F (Explosions, aSourceOutsideTheTableTriggersNothing)
{
    debris (1);
    // One below the first slot, one past the last, and a number far outside the table.
    for (int source : { -1, MAX_THINGS, 100000 })
        triggerExplosion (source, 1);
    EXPECT_TRUE (thingsInUse ().empty ());
}

// ---- The burst ----

TEST_F (Explosions, countZeroSpawnsOneThingInTheRecordsActWithAQuarterHitPoint)
{
    debris (1);
    spawnExplosionThings (40, 60, 3, 1, 0);
    std::vector<int> slots = debrisSlots ();
    // The search for a free slot starts at 1, so no spawned thing has the number 0, which as a
    // source means none.
    ASSERT_EQ (slots, std::vector<int> ({ 1 }));
    const Thing &thing = gThings[1];
    EXPECT_EQ (thing.x, 40.0f);
    EXPECT_EQ (thing.y, 60.0f);
    EXPECT_EQ (thing.z, 3.0f);
    EXPECT_EQ (thing.act, DEBRIS_ACT);
    EXPECT_EQ (thing.hitPoints, 0.25f);
    EXPECT_EQ (thing.state, 0);

    // ExpDef.act in place of the type's spawn act.
    clearThings ();
    debris (1).act = LONG_ACT;
    spawnExplosionThings (40, 60, 3, 1, 0);
    EXPECT_EQ (gThings[1].act, LONG_ACT);
}

// Count 3 at Explosions extra 4: 3 + 8 + 1 things; jitter 1 takes one value
// for dx, then one for dy, per thing.
TEST_F (Explosions, detailScalingAddsThingsAndJittersTheirVelocity)
{
    gExplosionExtra = 4;
    debris (1, 3).detailScaled = 1;
    spawnExplosionThings (0, 0, 0, 1, 0);
    std::vector<int> slots = debrisSlots ();
    ASSERT_EQ (slots.size (), 12u);
    for (int i = 0; i < 12; i++)
    {
        const Thing &thing = gThings[slots[i]];
        // A jitter of 1 covers -1 to 0.5 in steps of 0.5. Thing 0 takes value 1 for dx, -1 + 1 x
        // 0.5 = -0.5, and value 2 for dy, which gives 0.
        EXPECT_EQ (thing.dx, -1.0f + ((2 * i + 1) % 4) * 0.5f) << i;
        EXPECT_EQ (thing.dy, -1.0f + ((2 * i + 2) % 4) * 0.5f) << i;
    }
    EXPECT_EQ (gRandCursorA, 24);
}

struct ExtraCase
{
    int extraSetting, detailScaled, count, overdrive, type;
    size_t things;
};

TEST_F (Explosions, theNumberOfThingsFollowsExtrasAndOverdrive)
{
    // Each step of the extra setting adds two things when the record is scaled: count 2 at extra 2
    // gives 2 + 4 + 1 = 7. For count -9 the 4 extras are raised to 9, the count becomes 0 and one
    // thing is left. Overdrive turns the 3 items of count 2 into 6; with extra 4 they stay 6,
    // where the extras alone would give 11.
    const ExtraCase cases[] = {
        { 0, 1, 2, 0, DEBRIS, 3 },
        { 6, 0, 2, 0, DEBRIS, 3 },      // not scaled
        { -6, 1, 2, 0, DEBRIS, 3 },     // fewer explosions add nothing
        { 2, 1, 2, 0, DEBRIS, 7 },
        { 2, 1, -9, 0, DEBRIS, 1 },     // raised to -count: one thing
        { 0, 0, -1, 0, DEBRIS, 0 },
        { 0, 0, 2, 300, ITEM, 6 },      // overdrive doubles the items
        { 4, 1, 2, 300, BIG_ITEM, 6 },  // in place of the extras
        { 0, 0, 2, 300, DEBRIS, 3 },
        { 0, 0, -1, 300, ITEM, 0 },
    };
    for (const ExtraCase &c : cases)
    {
        clearThings ();
        gExplosionExtra = c.extraSetting;
        gOverdriveTimer = c.overdrive;
        ExpDef &def = debris (1, c.count);
        def.thingType = c.type;
        def.detailScaled = c.detailScaled;
        spawnExplosionThings (0, 0, 0, 1, 0);
        EXPECT_EQ (thingsInUse ().size (), c.things) << c.extraSetting << " " << c.count << " " << c.type;
    }
}

// Each value drawn only for a non-zero field, in the order: x, y, z, the dx
// and dy jitter, the dx, dy, dz and spin spreads, the angle, the act length.
TEST_F (Explosions, eachThingDrawsItsRandomValuesInOrder)
{
    gExplosionExtra = 4;     // jitter 1; count -7 + 8 gives two things
    ExpDef &def = debris (1, -7);
    def.detailScaled = 1;
    def.act = LONG_ACT;
    def.areaWidth = 1000;
    def.areaHeight = -1000;
    def.areaDepth = 1000;
    def.dx = 10;
    def.dy = -20;
    def.dz = 5;
    def.spin = 30;
    def.dxSpread = -1000;
    def.dySpread = 100;
    def.dzSpread = 1000;
    def.spinSpread = -100;
    def.angle = 888;
    def.thinOrJitter = 1000;
    spawnExplosionThings (50, 60, 70, 1, 0);
    std::vector<int> slots = debrisSlots ();
    ASSERT_EQ (slots.size (), 2u);
    for (int i = 0; i < 2; i++)
    {
        const Thing &thing = gThings[slots[i]];
        int b = 11 * i;   // the values before this thing's
        // An area of 1000 takes the value modulo 1000, so these small values come through
        // unchanged. A negative area, as for y, subtracts the value instead.
        EXPECT_EQ (thing.x, 50 + (b + 1)) << i;
        EXPECT_EQ (thing.y, 60 - (b + 2)) << i;
        EXPECT_EQ (thing.z, 70 + (b + 3)) << i;
        // Every step is worked out in double and stored back into a float. The comparisons below
        // are exact, so they hold only if the engine rounds at the same steps.
        float dx = 10 * 0.1;
        dx = dx - 1 + ((b + 4) % 4) * 0.5;
        // A spread of 1000 scales its value by 0.1 and one of 100 by 0.01; a negative spread
        // subtracts.
        dx = dx - (b + 6) * 0.1;
        float dy = -20 * 0.1;
        dy = dy - 1 + ((b + 5) % 4) * 0.5;
        dy = dy + (b + 7) * 0.01;
        float dz = 5 * 0.1;
        dz = dz + (b + 8) * 0.1;
        float spin = 30 * 0.1;
        spin = spin - (b + 9) * 0.01;
        EXPECT_EQ (thing.dx, dx) << i;
        EXPECT_EQ (thing.dy, dy) << i;
        EXPECT_EQ (thing.dz, dz) << i;
        EXPECT_EQ (thing.spin, spin) << i;
        EXPECT_EQ (thing.angle, b + 10) << i;
        // The first thing's eleventh value is 11, so its act lasts 50 + 11 = 61 ticks.
        EXPECT_EQ (thing.actLength, 50 + b + 11) << i;
    }
    // Eleven values for each of the two things.
    EXPECT_EQ (gRandCursorA, 22);
}

TEST_F (Explosions, aHeldActGetsNoActLengthValue)
{
    ExpDef &def = debris (1, 1);
    // For an act that ends, a positive 40 would draw a length. The held act keeps NEVER, and the
    // cursor shows that no value was spent on it.
    def.thinOrJitter = 40;
    spawnExplosionThings (0, 0, 0, 1, 0);
    EXPECT_EQ (gThings[1].actLength, NEVER);
    EXPECT_EQ (gRandCursorA, 0);
}

TEST_F (Explosions, rotationStepTurnsEachThingsVelocityByItsIndex)
{
    ExpDef &def = debris (1, 2);
    def.dx = 10;
    def.dy = 5;
    def.rotationStep = 64;
    spawnExplosionThings (0, 0, 0, 1, 0);
    for (int i = 0; i < 3; i++)
    {
        // rotatePoint leaves its result in the two globals, so it has to run again before each
        // pair of comparisons. Thing i is turned by 64 x i from the same starting velocity, and
        // thing 0 not at all.
        rotatePoint (10 * 0.1f, 5 * 0.1f, 64.0f * i);
        EXPECT_EQ (gThings[1 + i].dx, gRotatedX) << i;
        EXPECT_EQ (gThings[1 + i].dy, gRotatedY) << i;
    }
    // A step of 64 is a quarter turn: (1, 0.5) becomes (-0.5, 1).
    EXPECT_NEAR (gThings[2].dx, -0.5f, 1e-6);
    EXPECT_NEAR (gThings[2].dy, 1.0f, 1e-6);
}

TEST_F (Explosions, theFieldsAfterCreationSetUpEachThing)
{
    Thing &source = makeSource ();
    source.dx = 2.0f;
    source.dy = 0.0f;
    source.dz = -1.5f;
    source.angle = 64.0f;
    gScrollSpeed = 0.75f;
    ExpDef &def = debris (1);
    def.gravity = 25;
    def.angle = 40;
    def.spin = 7;
    def.move = 12;
    // Makes move 12 play a sound, so that the move having started can be seen in engineEvents.
    soundingMove (12);
    // Several fields change meaning with their sign. The positive values here give a circle, hit
    // points and a lifetime. Later in the test, -6 sets gShake to 6 and -14 puts the thing in
    // group 14 with no lifetime.
    def.circleOrShake = 3;
    def.hpOrSound = 9;
    def.lifetimeOrGroup = 120;
    // Mode 1 adds the scroll speed to dy, 1.0 + 0.75, and leaves the source's velocity out. Mode
    // 2, further down, adds the source's velocity instead.
    def.velocityMode = 1;
    def.dy = 10;
    spawnExplosionThings (0, 0, 0, 1, SOURCE);
    const Thing &thing = gThings[1];
    EXPECT_EQ (thing.ddy, (float) (25 * 0.001));
    EXPECT_EQ (thing.dy, 1.0f + 0.75f);
    EXPECT_EQ (thing.angle, 40.0f);
    EXPECT_EQ (thing.spin, (float) (7 * 0.1));
    EXPECT_EQ (thing.hitPoints, 9.0f);
    EXPECT_EQ (thing.lifetime, 120);
    EXPECT_EQ (thing.creationParam, 0);
    const std::vector<std::string> move = { "sound 12 82" };
    EXPECT_EQ (engineEvents (), move);
    EXPECT_EQ (circlesAttached (), std::vector<std::string> { "circles 1 3" });

    // The negative halves: mirrored, a shake, a group; and the source's
    // velocity, turned by its angle.
    clearThings ();
    // clearThings removed the first source, so mode 2 needs a new one to take its velocity from.
    Thing &again = makeSource ();
    again.dx = 2.0f;
    again.dz = -1.5f;
    again.angle = 64.0f;
    def.move = -1;
    def.circleOrShake = -6;
    def.lifetimeOrGroup = -14;
    def.velocityMode = 2;
    def.hpOrSound = 0;
    spawnExplosionThings (0, 0, 0, 1, SOURCE);
    // The source's (2, 0) turned by its angle of 64 is about (0, 2), so the thing's own dy of 1
    // ends near 3. The source's dz is added without turning.
    rotatePoint (2.0f, 0.0f, 64.0f);
    EXPECT_EQ (gThings[1].creationParam, 1);
    EXPECT_EQ (gShake, 6.0f);
    EXPECT_EQ (gThings[1].group, 14);
    EXPECT_EQ (gThings[1].lifetime, NEVER);
    EXPECT_EQ (gThings[1].dx, 0.0f + gRotatedX);
    EXPECT_EQ (gThings[1].dy, 1.0f + gRotatedY);
    EXPECT_EQ (gThings[1].dz, -1.5f);
    EXPECT_EQ (gThings[1].circles[0], -1);

    // Source 0 is no source: nothing is added.
    clearThings ();
    spawnExplosionThings (0, 0, 0, 1, 0);
    EXPECT_EQ (gThings[1].dx, 0.0f);
    EXPECT_EQ (gThings[1].dy, 1.0f);
}

int gSoundsPlayed;
int gLastPan;
// Replaces the sample player through gPlaySampleHook: it counts the calls and keeps the last pan,
// and no audio is played.
int countSample (const SAMPLE *, int, int pan, int, int)
{
    gSoundsPlayed++;
    gLastPan = pan;
    return 0;
}

TEST_F (Explosions, aNegativeHitPointFieldPlaysItsSampleForEachThing)
{
    // The hook, the volume and the sample slot are global. They are saved here and put back at the
    // end, or later tests would go on calling countSample.
    auto oldHook = gPlaySampleHook;
    int oldVolume = gSoundVolume;
    gPlaySampleHook = countSample;
    gSoundVolume = 100;
    // A cooldown left by an earlier test would swallow the one sound expected here.
    clearSoundCooldowns ();
    // Allegro's create_sample takes bits, stereo flag, frequency and length. The content is never
    // heard, so 16 samples will do.
    SAMPLE *sample = create_sample (8, 0, 11025, 16);
    SAMPLE *old = gSamples[21];
    gSamples[21] = sample;
    gSoundsPlayed = 0;
    debris (1, 2).hpOrSound = -21;
    spawnExplosionThings (0, 0, 0, 1, 0);
    // The cooldown lets the first through.
    EXPECT_EQ (gSoundsPlayed, 1);
    EXPECT_EQ (gLastPan, PAN_CENTRE);
    // A negative field names a sample and is not read as hit points, so the thing keeps the
    // default of 0.25.
    EXPECT_EQ (gThings[1].hitPoints, 0.25f);
    // The slot gets its old pointer back before the sample is destroyed, so gSamples never points
    // to freed memory.
    gSamples[21] = old;
    destroy_sample (sample);
    clearSoundCooldowns ();
    gPlaySampleHook = oldHook;
    gSoundVolume = oldVolume;
}

TEST_F (Explosions, shrapnelComesFromTheSpawnPointWithNoSourceThing)
{
    makeSource ().dx = 3.0f;
    // Count -1 makes no things at all, so whatever appears comes from the shrapnel field alone.
    ExpDef &def = debris (1, -1);
    def.shrapnel = 6;
    def.offsetX = 3;
    markingShrapnel (6).inheritVelocity = 1;   // a source's velocity would show
    triggerExplosion (SOURCE, 1);
    // At (100 + 3, 50, 5 + 0), record 6, no source.
    const std::vector<std::string> expected = { "shrapnel 103 50 5 6" };
    EXPECT_EQ (shrapnelThrown (), expected);
    EXPECT_EQ (gShrapnel[0].dx, 0);
    EXPECT_TRUE (debrisSlots ().empty ());
}

// ---- Alternatives ----

TEST_F (Explosions, anAlternativeReplacesTheRecordOnAnOddValueAndOnlyOnce)
{
    struct Case
    {
        int cursor;                // the value drawn is cursor + 1
        int alternative;
        int expectedHitPoints;     // the record that spawned, by its hit points
        size_t things;
    };
    const Case cases[] = {
        { 0, 2, 20, 1 },           // 1 is odd: record 2
        { 1, 2, 10, 1 },           // 2 is even: record 1 itself
        { 0, 1, 10, 1 },           // naming itself
        { 0, 300, 0, 0 },          // out of range: nothing
        { 0, -3, 0, 0 },
    };
    for (const Case &c : cases)
    {
        clearThings ();
        gRandCursorA = c.cursor;
        ExpDef &first = debris (1);
        first.hpOrSound = 10;
        first.alternative = c.alternative;
        ExpDef &second = debris (2);
        second.hpOrSound = 20;
        second.alternative = 1;    // not followed: replaced once
        makeSource ();
        triggerExplosion (SOURCE, 1);
        std::vector<int> slots = debrisSlots ();
        ASSERT_EQ (slots.size (), c.things) << c.alternative;
        if (!slots.empty ())
        {
            EXPECT_EQ (gThings[slots[0]].hitPoints, c.expectedHitPoints) << c.alternative;
        }
        // One value is drawn per triggered record. Record 2 has an alternative of its own, and
        // following it would have moved the cursor a second step.
        EXPECT_EQ (gRandCursorA, c.cursor + 1) << c.alternative;
    }
}

// ---- Thinning and items ----

TEST_F (Explosions, thinningAtSkill3KeepsOneInFourCountedWithTheBullets)
{
    gSkill = 3;
    ExpDef &def = debris (1, 5);
    // A negative value turns on thinning by skill, where a positive one lengthens the act.
    def.thinOrJitter = -1;
    def.circleOrShake = 2;
    spawnExplosionThings (0, 0, 0, 1, 0);   // counter 2 to 7: 4 kept
    EXPECT_EQ (gSpawnCounter, 7);
    EXPECT_EQ (debrisSlots ().size (), 1u);
    // The bullet takes number 8, which would have been kept. Without it the second burst would
    // count 8 to 13 and keep two things, 8 and 12.
    gSpawnCounter += 1;                     // a bullet
    spawnExplosionThings (0, 0, 0, 1, 0);   // 9 to 14: 12 kept
    EXPECT_EQ (gSpawnCounter, 14);
    EXPECT_EQ (debrisSlots ().size (), 2u);
    // Kept: counter 4 in slot 1 and 12 in slot 2; the others were freed in
    // slots 1 to 3 and gave their circles back.
    EXPECT_EQ (debrisSlots (), std::vector<int> ({ 1, 2 }));
    int live = 0;
    for (const Circle &circle : gCircles)
        live += circle.timer != CIRCLE_TIMER_FREE;
    // Twelve things were made, each with a circle. If the freed ones held on to theirs, twelve
    // records would be live here.
    EXPECT_EQ (live, 2);
    for (int slot : { 1, 2 })
    {
        int circle = gThings[slot].circles[0];
        ASSERT_TRUE (circle >= FIRST_FREE_CIRCLE && circle < MAX_CIRCLES) << slot;
        EXPECT_EQ (gCircles[circle].owner, slot);
        EXPECT_EQ (gCircles[circle].timer, 50);
    }
    // Numbers 13 and 14 were made and freed in slot 3. A circle index left behind there would
    // point to a record that another thing may take next.
    EXPECT_EQ (gThings[3].circles[0], -1);
}

TEST_F (Explosions, thinningKeepsByTheSkillsRule)
{
    const int kept[] = { 1, 1, 2, 4, 11, 16, 16 };   // of 16 things, counters 2 to 17, skills 0 to 6
    for (int skill = 0; skill <= 6; skill++)
    {
        clearThings ();
        gSkill = skill;
        // Starting from 1 gives the 16 things the numbers 2 to 17 at every skill. At skill 3 that
        // keeps 4, 8, 12 and 16, hence the 4 in the table.
        gSpawnCounter = 1;
        debris (1, 15).thinOrJitter = -3;
        spawnExplosionThings (0, 0, 0, 1, 0);
        EXPECT_EQ (debrisSlots ().size (), (size_t) kept[skill]) << skill;
    }
}

TEST_F (Explosions, itemsFallLikeDroppedItemsWithAFanOfSpeeds)
{
    int32_t *words = gPlayDefs[1].words;
    words[15] = 44;   // attraction move
    words[16] = 60;   // box
    words[17] = 3;    // maximum speed 0.3
    words[18] = 5;    // gravity 0.05
    ExpDef &def = debris (1, 4);
    def.thingType = ITEM;
    def.dx = 20;
    spawnExplosionThings (0, 0, 0, 1, 0);
    // The speeds begin at 0 and then cycle through 0.1, 0.2 and 0.3, so the fifth item gets 0.1,
    // not 0.
    const float fan[] = { 0.0f, 0.1f, 0.2f, 0.3f, 0.1f };
    for (int i = 0; i < 5; i++)
    {
        const Thing &item = gThings[1 + i];
        EXPECT_EQ (item.type, ITEM);
        EXPECT_FLOAT_EQ (item.dy, fan[i]) << i;
        // The record's dx of 20 is ignored for an item.
        EXPECT_EQ (item.dx, 0.0f);
        EXPECT_EQ (item.rotatedVelocity, 1);
        EXPECT_EQ (item.ddy, (float) (5 * 0.01));
        EXPECT_EQ (item.maxSpeed, (float) (3 * 0.1));
        EXPECT_EQ (item.proximityMove, 44);
        EXPECT_EQ (item.proximityRange, 60);
    }

    // The box of 60 from words[16] becomes 120 in Doom and 30 in Rank, and stays 60 in Cancel.
    const int boxes[][2] = { { GAME_MODE_DOOM, 120 }, { GAME_MODE_RANK, 30 }, { GAME_MODE_CANCEL, 60 } };
    for (const auto &box : boxes)
    {
        clearThings ();
        gGameMode = box[0];
        debris (1).thingType = BIG_ITEM;
        spawnExplosionThings (0, 0, 0, 1, 0);
        EXPECT_EQ (gThings[1].proximityRange, box[1]) << box[0];
    }
}

TEST_F (Explosions, massacreFreesTheItemsAndTheirCircles)
{
    gGameMode = GAME_MODE_MASSACRE;
    ExpDef &def = debris (1, 2);
    def.thingType = ITEM;
    def.circleOrShake = 5;
    spawnExplosionThings (0, 0, 0, 1, 0);
    EXPECT_TRUE (thingsInUse ().empty ());
    EXPECT_EQ (gCircles[FIRST_FREE_CIRCLE].timer, -1);
    EXPECT_EQ (gThings[1].circles[0], -1);
    // The same slot and circle record are taken again by each item.
    EXPECT_EQ (circlesAttached (), std::vector<std::string> { "circles 1 5" });
}

TEST_F (Explosions, aHugeMassacreItemBurstEndsAfterOneTableOfAttempts)
{
    gGameMode = GAME_MODE_MASSACRE;
    gOverdriveTimer = 1;   // doubles the count past the int range
    ExpDef &def = debris (1, INT_MAX);
    def.thingType = ITEM;
    def.circleOrShake = 5;
    def.angle = 888;   // one value drawn per thing counts them
    spawnExplosionThings (0, 0, 0, 1, 0);
    EXPECT_TRUE (thingsInUse ().empty ());
    // Each freed item leaves its slot open for the next one, so the table never fills and cannot
    // end the burst. Only the limit on attempts does.
    EXPECT_EQ (gRandCursorA, MAX_THINGS);
}

// ---- A full table ----

TEST_F (Explosions, aThingFindingNoSlotIsSkippedWithoutRandomValues)
{
    for (int slot = 1; slot < FIRST_RESERVED_THING; slot++)
        placeThing (slot);
    // Setting the state to -1 opens two holes, one near each end of the range, for a burst of six
    // things.
    gThings[7].state = -1;
    gThings[4000].state = -1;
    ExpDef &def = debris (1, 5);
    def.areaWidth = 100;
    def.angle = 888;
    spawnExplosionThings (0, 0, 0, 1, 0);
    EXPECT_EQ (gThings[7].type, DEBRIS);
    EXPECT_EQ (gThings[4000].type, DEBRIS);
    EXPECT_EQ (gRandCursorA, 4);   // two values each for the two that found a slot
    // The other four things found the ordinary slots full and must not spill over into the
    // reserved ones.
    EXPECT_EQ (gThings[FIRST_RESERVED_THING].state, -1);
}

// ---- Bad records ----

TEST_F (Explosions, recordsTypesAndActsOutOfRangeSpawnNothing)
{
    struct Case
    {
        const char *name;
        int record, type, act, spawnAct;
    };
    const Case cases[] = {
        { "record 0", 0, DEBRIS, 0, DEBRIS_ACT },
        { "record 256", 256, DEBRIS, 0, DEBRIS_ACT },
        { "record -1", -1, DEBRIS, 0, DEBRIS_ACT },
        { "record 100000", 100000, DEBRIS, 0, DEBRIS_ACT },
        { "type 0", 1, 0, DEBRIS_ACT, DEBRIS_ACT },
        { "type 600", 1, 600, 0, DEBRIS_ACT },
        { "type 600 with an act", 1, 600, DEBRIS_ACT, DEBRIS_ACT },
        { "type -5", 1, -5, DEBRIS_ACT, DEBRIS_ACT },
        { "act 5,000", 1, DEBRIS, 5000, DEBRIS_ACT },
        { "act -1", 1, DEBRIS, -1, DEBRIS_ACT },
        { "spawn act 5,000", 1, DEBRIS, 0, 5000 },
        { "no act at all", 1, DEBRIS, 0, 0 },
    };
    for (const Case &c : cases)
    {
        clearThings ();
        resetRandomCursors ();
        gTacts[DEBRIS].spawnAct = c.spawnAct;
        makeSource ();
        // Both ends of the valid range, 1 and 255, hold a record, so a bad number that was clamped
        // or wrapped into range would spawn something and be noticed.
        for (int record : { 1, 255 })
        {
            ExpDef &def = debris (record, 3);
            def.thingType = c.type;
            def.act = c.act;
            // Code 888 needs the act's box for the spawn point, so a bad act number is met there
            // as well as in the burst.
            def.offsetX = 888;
            def.shrapnel = 2;
        }
        markingShrapnel (2);
        freeShrapnel ();
        engineEvents ().clear ();
        triggerExplosion (SOURCE, c.record);
        spawnExplosionThings (10, 10, 0, c.record, SOURCE);
        // The one thing left in use is the source itself.
        EXPECT_EQ (thingsInUse ().size (), 1u) << c.name;
        EXPECT_EQ (gRandCursorA, 0) << c.name;
        // A good record of a bad type still throws its shrapnel.
        size_t shrapnel = c.record == 1 ? 2 : 0;
        // For record 1 both calls above throw shrapnel, one each, which makes 2.
        EXPECT_EQ (shrapnelThrown ().size (), shrapnel) << c.name;
    }
    gTacts[DEBRIS].spawnAct = DEBRIS_ACT;
}

TEST_F (Explosions, extremeFieldsNeitherOverflowNorTrap)
{
    // The minimum has no positive counterpart, and dividing it by -1 overflows, so negations,
    // absolute values and remainders all meet their worst input.
    const int32_t extremes[] = { std::numeric_limits<int32_t>::min (), -1, std::numeric_limits<int32_t>::max () };
    for (int32_t v : extremes)
    {
        clearThings ();
        clearDelayedEvents ();
        // The first two values drawn are the ends of the int range; with a hit box of -1 the
        // remainder would be INT_MIN % -1.
        gRandomTable[1] = std::numeric_limits<int32_t>::min ();
        gRandomTable[2] = std::numeric_limits<int32_t>::max ();
        Thing &source = makeSource ();
        source.hitBoxWidth = v;
        source.hitBoxHeight = v;
        source.halfWidth = v;
        // This is far beyond the int range, where a plain conversion from float is undefined.
        source.x = std::numeric_limits<float>::max ();
        ExpDef &def = debris (1, 1);
        def.offsetX = 999;
        def.offsetY = 999;
        def.offsetZ = v;
        for (int32_t *field : { &def.areaWidth, &def.areaHeight, &def.areaDepth, &def.dx, &def.dy, &def.dz,
                                &def.dxSpread, &def.dySpread, &def.dzSpread, &def.spinSpread, &def.spin,
                                &def.rotationStep, &def.gravity, &def.hpOrSound, &def.lifetimeOrGroup,
                                &def.circleOrShake })
            *field = v;
        def.thinOrJitter = v;
        def.detailScaled = 1;
        gExplosionExtra = 6;
        triggerExplosion (SOURCE, 1);
        // The copy takes the other paths: it is centred, carries the extreme as a delay and has no
        // thinning. The record above has no delay and bursts at once.
        gExpDefs[2] = def;
        gExpDefs[2].offsetX = 888;
        gExpDefs[2].delay = v;
        gExpDefs[2].thinOrJitter = 0;
        triggerExplosion (SOURCE, 2);
    }
    // Getting this far is the check. The results themselves are not examined.
    SUCCEED ();
}

// ---- Nesting ----

// A thing whose spawn act kills it at once and whose death explosion is the
// same record: each death spawns the next, until the bound.
TEST_F (Explosions, explosionsSpawnedByDeathsInsideExplosionsStopAtTheBound)
{
    Act &act = heldAct (40);
    act.command = 777;
    gTacts[DEBRIS].spawnAct = 40;
    gTacts[DEBRIS].deathExplosion = 1;
    gTacts[DEBRIS].deathShrapnel = 1;   // each death shows by its shrapnel
    markingShrapnel (1);
    debris (1);
    makeSource ();
    triggerExplosion (SOURCE, 1);
    // At each level record 1 spawns one thing, the act kills it, and its death throws shrapnel
    // once before triggering record 1 again. The number of throws is therefore the number of
    // levels.
    EXPECT_EQ (shrapnelThrown ().size (), (size_t) MAX_ENGINE_NESTING);
    // A level not given back would shorten the bound for every later explosion.
    EXPECT_EQ (gEngineNesting, 0);
    EXPECT_EQ (thingsInUse (), std::vector<int> ({ SOURCE }));
    gTacts[DEBRIS].spawnAct = DEBRIS_ACT;
}

}
