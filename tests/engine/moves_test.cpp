// Move records applied to things: timers, velocities, angles, the side
// effects in their order and the group commands.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/random_table.h"
#include "engine/moves.h"
#include "engine/nesting_bound.h"
#include "tests/engine/spawn_world.h"

namespace {

// Slot 2 leaves slot 1 below the mover, which the group link test needs for a free slot that its
// search meets first.
constexpr int SLOT = 2;
constexpr double PI = 3.14159265358979323846;

// This adds a player who is not blinking, because code 703 turns by the rate instead of at once
// during a blink. The old value is put back before the base class tears down, in the reverse order
// of the set-up.
class Moves : public SpawnWorld
{
protected:
    void SetUp () override
    {
        SpawnWorld::SetUp ();
        mPlayerBlink = gPlayerBlink;
        gPlayerBlink = 0.0f;
        delayEveryExplosion ();
    }

    void TearDown () override
    {
        gPlayerBlink = mPlayerBlink;
        SpawnWorld::TearDown ();
    }

    float mPlayerBlink = 0.0f;
};

// A record that leaves everything as it is: each test sets what it shows.
MoveDef &keepingMove (int record)
{
    MoveDef &move = soundingMove (record);
    // Modes 1 to 127 play a sample, so mode 0 makes the record silent as well.
    move.mode = 0;
    return move;
}

MoveDef &freshMove (int record)
{
    // An all-zero record is not neutral: velocities and accelerations of 0 are set as values, and
    // duration 0 gives a limit of 666. Where the thing's own values must survive, keepingMove is
    // the one to use.
    gMoveDefs[record] = MoveDef {};
    return gMoveDefs[record];
}

Thing &mover ()
{
    Thing &thing = placeThing (SLOT);
    // The log is cleared after the thing is placed, so a test sees just the events of its own
    // move.
    engineEvents ().clear ();
    return thing;
}

// ---- Records and timers ----

TEST_F (Moves, recordsOutsideOneTo255ChangeNothing)
{
    // Record 0 gets a duration and a velocity so that applying it by mistake would show, for
    // instance as a dx of 3.
    gMoveDefs[0].duration = 50;
    gMoveDefs[0].velX = 30;
    Thing &thing = mover ();
    thing.dx = 2.0f;
    thing.moveTimeLimit = 9;
    Thing before = thing;
    for (int record : { 0, 256, -1, 100000, INT32_MIN })
    {
        startMove (SLOT, record);
        // Comparing the raw bytes covers the whole record, including fields that no test names.
        EXPECT_EQ (std::memcmp (&thing, &before, sizeof thing), 0) << record;
    }
    startMove (-1, 5);
    startMove (MAX_THINGS, 5);
    EXPECT_EQ (gEngineNesting, 0);
}

// A negative duration counts in tens: -3 gives 30. INT32_MIN times -10 is five times 2 to the
// power 32, which wraps to 0, and -214748365 gives 2147483650, which wraps to -2147483646.
TEST_F (Moves, theDurationGivesTheMoveTimeLimit)
{
    struct Case
    {
        int duration;
        int limit;
    };
    const Case cases[] = {
        { -3, 30 }, { 0, 666 }, { 999, 64000 }, { 45, 45 }, { 1, 1 }, { -1, 10 },
        // wraps as the game's 32-bit product does
        { INT32_MIN, 0 }, { -214748365, -2147483646 },
    };
    Thing &thing = mover ();
    for (const Case &c : cases)
    {
        freshMove (5).duration = c.duration;
        thing.moveTimer = 7;
        startMove (SLOT, 5);
        EXPECT_EQ (thing.moveTimeLimit, c.limit) << c.duration;
        EXPECT_EQ (thing.moveTimer, 0);
    }
}

// Each preset has its own counter. Code 888 gives 160 and 224 by turns through entry 43, and 889
// gives 96 and 128 through entry 44. Four uses bring entry 43 back to 0, and three leave entry 44
// at 1. The mixed order of records would expose a shared counter.
TEST_F (Moves, presets888And889AlternateFromTheFirstValueAfterAStageStart)
{
    Thing &thing = mover ();
    std::vector<int> limits;
    freshMove (5).duration = 888;
    freshMove (6).duration = 889;
    for (int record : { 5, 5, 5, 6, 6, 5, 6 })
    {
        startMove (SLOT, record);
        limits.push_back (thing.moveTimeLimit);
    }
    EXPECT_EQ (limits, (std::vector<int> { 160, 224, 160, 96, 128, 224, 96 }));
    EXPECT_EQ (gCycleVars[43], 0);
    EXPECT_EQ (gCycleVars[44], 1);
}

TEST_F (Moves, theNextMoveIsTheFieldOrTheRecordAfterFor888AndAKeptTimerStays)
{
    Thing &thing = mover ();
    freshMove (17).nextMove = 888;
    startMove (SLOT, 17);
    EXPECT_EQ (thing.nextMove, 18);
    freshMove (255).nextMove = 888;
    startMove (SLOT, 255);
    EXPECT_EQ (thing.nextMove, 256);   // names no record: the timer then starts nothing
    freshMove (17).nextMove = 40;
    startMove (SLOT, 17);
    EXPECT_EQ (thing.nextMove, 40);

    // With keepTimer the timer, the limit and the next move stay together. The duration of 888
    // must not even be looked up, or the next user of the preset would get 224 in place of 160.
    MoveDef &kept = freshMove (20);
    kept.keepTimer = 1;
    kept.duration = 888;
    kept.nextMove = 3;
    thing.moveTimer = 4;
    thing.moveTimeLimit = 9;
    thing.nextMove = 11;
    startMove (SLOT, 20);
    EXPECT_EQ (thing.moveTimer, 4);
    EXPECT_EQ (thing.moveTimeLimit, 9);
    EXPECT_EQ (thing.nextMove, 11);
    EXPECT_EQ (gCycleVars[43], 0);   // the preset is not used
}

TEST_F (Moves, theMaximumSpeedIsInTenthsUnless702)
{
    Thing &thing = mover ();
    freshMove (5).maxSpeed = 35;
    startMove (SLOT, 5);
    // The expected value is multiplied in double and then cut to float, so that it matches the
    // stored speed to the last bit.
    EXPECT_EQ (thing.maxSpeed, (float) (35 * 0.1));
    keepingMove (6);
    startMove (SLOT, 6);
    EXPECT_EQ (thing.maxSpeed, (float) (35 * 0.1));
}

// ---- Mode 998 ----

TEST_F (Moves, mode998CoversTheManhattanDistanceAtAHundredOverMinusActPixelsATick)
{
    Thing &thing = mover ();
    // In mode 998 velX, velY and velZ are a point to reach, not velocities, and a negative act
    // sets the pace: -50 means 0.5 ticks for each pixel of the distance in x plus the distance in
    // y.
    MoveDef &fly = freshMove (5);
    fly.mode = 998;
    fly.velX = 200;
    fly.velY = 150;
    fly.act = -50;
    thing.x = 100.0f;
    thing.y = 100.0f;
    startMove (SLOT, 5);
    // M = 150, T = 50 x 0.01 x 150 = 75
    double ticks = 50 * 0.01 * 150;
    EXPECT_EQ (ticks, 75.0);
    EXPECT_EQ (thing.dx, (float) (100.0f / ticks));
    EXPECT_EQ (thing.dy, (float) (50.0f / ticks));
    EXPECT_FLOAT_EQ (thing.dx, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ (thing.dy, 2.0f / 3.0f);
    EXPECT_EQ (thing.dz, 0.0f);
    EXPECT_EQ (thing.targetX, 0.0f);   // a plain target is not stored

    // Act 0: the product is 0, T is 1 and the whole distance is the velocity.
    fly.act = 0;
    thing.x = 100.0f;
    thing.y = 100.0f;
    thing.z = 10.0f;
    fly.velZ = 4;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.dx, 100.0f);
    EXPECT_EQ (thing.dy, 50.0f);
    EXPECT_EQ (thing.dz, -6.0f);

    // Already there: M = 0 also divides by 1.
    fly.act = -50;
    // Only x, y and z matter here: the thing stands on the target in all three, so the distance
    // cannot serve as a divisor.
    thing.x = 200.0f;
    thing.y = 150.0f;
    thing.z = 4.0f;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.dx, 0.0f);
    EXPECT_EQ (thing.dy, 0.0f);
}

// The presets step separately: velX 888 gives 350 then 50, velX 889 gives 225 then 100, velY 888
// gives 96 then 72, and velY 889 gives 136 then 72. The chosen point is stored on the thing so
// that a later mode 999 record can wait for it without advancing the preset.
TEST_F (Moves, mode998PresetTargetsAlternateAndAreStoredAsTheAbsoluteTarget)
{
    Thing &thing = mover ();
    MoveDef &fly = freshMove (5);
    fly.mode = 998;
    fly.velX = 888;
    fly.velY = 889;
    fly.act = 0;
    thing.x = 10.0f;
    thing.y = 20.0f;
    thing.z = 3.0f;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetX, 350.0f);
    EXPECT_EQ (thing.targetY, 136.0f);
    EXPECT_EQ (thing.targetZ, 0.0f);
    EXPECT_EQ (thing.dx, 340.0f);
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetX, 50.0f);
    EXPECT_EQ (thing.targetY, 72.0f);
    fly.velX = 889;
    fly.velY = 888;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetX, 225.0f);
    EXPECT_EQ (thing.targetY, 96.0f);
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetX, 100.0f);
    EXPECT_EQ (thing.targetY, 72.0f);
    // A velX of 888 or more is a stored point even when it is no preset.
    fly.velX = 900;
    fly.velY = 40;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetX, 900.0f);
    EXPECT_EQ (thing.targetY, 40.0f);
}

// A velZ of 999 keeps the depth, so dz is 0 although z is 25. The brake is the velocity divided by
// -70, the flight time in ticks with its sign turned: dx is 30 / 70 and ddx about -0.0061, and 70
// such steps add up to minus dx.
TEST_F (Moves, mode998WithDepth999StaysAtItsDepthAndBrakes)
{
    Thing &thing = mover ();
    MoveDef &fly = freshMove (5);
    fly.mode = 998;
    fly.velX = 130;
    fly.velY = 60;
    fly.velZ = 999;
    fly.act = -100;
    fly.accelX = fly.accelY = 702;   // else step 5 sets the accelerations again
    thing.x = 100.0f;
    thing.y = 100.0f;
    thing.z = 25.0f;
    startMove (SLOT, 5);
    // Dx 30, Dy -40, M 70, T 70
    EXPECT_EQ (thing.dz, 0.0f);
    EXPECT_EQ (thing.dx, (float) (30.0f / 70.0));
    double brake = -(60 + 80) * 0.5;
    EXPECT_EQ (thing.ddx, (float) (thing.dx / brake));
    EXPECT_EQ (thing.ddy, (float) (thing.dy / brake));

    // Within half a pixel on both axes: no braking rather than a division by 0.
    thing.x = 129.8f;
    thing.y = 60.3f;
    // The record's 702 would leave these at 5, so the 0 checked below must have been written by
    // the brake itself.
    thing.ddx = thing.ddy = 5.0f;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.ddx, 0.0f);
    EXPECT_EQ (thing.ddy, 0.0f);
    EXPECT_FALSE (std::isnan (thing.dx));
}

// ---- Mode 999 ----

TEST_F (Moves, mode999ArrivesWithinSixOnEveryAxisAndAppliesTheNextRecordAtOnce)
{
    struct Case
    {
        float x, y, z;
        bool arrived;
    };
    // The distance must be below 6 on each axis: x 94 is exactly 6 short and still waits, while
    // 94.5 is 5.5 short and arrives. One axis out of range is enough to go on waiting, as the rows
    // with y 56 and z 4 show.
    const Case cases[] = {
        { 99.0f, 49.0f, 9.0f, true },   { 101.0f, 51.0f, 11.0f, true }, { 94.0f, 50.0f, 10.0f, false },
        { 100.0f, 56.0f, 10.0f, false }, { 100.0f, 50.0f, 4.0f, false }, { 94.5f, 44.5f, 15.5f, true },
    };
    // A mode 999 record polls. Until its point is reached it sets a limit of 4 and names itself as
    // the next move, so it is tried again. The jump of 1000 and the acceleration of 7 show whether
    // the rest of the record ran.
    MoveDef &wait = freshMove (5);
    wait.mode = 999;
    wait.velX = 100;
    wait.velY = 50;
    wait.velZ = 10;
    // The field has two uses: here it names the record applied on arrival, while in ordinary moves
    // and mode 998 a 1 adds the scroll speed to dy.
    wait.scrollOrNext = 6;
    wait.jumpX = 1000;
    wait.accelX = 7;
    wait.nextMove = 5;
    wait.duration = 4;
    MoveDef &next = freshMove (6);
    next.velX = 25;
    next.nextMove = 9;
    for (const Case &c : cases)
    {
        Thing &thing = mover ();
        thing.x = c.x;
        thing.y = c.y;
        thing.z = c.z;
        thing.dx = 3.0f;
        startMove (SLOT, 5);
        SCOPED_TRACE (std::to_string (c.x) + " " + std::to_string (c.y) + " " + std::to_string (c.z));
        if (c.arrived)
        {
            // Record 6 from its start; nothing more of record 5.
            EXPECT_EQ (thing.dx, (float) (25 * 0.1));
            EXPECT_EQ (thing.nextMove, 9);
            EXPECT_EQ (thing.ddx, 0.0f);
            EXPECT_EQ (thing.x, c.x);
        }
        else
        {
            // Velocities kept, the rest of record 5 runs.
            EXPECT_EQ (thing.dx, 3.0f);
            EXPECT_EQ (thing.nextMove, 5);
            EXPECT_EQ (thing.moveTimeLimit, 4);
            EXPECT_EQ (thing.ddx, (float) (7 * 0.001));
            EXPECT_EQ (thing.x, c.x + 1000);
        }
    }
}

// With velX 888 the waiting record reads the point stored on the thing and not the preset, so both
// records agree on one target. The flight covers 10 pixels at 0.5 ticks each, 5 ticks in all,
// which makes dx 2.
TEST_F (Moves, mode999WithAStoredTargetWaitsForThePointMode998Stored)
{
    MoveDef &fly = freshMove (5);
    fly.mode = 998;
    fly.velX = 888;
    fly.velY = 100;
    fly.act = -50;
    fly.duration = 3;
    fly.nextMove = 6;
    MoveDef &wait = freshMove (6);
    wait.mode = 999;
    wait.velX = 888;
    wait.scrollOrNext = 7;
    wait.duration = 2;
    wait.nextMove = 6;
    freshMove (7).velY = 30;
    Thing &thing = mover ();
    thing.x = 340.0f;
    thing.y = 100.0f;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetX, 350.0f);
    EXPECT_EQ (thing.dx, (float) (10.0f / 5.0));
    thing.x = 344.0f;
    startMove (SLOT, 6);
    EXPECT_EQ (thing.moveTimeLimit, 2);   // exactly 6 short: still polling
    thing.x = 349.0f;
    startMove (SLOT, 6);
    // One pixel short counts as arrived, and record 7 is applied in the same call: velY 30 gives
    // 3.0, and its duration of 0 gives 666.
    EXPECT_EQ (thing.dy, 3.0f);
    EXPECT_EQ (thing.moveTimeLimit, 666);
    EXPECT_EQ (gCycleVars[29], 1);   // the preset was used once only
}

// A record's timers are set before its arrival is tested, so each one in the loop leaves its
// nextMove and uses the preset. Record 5 comes first and the 256th is record 6, hence 60. An even
// number of uses returns the counter to 0, with the second value, 224, used last.
TEST_F (Moves, arrivalsNamingEachOtherStopAfter256Records)
{
    // Both records have arrived at once, for ever; each sets its own next move.
    for (int record : { 5, 6 })
    {
        MoveDef &wait = freshMove (record);
        wait.mode = 999;
        wait.scrollOrNext = record == 5 ? 6 : 5;
        wait.nextMove = record * 10;
        wait.duration = 888;
    }
    MoveDef &self = freshMove (7);
    self.mode = 999;
    self.scrollOrNext = 7;
    self.nextMove = 70;
    Thing &thing = mover ();
    startMove (SLOT, 5);
    // 256 records: 5, 6, ..., 6.
    EXPECT_EQ (thing.nextMove, 60);
    EXPECT_EQ (gCycleVars[43], 0);   // 256 uses of the duration preset
    EXPECT_EQ (thing.moveTimeLimit, 224);
    startMove (SLOT, 7);
    EXPECT_EQ (thing.nextMove, 70);
    EXPECT_EQ (gEngineNesting, 0);
    EXPECT_EQ (gThingBusy[SLOT], 0);
}

// ---- Ordinary moves ----

TEST_F (Moves, anOrdinaryMoveSetsVelocitiesInTenthsOrHundredthsKeepsOrReverses)
{
    Thing &thing = mover ();
    // Velocities are read in tenths, or in hundredths with fineScale 1, so 15 gives 1.5 or 0.15.
    // Below, 702 keeps dx, 703 turns dy from -0.07 to 0.07, and a plain 0 stops the z axis.
    MoveDef &move = freshMove (5);
    move.velX = 15;
    move.velY = -7;
    move.velZ = 3;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.dx, (float) (15 * 0.1));
    EXPECT_EQ (thing.dy, (float) (-7 * 0.1));
    EXPECT_EQ (thing.dz, (float) (3 * 0.1));
    move.fineScale = 1;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.dx, (float) (15 * 0.01));
    move.velX = 702;
    move.velY = 703;
    move.velZ = 0;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.dx, (float) (15 * 0.01));
    EXPECT_EQ (thing.dy, (float) (7 * 0.01));
    EXPECT_EQ (thing.dz, 0.0f);
    // Without a spread no random value may be used, since an extra draw would shift what later
    // users of cursor A get.
    EXPECT_EQ (gRandCursorA, 0);
}

// The table value is taken modulo 10 times the size of the spread, and what is left counts as
// tenths of a velocity unit. With spread 2, value 19 gives (15 + 1.9) * 0.1 = 1.69, and value 20
// leaves 0 and gives 1.5. A negative spread subtracts: (15 - 1.9) * 0.1 = 1.31.
TEST_F (Moves, aSpreadAddsOrTakesATenthOfTheRandomValueModTenTimesTheSpread)
{
    struct Case
    {
        int spread;
        int random;
        double expected;
    };
    const Case cases[] = {
        { 2, 0, 1.5 }, { 2, 19, 1.69 }, { 2, 20, 1.5 }, { 2, 7, 1.57 }, { -2, 19, 1.31 }, { -2, 40, 1.5 },
        { 2, -3, 1.47 },   // a negative table value stays negative, as C's mod leaves it
    };
    Thing &thing = mover ();
    MoveDef &move = freshMove (5);
    move.velX = 15;
    for (const Case &c : cases)
    {
        move.velXSpread = c.spread;
        resetRandomCursors ();
        // Entry 1 is the first one used after a reset, because the cursor moves on before the
        // table is read.
        gRandomTable[1] = c.random;
        startMove (SLOT, 5);
        int drawn = c.random % (10 * std::abs (c.spread));
        // The arithmetic is repeated in double so that the cast to float can be compared exactly.
        // The literal in the case table is a second check that does not share this formula.
        double model = c.spread > 0 ? (15 + drawn * 0.1) * 0.1 : (15 - drawn * 0.1) * 0.1;
        EXPECT_EQ (thing.dx, (float) model) << c.spread << " " << c.random;
        EXPECT_NEAR (thing.dx, c.expected, 1e-6) << c.spread << " " << c.random;
        EXPECT_EQ (gRandCursorA, 1);
    }
}

// Table values 1, 2, 3 show which draw went to which axis. Spreads on x and z give (10 + 0.1) *
// 0.1 = 1.01 and (30 + 0.2) * 0.1 = 3.02. Had y drawn as well, z would come out as 3.03.
TEST_F (Moves, cursorAAdvancesOncePerNonZeroSpreadInXYZOrder)
{
    struct Case
    {
        int spreadX, spreadY, spreadZ;
        float dx, dy, dz;   // from table values 1, 2, 3, ...
        int draws;
    };
    const Case cases[] = {
        { 0, 0, 0, 1.0f, 2.0f, 3.0f, 0 },
        { 5, 0, 5, 1.01f, 2.0f, 3.02f, 2 },
        { 0, 5, 0, 1.0f, 2.01f, 3.0f, 1 },
        { 5, 5, 5, 1.01f, 2.02f, 3.03f, 3 },
        { 0, 0, -5, 1.0f, 2.0f, 2.99f, 1 },
    };
    Thing &thing = mover ();
    MoveDef &move = freshMove (5);
    move.velX = 10;
    move.velY = 20;
    move.velZ = 30;
    for (const Case &c : cases)
    {
        move.velXSpread = c.spreadX;
        move.velYSpread = c.spreadY;
        move.velZSpread = c.spreadZ;
        resetRandomCursors ();
        startMove (SLOT, 5);
        SCOPED_TRACE (std::to_string (c.spreadX) + std::to_string (c.spreadY) + std::to_string (c.spreadZ));
        EXPECT_NEAR (thing.dx, c.dx, 1e-6);
        EXPECT_NEAR (thing.dy, c.dy, 1e-6);
        EXPECT_NEAR (thing.dz, c.dz, 1e-6);
        EXPECT_EQ (gRandCursorA, c.draws);
    }
    // A kept or reversed axis draws nothing, whatever its spread.
    move.velX = 702;
    move.velY = 703;
    move.velXSpread = move.velYSpread = 4;
    move.velZSpread = 0;
    resetRandomCursors ();
    startMove (SLOT, 5);
    EXPECT_EQ (gRandCursorA, 0);
    // The widest spread draws without overflow.
    move.velX = 1;
    // The size of INT32_MIN does not fit in an int, and ten times it even less, so the modulus
    // needs a wider type.
    move.velXSpread = INT32_MIN;
    startMove (SLOT, 5);
    EXPECT_EQ (gRandCursorA, 1);
}

// An acceleration of 800 or more, 0.8 once scaled, means homing on that axis: a target of 0 counts
// as not set and takes the thing's present coordinate. An accelY of 500 lies below that, so
// targetY stays 0 further down.
TEST_F (Moves, accelerationsInThousandthsAndHomingTakesThePresentPositionAsTarget)
{
    Thing &thing = mover ();
    thing.x = 40.0f;
    thing.y = 70.0f;
    MoveDef &move = keepingMove (5);
    move.accelX = 900;
    move.accelY = 801;
    move.accelZ = -3;
    move.spinAccel = 12;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.ddx, (float) (900 * 0.001));
    EXPECT_EQ (thing.ddz, (float) (-3 * 0.001));
    EXPECT_EQ (thing.spinAccel, (float) (12 * 0.001));
    EXPECT_EQ (thing.targetX, 40.0f);
    EXPECT_EQ (thing.targetY, 70.0f);
    // A target already set stays; 800 is homing too (0.8 as a float lies above 0.8).
    thing.x = 5.0f;
    move.accelX = 800;
    move.accelY = 500;
    thing.y = 6.0f;
    thing.targetY = 0.0f;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetX, 40.0f);
    EXPECT_EQ (thing.targetY, 0.0f);
    // 702 keeps each.
    keepingMove (6);
    startMove (SLOT, 6);
    EXPECT_EQ (thing.ddx, (float) (800 * 0.001));
    EXPECT_EQ (thing.spinAccel, (float) (12 * 0.001));
}

// ---- Angles ----

TEST_F (Moves, anglePresetsRotateThroughTheSharedValue)
{
    Thing &thing = mover ();
    // Code 888 hands out gCycleVars[0] and then adds 16. From 0 to 256 that makes 17 values, so
    // the 18th use gives 0 again.
    MoveDef &move = keepingMove (5);
    move.angle = 888;
    std::vector<float> angles;
    for (int use = 0; use < 18; use++)
    {
        startMove (SLOT, 5);
        angles.push_back (thing.angle);
    }
    std::vector<float> expected;
    for (int value = 0; value <= 256; value += 16)
        expected.push_back ((float) value);
    expected.push_back (0.0f);
    EXPECT_EQ (angles, expected);

    struct Case
    {
        int code;
        int presetBefore;
        float angleBefore;
        float angle;
        int presetAfter;
    };
    // The divisions are in whole numbers. From 40, code 890 gives 4 + 20 = 24 and adds 16 to the
    // preset, and 891 gives 4 + 204 = 208 and adds 1. A preset that would pass 256 returns to 0,
    // as 250 + 16 does, while 255 + 1 is still allowed. Code 889 negates the thing's angle and
    // leaves the preset alone.
    const Case cases[] = {
        { 889, 40, 30.5f, -30.5f, 40 }, { 890, 40, 0, 40 / 9 + 20, 56 }, { 890, 250, 0, 250 / 9 + 20, 0 },
        { 891, 40, 0, 40 / 9 + 204, 41 }, { 891, 256, 0, 256 / 9 + 204, 0 }, { 891, 255, 0, 255 / 9 + 204, 256 },
    };
    for (const Case &c : cases)
    {
        move.angle = c.code;
        gCycleVars[0] = c.presetBefore;
        thing.angle = c.angleBefore;
        startMove (SLOT, 5);
        EXPECT_EQ (thing.angle, c.angle) << c.code << " from " << c.presetBefore;
        EXPECT_EQ (gCycleVars[0], c.presetAfter) << c.code << " from " << c.presetBefore;
    }
}

// An aim code needs a turn rate: with spin 0 a 700 is stored like any plain angle. The value 702
// works on each field by itself, keeping the angle of 5 while the spin is set, or the spin of 9
// while the angle is set.
TEST_F (Moves, plainAnglesAndCodesWithoutATurnRateAreSetAsTheyAre)
{
    Thing &thing = mover ();
    MoveDef &move = freshMove (5);
    struct Case
    {
        int angle, spin, fineScale;
        float expectedAngle, expectedSpin;
    };
    const Case cases[] = {
        { 40, 30, 0, 40.0f, (float) (30 * 0.1) }, { -20, 30, 1, -20.0f, (float) (30 * 0.01) },
        { 700, 0, 0, 700.0f, 0.0f },   // an aim code with spin 0 is stored
        { 900, 0, 0, 900.0f, 0.0f },   // the renderer's flip codes
        { 902, 702, 0, 902.0f, 9.0f }, { 702, 15, 0, 5.0f, (float) (15 * 0.1) }, { 702, 702, 0, 5.0f, 9.0f },
        { 699, 702, 0, 699.0f, 9.0f },
    };
    for (const Case &c : cases)
    {
        move.angle = c.angle;
        move.spin = c.spin;
        move.fineScale = c.fineScale;
        thing.angle = 5.0f;
        thing.spin = 9.0f;
        startMove (SLOT, 5);
        EXPECT_EQ (thing.angle, c.expectedAngle) << c.angle << " spin " << c.spin;
        EXPECT_EQ (thing.spin, c.expectedSpin) << c.angle << " spin " << c.spin;
    }
}

// The aim angle as the rules give it, in double.
double aimModel (double centreX, double centreY, int aimX, int aimY)
{
    double dx = aimX - centreX;
    double dy = aimY - centreY;
    // The arc sine of 1 times 40.8 is 64.088 and not 64, which is why a thing straight above its
    // target gets about -0.088. On the target itself the distance is 0, the sine is taken as 0 and
    // the angle is 64.
    double d = std::sqrt (dx * dx + dy * dy);
    double a = 40.8 * std::asin (d == 0 ? 0 : dy / d);
    // An equal x falls to the second branch, so straight above and straight below both use 64 - a,
    // with a positive when the target is lower.
    return aimX > centreX ? a - 64 : 64 - a;
}

// Code 703 takes the whole turn in one call and clears the spin. The tolerance allows for float
// arithmetic in the move against double in the model.
TEST_F (Moves, code703TurnsAtOnceToTheAimAngleAgainstADoubleModel)
{
    gPlayerX = 188.0f;
    gPlayerY = 256.0f;   // the ship's centre (200, 272)
    struct Case
    {
        float x, y;
    };
    const Case cases[] = {
        { 200.0f, 100.0f }, { 200.0f, 400.0f }, { 200.0f, 272.0f }, { 100.0f, 200.0f }, { 300.0f, 200.0f },
        { 150.5f, 280.25f }, { 260.0f, 271.0f }, { 0.0f, 0.0f },
    };
    Thing &thing = mover ();
    MoveDef &move = freshMove (5);
    move.angle = 703;
    move.spin = 1;
    for (const Case &c : cases)
    {
        thing.x = c.x;
        thing.y = c.y;
        thing.angle = 0.0f;
        startMove (SLOT, 5);
        EXPECT_NEAR (thing.angle, aimModel (c.x, c.y, 200, 272), 2e-4) << c.x << " " << c.y;
        EXPECT_EQ (thing.spin, 0.0f);
    }
    // Straight above, straight below, on the point.
    thing.x = 200.0f;
    thing.y = 100.0f;
    startMove (SLOT, 5);
    EXPECT_NEAR (thing.angle, 64 - 40.8 * PI / 2, 1e-5);
    EXPECT_NEAR (thing.angle, -0.088, 1e-3);
    thing.y = 400.0f;
    startMove (SLOT, 5);
    EXPECT_NEAR (thing.angle, 64 + 40.8 * PI / 2, 1e-4);
    thing.y = 272.0f;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.angle, 64.0f);

    // A sine rounded just past 1, under a ship at (0, 0) from a thing a
    // hair above it whose square underflows: facing down, not a NaN.
    gPlayerX = -12.0f;
    gPlayerY = -16.0f;
    thing.x = 0.0f;
    thing.y = -0x1.6a0c08p-75f;
    startMove (SLOT, 5);
    EXPECT_NEAR (thing.angle, 64 - 40.8 * PI / 2, 1e-5);
    gPlayerX = 188.0f;
    gPlayerY = 256.0f;

    // While the player blinks it only turns.
    gPlayerBlink = 3.0f;
    thing.x = 200.0f;
    thing.y = 100.0f;
    // Spin 1 is a rate of 0.1. The aim of about -0.088 lies below 10, so one step gives 9.9 and
    // not the aim itself.
    thing.angle = 10.0f;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.angle, 10.0f - (float) 0.1);
}

// Spin 50 gives a step of 5. Angle and aim are compared as plain numbers, without regard to the
// full turn, so the way taken can be the longer one. A downward step that would pass the aim is
// undone: from 3 it would reach -2, below -0.088, so 3 stays.
TEST_F (Moves, aimCodesTurnByTheRateTowardsOrAwayComparingPlainNumbers)
{
    gPlayerX = 188.0f;
    gPlayerY = 256.0f;   // the ship's centre (200, 272)
    struct Case
    {
        int code;
        float x, y, angle;
        float expected;
    };
    // Aim angles: straight above the ship about -0.088, left of it -64 + a
    // little (from (100, 272): -64), right of it 64.
    const Case cases[] = {
        { 700, 200.0f, 100.0f, 20.0f, 15.0f },     // turns down by 5
        { 700, 200.0f, 100.0f, 3.0f, 3.0f },       // 3 - 5 passes the aim: put back
        { 700, 200.0f, 100.0f, -10.0f, -5.0f },    // upwards, passing freely
        { 700, 100.0f, 272.0f, -64.0f, -64.0f },   // equal: nothing
        { 701, 200.0f, 100.0f, 20.0f, 25.0f },     // away
        { 701, 200.0f, 100.0f, -10.0f, -15.0f },
        { 704, 100.0f, 200.0f, 0.0f, -5.0f },      // ship below the top edge: no wrap, aim -38.5
        { 705, 100.0f, 200.0f, 0.0f, 5.0f },       // aim -38.5 + 256: up
        { 704, 100.0f, 300.0f, 250.0f, 245.0f },   // ship not below the top edge: aim -84 + 256
        { 705, 300.0f, 200.0f, 230.0f, 225.0f },
        { 706, 200.0f, 200.0f, 100.0f, 105.0f },   // (200, 150) straight above: about 128
        { 707, 200.0f, 100.0f, 10.0f, 5.0f },      // (200, 125) below: about 0
        { 708, 200.0f, 100.0f, 10.0f, 5.0f },      // (200, 330) below
        { 750, 100.0f, 0.0f, 100.0f, 95.0f },      // (0, 0) to the left: 64
        { 999, 0.0f, 100.0f, 0.0f, 5.0f },         // (0, 0) straight above: about 128
    };
    Thing &thing = mover ();
    MoveDef &move = freshMove (5);
    move.spin = 50;
    for (const Case &c : cases)
    {
        move.angle = c.code;
        thing.x = c.x;
        thing.y = c.y;
        thing.angle = c.angle;
        // The spin is set beforehand to show that aiming clears it: the record's spin serves as
        // the rate of this one turn and is not stored.
        thing.spin = 4.0f;
        startMove (SLOT, 5);
        EXPECT_EQ (thing.angle, c.expected) << c.code << " at " << c.x << " " << c.y << " from " << c.angle;
        EXPECT_EQ (thing.spin, 0.0f);
    }
}

// Codes 800 and 803 look at targetThing, 801 and 802 at parent, and a valid slot in the other
// field does not help. With a step of 2, 800 and 801 turn from 10 to 12, 802 turns away to 8, and
// 803 goes to the aim at once.
TEST_F (Moves, codesNamingAThingAimAtItsCentreAndAMissingOneOnlyStopsTheSpin)
{
    Thing &thing = mover ();
    Thing &other = placeThing (7);
    other.x = 90.0f;
    other.y = 40.0f;
    // The half sizes set the centre apart from the position, (100, 50) against (90, 40), so aiming
    // at the corner would give other angles.
    other.halfWidth = 10;
    other.halfHeight = 10;   // centre (100, 50)
    thing.x = 100.0f;
    thing.y = 200.0f;        // straight below it: aim about 128.088
    MoveDef &move = freshMove (5);
    move.spin = 20;
    struct Case
    {
        int code;
        int targetThing, parent;
        float expected;
    };
    const Case cases[] = {
        { 800, 7, -1, 12.0f },  { 801, -1, 7, 12.0f }, { 802, -1, 7, 8.0f },
        { 803, 7, -1, (float) (64 + (float) (40.8 * std::asin (1.0))) },
        { 800, -1, 7, 10.0f },  { 803, -1, 7, 10.0f }, { 801, 7, -1, 10.0f }, { 802, 7, -1, 10.0f },
        { 800, MAX_THINGS, -1, 10.0f }, { 801, -1, -5, 10.0f },   // outside the table: missing
    };
    for (const Case &c : cases)
    {
        move.angle = c.code;
        thing.targetThing = c.targetThing;
        thing.parent = c.parent;
        thing.angle = 10.0f;
        thing.spin = 3.0f;
        startMove (SLOT, 5);
        EXPECT_FLOAT_EQ (thing.angle, c.expected) << c.code << " " << c.targetThing << " " << c.parent;
        EXPECT_EQ (thing.spin, 0.0f);
    }
}

// ---- Side effects ----

TEST_F (Moves, groupCommand995EndsTheMoveBeforeItsSideEffects)
{
    heldAct (3);
    giveSample (9);
    Thing &thing = mover ();
    // Every field below velX would leave a mark, such as act 3, x 10, cycle shot 6 or sample 9.
    // Command 995 takes effect after the velocities and before these, so dx is 2.0 and the other
    // values stay as placed.
    MoveDef &move = freshMove (5);
    move.velX = 20;
    move.act = 3;
    move.jumpX = 10;
    move.circle = 4;
    move.newCycleShot = 6;
    move.scrollOrNext = 1;
    move.mode = 9;
    move.targetCode = 3;
    move.groupCommand = 995;
    gScrollSpeed = 1.0f;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.dx, 2.0f);
    EXPECT_EQ (thing.act, 1);
    EXPECT_EQ (thing.x, 0.0f);
    EXPECT_EQ (thing.cycleShot, 0);
    EXPECT_EQ (thing.dy, 0.0f);
    EXPECT_EQ (thing.targetX, 0.0f);
    EXPECT_TRUE (engineEvents ().empty ());
}

// The jump to (60, 40) comes first. Act 3 starts next, and its own move plays sound 12 before the
// outer move goes on. Its half sizes 8 and 6 then give the centre for the shrapnel: 60 + 8, 40 +
// 6, and a depth of -4.5 + 2 = -2.5 cut to -2.
TEST_F (Moves, theSideEffectsRunInTheirOrderAfterTheJump)
{
    giveSample (9);
    giveSample (12);
    soundingMove (12);
    heldAct (3).move = 12;   // the act's own move shows as sound 12
    gActs[3].halfWidth = 8;
    gActs[3].halfHeight = 6;
    gPlayerX = 100.0f;
    Thing &thing = mover ();
    thing.x = 50.0f;
    thing.y = 60.0f;
    thing.z = -4.5f;
    MoveDef &move = keepingMove (5);
    move.jumpX = 10;
    move.jumpY = -20;
    move.jumpZ = 2;
    move.act = 3;
    move.link = 6;
    move.circle = 4;
    move.shrapnel = 7;
    move.explosion = 8;
    move.mode = 9;
    markingCircle (4);
    markingShrapnel (7);
    startMove (SLOT, 5);
    // pan = trunc ((60 + 8 - 100) x 0.25 + 128) = 120
    const std::vector<std::string> expected = {
        "sound 12 120", "explosion 2 8", "sound 9 120",
    };
    EXPECT_EQ (engineEvents (), expected);
    // Circles and shrapnel have logs of their own, so these lines check what they were given and
    // not their place among the sounds.
    EXPECT_EQ (circlesAttached (), std::vector<std::string> { "circles 2 4" });
    EXPECT_EQ (shrapnelThrown (), std::vector<std::string> { "shrapnel 68 46 -2 7" });
    EXPECT_EQ (thing.act, 3);
    // The explosion gets the thing's position after the jump and not its centre, so x is 60 where
    // the shrapnel has 68.
    EXPECT_EQ (gDelayedEvents[0].x, 60);
    EXPECT_EQ (gDelayedEvents[0].y, 40);
}

// The pan is 128 plus a quarter of the distance from the player's x to the thing's centre, so x 0
// gives 128 - 47 = 81. It is held within 0 to 255. A value from 1.0e30 has to be limited before it
// is turned into an int, as that conversion is undefined in C++.
TEST_F (Moves, theSamplePlaysWithThePanOfTheThingsCentreForModes1To127)
{
    struct Case
    {
        int mode;
        float x;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        { 1, 188.0f, { "sound 1 128" } },    { 127, 0.0f, { "sound 127 81" } }, { 5, -1000.0f, { "sound 5 0" } },
        { 5, 1.0e30f, { "sound 5 255" } }, { 128, 188.0f, {} },                { 0, 188.0f, {} },
        { -5, 188.0f, {} },
    };
    for (const Case &c : cases)
    {
        giveSample (1);
        giveSample (5);
        giveSample (127);
        // Sample 5 is played in two cases running, and a cooldown left by the first could silence
        // the second.
        clearSoundCooldowns ();
        Thing &thing = mover ();
        thing.x = c.x;
        keepingMove (20).mode = c.mode;
        startMove (SLOT, 20);
        EXPECT_EQ (eventsNamed ("sound"), c.sounds) << c.mode << " at " << c.x;
    }
}

// Naming the running cycle again changes nothing, so a repeated move does not break a burst: shot
// 40 and delay 30 stay. Another cycle clears the timer, the repeat count and both drifts, so
// nothing of the old burst carries over.
TEST_F (Moves, aNewFiringCycleStartsTwoTicksLaterUnlessItIsTheRunningOne)
{
    Thing &thing = mover ();
    MoveDef &move = keepingMove (5);
    thing.cycleShot = 12;
    thing.shot = 40;
    thing.fireTimer = 9;
    thing.fireDelay = 30;
    thing.repeatCount = 3;
    thing.speedDrift = 2;
    thing.angleDrift = 1.5f;
    move.newCycleShot = 12;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.shot, 40);
    EXPECT_EQ (thing.fireDelay, 30);
    move.newCycleShot = 13;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.cycleShot, 13);
    EXPECT_EQ (thing.shot, 13);
    EXPECT_EQ (thing.fireTimer, 0);
    EXPECT_EQ (thing.fireDelay, 2);
    EXPECT_EQ (thing.repeatCount, 0);
    EXPECT_EQ (thing.speedDrift, 0);
    EXPECT_EQ (thing.angleDrift, 0.0f);
    // A negative field never equals the stored 1000 - v: it always restarts.
    move.newCycleShot = -5;
    for (int use = 0; use < 2; use++)
    {
        thing.fireDelay = 30;
        startMove (SLOT, 5);
        EXPECT_EQ (thing.cycleShot, 1005);
        EXPECT_EQ (thing.shot, 1005);
        EXPECT_EQ (thing.fireDelay, 2);
    }
    // 1000 minus INT32_MIN is 2147484648, which wraps to -2147482648. The expected value is worked
    // out in unsigned arithmetic, because the same subtraction in int would overflow.
    move.newCycleShot = INT32_MIN;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.cycleShot, (int32_t) (1000u - 0x80000000u));
}

// Target code 2 puts the thing's centre on the ship's: 100 + 12 - 5 = 107 and 200 + 16 - 7 = 209.
// Code 3 gives the point (200, 150), and 4 leaves the target alone. A rotatedVelocity of 2 sets
// the flag, 1 clears it and 3 keeps it.
TEST_F (Moves, scrollTargetsAndRotatedVelocity)
{
    gScrollSpeed = 0.75f;
    gPlayerX = 100.0f;
    gPlayerY = 200.0f;
    heldAct (3).halfWidth = 5;
    gActs[3].halfHeight = 7;
    Thing &thing = mover ();
    // The thing takes its half sizes of 5 and 7 from this act, and the target of code 2 depends on
    // them.
    startAct (SLOT, 3);
    MoveDef &move = freshMove (5);
    move.velY = 10;
    move.scrollOrNext = 1;
    move.targetCode = 2;
    move.rotatedVelocity = 2;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.dy, (float) (10 * 0.1) + 0.75f);
    EXPECT_EQ (thing.targetX, 107.0f);
    EXPECT_EQ (thing.targetY, 209.0f);
    EXPECT_EQ (thing.rotatedVelocity, 1);
    move.targetCode = 3;
    move.rotatedVelocity = 1;
    move.scrollOrNext = 2;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.dy, (float) (10 * 0.1));
    EXPECT_EQ (thing.targetX, 200.0f);
    EXPECT_EQ (thing.targetY, 150.0f);
    EXPECT_EQ (thing.rotatedVelocity, 0);
    move.targetCode = 4;
    move.rotatedVelocity = 3;
    thing.rotatedVelocity = 1;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetX, 200.0f);
    EXPECT_EQ (thing.rotatedVelocity, 1);

    // The scroll is added in mode 998 too, after the velocity.
    MoveDef &fly = freshMove (6);
    fly.mode = 998;
    fly.velX = 0;
    fly.velY = 10;
    fly.act = 0;
    fly.scrollOrNext = 1;
    thing.x = 0.0f;
    thing.y = 0.0f;
    // Act 0 turns the distance of 10 into the velocity. The scroll of 0.75 comes on top and is not
    // counted in the flight.
    startMove (SLOT, 6);
    EXPECT_EQ (thing.dy, 10.75f);
}

// The search goes up the table and passes slot 1, which is free, and slot 3, which is dying. Slot
// 6 is taken although it is firing, and 8 comes too late. A group without a live thing, or a
// negative number, leaves targetThing at -1.
TEST_F (Moves, aGroupLinkTakesTheFirstLiveThingOfTheGroupOnce)
{
    Thing &thing = mover ();
    placeThing (3, 1, STATE_DYING).group = 4;
    placeThing (5).group = 9;
    placeThing (6, 1, STATE_FIRING).group = 4;
    placeThing (8).group = 4;
    freeSlot (1);
    gThings[1].group = 4;
    MoveDef &move = keepingMove (5);
    move.groupLink = 4;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetThing, 6);
    // Already linked: kept.
    move.groupLink = 9;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetThing, 6);
    thing.targetThing = -1;
    move.groupLink = 12;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetThing, -1);
    move.groupLink = -4;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetThing, -1);
    // Its own group counts: the moving thing may link to itself.
    thing.group = 9;
    // Slots 2 and 5 both have group 9 now, and the lower one is found first, which is the mover.
    move.groupLink = 9;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.targetThing, SLOT);
}

// ---- Group commands ----

TEST_F (Moves, groupCommandsFireOrStopAWholeGroupInSlotOrder)
{
    Thing &thing = mover ();
    thing.group = 30;
    thing.shot = 5;
    // The members are placed out of order, so the order of the sounds must come from the slots and
    // not from the placing.
    for (int slot : { 9, 4, 12 })
    {
        Thing &member = placeThing (slot);
        member.group = 30;
        member.shot = 100 + slot;
        member.cycleShot = 50 + slot;
        member.fireDelay = 7;
    }
    placeThing (6, 1, STATE_DYING).group = 30;
    placeThing (7).group = 31;
    // Each member's shot plays a sample of its own, so the log shows the order.
    const int shots[] = { 5, 104, 109, 112 };
    for (int n = 0; n < 4; n++)
    {
        // A sound code of -(10 + n) plays sample 10 + n, so shot 5 in the mover's slot is heard as
        // 10 and shot 109 in slot 9 as 12.
        soundingShot (shots[n]).soundCode = -(10 + n);
        giveSample (10 + n);
    }
    engineEvents ().clear ();
    keepingMove (5).groupCommand = 30;
    startMove (SLOT, 5);
    std::vector<std::string> samples;
    // The text after the last space is the pan, which says nothing about the order, so it is cut
    // off.
    for (const std::string &event : eventsNamed ("sound"))
        samples.push_back (event.substr (0, event.rfind (' ')));
    EXPECT_EQ (samples, (std::vector<std::string> { "sound 10", "sound 11", "sound 12", "sound 13" }));
    for (int slot : { 4, 9, 12 })
        EXPECT_EQ (gThings[slot].fireDelay, 1) << slot;   // fired: each record names itself
    EXPECT_EQ (gThings[6].fireDelay, 666);   // dying: not fired, as placed

    // A negative command stops the group: the delay becomes 666 and the shot returns to the
    // cycle's own, so slot 4 goes back to 54.
    keepingMove (6).groupCommand = -30;
    startMove (SLOT, 6);
    for (int slot : { 4, 9, 12 })
    {
        EXPECT_EQ (gThings[slot].fireDelay, 666) << slot;
        EXPECT_EQ (gThings[slot].shot, 50 + slot) << slot;
    }
    EXPECT_EQ (gThings[7].fireDelay, 666);   // as placed
    keepingMove (7).groupCommand = INT32_MIN;   // no group that large: nothing
    startMove (SLOT, 7);

    // Command 999 gives the moving thing the same stop, with a delay of 666 and a return to its
    // cycle shot, here 77.
    thing.fireDelay = 12;
    thing.cycleShot = 77;
    keepingMove (8).groupCommand = 999;
    startMove (SLOT, 8);
    EXPECT_EQ (thing.fireDelay, 666);
    EXPECT_EQ (thing.shot, 77);
    EXPECT_EQ (gThings[4].shot, 54);
}

// The thing is pushed in steps of 1.4, all in one call, until it is at least 56 from the ship's x.
// From 101 that takes 40 steps and ends near 157, while 156 and 44 are already far enough. It goes
// to the side it is on, and at exactly 100 it has none.
TEST_F (Moves, command993StepsAwayFromTheShipUntil56Off)
{
    gPlayerX = 100.0f;
    struct Case
    {
        float x;
        float model;
    };
    std::vector<Case> cases;
    for (float x : { 99.0f, 101.0f, 144.5f, 55.0f, 156.0f, 44.0f, 300.0f, 100.0f })
    {
        float model = x;
        // The model cuts the sum to float after every step, because the rounding builds up over
        // many steps and the result is compared exactly. A single addition of 40 * 1.4 could give
        // another float.
        while (model > 100.0f - 56 && model < 100.0f + 56 && model != 100.0f)
            model = model > 100.0f ? (float) (model + 1.4) : (float) (model - 1.4);
        cases.push_back ({ x, model });
    }
    Thing &thing = mover ();
    keepingMove (5).groupCommand = 993;
    for (const Case &c : cases)
    {
        thing.x = c.x;
        startMove (SLOT, 5);
        EXPECT_EQ (thing.x, c.model) << c.x;
        EXPECT_TRUE (thing.x <= 44.0f || thing.x >= 156.0f || c.x == 100.0f) << c.x;
    }
    // Exactly on the ship's x, or too far out for a step to move a float,
    // it stays rather than looping for ever.
    thing.x = 100.0f;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.x, 100.0f);
    // Near 1.0e9 neighbouring floats are 64 apart, so adding 1.4 rounds back to the same value.
    gPlayerX = 1.0e9f;
    thing.x = 1.0e9f + 64.0f;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.x, 1.0e9f + 64.0f);
}

// Command 997 clears the terrain explosion and 996 takes it from the type again. 994 kills a thing
// that is not dying at a depth strictly between -1 and 1. 998 kills at depth 40 too, but a thing
// already dying is destroyed with explosion 5, and 992 destroys in either state.
TEST_F (Moves, terrainCommandsAndTheEndingCommands)
{
    gTacts[1].terrainExplosion = 14;
    gTacts[1].destroyExplosion = 5;
    Thing &thing = mover ();
    keepingMove (5).groupCommand = 997;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.terrainExplosion, 0);
    keepingMove (5).groupCommand = 996;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.terrainExplosion, 14);

    // 994 at the depth of the ship only.
    struct Case
    {
        int command;
        float z;
        int state;
        int expectedState;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        { 994, 0.5f, 0, -1, { "killed 2" } }, { 994, -0.99f, 3, -1, { "killed 2" } }, { 994, 1.0f, 0, 0, {} },
        { 994, -1.0f, 0, 0, {} },             { 994, 0.0f, 1, 1, {} },
        { 998, 40.0f, 0, -1, { "killed 2" } }, { 998, 0.0f, 1, -1, { "explosion 2 5" } },
        { 992, 0.0f, 0, -1, { "explosion 2 5" } }, { 992, 0.0f, 1, -1, { "explosion 2 5" } },
    };
    for (const Case &c : cases)
    {
        Thing &target = mover ();
        target.z = c.z;
        target.state = c.state;
        keepingMove (6).groupCommand = c.command;
        startMove (SLOT, 6);
        EXPECT_EQ (target.state, c.expectedState) << c.command << " z " << c.z << " state " << c.state;
        std::vector<std::string> events = engineEvents ();
        // A kill shows in the hit points and not in the log, so it is added to the copy as an
        // event of its own. Destroying does not leave this mark, which tells the two endings
        // apart.
        if (target.hitPoints == -999.0f)   // the mark of a kill
            events.insert (events.begin (), "killed 2");
        EXPECT_EQ (events, c.events) << c.command << " z " << c.z << " state " << c.state;
        EXPECT_EQ (gThingBusy[SLOT], 0);
    }
    // A free slot: 998 and 992 leave it alone.
    freeSlot (SLOT);
    engineEvents ().clear ();
    for (int command : { 998, 992, 994 })
    {
        keepingMove (6).groupCommand = command;
        startMove (SLOT, 6);
        EXPECT_EQ (gThings[SLOT].state, -1);
        EXPECT_TRUE (engineEvents ().empty ()) << command;
    }
}

// The kill by its own move waits until the outer move is done: the act
// started by move 5 runs move 6, which ends the thing; the rest of move 5
// (its sample) still plays on the live thing, then the kill comes.
TEST_F (Moves, aMoveThatEndsItsOwnThingHasItKilledOnceTheMoveReturns)
{
    // With a death act the killed thing stays in its slot, in state 1 and act 30, so the effects
    // of the kill can be read from it afterwards.
    gTacts[1].deathExplosion = 3;
    gTacts[1].deathAct = 30;
    heldAct (30);
    heldAct (4).move = 6;
    giveSample (9);
    for (int command : { 994, 998 })
    {
        SCOPED_TRACE (command);
        clearSoundCooldowns ();
        Thing &thing = mover ();
        MoveDef &outer = keepingMove (5);
        outer.act = 4;
        outer.mode = 9;
        keepingMove (6).groupCommand = command;
        markingCircle (2);
        outer.circle = 2;   // runs after the act: the kill is still held
        startMove (SLOT, 5);
        // The sample belongs to the outer move and the explosion to the death. A kill carried out
        // at once would put the explosion first.
        const std::vector<std::string> expected = { "sound 9 81", "explosion 2 3" };
        EXPECT_EQ (engineEvents (), expected);
        EXPECT_EQ (circlesAttached (), std::vector<std::string> { "circles 2 2" });
        EXPECT_EQ (gCircles[FIRST_FREE_CIRCLE].timer, CIRCLE_TIMER_FREE) << "attached while alive, let go by the kill";
        EXPECT_EQ (thing.hitPoints, -999.0f);
        EXPECT_EQ (thing.state, 1);
        EXPECT_EQ (thing.act, 30);
        EXPECT_EQ (gThingBusy[SLOT], 0);
    }
}

// Its own explosion's things cannot take its slot while the move runs.
TEST_F (Moves, theMovingThingsSlotIsNotHandedOutDuringItsMove)
{
    Thing &thing = mover ();
    // The value -1 differs from the expected mark, so the test also fails if the sample, and with
    // it the hook, is not reached.
    int busySeen = -1;
    giveSample (9);
    gOnSamplePlayed = [&] (int) { busySeen = gThingBusy[SLOT]; };
    keepingMove (5).mode = 9;
    startMove (SLOT, 5);
    EXPECT_EQ (busySeen, THING_OWN_CALL);
    EXPECT_EQ (gThingBusy[SLOT], 0);
    EXPECT_EQ (thing.state, 0);
}

// The jump is done before the act starts, so each level adds 1 to x on its way in, and x counts
// the moves that ran. The call refused at the bound must leave the levels above it free to return
// normally, with the counter and the busy mark back at 0.
TEST_F (Moves, movesThatStartThemselvesEndAtTheNestingBound)
{
    // Move 5 starts act 4, whose move is 5 again: each level nests once more.
    heldAct (4).move = 5;
    MoveDef &move = keepingMove (5);
    move.act = 4;
    move.jumpX = 1;
    Thing &thing = mover ();
    startMove (SLOT, 5);
    EXPECT_EQ (thing.x, (float) MAX_ENGINE_NESTING);
    EXPECT_EQ (gEngineNesting, 0);
    EXPECT_EQ (gThingBusy[SLOT], 0);
    // At the bound a call does nothing.
    gEngineNesting = MAX_ENGINE_NESTING;
    thing.x = 0.0f;
    startMove (SLOT, 5);
    EXPECT_EQ (thing.x, 0.0f);
    // The counter was raised by hand, so no returning call lowers it, and it has to be put back
    // here.
    gEngineNesting = 0;
}

}
