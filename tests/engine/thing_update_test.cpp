// Thing creation, motion, the per-thing timers and the walk over the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "common/random_table.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "engine/thing_hash.h"
#include "services/random_table.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_archive.h"
#include "tests/engine/thing_world.h"

namespace {

using ThingCreation = ThingWorld;
using ThingMotion = ThingWorld;
using ThingTimers = ThingWorld;
using ThingWalk = ThingWorld;

// ---- Creation ----

TEST_F (ThingCreation, hitPointCodesGiveTheirHitPoints)
{
    // The creations below all name act 1, so that record has to exist first; the range test
    // further down shows what an unacceptable act number does, which is to leave the slot
    // untouched.
    heldAct (1);
    struct Case
    {
        int code;
        float hitPoints;
    };
    // Codes 900 to 998 stand for tenths of a point above 900: 950 gives (950 - 900) / 10 = 5.0,
    // 998 gives 9.8 and 900 gives 0. The neighbours 899 and 1000 are taken literally, 999 is a
    // special value of 900000, and both 0 and 1 become 0.25. Negative codes pass through
    // unchanged.
    const Case cases[] = { { 999, 900000.0f }, { 950, 5.0f },   { 0, 0.25f },     { 1, 0.25f },
                           { 2, 2.0f },        { -5, -5.0f },   { 900, 0.0f },    { 998, 9.8f },
                           { 899, 899.0f },    { 1000, 1000.0f }, { 901, 0.1f } };
    for (const Case &c : cases)
    {
        createThing (3, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 1, c.code);
        // Tenths such as 9.8 and 0.1 have no exact float value, so this comparison allows a few
        // units of rounding. The maximum is compared exactly, because it has to be the same number
        // as the hit points, however they were rounded.
        EXPECT_FLOAT_EQ (gThings[3].hitPoints, c.hitPoints) << "code " << c.code;
        EXPECT_EQ (gThings[3].maxHitPoints, gThings[3].hitPoints) << "code " << c.code;
    }
}

// Fills the slot with junk, creates a thing over it and reads back nearly the whole record. A
// field added to Thing with a default other than zero belongs in the first group of checks, a
// cleared one in the second.
TEST_F (ThingCreation, aNewThingStartsFromAClearRecordWithItsDefaults)
{
    Act &act = heldAct (7);
    act.offsetX = -3;
    act.offsetY = 4;
    act.halfWidth = 8;
    act.halfHeight = 6;
    act.boxX1 = 1;
    act.boxY1 = 2;
    act.boxX2 = 11;
    act.boxY2 = 14;
    gTdefs[9].castsShadow = 2;
    gTdefs[9].depth = 12;
    gTdefs[9].hittable = 1;
    gTacts[9].terrainExplosion = 5;
    // With 0xAB in each byte, a field that creation forgets to set or clear keeps a nonzero value
    // and fails one of the checks below. On a zeroed slot such a gap would go unnoticed.
    std::memset (&gThings[40], 0xAB, sizeof (Thing));

    createThing (40, 10.5f, 20.25f, 3.0f, 1.5f, -2.0f, 0.5f, 0, 9, 2, 7, 3);

    const Thing &thing = gThings[40];
    EXPECT_EQ (thing.x, 10.5f);
    EXPECT_EQ (thing.y, 20.25f);
    EXPECT_EQ (thing.z, 3.0f);
    EXPECT_EQ (thing.dx, 1.5f);
    EXPECT_EQ (thing.dy, -2.0f);
    EXPECT_EQ (thing.dz, 0.5f);
    EXPECT_EQ (thing.type, 9);
    EXPECT_EQ (thing.state, 2);
    // The thing points at the table entries instead of copying them, so later edits of gTdefs[9]
    // reach a living thing, while a later change of its type number does not switch it to another
    // record.
    EXPECT_EQ (thing.tdef, &gTdefs[9]);
    EXPECT_EQ (thing.tact, &gTacts[9]);
    EXPECT_EQ (thing.hitPoints, 3.0f);
    EXPECT_EQ (thing.shadowLayer, 888);
    EXPECT_EQ (thing.depthThickness, 12);
    EXPECT_EQ (thing.hittable, 1);
    EXPECT_EQ (thing.terrainExplosion, 5);
    for (int circle : thing.circles)
        EXPECT_EQ (circle, -1);
    // In these three limits 666 means no limit, and the matching counter then stands still. The
    // timer tests rely on this: a thing fresh from creation neither fires, ends a move nor runs
    // out of life by itself.
    EXPECT_EQ (thing.fireDelay, 666);
    EXPECT_EQ (thing.moveTimeLimit, 666);
    EXPECT_EQ (thing.lifetime, 666);
    // Slot 0 is a usable slot, so the 0 left by clearing the record could not mean no parent here;
    // this field and the five after it must be set to -1 explicitly.
    EXPECT_EQ (thing.parent, -1);
    EXPECT_EQ (thing.chainEnd, -1);
    EXPECT_EQ (thing.chainEnd2, -1);
    EXPECT_EQ (thing.targetThing, -1);
    EXPECT_EQ (thing.group, -1);
    EXPECT_EQ (thing.owner, -1);
    EXPECT_EQ (thing.birthLink, 0);
    EXPECT_EQ (thing.damageLink, 0);
    EXPECT_EQ (thing.linkDef, 0);
    // Everything else is zero.
    EXPECT_EQ (thing.ddx, 0.0f);
    EXPECT_EQ (thing.maxSpeed, 0.0f);
    EXPECT_EQ (thing.angle, 0.0f);
    EXPECT_EQ (thing.spin, 0.0f);
    EXPECT_EQ (thing.fireTimer, 0);
    EXPECT_EQ (thing.shot, 0);
    EXPECT_EQ (thing.cycleShot, 0);
    EXPECT_EQ (thing.moveTimer, 0);
    EXPECT_EQ (thing.extraSize, 0);
    EXPECT_EQ (thing.frozen, 0);
    EXPECT_EQ (thing.deathEvent, 0);
    EXPECT_EQ (thing.rotatedVelocity, 0);
    EXPECT_EQ (thing.hitFlash, 0);
    // The act's picture and box.
    EXPECT_EQ (thing.act, 7);
    EXPECT_EQ (thing.frame, 7);
    // The act was given no length, and 666 here marks an act that is held: its tick counter stays
    // at 0 and it does not end by itself.
    EXPECT_EQ (thing.actLength, 666);
    EXPECT_EQ (thing.actTicks, 0);
    EXPECT_EQ (thing.spriteOffsetX, -3);
    EXPECT_EQ (thing.spriteOffsetY, 4);
    EXPECT_EQ (thing.halfWidth, 8);
    EXPECT_EQ (thing.halfHeight, 6);
    EXPECT_EQ (thing.hitBoxX1, 1);
    EXPECT_EQ (thing.hitBoxX2, 11);
    // The width and height are derived from the corners without adding one: 11 - 1 = 10 across and
    // 14 - 2 = 12 down.
    EXPECT_EQ (thing.hitBoxWidth, 10);
    EXPECT_EQ (thing.hitBoxHeight, 12);
    EXPECT_EQ (gThingsChanged, 1);
}

TEST_F (ThingCreation, aTypeWithoutShadowGetsNoShadowLayer)
{
    // Type 4 is used with its castsShadow untouched by this test. The test above sets that field
    // to 2 for its type and gets 888 instead of -1.
    placeThing (2, 4);
    EXPECT_EQ (gThings[2].shadowLayer, -1);
}

TEST_F (ThingCreation, shotThingsStartFlatStillAndInStateZero)
{
    heldAct (10);
    // The junk makes the zero checks below meaningful: z, dz, creationParam and state are not
    // arguments of createShotThing, so they have to be cleared by it.
    std::memset (&gThings[8], 0x11, sizeof (Thing));
    // The argument order differs from createThing: slot, type and act come first, then position,
    // velocity and the hit point code. Code 950 goes through the same conversion as in createThing
    // and gives 5.0.
    createShotThing (8, 60, 10, 30.0f, 40.0f, 1.0f, 2.0f, 950);
    const Thing &thing = gThings[8];
    EXPECT_EQ (thing.type, 60);
    EXPECT_EQ (thing.act, 10);
    EXPECT_EQ (thing.x, 30.0f);
    EXPECT_EQ (thing.y, 40.0f);
    EXPECT_EQ (thing.dx, 1.0f);
    EXPECT_EQ (thing.dy, 2.0f);
    EXPECT_EQ (thing.z, 0.0f);
    EXPECT_EQ (thing.dz, 0.0f);
    EXPECT_EQ (thing.creationParam, 0);
    EXPECT_EQ (thing.state, 0);
    EXPECT_FLOAT_EQ (thing.hitPoints, 5.0f);
}

TEST_F (ThingCreation, outOfRangeSlotsTypesAndActsWriteNothing)
{
    heldAct (1);
    // The highest act is prepared as well, so that the accepted creation at the end has a real
    // record at the upper edge.
    heldAct (1023);
    struct Case
    {
        int slot;
        int type;
        int act;
    };
    // Accepted are slots 0 to 4095, types 0 to 511 and acts 1 to 1023. Each row breaks just one of
    // these ranges, so a missing check shows up by itself. Act 0 is refused too, although it is a
    // valid array index.
    const Case cases[] = { { -1, 1, 1 },   { 4096, 1, 1 }, { 5, -1, 1 },   { 5, 512, 1 },
                           { 5, 600, 1 },  { 5, 1, 0 },    { 5, 1, 1024 }, { 5, 1, 5000 },
                           { 5, 1, -5 },   { 5, 1, -50 } };
    // Being static keeps a copy of the whole 4096-entry table off the stack.
    static Thing before[MAX_THINGS];
    for (const Case &c : cases)
    {
        std::memcpy (before, gThings, sizeof gThings);
        gThingsChanged = 0;
        createThing (c.slot, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 0, c.type, 0, c.act, 10);
        createShotThing (c.slot, c.type, c.act, 1.0f, 2.0f, 3.0f, 4.0f, 10);
        // The whole table is compared and not just one slot, because a bad index such as -1 or
        // 4096 might otherwise damage a neighbour without being seen. The change counter has to
        // stay at 0 too.
        EXPECT_EQ (std::memcmp (before, gThings, sizeof gThings), 0)
            << "slot " << c.slot << " type " << c.type << " act " << c.act;
        EXPECT_EQ (gThingsChanged, 0);
    }
    // The edges themselves are accepted.
    createThing (4095, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 511, 0, 1023, 10);
    EXPECT_EQ (gThings[4095].act, 1023);
    createThing (0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 1, 10);
    EXPECT_EQ (gThings[0].state, 0);
}

TEST_F (ThingCreation, theMirroredVariantTakesTheMirroredBox)
{
    Act &act = heldAct (3);
    act.boxX1 = 2;
    act.boxX2 = 10;
    act.mirrorX1 = 6;
    act.mirrorX2 = 14;
    act.boxY1 = 1;
    act.boxY2 = 9;
    struct Case
    {
        int creationParam;
        int x1;
        int x2;
    };
    // Other values keep the record's x pair, which creation has cleared.
    const Case cases[] = { { 0, 2, 10 }, { 1, 6, 14 }, { 2, 0, 0 }, { -40, 0, 0 } };
    // The same slot serves all rows on purpose. After the row with 1 the box holds 6 and 14, so
    // the 0 and 0 expected for the row with 2 also prove that each creation clears the old pair.
    for (const Case &c : cases)
    {
        createThing (6, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, c.creationParam, 1, 0, 3, 10);
        const Thing &thing = gThings[6];
        EXPECT_EQ (thing.hitBoxX1, c.x1) << c.creationParam;
        EXPECT_EQ (thing.hitBoxX2, c.x2) << c.creationParam;
        EXPECT_EQ (thing.hitBoxWidth, c.x2 - c.x1) << c.creationParam;
        // The y pair does not depend on creationParam; it comes from the act in each row, even
        // where the x pair stays at zero.
        EXPECT_EQ (thing.hitBoxY1, 1);
        EXPECT_EQ (thing.hitBoxY2, 9);
        EXPECT_EQ (thing.hitBoxHeight, 8);
    }
}

// ---- Motion ----

TEST_F (ThingMotion, velocityDepthAndSpinAreAddedEveryTick)
{
    // The numbers in this test are sums of powers of two, so floats hold them exactly and the
    // plain equality checks are justified.
    Thing &thing = placeThing (2);
    thing.x = 10.0f;
    thing.y = 20.0f;
    thing.z = 1.0f;
    thing.dx = 1.5f;
    thing.dy = -0.5f;
    thing.dz = 0.25f;
    thing.angle = 10.0f;
    thing.spin = 3.0f;
    thing.spinAccel = 0.5f;
    thing.ddz = 0.125f;
    moveThing (2);
    EXPECT_EQ (thing.x, 11.5f);
    EXPECT_EQ (thing.y, 19.5f);
    EXPECT_EQ (thing.z, 1.25f);
    EXPECT_EQ (thing.angle, 13.0f);
    EXPECT_EQ (thing.spin, 3.5f);    // spin grows after it was added
    // The depth speed follows the same rule as the spin: z moved by the old 0.25 to 1.25, and only
    // then did ddz raise dz to 0.375. Adding ddz first would have put z at 1.375.
    EXPECT_EQ (thing.dz, 0.375f);
}

TEST_F (ThingMotion, aRotatedVelocityIsTurnedByTheAngleFirst)
{
    Thing &thing = placeThing (2);
    thing.rotatedVelocity = 1;
    thing.dx = 2.0f;
    thing.dy = 0.0f;
    // The position is reset for each angle because the thing is reused. At 64 units the velocity
    // (2, 0) moves the thing by (0, 2), at 32 by about (1.414, 1.414), and 200 units are 281.25
    // degrees, which moves it up and a little to the right.
    for (float angle : { 64.0f, 32.0f, 200.0f })
    {
        thing.x = 100.0f;
        thing.y = 100.0f;
        thing.angle = angle;
        moveThing (2);
        // A quarter turn is 64 units; with y growing downwards it turns clockwise.
        double radians = angle * 2.0 * std::numbers::pi / 256.0;
        EXPECT_NEAR (thing.x, 100.0 + 2.0 * std::cos (radians), 1e-4) << angle;
        EXPECT_NEAR (thing.y, 100.0 + 2.0 * std::sin (radians), 1e-4) << angle;
    }
    EXPECT_EQ (thing.dx, 2.0f);   // the stored velocity is not turned
}

TEST_F (ThingMotion, accelerationAboveEightTenthsHomesOnTheTarget)
{
    // Above 0.8 an acceleration is a homing strength: accel - 0.8 is added while the position is
    // at or below the target and subtracted beyond it. At 0.5, 0 or -1 the value is simply added
    // and the target is ignored, even when that leads away from it.
    struct Case
    {
        float accel;
        float position;
        float target;
        double change;   // dx afterwards minus dx before
    };
    // 0.8f is a little above the double 0.8, so it homes with a tiny strength.
    const double tinyAbove = (double) 0.8f - 0.8;
    const Case cases[] = {
        { 1.0f, 10.0f, 50.0f, 1.0 - 0.8 },  { 1.0f, 50.0f, 50.0f, 1.0 - 0.8 },
        { 1.0f, 60.0f, 50.0f, -(1.0 - 0.8) }, { 2.5f, 0.0f, -10.0f, -(2.5 - 0.8) },
        { 0.8f, 60.0f, 50.0f, -tinyAbove }, { 0.5f, 60.0f, 50.0f, 0.5 },
        { -1.0f, 0.0f, 50.0f, -1.0 },       { 0.0f, 0.0f, 50.0f, 0.0 },
    };
    for (const Case &c : cases)
    {
        Thing &thing = placeThing (2);
        thing.dx = 0.5f;
        thing.dy = -0.5f;
        thing.ddx = c.accel;
        thing.ddy = c.accel;
        // Positions after the velocity step are what the homing compares.
        thing.x = c.position - thing.dx;
        // The y axis carries the opposite velocity, and that makes the row with position and
        // target both 50 useful: y starts at 50.5 and reaches 50 by moving. Homing on the old
        // position would see 50.5 above 50 and subtract where the test expects an addition.
        thing.y = c.position - thing.dy;
        thing.targetX = c.target;
        thing.targetY = c.target;
        moveThing (2);
        // The expected sum is formed in double and rounded to float once, and the comparison is
        // exact. A calculation that rounds the homing strength to float along the way may end one
        // unit off and fail here.
        EXPECT_EQ (thing.dx, (float) (0.5 + c.change)) << c.accel << " at " << c.position;
        EXPECT_EQ (thing.dy, (float) (-0.5 + c.change)) << c.accel << " at " << c.position;
    }
}

TEST_F (ThingMotion, theSpeedLimitClampsBothAxesAfterAcceleration)
{
    // A limit of 0 means no limit, so a speed of 50 survives it. The row with 1.75 shows the
    // order: adding 0.5 gives 2.25, and the clamp then brings it down to 2. Clamping first would
    // leave 2.25.
    struct Case
    {
        float maxSpeed;
        float dx;
        float ddx;
        float dxAfter;
    };
    // A negative limit m: the upper test gives m, the lower one then -m.
    const Case cases[] = { { 2.0f, 5.0f, 0.0f, 2.0f },    { 2.0f, -5.0f, 0.0f, -2.0f },
                           { 2.0f, 1.0f, 0.0f, 1.0f },    { 2.0f, 1.75f, 0.5f, 2.0f },
                           { 2.0f, -2.0f, -0.5f, -2.0f }, { 0.0f, 50.0f, 0.0f, 50.0f },
                           { -2.0f, 5.0f, 0.0f, 2.0f },   { -2.0f, -5.0f, 0.0f, 2.0f },
                           { -2.0f, 0.0f, 0.0f, 2.0f } };
    // Traced for the limit -2: a speed of 5 is above -2 and becomes -2, which is below 2 and
    // becomes 2. A speed of -5 passes the upper test and is raised to 2 by the lower one. All
    // three rows with this limit therefore end at 2, even the thing at rest.
    for (const Case &c : cases)
    {
        Thing &thing = placeThing (2);
        thing.maxSpeed = c.maxSpeed;
        thing.dx = c.dx;
        thing.dy = c.dx;
        // The accelerations used here stay below 0.8, so they are added as they are and no homing
        // interferes with the clamp.
        thing.ddx = c.ddx;
        thing.ddy = c.ddx;
        moveThing (2);
        EXPECT_EQ (thing.dx, c.dxAfter) << c.maxSpeed << " " << c.dx;
        EXPECT_EQ (thing.dy, c.dxAfter) << c.maxSpeed << " " << c.dx;
    }
}

TEST_F (ThingMotion, scrollDriftFollowsTheScroll)
{
    gScrollSpeed = 0.7f;
    struct Case
    {
        int drift;
        float y;
    };
    // Drift 1 follows 93 percent of the scroll, so y goes from 10 to about 10.651; drift 2 follows
    // all of it, to 10.7. The values 0 and 3 do not drift at all. The 0.93 is a double here, and
    // the exact comparison depends on rounding to float only at the end.
    const Case cases[] = { { 0, 10.0f }, { 1, (float) (10.0f + 0.93 * 0.7f) }, { 2, 10.7f }, { 3, 10.0f } };
    for (const Case &c : cases)
    {
        gTdefs[5].scrollDrift = c.drift;
        Thing &thing = placeThing (2, 5);
        thing.y = 10.0f;
        moveThing (2);
        EXPECT_EQ (thing.y, c.y) << c.drift;
    }
}

TEST_F (ThingMotion, anglesAbove2048LoseOnly2048PerTick)
{
    struct Case
    {
        float angle;
        float spin;
        std::vector<float> after;
    };
    // The wrap comes after the spin was added and needs an angle strictly above 2048. So 2047 with
    // spin 2 reaches 2049 and becomes 1, while exactly 2048 stays. One tick takes off a single
    // 2048, hence 4500 needs two ticks to get to 404. Negative angles are not wrapped.
    const Case cases[] = { { 2100.0f, 0.0f, { 52.0f, 52.0f } },
                           { 4500.0f, 0.0f, { 2452.0f, 404.0f, 404.0f } },
                           { 2048.0f, 0.0f, { 2048.0f } },
                           { 2047.0f, 2.0f, { 1.0f, 3.0f } },
                           { -300.0f, 0.0f, { -300.0f } } };
    for (const Case &c : cases)
    {
        Thing &thing = placeThing (2);
        thing.angle = c.angle;
        thing.spin = c.spin;
        for (float expected : c.after)
        {
            moveThing (2);
            EXPECT_EQ (thing.angle, expected) << "from " << c.angle;
        }
    }
}

TEST_F (ThingMotion, anInertThingOnlyMovesAndSpins)
{
    // The definition is made inert and at the same time given full scroll drift, so the test shows
    // that being inert wins over the drift.
    gTdefs[5].inert = 1;
    gTdefs[5].scrollDrift = 2;
    gScrollSpeed = 1.0f;
    Thing &thing = placeThing (2, 5);
    thing.dx = 5.0f;
    thing.dy = 1.0f;
    thing.ddx = 1.0f;
    thing.ddy = 0.5f;
    thing.ddz = 0.5f;
    thing.maxSpeed = 1.0f;
    thing.angle = 2100.0f;
    thing.spin = 4.0f;
    thing.spinAccel = 1.0f;
    moveThing (2);
    EXPECT_EQ (thing.x, 5.0f);
    // Only dy moved it. With the drift of 2 and a scroll speed of 1 an ordinary thing would now be
    // at 2.
    EXPECT_EQ (thing.y, 1.0f);
    // Neither the acceleration of 1 nor the speed limit of 1 has touched the 5; an ordinary thing
    // would have been clamped to 1.
    EXPECT_EQ (thing.dx, 5.0f);
    EXPECT_EQ (thing.dy, 1.0f);
    EXPECT_EQ (thing.dz, 0.0f);
    EXPECT_EQ (thing.spin, 4.0f);
    EXPECT_EQ (thing.angle, 2104.0f);   // not wrapped either
}

// A bullet turned into type 39 after its creation keeps the bullet's own
// definitions: both records are read through the thing's pointers.
TEST_F (ThingMotion, aThingWhoseTypeChangedKeepsItsCreationTypesDefinitions)
{
    constexpr int BULLET = 5;
    constexpr int RETYPED = 39;
    gTdefs[BULLET].inert = 1;
    gTacts[BULLET].destroyExplosion = 4;
    gTacts[RETYPED].destroyExplosion = 9;
    Thing &thing = placeThing (2, BULLET);
    // Only the type number changes. At this point record 39 is not made inert, so an acceleration
    // that did take effect would show that the definition had been looked up by type.
    thing.type = RETYPED;
    thing.dx = 1.0f;
    thing.ddx = 0.5f;
    moveThing (2);
    EXPECT_EQ (thing.dx, 1.0f);
    destroyThing (2);
    // The event text names the slot and then the explosion, so this is slot 2 with explosion 4
    // from the creation type; a lookup by the new type would give 9.
    const std::vector<std::string> expected = { "explosion 2 4" };
    EXPECT_EQ (engineEvents (), expected);

    // Without pointers the words read as zero, whatever the type says.
    gTdefs[RETYPED].inert = 1;
    Thing &bare = placeThing (3, RETYPED);
    bare.tdef = nullptr;
    bare.tact = nullptr;
    bare.ddx = 0.5f;
    moveThing (3);
    // The acceleration was applied, so the thing did not count as inert, although record 39 has
    // just been marked so. The null pointers are tolerated and act like a definition full of
    // zeros.
    EXPECT_EQ (bare.dx, 0.5f);
    engineEvents ().clear ();
    destroyThing (3);
    EXPECT_TRUE (engineEvents ().empty ());
    EXPECT_EQ (bare.state, -1);
}

// ---- Timers ----

// A thing whose act ends, whose shot is due and whose move ends in one tick.
Thing &makeBusyThing (int slot)
{
    // The acts are filled in before createThing because creation takes the act's length over into
    // the thing; a length set afterwards would not reach this act's timer.
    Act &first = heldAct (20);
    first.length = 3;
    first.nextAct = 21;
    Act &second = heldAct (21);
    second.move = 9;
    soundingMove (9);
    soundingMove (12);
    // The thing is created at y 150, beyond this ceiling of 100, so its firing has to stop in the
    // same tick in which its shot is due.
    gTacts[1].fireCeilingY = 100;
    createThing (slot, 0.0f, 150.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 20, 10);
    Thing &thing = gThings[slot];
    // Each counter starts one below its limit: 2 of 3 act ticks, 4 of 5 for the shot and 6 of 7
    // for the move. One call of updateThingTimers therefore makes all three due at once.
    thing.actTicks = 2;
    thing.fireDelay = 5;
    thing.fireTimer = 4;
    thing.shot = 33;
    soundingShot (33);
    thing.moveTimeLimit = 7;
    thing.moveTimer = 6;
    thing.nextMove = 12;
    thing.hitFlash = 1;
    return thing;
}

TEST_F (ThingTimers, theTimersRunInTheirOrder)
{
    Thing &thing = makeBusyThing (2);
    updateThingTimers (2);
    // The sounds give away the order. Sound 9 belongs to the move started by act 21, sound 40 to
    // shot 33 and sound 12 to the move that follows when the move timer runs out. Swapping any two
    // of these steps changes the list.
    const std::vector<std::string> expected = { "sound 9 128", "sound 40 128", "sound 12 128" };
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (thing.hitFlash, 0);
    EXPECT_EQ (thing.act, 21);
    // The fire ceiling comes after the shot: it fired, then stopped for good.
    EXPECT_EQ (thing.fireDelay, 666);
}

TEST_F (ThingTimers, aLifetimeThatRunsOutEndsTheTickBeforeTheOtherTimers)
{
    Thing &thing = makeBusyThing (2);
    // One tick brings the lifetime to 0. Type 1 has no death act here, so the thing is freed at
    // once instead of dying through one.
    thing.lifetime = 1;
    updateThingTimers (2);
    EXPECT_EQ (thing.state, -1);
    EXPECT_EQ (thing.hitFlash, 0);
    // Still act 20, although its last tick was due: the lifetime step returned before the act
    // timer. The flash had already been cleared by then.
    EXPECT_EQ (thing.act, 20);
    EXPECT_EQ (thing.hitPoints, -999.0f);
    const std::vector<std::string> expected = {};
    EXPECT_EQ (engineEvents (), expected);
}

TEST_F (ThingTimers, lifetimesOfOne666AndZero)
{
    struct Case
    {
        int lifetime;
        int ticks;
        int stateAfter;
        int lifetimeAfter;
    };
    // The lifetime is counted down first and ends the thing only when it lands exactly on 0.
    // Starting from 0 it goes to -1 and on to -10 without ending anything, and 666 is not counted
    // at all.
    const Case cases[] = { { 1, 1, -1, 0 }, { 2, 1, 0, 1 }, { 2, 2, -1, 0 }, { 666, 300, 0, 666 }, { 0, 10, 0, -10 } };
    for (const Case &c : cases)
    {
        Thing &thing = placeThing (2);
        thing.lifetime = c.lifetime;
        for (int tick = 0; tick < c.ticks; tick++)
            updateThingTimers (2);
        EXPECT_EQ (thing.state, c.stateAfter) << "lifetime " << c.lifetime;
        EXPECT_EQ (thing.lifetime, c.lifetimeAfter) << "lifetime " << c.lifetime;
    }
}

// What a lifetime does when it runs out depends on the state. A thing already dying (state 1) is
// destroyed, with destroyExplosion 4; a living one (state 0) is killed, with deathExplosion 6 and
// its death act.
TEST_F (ThingTimers, aLifetimeEndsADyingThingByDestroyingIt)
{
    gTacts[1].destroyExplosion = 4;
    gTacts[1].deathExplosion = 6;
    gTacts[1].deathAct = 2;
    heldAct (2);
    Thing &dying = placeThing (2);
    dying.state = 1;
    dying.lifetime = 1;
    updateThingTimers (2);
    EXPECT_EQ (dying.state, -1);
    const std::vector<std::string> destroyed = { "explosion 2 4" };
    EXPECT_EQ (engineEvents (), destroyed);

    engineEvents ().clear ();
    Thing &alive = placeThing (3);
    alive.lifetime = 1;
    updateThingTimers (3);
    EXPECT_EQ (alive.state, 1);   // killed into its death act
    EXPECT_EQ (alive.act, 2);
    const std::vector<std::string> killed = { "explosion 3 6" };
    EXPECT_EQ (engineEvents (), killed);
}

TEST_F (ThingTimers, aFreeThingStopsAfterItsLifetime)
{
    Thing &thing = makeBusyThing (2);
    thing.state = -1;
    thing.lifetime = 5;
    updateThingTimers (2);
    // The lifetime is counted before the state is looked at, so even a free thing loses one, from
    // 5 to 4. The later timers are skipped: the act stays at 2 ticks and no sound is played.
    EXPECT_EQ (thing.lifetime, 4);
    EXPECT_EQ (thing.actTicks, 2);
    EXPECT_EQ (thing.state, -1);
    EXPECT_TRUE (engineEvents ().empty ());
}

TEST_F (ThingTimers, anActEndsAtItsLengthAndStartsTheNextAct)
{
    Act &first = heldAct (20);
    first.length = 3;
    first.nextAct = 21;
    heldAct (21);
    createThing (2, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 20, 10);
    Thing &thing = gThings[2];
    // With a length of 3 the first two ticks stay in act 20 and the third starts act 21 with its
    // counter back at 0.
    updateThingTimers (2);
    updateThingTimers (2);
    EXPECT_EQ (thing.act, 20);
    EXPECT_EQ (thing.actTicks, 2);
    updateThingTimers (2);
    EXPECT_EQ (thing.act, 21);
    EXPECT_EQ (thing.actTicks, 0);
    // The loop runs longer than 666 ticks on purpose: a counter that took 666 for a real length
    // would have ended the act by then.
    for (int tick = 0; tick < 700; tick++)
        updateThingTimers (2);
    EXPECT_EQ (thing.actTicks, 0);   // a held act does not count
    EXPECT_EQ (thing.act, 21);
}

TEST_F (ThingTimers, reachingTheSpawnActEndsTheFiringHitAndDyingStates)
{
    Act &first = heldAct (20);
    first.length = 1;
    first.nextAct = 21;
    heldAct (21);
    Act &other = heldAct (22);
    other.length = 1;
    other.nextAct = 20;
    // Only entering the spawn act resets the state. Act 20 leads to 21 and so clears it; act 22
    // leads to 20, an ordinary act, and leaves the state alone.
    gTacts[1].spawnAct = 21;
    // Besides 1, 2 and 3 a further value, 7, is tried, and it is reset to 0 as well: the reset
    // does not depend on which state the thing was in.
    for (int state : { 1, 2, 3, 7 })
    {
        createThing (2, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, state, 20, 10);
        updateThingTimers (2);
        EXPECT_EQ (gThings[2].state, 0) << state;
        createThing (2, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, state, 22, 10);
        updateThingTimers (2);
        EXPECT_EQ (gThings[2].state, state) << state;
    }
}

TEST_F (ThingTimers, aNextActOfZeroDestroysTheThingAndEndsTheTick)
{
    gTacts[1].destroyExplosion = 4;
    Act &last = heldAct (20);
    last.length = 2;
    // Creation refuses act 0, so this value is free to mean that nothing follows and the thing is
    // to be destroyed.
    last.nextAct = 0;
    createThing (2, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, 1, 20, 10);
    Thing &thing = gThings[2];
    // The shot would be due in the tick the act ends.
    thing.fireDelay = 2;
    thing.shot = 5;
    // After one of its two ticks the act still holds and the thing remains in state 1. The next
    // tick must produce the explosion and nothing else, because the destroy ends the timers before
    // the shot's turn.
    updateThingTimers (2);
    EXPECT_EQ (thing.state, 1);
    EXPECT_TRUE (engineEvents ().empty ());
    updateThingTimers (2);
    EXPECT_EQ (thing.state, -1);
    const std::vector<std::string> expected = { "explosion 2 4" };
    EXPECT_EQ (engineEvents (), expected);
}

TEST_F (ThingTimers, theShooterIsBusyOnlyWhileItFires)
{
    // The hook below captures nothing, so it can only hand its finding back through a static. It
    // is set to -1 before the update, and if no sound were played the check would fail on that
    // value.
    static int busyWhileFiring;
    Thing &thing = placeThing (2);
    thing.fireDelay = 1;
    thing.shot = 8;
    soundingShot (8);
    gOnSamplePlayed = [] (int) { busyWhileFiring = gThingBusy[2]; };
    busyWhileFiring = -1;
    updateThingTimers (2);
    // The mark is in place while the shot runs and is 0 again afterwards. It is what lets a
    // destroy or kill of the shooter be held back, as the next test shows.
    EXPECT_EQ (busyWhileFiring, THING_OWN_CALL);
    EXPECT_EQ (gThingBusy[2], 0);
}

// A shot that destroys (and tries to kill) its own shooter: the kill is
// ignored, the destroy waits until fireShot has returned, then the rest of
// the shooter's step is skipped.
TEST_F (ThingTimers, aDestroyOfTheShooterByItsOwnShotFollowsTheShot)
{
    static int stateWhileFiring;
    gTacts[1].destroyExplosion = 4;
    gTacts[1].deathExplosion = 6;
    Thing &thing = placeThing (2);
    thing.fireDelay = 1;
    thing.shot = 8;
    // This count would drop to 2 if the rest of the step still ran after the shot, so finding 3 at
    // the end proves that it was skipped.
    thing.repeatCount = 3;
    thing.moveTimeLimit = 1;
    thing.nextMove = 12;
    soundingShot (8);
    // The hook runs from within the shot, in the middle of the shooter's own step. The destroy is
    // only noted there, which is why the state read right after it is still 0.
    gOnSamplePlayed = [] (int) {
        destroyThing (2);
        killThing (2);
        stateWhileFiring = gThings[2].state;
    };
    stateWhileFiring = -2;
    updateThingTimers (2);
    EXPECT_EQ (stateWhileFiring, 0);
    EXPECT_EQ (thing.state, -1);
    EXPECT_EQ (thing.repeatCount, 3);
    EXPECT_EQ (gThingBusy[2], 0);
    // The shot's sound precedes the explosion because the destroy was carried out late, and
    // explosion 6 is missing because the kill was dropped.
    const std::vector<std::string> expected = { "sound 40 128", "explosion 2 4" };
    EXPECT_EQ (engineEvents (), expected);
}

TEST_F (ThingTimers, repeatsRunDownAndTheLastOneEndsTheCycle)
{
    struct Case
    {
        int repeatCount;
        int repeatAfter;
        int cycleEnds;
    };
    // A count of 0 means no cycle, so the thing simply goes on firing. From 3 and 2 it drops by
    // one; from 1 it drops to 0 and the cycle ends. A negative count is left as it is and ends the
    // cycle at each shot.
    const Case cases[] = { { 0, 0, 0 }, { 3, 2, 0 }, { 2, 1, 0 }, { 1, 0, 1 }, { -2, -2, 1 } };
    for (const Case &c : cases)
    {
        Thing &thing = placeThing (2);
        thing.fireDelay = 4;
        thing.fireTimer = 3;
        thing.shot = 8;
        thing.repeatCount = c.repeatCount;
        thing.cyclePause = 40;
        thing.cycleShot = 6;
        thing.speedDrift = 3;
        thing.angleDrift = 1.5f;
        engineEvents ().clear ();
        soundingShot (8);
        // Each row plays the same sound and expects to hear it, so the cooldowns left by the row
        // before have to go first.
        clearSoundCooldowns ();
        updateThingTimers (2);
        const std::vector<std::string> fired = { "sound 40 128" };
        EXPECT_EQ (engineEvents (), fired) << c.repeatCount;
        EXPECT_EQ (thing.repeatCount, c.repeatAfter) << c.repeatCount;
        if (c.cycleEnds)
        {
            EXPECT_EQ (thing.fireTimer, 0) << c.repeatCount;
            // At the end of a cycle the pause of 40 becomes the next fire delay and cycleShot 6
            // becomes the next shot, and both drifts start again from zero.
            EXPECT_EQ (thing.fireDelay, 40) << c.repeatCount;
            EXPECT_EQ (thing.shot, 6) << c.repeatCount;
            EXPECT_EQ (thing.speedDrift, 0) << c.repeatCount;
            EXPECT_EQ (thing.angleDrift, 0.0f) << c.repeatCount;
        }
        else
        {
            // The shot itself reloads the timer; nothing else is touched.
            EXPECT_EQ (thing.fireTimer, 0) << c.repeatCount;
            EXPECT_EQ (thing.fireDelay, 1) << c.repeatCount;
            EXPECT_EQ (thing.shot, 8) << c.repeatCount;
            EXPECT_EQ (thing.speedDrift, 3) << c.repeatCount;
        }
    }
}

TEST_F (ThingTimers, anEndedCyclePausesThenTakesTheChainOrTheCycleShot)
{
    struct Case
    {
        int cyclePause;
        int chainShot;
        int cycleShot;
        int gameMode;
        int bossClass;
        int fireDelay;
        int shot;
        int cycleShotAfter;
    };
    // A pause of 888 means 100 ticks and 999 means 64000. In game mode 3 a type with a boss class
    // waits half as long, worked out after that translation and rounded down: 51 gives 25 and 888
    // gives 50. A chain shot goes before the cycle shot, but a negative cycle shot is still
    // rewritten then, from -5 to 1000 + 5 = 1005.
    const Case cases[] = {
        { 40, 0, 6, 0, 0, 40, 6, 6 },       { 888, 0, 6, 0, 0, 100, 6, 6 },
        { 999, 0, 6, 0, 0, 64000, 6, 6 },   { 40, 9, 6, 0, 0, 40, 9, 6 },
        // The field becomes 1000 - v after this cycle's shot was taken from it.
        { 40, 0, -5, 0, 0, 40, -5, 1005 },  { 40, 12, -5, 0, 0, 40, 12, 1005 },
        { 51, 0, 6, 3, 1, 25, 6, 6 },       { 888, 0, 6, 3, 2, 50, 6, 6 },
        { 51, 0, 6, 3, 0, 51, 6, 6 },       { 51, 0, 6, 2, 1, 51, 6, 6 },
    };
    for (const Case &c : cases)
    {
        gGameMode = c.gameMode;
        gTdefs[1].bossClass = c.bossClass;
        Thing &thing = placeThing (2);
        thing.fireDelay = 2;
        thing.fireTimer = 1;
        // A shot of 0 fires nothing and goes straight to the end of the cycle, so the handover can
        // be tested without a sound.
        thing.shot = 0;
        thing.cyclePause = c.cyclePause;
        thing.chainShot = c.chainShot;
        thing.cycleShot = c.cycleShot;
        engineEvents ().clear ();
        updateThingTimers (2);
        EXPECT_TRUE (engineEvents ().empty ());
        EXPECT_EQ (thing.fireTimer, 0);
        EXPECT_EQ (thing.fireDelay, c.fireDelay) << c.cyclePause << " mode " << c.gameMode;
        EXPECT_EQ (thing.shot, c.shot) << c.chainShot << " " << c.cycleShot;
        EXPECT_EQ (thing.cycleShot, c.cycleShotAfter) << c.cycleShot;
        // The chain shot is used once: it is cleared as it is taken, and the cycle after it falls
        // back to the cycle shot.
        EXPECT_EQ (thing.chainShot, 0);
    }
}

TEST_F (ThingTimers, aShotIsFiredOnlyWhenTheTimerMeetsTheDelay)
{
    Thing &thing = placeThing (2);
    thing.fireDelay = 3;
    thing.shot = 8;
    soundingShot (8);
    updateThingTimers (2);
    updateThingTimers (2);
    EXPECT_TRUE (engineEvents ().empty ());
    updateThingTimers (2);
    EXPECT_EQ (engineEvents ().size (), 1u);
    // A timer past the delay runs on and never fires again.
    thing.fireTimer = thing.fireDelay + 1;
    for (int tick = 0; tick < 50; tick++)
        updateThingTimers (2);
    EXPECT_EQ (engineEvents ().size (), 1u);
    // If 666 were an ordinary limit, a timer at 665 would meet it on this very tick. It stays at
    // 665, so with firing off the timer is not even counted.
    thing.fireDelay = 666;
    thing.fireTimer = 665;
    updateThingTimers (2);
    EXPECT_EQ (thing.fireTimer, 665);
}

TEST_F (ThingTimers, theFireCeilingStopsFiringBelowIt)
{
    struct Case
    {
        int ceiling;
        float y;
        int fireDelay;
    };
    // Only a y strictly above the ceiling value stops the firing: 240.5 does, 240.0 does not. A
    // ceiling of 0 switches the check off, so 500 is fine there, while a negative ceiling counts,
    // and -5 lies beyond -10.
    const Case cases[] = { { 240, 240.5f, 666 }, { 240, 240.0f, 30 }, { 240, 100.0f, 30 }, { 0, 500.0f, 30 },
                           { -10, -5.0f, 666 } };
    for (const Case &c : cases)
    {
        gTacts[1].fireCeilingY = c.ceiling;
        Thing &thing = placeThing (2);
        thing.y = c.y;
        // A delay of 30 is far from due, so a change to 666 can only come from the ceiling and not
        // from a shot.
        thing.fireDelay = 30;
        updateThingTimers (2);
        EXPECT_EQ (thing.fireDelay, c.fireDelay) << c.ceiling << " at " << c.y;
    }
}

TEST_F (ThingTimers, theMoveTimerStartsTheNextMoveOrStopsCounting)
{
    Thing &thing = placeThing (2);
    thing.moveTimeLimit = 2;
    thing.nextMove = 14;
    soundingMove (14);
    updateThingTimers (2);
    EXPECT_TRUE (engineEvents ().empty ());
    updateThingTimers (2);
    const std::vector<std::string> expected = { "sound 14 128" };
    EXPECT_EQ (engineEvents (), expected);

    // Now there is no following move. When the timer meets its limit the limit becomes 666, the
    // timer keeps the 1 it had reached, and the next tick no longer counts it.
    thing.moveTimer = 0;
    thing.moveTimeLimit = 1;
    thing.nextMove = 0;
    updateThingTimers (2);
    EXPECT_EQ (thing.moveTimeLimit, 666);
    EXPECT_EQ (thing.moveTimer, 1);
    updateThingTimers (2);
    EXPECT_EQ (thing.moveTimer, 1);
}

TEST_F (ThingTimers, anInertThingNeverFiresNorEndsAMoveButLivesAndAnimates)
{
    gTdefs[1].inert = 1;
    Thing &thing = makeBusyThing (2);
    thing.lifetime = 5;
    updateThingTimers (2);
    const std::vector<std::string> expected = { "sound 9 128" };   // the new act's own move
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (thing.act, 21);
    EXPECT_EQ (thing.lifetime, 4);
    // The shot and move timers stand exactly where makeBusyThing left them, so for an inert thing
    // they are not just kept from acting but not counted either.
    EXPECT_EQ (thing.fireTimer, 4);
    EXPECT_EQ (thing.moveTimer, 6);
    EXPECT_EQ (thing.fireDelay, 5);   // no fire ceiling either
}

TEST_F (ThingTimers, countersThatNeverMeetTheirLimitWrapAround)
{
    // The wrap is expected behaviour here: INT32_MAX + 1 gives INT32_MIN, and the lifetime goes
    // from INT32_MIN to INT32_MAX. Overflow of a signed int is undefined in C++, so the counting
    // has to be done in a way that defines the wrap.
    Thing &thing = placeThing (2);
    thing.lifetime = INT32_MIN;
    thing.actLength = 5;
    thing.actTicks = INT32_MAX;
    thing.fireDelay = 5;
    thing.fireTimer = INT32_MAX;
    thing.moveTimeLimit = 5;
    thing.moveTimer = INT32_MAX;
    updateThingTimers (2);
    EXPECT_EQ (thing.lifetime, INT32_MAX);
    EXPECT_EQ (thing.actTicks, INT32_MIN);
    EXPECT_EQ (thing.fireTimer, INT32_MIN);
    EXPECT_EQ (thing.moveTimer, INT32_MIN);
    EXPECT_EQ (thing.state, 0);
}

// ---- The walk over the table ----

TEST_F (ThingWalk, everyLiveThingBelowTheMarkGetsOneTick)
{
    gFrameCounter = 1;
    // Slots 63 and 64 lie on either side of the mark the fixture leaves: 63 is the last one
    // updated, while 64 and 70 are live but not reached.
    for (int slot : { 0, 3, 63, 64, 70 })
    {
        Thing &thing = placeThing (slot);
        thing.dx = 1.0f;
        thing.damageState = 1;   // the link step counts its blink
    }
    // A frozen thing below the mark gets the same velocity and damage state as the others, yet
    // neither its position nor its blink may change.
    placeThing (5).frozen = 1;
    gThings[5].dx = 1.0f;
    gThings[5].damageState = 1;
    updateThings ();
    for (int slot : { 0, 3, 63 })
    {
        EXPECT_EQ (gThings[slot].x, 1.0f) << slot;
        EXPECT_EQ (gThings[slot].damageBlink, 1) << slot;
    }
    for (int slot : { 5, 64, 70 })
    {
        EXPECT_EQ (gThings[slot].x, 0.0f) << slot;
        EXPECT_EQ (gThings[slot].damageBlink, 0) << slot;
    }
}

TEST_F (ThingWalk, aMarkAboveTheTableStopsAtItsEnd)
{
    // The mark is put 63 past the table's size. The walk has to stop at slot 4095 by itself, or it
    // would read beyond the array.
    gThingHighWater = MAX_THINGS + 63;
    Thing &last = placeThing (MAX_THINGS - 1);
    last.dx = 2.0f;
    updateThings ();
    EXPECT_EQ (last.x, 2.0f);
}

TEST_F (ThingWalk, nothingMovesDuringTransitionThree)
{
    Thing &thing = placeThing (3);
    thing.dx = 1.0f;
    // With one tick of life left the thing shows whether its timers ran. It survives transition 3
    // untouched, and the same single tick then ends it under transition 1.
    thing.lifetime = 1;
    gTransitionType = 3;
    updateThings ();
    EXPECT_EQ (thing.x, 0.0f);
    EXPECT_EQ (thing.state, 0);
    gTransitionType = 1;
    updateThings ();
    EXPECT_EQ (thing.state, -1);
}

TEST_F (ThingWalk, aThingMadeAboveTheCurrentSlotIsUpdatedInTheSameTick)
{
    Act &counted = heldAct (30);
    // A real length is needed because the tick counter of a held act stands still and could not
    // show how often each new thing was updated.
    counted.length = 100;
    static int sCreated;
    sCreated = 0;
    Thing &shooter = placeThing (10);
    shooter.fireDelay = 1;
    shooter.shot = 3;
    soundingShot (3);
    gOnSamplePlayed = [] (int) {
        // The shooter may fire again in the second update. Creating the three things anew would
        // reset their tick counters, so only the first call creates them.
        if (sCreated++)
            return;
        createThing (20, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 30, 10);
        createThing (5, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 30, 10);
        createThing (70, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 30, 10);
        gThingHighWater = 71;
    };
    updateThings ();
    // The walk goes upwards and was at slot 10 when the things were made. Slot 20 still lay ahead
    // and gets its first tick, slot 5 had already been passed and has to wait for the next update.
    EXPECT_EQ (gThings[20].actTicks, 1);
    EXPECT_EQ (gThings[5].actTicks, 0);
    // The mark is read again after every slot, so a raised one counts at once.
    EXPECT_EQ (gThings[70].actTicks, 1);
    updateThings ();
    EXPECT_EQ (gThings[20].actTicks, 2);
    EXPECT_EQ (gThings[5].actTicks, 1);
}

TEST_F (ThingWalk, aThingItsTimersFreeNeitherMovesNorFollowsItsLink)
{
    // Odd parity would make the terrain step run for a living thing, so the unchanged shadow layer
    // below can only be due to the thing having been freed.
    gFrameParity = 1;
    gFrameCounter = 1;
    Thing &thing = placeThing (4);
    thing.dx = 3.0f;
    thing.lifetime = 1;
    thing.shadowLayer = 5;
    thing.damageState = 1;
    updateThings ();
    EXPECT_EQ (thing.state, -1);
    EXPECT_EQ (thing.x, 0.0f);
    EXPECT_EQ (thing.shadowLayer, 5);   // nor is its shadow looked for
    EXPECT_EQ (thing.hitPoints, -999.0f);
    EXPECT_EQ (thing.damageBlink, 0);   // nor its link step run
    const std::vector<std::string> expected = {};
    EXPECT_EQ (engineEvents (), expected);
}

TEST_F (ThingWalk, aDyingThingStillMovesAndFollowsItsLink)
{
    // The death act is the only thing that makes this case differ in outcome from the test above:
    // the thing becomes dying instead of free, and so the walk goes on to its motion and its link.
    gTacts[1].deathAct = 2;
    heldAct (2);
    Thing &thing = placeThing (4);
    thing.dx = 3.0f;
    thing.lifetime = 1;
    thing.damageState = 1;
    updateThings ();
    EXPECT_EQ (thing.state, 1);
    EXPECT_EQ (thing.x, 3.0f);
    EXPECT_EQ (thing.damageBlink, 1);
}

TEST_F (ThingWalk, terrainAndCollisionsRunOnOddTicksOrForBulletsAndCulledThings)
{
    // On such a tick the terrain step looks for the thing's shadow: that
    // shows it ran.
    gFrameCounter = 1;
    // The collisions show by what they do: with the ship away an item's
    // proximity move stops (its angle 0), and a shot spends a hit point on a target.
    const int playerState = gPlayerState, itemType = gItemTypes[0], reflectedType = gPlayerShotType;
    gPlayerState = PLAYER_DESTROYED;
    gItemTypes[0] = 1;
    gPlayerShotType = 99;
    gTdefs[2].hittable = 1;
    struct Case
    {
        int parity;
        int enemyBullet;
        int strictCull;
        int collisionClass;
        int state;
        float hitPoints;
        std::vector<std::string> events;
    };
    // The terrain step needs odd parity, an enemy bullet or strict culling. Collisions need the
    // same plus a state other than 1 and more than 0 hit points. In the class, 1 asks for the
    // player, 2 for shots, 3 for both, and 4 for neither.
    const Case cases[] = {
        { 0, 0, 0, 1, 0, 1.0f, {} },
        { 1, 0, 0, 0, 0, 1.0f, { "terrain 2" } },
        { 1, 0, 0, 1, 0, 1.0f, { "terrain 2", "player 2" } },
        { 1, 0, 0, 2, 0, 1.0f, { "terrain 2", "shot 2" } },
        { 1, 0, 0, 3, 0, 1.0f, { "terrain 2", "player 2", "shot 2" } },
        { 1, 0, 0, 4, 0, 1.0f, { "terrain 2" } },
        { 0, 1, 0, 1, 0, 1.0f, { "terrain 2", "player 2" } },
        { 0, 2, 0, 1, 0, 1.0f, { "terrain 2", "player 2" } },
        { 0, 0, 1, 2, 0, 1.0f, { "terrain 2", "shot 2" } },
        { 1, 0, 0, 3, 1, 1.0f, { "terrain 2" } },
        { 1, 0, 0, 3, 2, 1.0f, { "terrain 2", "player 2", "shot 2" } },
        { 1, 0, 0, 3, 0, 0.0f, { "terrain 2" } },
        { 1, 0, 0, 3, 0, -999.0f, { "terrain 2" } },
    };
    for (const Case &c : cases)
    {
        gFrameParity = c.parity;
        gTdefs[1].enemyBullet = c.enemyBullet;
        gTdefs[1].strictCull = c.strictCull;
        gTdefs[1].collisionClass = c.collisionClass;
        Thing &thing = placeThing (2);
        thing.state = c.state;
        thing.hitPoints = c.hitPoints;
        // Three traces are laid here: the terrain step replaces the shadow layer 5, the item's
        // stop turns the angle 5 into 0, and a shot that hits costs a hit point.
        thing.shadowLayer = 5;
        thing.proximityMove = 9;
        thing.angle = 5.0f;
        // The hittable target for the shot case, put down afresh for each row because a hit in an
        // earlier row may have changed it.
        placeThing (3, 2);
        engineEvents ().clear ();
        updateThings ();
        std::vector<std::string> events = engineEvents ();
        // The test builds these strings itself from the traces, in a fixed order. The list thus
        // tells which steps ran, not in which order they ran.
        if (thing.shadowLayer == SHADOW_LAYER_UNSET)
            events.insert (events.begin (), "terrain 2");
        if (thing.angle == 0.0f)
            events.push_back ("player 2");
        if (thing.hitPoints != c.hitPoints)
            events.push_back ("shot 2");
        EXPECT_EQ (events, c.events) << "parity " << c.parity << " bullet " << c.enemyBullet << " cull "
                                            << c.strictCull << " class " << c.collisionClass << " state "
                                            << c.state << " hp " << c.hitPoints;
        thing.state = -1;
    }
    // These three globals were changed by hand, so they are put back for the tests that run later
    // in the same process.
    gPlayerState = playerState;
    gItemTypes[0] = itemType;
    gPlayerShotType = reflectedType;
}

// ---- A scenario from the sample tables ----

constexpr int MINE = 74;

// Runs one thing of type 74 through 600 full updates with the sample tables. The tables are loaded
// once for the suite, kept in static copies and written into the live tables at the start of each
// run, so nothing a run changes there reaches the next one.
class SampleMine : public ThingWorld
{
protected:
    // The tables are read in a child, so that none of the other globals a
    // load writes changes in this process.
    static void SetUpTestSuite ()
    {
        // The child sends the three tables as raw bytes through its standard output, and the
        // copying below has to split them in the same order. The flush gets the buffered bytes out
        // before the child ends.
        ChildResult result = runInChild ([] {
            loadSampleDefinitions ();
            fwrite (gActs, sizeof gActs, 1, stdout);
            fwrite (gTdefs, sizeof gTdefs, 1, stdout);
            fwrite (gTacts, sizeof gTacts, 1, stdout);
            fflush (stdout);
        });
        // The size must match exactly. Lost bytes, or any extra text printed while loading, would
        // shift the tables, so both count as a failed load.
        sLoaded = result.exitStatus == 0 && result.output.size () == sizeof sActs + sizeof sTdefs + sizeof sTacts;
        if (!sLoaded)
            return;
        const char *bytes = result.output.data ();
        std::memcpy (sActs, bytes, sizeof sActs);
        std::memcpy (sTdefs, bytes + sizeof sActs, sizeof sTdefs);
        std::memcpy (sTacts, bytes + sizeof sActs + sizeof sTdefs, sizeof sTacts);
    }

    void SetUp () override
    {
        ThingWorld::SetUp ();
        // A fatal failure in SetUp makes the test framework skip the test body, so no run starts
        // on empty tables.
        ASSERT_TRUE (sLoaded) << "the sample tables did not load";
    }

    struct Run
    {
        std::vector<int> acts;     // the act after each step, 0 once free
        std::vector<int> states;
        uint64_t hash;
        float yAtStep100;
    };

    static Run runMine ()
    {
        // One test calls this twice in a process, so the world and the random cursors are reset
        // here and not only in SetUp. Leftovers of the first run would change the second one's
        // hash.
        resetWorld ();
        std::memcpy (gActs, sActs, sizeof gActs);
        std::memcpy (gTdefs, sTdefs, sizeof gTdefs);
        std::memcpy (gTacts, sTacts, sizeof gTacts);
        resetRandomCursors ();
        markingShrapnel (2);   // its death shrapnel, shown where it is thrown
        gScrollSpeed = 0.5f;
        createThing (1, 120.0f, 40.0f, 0.0f, 0.0f, 0.25f, 0.0f, 0, MINE, 0, gTdefs[MINE].defaultAct, 2);
        Run run = {};
        for (int step = 0; step < 600; step++)
        {
            // The parity alternates by hand, starting with an even step, since half of the walk's
            // work depends on it.
            gFrameParity = step & 1;
            updateThings ();
            run.acts.push_back (gThings[1].state == -1 ? 0 : gThings[1].act);
            run.states.push_back (gThings[1].state);
            if (step == 99)
                run.yAtStep100 = gThings[1].y;
        }
        // The hash is taken after the last step, long after the mine has gone. It covers the final
        // state only; the recorded acts and states show the way there.
        run.hash = hashEngineState ();
        return run;
    }

    static bool sLoaded;
    static Act sActs[MAX_ACTS];
    static Tdef sTdefs[MAX_TDEFS];
    static Tact sTacts[MAX_TDEFS];
};

bool SampleMine::sLoaded;
Act SampleMine::sActs[MAX_ACTS];
Tdef SampleMine::sTdefs[MAX_TDEFS];
Tact SampleMine::sTacts[MAX_TDEFS];

// The act a step ends in, from the table's lengths: 70 for 20 steps, 71 for
// 8, 72 for 8 + 8 / 2, 73 for 10 (the stage's first command-3 act only arms
// the toggle), again 71 and 72, then 73 jumps to 74 (30 + 2 / 2 steps in the
// firing state), 75 ends the mine into the explosion 30 to 33 (4 steps each).
std::vector<int> expectedMineActs ()
{
    std::vector<int> acts;
    auto hold = [&] (int act, int steps) { acts.insert (acts.end (), steps, act); };
    // One less than the 20 steps of act 70, because the act is noted after each step: the
    // twentieth step ends act 70 and already shows 71. In the same way neither the second visit to
    // 73 nor act 75 is ever the act a step ends in.
    hold (70, 19);
    hold (71, 8);
    hold (72, 12);
    hold (73, 10);
    hold (71, 8);
    hold (72, 12);
    hold (74, 31);
    hold (30, 4);
    hold (31, 4);
    hold (32, 4);
    hold (33, 4);
    // The holds add up to 116 steps; the remaining 484 are filled with 0, the mark for a freed
    // thing.
    acts.resize (600, 0);
    return acts;
}

TEST_F (SampleMine, theMineRunsItsActsAndEndsItself)
{
    Run run = runMine ();
    EXPECT_EQ (run.acts, expectedMineActs ());
    // Firing state during 74, back to 0 at the spawn act, dying in the explosion.
    EXPECT_EQ (run.states[19 + 8 + 12 + 10 + 8 + 12], 2);
    // The index is 101, the second step in explosion act 30. The mine is already dying then, but
    // still takes part in the walk.
    EXPECT_EQ (run.states[19 + 8 + 12 + 10 + 8 + 12 + 31 + 1], 1);
    EXPECT_EQ (run.states.back (), -1);
    // 100 steps of 0.25 down plus 0.93 of the scroll.
    float y = 40.0f;
    // The position is added up step by step, in the same two float additions a motion step makes.
    // The direct formula gives 111.5, but its rounding could differ from that of 200 single
    // additions, and the comparison is exact.
    for (int step = 0; step < 100; step++)
    {
        y += 0.25f;
        y += 0.93 * 0.5f;
    }
    EXPECT_EQ (run.yAtStep100, y);
    EXPECT_EQ (gCycleVars[CYCLE_VAR_ACT_JUMP_TOGGLE], 1);
}

TEST_F (SampleMine, theMineGoesOffWithItsExplosion)
{
    // The returned record is not needed here; the events and the shrapnel were collected during
    // the run and are read afterwards.
    runMine ();
    // Its death explosion and shrapnel at its centre.
    const std::vector<std::string> expected = { "explosion 1 2" };
    EXPECT_EQ (engineEvents (), expected);
    // The mine falls 0.25 + 0.465 = 0.715 per step. Its timers come before its motion, so it has
    // moved 100 times when it goes off in step 101: 40 + 71.5 is about 111.5, which appears here
    // as 111. It does not move sideways and is still at 120.
    EXPECT_EQ (shrapnelThrown (), std::vector<std::string> { "shrapnel 120 111 0 2" });
}

TEST_F (SampleMine, twoRunsEndInTheSameWorld)
{
    Run first = runMine ();
    Run second = runMine ();
    // Equal hashes show that a run depends on nothing left over from the one before. The
    // comparison with the fixed value at the end goes further and catches a change of behaviour
    // that affects both runs alike.
    EXPECT_EQ (first.hash, second.hash);
    EXPECT_EQ (first.acts, second.acts);
    // After a deliberate change of the sample tables, run this test with
    // QIV_PRINT_LOGIC_HASH=1 set and copy the printed value here.
    constexpr uint64_t SAMPLE_MINE_HASH = 0x33168980799b070bull;
    // Only the presence of the variable counts, not its value. The cast is there because uint64_t
    // need not be the type that the printf format expects.
    if (std::getenv ("QIV_PRINT_LOGIC_HASH"))
        std::printf ("sample mine logic hash: 0x%016llxull\n", (unsigned long long) first.hash);
    EXPECT_EQ (first.hash, SAMPLE_MINE_HASH);
}

}
