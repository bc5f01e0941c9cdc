// Firing: the tempo table and its adjustments, delays, repeats, chains,
// trigger groups, side effects, record rewrites and the bounds on data that
// fires itself.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/game_modes.h"
#include "tests/engine/firing_world.h"

namespace {

using Firing = FiringWorld;

// ---- The tempo factor ----

TEST_F (Firing, theTempoFollowsLevelGradeClassEarlyCodeModeSkillAndPlayback)
{
    struct Case
    {
        const char *what;
        int level;
        int boss;
        int fireClass;
        int early;
        int enemyBullet;
        int tempoCode;
        int mode;
        int skill;
        int playback;   // 0, or the demo letter played back
        float rank;
        float expected;
    };
    // Class 1 on level 4 has a tempo of 1.0, so those rows show an adjustment alone: code 100
    // gives 1.0 - 0.4 = 0.6, and Doom's 0.15 makes that 0.75. Class 2 there is 1.2: Master raises
    // it by 0.25 to 1.45, or by 0.3 to 1.5 in G and H playback, but leaves an enemy bullet at 1.2.
    // The last two rows show the limits, 0.25 and 3.75.
    const Case cases[] = {
        { "an ordinary level", 4, 0, 1, 0, 0, 0, 0, 5, 0, 1, 1.0f },
        { "class 0 reads class 1", 2, 0, 0, 0, 0, 0, 0, 5, 0, 1, 0.85f },
        { "class 0 early", 2, 0, 0, 1, 0, 0, 0, 5, 0, 1, 1.1f },
        { "class 0 early, boss", 2, 1, 0, 1, 0, 0, 0, 5, 0, 1, 1.15f },
        { "an enemy bullet is never early", 2, 0, 0, 1, 1, 0, 0, 5, 0, 1, 0.85f },
        { "class 1 is not early", 2, 0, 1, 1, 0, 0, 0, 5, 0, 1, 0.85f },
        { "class 10 reads class 1", 2, 0, 10, 0, 0, 0, 0, 5, 0, 1, 0.85f },
        { "class -1 reads class 1", 2, 0, -1, 0, 0, 0, 0, 5, 0, 1, 0.85f },
        { "level 2 class 8", 2, 0, 8, 0, 0, 0, 0, 5, 0, 1, 1.55f },
        { "level 2 boss class 9", 2, 1, 9, 0, 0, 0, 0, 5, 0, 1, 0.8f },
        { "level 10 class 2", 10, 0, 2, 0, 0, 0, 0, 5, 0, 1, 0.95f },
        { "level 10 boss class 2", 10, 1, 2, 0, 0, 0, 0, 5, 0, 1, 0.9f },
        { "level 10 class 0, early flag set", 10, 0, 0, 1, 0, 0, 0, 5, 0, 1, 0.75f },
        { "level 3 class 3", 3, 0, 3, 0, 0, 0, 0, 5, 0, 1, 1.125f },
        { "level 3 early", 3, 0, 0, 1, 0, 0, 0, 5, 0, 1, 1.275f },
        { "level 3 boss early", 3, 1, 0, 1, 0, 0, 0, 5, 0, 1, 1.25f },
        { "level 5 class 6", 5, 0, 6, 0, 0, 0, 0, 5, 0, 1, 1.45f },
        { "level 5 boss reads the other row", 5, 1, 6, 0, 0, 0, 0, 5, 0, 1, 1.3f },
        { "level 7 class 9", 7, 0, 9, 0, 0, 0, 0, 5, 0, 1, 0.95f },
        { "level 7 boss reads the other row", 7, 1, 9, 0, 0, 0, 0, 5, 0, 1, 0.9f },
        { "level 0 early", 0, 0, 0, 1, 0, 0, 0, 5, 0, 1, 1.45f },
        { "level 1 early, boss", 1, 1, 0, 1, 0, 0, 0, 5, 0, 1, 1.35f },
        { "level 0 without the early flag", 0, 0, 0, 0, 0, 0, 0, 5, 0, 1, 1.0f },
        { "code 100", 4, 0, 1, 0, 0, 100, 0, 5, 0, 1, 0.6f },
        { "code 101", 4, 0, 1, 0, 0, 101, 0, 5, 0, 1, 0.7f },
        { "code 102", 4, 0, 1, 0, 0, 102, 0, 5, 0, 1, 0.8f },
        { "code 103", 4, 0, 1, 0, 0, 103, 0, 5, 0, 1, 0.9f },
        { "code 104", 4, 0, 1, 0, 0, 104, 0, 5, 0, 1, 1.1f },
        { "code 105", 4, 0, 1, 0, 0, 105, 0, 5, 0, 1, 1.2f },
        { "code 106", 4, 0, 1, 0, 0, 106, 0, 5, 0, 1, 1.3f },
        { "code 107", 4, 0, 1, 0, 0, 107, 0, 5, 0, 1, 1.4f },
        { "code 108", 4, 0, 1, 0, 0, 108, 0, 5, 0, 1, 1.15f },
        { "code 109 is nothing", 4, 0, 1, 0, 0, 109, 0, 5, 0, 1, 1.0f },
        { "code 800 is nothing here", 4, 0, 1, 0, 0, 800, 0, 5, 0, 1, 1.0f },
        { "Doom with code 100", 4, 0, 1, 0, 0, 100, GAME_MODE_DOOM, 5, 0, 1, 0.75f },
        { "Rank", 4, 0, 1, 0, 0, 0, GAME_MODE_RANK, 5, 0, 1.5f, 1.5f },
        { "Massacre", 4, 0, 1, 0, 0, 0, GAME_MODE_MASSACRE, 5, 0, 1, 0.5f },
        { "Massacre spares bosses", 4, 1, 1, 0, 0, 0, GAME_MODE_MASSACRE, 5, 0, 1, 1.0f },
        { "Maniac", 4, 0, 1, 0, 0, 0, GAME_MODE_MANIAC, 5, 0, 1, 0.55f },
        { "Cancel", 4, 0, 1, 0, 0, 0, GAME_MODE_CANCEL, 5, 0, 1, 1.0f },
        { "Master class 2", 4, 0, 2, 0, 0, 0, 0, 6, 0, 1, 1.45f },
        { "Master class 2, G playback", 4, 0, 2, 0, 0, 0, 0, 6, 'G', 1, 1.5f },
        { "Master class 2, H playback", 4, 0, 2, 0, 0, 0, 0, 6, 'H', 1, 1.5f },
        { "Master class 2, I playback", 4, 0, 2, 0, 0, 0, 0, 6, 'I', 1, 1.45f },
        { "Master enemy bullet", 4, 0, 2, 0, 1, 0, 0, 6, 0, 1, 1.2f },
        { "Expert", 4, 0, 2, 0, 0, 0, 0, 5, 0, 1, 1.2f },
        { "Expert, G playback", 4, 0, 2, 0, 0, 0, 0, 5, 'G', 1, 1.1f },
        { "Expert enemy bullet, H playback", 4, 0, 2, 0, 1, 0, 0, 5, 'H', 1, 1.2f },
        { "Medium, G playback", 4, 0, 2, 0, 0, 0, 0, 3, 'G', 1, 1.2f },
        { "clamped below", 10, 1, 9, 0, 0, 100, GAME_MODE_MANIAC, 5, 0, 1, 0.25f },
        { "clamped above", 5, 0, 8, 0, 0, 107, GAME_MODE_RANK, 6, 0, 3.0f, 3.75f },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every input is written in every round, so no case inherits a setting from the one
        // before.
        gLevelId = c.level;
        gEarlyLevel = c.early;
        gGameMode = c.mode;
        gSkill = c.skill;
        gRankMultiplier = c.rank;
        gDemoPlayback = c.playback != 0;
        gDemoVersion = c.playback;
        gTdefs[SHOOTER].bossClass = c.boss;
        gTdefs[SHOOTER].enemyBullet = c.enemyBullet;
        gTacts[SHOOTER].fireClass = c.fireClass;
        Thing &shooter = placeShooter (3);
        ShotDef shot = {};
        shot.tempoCode = c.tempoCode;
        // This comparison allows for a few steps of float rounding; the test after this one
        // settles the exact value.
        EXPECT_FLOAT_EQ (shotTempo (shooter, shot), c.expected);
    }
}

// Each adjustment is worked out in double and stored as a float: 0.85 + 0.3
// is 1.14999998 that way, one step below the all-float sum, and a fire
// delay of 23 then scales to 20 where the float sum gives 19.
TEST_F (Firing, theAdjustmentsAreDoubleSumsStoredAsFloats)
{
    gLevelId = 2;
    gTacts[SHOOTER].fireClass = 1;
    Thing &shooter = placeShooter (3);
    ShotDef &shot = plainShot (7);
    shot.tempoCode = 106;
    shot.fireDelay = 23;
    // A count of -1 makes no bullet, here and in the tests below that look only at the shooter's
    // own fields.
    shot.count = -1;
    float doubleSum = 0.85f;
    // The literal 0.3 is a double, so the sum is made in double and rounded once on being stored.
    // Writing 0.3f would give the other result.
    doubleSum = doubleSum + 0.3;
    EXPECT_EQ (shotTempo (shooter, shot), doubleSum);
    // Guards the test itself: if both sums were equal, nothing here could tell the two ways of
    // rounding apart.
    EXPECT_NE (doubleSum, 0.85f + 0.3f);
    fireShot (3, 7);
    EXPECT_EQ (shooter.fireDelay, 20);
}

// ---- Delays ----

TEST_F (Firing, theDelayScalesBySkillThenByTempoWithItsFractionCarried)
{
    struct Case
    {
        int skill;
        int enemyBullet;
        int delay;
        int expected;
    };
    // At skills 0 to 5 a delay is multiplied by 10, 8, 6, 4, 2 and 1. Up to skill 3 an enemy
    // bullet gets the factor of the next skill, so 10 becomes 80 and not 100 at skill 0. At skill
    // 6 the tempo gives 10 / 1.25 = 8, but an enemy bullet is spared it and stays at 10.
    const Case cases[] = {
        { 0, 0, 10, 100 }, { 1, 0, 10, 80 }, { 2, 0, 10, 60 }, { 3, 0, 10, 40 }, { 4, 0, 10, 20 },
        // Master's tempo is 1.25 besides
        { 5, 0, 10, 10 },  { 6, 0, 10, 8 }, { 0, 1, 10, 80 }, { 1, 1, 10, 60 }, { 2, 1, 10, 40 },
        { 3, 1, 10, 20 },  { 4, 1, 3, 4 },   { 5, 1, 10, 10 }, { 6, 1, 10, 10 },
        // outside 0 to 6 the nearest column
        { 9, 0, 10, 10 },  { -4, 0, 10, 100 }, { -4, 1, 10, 80 },
        // a delay whose scaling passes the int range saturates
        { 0, 0, INT_MAX / 2, INT_MAX },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.skill) + (c.enemyBullet ? " enemy bullet" : ""));
        gSkill = c.skill;
        gTdefs[SHOOTER].enemyBullet = c.enemyBullet;
        // class 4 has a tempo of 1.0 in every row: only the skill scales
        gTacts[SHOOTER].fireClass = 4;
        Thing &shooter = placeShooter (3);
        ShotDef &shot = plainShot (7);
        shot.fireDelay = c.delay;
        shot.count = -1;
        fireShot (3, 7);
        EXPECT_EQ (shooter.fireDelay, c.expected);
        EXPECT_EQ (shooter.fireTimer, 0);
    }
}

TEST_F (Firing, aDelayOf10AtTempo1Point5Gives6Then7)
{
    gGameMode = GAME_MODE_RANK;
    gRankMultiplier = 1.5f;
    gTacts[SHOOTER].fireClass = 1;
    Thing &shooter = placeShooter (3);
    plainShot (7).count = -1;
    ASSERT_FLOAT_EQ (shotTempo (shooter, gShotDefs[7]), 1.5f);
    fireShot (3, 7);
    EXPECT_EQ (shooter.fireDelay, 6);
    EXPECT_NEAR (shooter.fireDelayCarry, 2.0 / 3, 1e-6);
    // 10 / 1.5 is 6.667: the first shot waits 6 and carries 0.667. The second has 6.667 + 0.667 =
    // 7.333, waits 7 and carries 0.333. Over several shots the average delay is thus exact.
    fireShot (3, 7);
    EXPECT_EQ (shooter.fireDelay, 7);
    EXPECT_NEAR (shooter.fireDelayCarry, 1.0 / 3, 1e-6);
}

TEST_F (Firing, aScaledDelayIsAtLeast1AndADelayOf0StaysForTheChain)
{
    gTacts[SHOOTER].fireClass = 1;
    gGameMode = GAME_MODE_RANK;
    gRankMultiplier = 3.0f;   // T 3.0
    Thing &shooter = placeShooter (3);
    ShotDef &shot = plainShot (7);
    // 1 / 3.0 would be cut to 0, and a delay of 0 means that the next record fires in the same
    // call. The floor of 1 keeps a short delay from turning into a chain.
    shot.fireDelay = 1;
    shot.count = -1;
    fireShot (3, 7);
    EXPECT_EQ (shooter.fireDelay, 1);
    shot.fireDelay = 0;
    shot.nextShot = 0;
    fireShot (3, 7);
    // 0 is not scaled; the chain then finds no next shot and ends at 1
    EXPECT_EQ (shooter.fireDelay, 1);
    EXPECT_EQ (shooter.shot, 0);
}

// ---- Repeats ----

TEST_F (Firing, aNewSeriesScalesItsRepeatsByTempo)
{
    struct Case
    {
        int fireClass;   // level 4: class 1 is 1.0, 6 is 1.3, 2 is 1.2, 3 is 1.1
        int repeats;
        int playbackG;
        int expected;
    };
    // 7 x 1.3 = 9.1 gives 9 and 7 x 1.2 = 8.4 gives 8. A count of -3 is first raised to 1, after
    // which the last rule makes it 2.
    const Case cases[] = {
        { 1, 7, 0, 7 }, { 6, 7, 0, 9 }, { 2, 7, 0, 8 },
        // 7.7: a fraction of 0.625 or more rounds up
        { 3, 7, 0, 8 },
        // the last rule: 1 becomes 2 for records up to 6 repeats, not in G playback
        { 1, 1, 0, 2 }, { 1, 1, 1, 1 }, { 1, -3, 0, 2 }, { 1, -3, 1, 1 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.fireClass) + " x " + std::to_string (c.repeats));
        gDemoPlayback = c.playbackG;
        gDemoVersion = c.playbackG ? 'G' : 0;
        gTacts[SHOOTER].fireClass = c.fireClass;
        Thing &shooter = placeShooter (3);
        // Stands for the remainder of an earlier series, which must not leak into the new one.
        shooter.fireDelayCarry = 0.5f;
        ShotDef &shot = plainShot (7);
        shot.repeatCount = c.repeats;
        shot.count = -1;
        fireShot (3, 7);
        EXPECT_EQ (shooter.repeatCount, c.expected);
        // a new series starts its carry afresh, after this shot's delay used it
        EXPECT_EQ (shooter.fireDelayCarry, 0.0f);
    }
}

// Through the fire timer: 7 repeats at T 1.3 fire 9 times; a record with
// one repeat fires twice in live play, once in the playback of a 'G' demo.
// Then the cycle ends on the cycle shot.
TEST_F (Firing, throughTheFireTimerASeriesFiresItsScaledRepeats)
{
    struct Case
    {
        int fireClass;   // level 4: class 6 is 1.3, 1 is 1.0
        int repeats;
        int playbackG;
        int shots;
    };
    const Case cases[] = { { 6, 7, 0, 9 }, { 1, 1, 0, 2 }, { 1, 1, 1, 1 } };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.repeats) + (c.playbackG ? " in G playback" : " live"));
        gDemoPlayback = c.playbackG;
        gDemoVersion = c.playbackG ? 'G' : 0;
        gTacts[SHOOTER].fireClass = c.fireClass;
        Thing &shooter = placeShooter (3);
        ShotDef &shot = plainShot (7);
        shot.fireDelay = 1;
        shot.repeatCount = c.repeats;
        // Nothing is spawned, yet each firing still moves gSpawnCounter on by one, so the
        // counter's difference is the number of shots.
        shot.thingType = 0;
        shooter.fireDelay = 1;
        shooter.shot = 7;
        shooter.cycleShot = 9;
        // When the series ends the shooter moves on to record 9. The long pause keeps that record
        // from firing within the 100 ticks and being counted too.
        shooter.cyclePause = 500;
        int before = gSpawnCounter;
        for (int tick = 0; tick < 100; tick++)
            updateThingTimers (3);
        EXPECT_EQ (gSpawnCounter - before, c.shots);
        EXPECT_EQ (shooter.shot, 9);
        EXPECT_EQ (shooter.repeatCount, 0);
    }
}

TEST_F (Firing, aBossDividesItsRepeatsBySkill)
{
    struct Case
    {
        int skill;
        int repeats;
        int expected;
    };
    // The divisors are those of the delays: 12 repeats become 12 / 6 = 2 at skill 2 and 12 / 2 = 6
    // at skill 4. With 5 repeats at skill 3, 5 / 4 is 1, which then becomes 2. With 7 at skill 0
    // the result is 1 and stays so, because the record itself asks for more than 6.
    const Case cases[] = {
        { 0, 12, 1 }, { 1, 12, 1 }, { 2, 12, 2 }, { 3, 12, 3 }, { 4, 12, 6 }, { 5, 12, 12 },
        // Master's tempo, 1.25, scales the 12 to 15
        { 6, 12, 15 },
        // below 1 is 1, and 1 becomes 2 for records up to 6
        { 3, 5, 2 },  { 0, 3, 2 },  { 0, 7, 1 },
        // outside 0 to 6 the nearest column
        { 8, 12, 12 }, { -2, 12, 1 },
    };
    gTdefs[SHOOTER].bossClass = 1;
    gTacts[SHOOTER].fireClass = 4;
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.repeats) + " at skill " + std::to_string (c.skill));
        gSkill = c.skill;
        Thing &shooter = placeShooter (3);
        ShotDef &shot = plainShot (7);
        shot.repeatCount = c.repeats;
        shot.count = -1;
        fireShot (3, 7);
        EXPECT_EQ (shooter.repeatCount, c.expected);
    }
}

TEST_F (Firing, aRunningSeriesKeepsItsCountButANegativeOneBecomes1)
{
    struct Case
    {
        int running;
        int recordRepeats;
        int playbackG;
        int expected;
    };
    // A running count of 4 is not scaled again. A count of -3 becomes 1 and stays 1 even in live
    // play, unlike the 1 of a new series. A record with no repeats leaves the count alone,
    // negative or not.
    const Case cases[] = { { 4, 7, 0, 4 }, { -3, 7, 0, 1 }, { -3, 7, 1, 1 }, { -3, 0, 0, -3 }, { 4, 0, 0, 4 } };
    gSkill = 4;   // no playback tempo: the carry is left alone
    for (const Case &c : cases)
    {
        gDemoPlayback = c.playbackG;
        gDemoVersion = 'G';
        Thing &shooter = placeShooter (3);
        shooter.repeatCount = c.running;
        shooter.fireDelayCarry = 0.25f;
        ShotDef &shot = plainShot (7);
        shot.repeatCount = c.recordRepeats;
        shot.count = -1;
        fireShot (3, 7);
        EXPECT_EQ (shooter.repeatCount, c.expected) << c.running << " with " << c.recordRepeats;
        // The start of a new series would have set this to 0.
        EXPECT_EQ (shooter.fireDelayCarry, 0.25f);
    }
}

// ---- Next shot, chain and cycle pause ----

TEST_F (Firing, theNextShotCodesNameRecords)
{
    struct Case
    {
        int record;
        int nextShot;
        int expected;
    };
    // Code 888 is the record after this one, -999 the record itself, and another negative code is
    // 1000 minus the code, so -5 names 1005. For INT_MIN that sum is made unsigned, where it wraps
    // around instead of overflowing.
    const Case cases[] = {
        { 7, 888, 8 }, { 1599, 888, 1600 }, { 7, -999, 7 }, { 7, -5, 1005 }, { 7, 0, 0 }, { 7, 12, 12 },
        { 7, INT_MIN, (int) (1000u - (uint32_t) INT_MIN) },
    };
    for (const Case &c : cases)
    {
        Thing &shooter = placeShooter (3);
        ShotDef &shot = plainShot (c.record);
        shot.nextShot = c.nextShot;
        shot.count = -1;
        fireShot (3, c.record);
        EXPECT_EQ (shooter.shot, c.expected) << c.nextShot;
    }
    // Record 1,600 is out of range: firing it does nothing.
    Thing &shooter = placeShooter (3);
    // Any shot that was carried out would write its own delay, so the 77 shows whether one of the
    // three calls below got through.
    shooter.fireDelay = 77;
    fireShot (3, 1600);
    fireShot (3, 0);
    fireShot (3, -1);
    EXPECT_EQ (shooter.fireDelay, 77);
}

TEST_F (Firing, theChainShotAndTheCyclePauseAreSetForTheCycleEnd)
{
    gSkill = 3;
    Thing &shooter = placeShooter (3);
    // Starting from 4 rather than 0 makes it visible if a record without a chain shot clears
    // either field.
    shooter.chainShot = 4;
    shooter.cycleShot = 4;
    ShotDef &shot = plainShot (7);
    shot.count = -1;
    fireShot (3, 7);
    EXPECT_EQ (shooter.chainShot, 4) << "a chain shot of 0 changes nothing";
    EXPECT_EQ (shooter.cyclePause, 0);
    // Read like a negative next shot, 1000 + 5 = 1005. It is written to both fields, so the cycle
    // restarts from the new record as well.
    shot.chainShot = -5;
    shot.soundCode = 5;
    fireShot (3, 7);
    EXPECT_EQ (shooter.chainShot, 1005);
    EXPECT_EQ (shooter.cycleShot, 1005);
    EXPECT_EQ (shooter.cyclePause, 20) << "x 4 at Medium";
    gTdefs[SHOOTER].bossClass = 2;
    // The boss class belongs to the type, so the first shooter would be a boss now as well; a
    // fresh one starts with no pause from the shots above.
    Thing &boss = placeShooter (4);
    fireShot (4, 7);
    EXPECT_EQ (boss.cyclePause, 5) << "a boss keeps the pause as it is";
}

TEST_F (Firing, delayZeroRecordsChainInOneCall)
{
    Thing &shooter = placeShooter (3);
    for (int record = 20; record <= 22; record++)
    {
        ShotDef &shot = plainShot (record);
        shot.thingType = 0;
        // With a delay of 0 the next record fires inside the same call, not on a later tick.
        // Records 20, 21 and 22 therefore all fire from the one call below.
        shot.fireDelay = 0;
        shot.nextShot = 888;
    }
    gShotDefs[22].fireDelay = 3;
    int before = gSpawnCounter;
    fireShot (3, 20);
    EXPECT_EQ (gSpawnCounter - before, 3);
    EXPECT_EQ (shooter.shot, 23);
    // Record 22 waits 3 ticks and so ends the chain; the shooter is left pointing to record 23,
    // the one after it.
    EXPECT_EQ (shooter.fireDelay, 3);
    // a record that names itself ends the chain with a delay of 1
    gShotDefs[22].fireDelay = 0;
    gShotDefs[22].nextShot = -999;
    before = gSpawnCounter;
    fireShot (3, 20);
    EXPECT_EQ (gSpawnCounter - before, 3);
    EXPECT_EQ (shooter.fireDelay, 1);
    EXPECT_EQ (shooter.shot, 22);
}

// A delay-0 chain back to an earlier record would never end: it stops after
// 1,600 records as a self-naming record does.
TEST_F (Firing, aDelayZeroChainBackToAnEarlierRecordStopsAfter1600Records)
{
    Thing &shooter = placeShooter (3);
    for (int record : { 30, 31 })
    {
        ShotDef &shot = plainShot (record);
        shot.thingType = 0;
        shot.fireDelay = 0;
        shot.nextShot = record == 30 ? 31 : 30;
    }
    int before = gSpawnCounter;
    fireShot (3, 30);
    EXPECT_EQ (gSpawnCounter - before, MAX_CHAINED_SHOTS);
    // The floor of 1 puts the shooter back on its timer. With a 0 left in place it would have no
    // delay to wait for.
    EXPECT_EQ (shooter.fireDelay, 1);
    // Both counters have to be given back on this early way out too. A level kept here would use
    // up part of the bound of every later shot.
    EXPECT_EQ (gThingBusy[3], 0);
    EXPECT_EQ (gEngineNesting, 0);
}

// The volley bound can cut a delay-0 chain after its first record: the
// shooter ends with a delay of 1, as a bounded chain does, and fires again.
TEST_F (Firing, aDelayZeroChainCutByTheVolleyBoundKeepsFiring)
{
    // 41 things of group 2 each run a 1,600-record chain: past the bound
    for (int slot = 10; slot <= 50; slot++)
    {
        Thing &thing = placeShooter (slot);
        thing.group = 2;
        // A triggered thing fires its cycle shot, so each of the 41 starts the endless pair 60 and
        // 61: 41 x 1,600 = 65,600 records in all.
        thing.cycleShot = 60;
    }
    for (int record : { 60, 61 })
    {
        ShotDef &shot = plainShot (record);
        shot.thingType = 0;
        shot.fireDelay = 0;
        shot.nextShot = record == 60 ? 61 : 60;
    }
    Thing &shooter = placeShooter (3);
    ShotDef &first = plainShot (40);
    first.thingType = 0;
    first.fireDelay = 0;
    first.nextShot = 41;
    // The group fires while record 40 is being carried out, before the chain goes on, so no shots
    // are left by the time record 41 is due.
    first.triggerGroup = 2;
    plainShot (41).thingType = 0;
    fireShot (3, 40);
    // Record 41 was not fired but stays noted as the next shot, so nothing in the chain is lost.
    EXPECT_EQ (shooter.shot, 41);
    EXPECT_EQ (shooter.fireDelay, 1);
    int before = gSpawnCounter;
    for (int tick = 0; tick < 5; tick++)
        updateThingTimers (3);
    // After one tick the timer fires record 41, whose own delay of 10 then outlasts the remaining
    // ticks.
    EXPECT_EQ (gSpawnCounter - before, 1);
    EXPECT_EQ (shooter.fireDelay, 10);
    EXPECT_EQ (gEngineNesting, 0);
}

// ---- Trigger groups ----

TEST_F (Firing, aTriggerGroupFiresItsThingsStopsThemOrFiresItsIdleOnes)
{
    struct Case
    {
        int trigger;
        std::vector<int> firedSlots;
        std::vector<int> stoppedSlots;
    };
    // slots 4 and 6 in group 2 (6 in a series), 5 in group 3, 7 in group 2 but dying
    const Case cases[] = {
        { 2, { 4, 6 }, {} },
        { 902, { 4 }, {} },
        { -2, {}, { 4, 6, 7 } },
        { 3, { 5 }, {} },
        // the shooter's own group triggers nothing
        { 1, {}, {} },
        { 0, {}, {} },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.trigger);
        clearThingTable ();
        Thing &shooter = placeShooter (3);
        shooter.group = 1;
        placeShooter (4).group = 2;
        placeShooter (5).group = 3;
        placeShooter (6).group = 2;
        gThings[6].repeatCount = 2;
        placeShooter (7).group = 2;
        gThings[7].state = STATE_DYING;
        placeShooter (1).group = 1;
        for (int slot = 4; slot <= 7; slot++)
        {
            // Each thing has a cycle shot of its own, 40 + slot. Finding that number in its shot
            // field afterwards proves that it fired.
            gThings[slot].cycleShot = 40 + slot;
            // 55 is neither a delay that firing would set nor the 666 given to a stopped thing, so
            // an untouched thing can be told from both.
            gThings[slot].fireDelay = 55;
            plainShot (40 + slot).count = -1;
        }
        ShotDef &shot = plainShot (7);
        shot.count = -1;
        shot.triggerGroup = c.trigger;
        fireShot (3, 7);
        std::vector<int> fired, stopped;
        for (int slot = 4; slot <= 7; slot++)
        {
            if (gThings[slot].shot == 40 + slot)
                fired.push_back (slot);
            if (gThings[slot].fireDelay == 666)
                stopped.push_back (slot);
        }
        EXPECT_EQ (fired, c.firedSlots);
        EXPECT_EQ (stopped, c.stoppedSlots);
        EXPECT_EQ (gThings[1].shot, 0) << "the shooter's own group";
    }
}

// A trigger group's things fire in slot order, before the shooter's sound.
TEST_F (Firing, triggeredThingsFireInSlotOrderBeforeTheShootersSound)
{
    for (int sample : { 11, 12, 13 })
        giveSample (sample);
    Thing &shooter = placeShooter (9, 40.0f);
    shooter.group = 1;
    // Slot 6 is filled before slot 2, so that firing in the order of placement would give a
    // different list from firing in slot order.
    placeShooter (6, 120.0f).group = 2;
    placeShooter (2, 80.0f).group = 2;
    gThings[6].cycleShot = 46;
    gThings[2].cycleShot = 42;
    plainShot (46).soundCode = -12;
    plainShot (42).soundCode = -11;
    ShotDef &shot = plainShot (7);
    shot.soundCode = -13;
    shot.triggerGroup = 2;
    fireShot (9, 7);
    // pan = (x + 8 - 100) x 0.25 + 128
    EXPECT_EQ (eventsNamed ("sound"), (std::vector<std::string> { "sound 11 125", "sound 12 135", "sound 13 115" }));
}

// ---- Fire conditions ----

TEST_F (Firing, theFireConditionPicksTheRepeatsThatMakeBullets)
{
    struct Case
    {
        int condition;
        std::vector<int> repeatsWithBullets;   // out of 0 to 7
    };
    // Codes 2, 4 and 5 skip the multiples of 3, 4 and 5, and 3 is the opposite of 2. Code -n keeps
    // the multiples of n. INT_MIN cannot be negated, and of these repeats only 0 is a multiple of
    // it.
    const Case cases[] = {
        { 0, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { 1, { 1, 3, 5, 7 } },
        { 2, { 1, 2, 4, 5, 7 } },
        { 3, { 0, 3, 6 } },
        { 4, { 1, 2, 3, 5, 6, 7 } },
        { 5, { 1, 2, 3, 4, 6, 7 } },
        { -2, { 0, 2, 4, 6 } },
        { -3, { 0, 3, 6 } },
        { 444, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { INT_MIN, { 0 } },
    };
    for (const Case &c : cases)
    {
        std::vector<int> made;
        for (int r = 0; r <= 7; r++)
            if (fireConditionHolds (c.condition, r))
                made.push_back (r);
        EXPECT_EQ (made, c.repeatsWithBullets) << c.condition;
    }
    // In C++ -3 % 2 is -1, so a test for a remainder of 1 would miss it. The remainder has to be
    // compared with 0.
    EXPECT_TRUE (fireConditionHolds (1, -3)) << "a negative odd count is odd";
}

TEST_F (Firing, aFailingFireConditionMakesNoBulletButTheIndexStillCounts)
{
    Thing &shooter = placeShooter (3);
    // The condition asks for an odd count, so 4 fails here and 3 passes below.
    shooter.repeatCount = 4;
    ShotDef &shot = plainShot (7);
    shot.fireCondition = 1;
    int before = gSpawnCounter;
    fireShot (3, 7);
    EXPECT_TRUE (bulletSlots ().empty ());
    // Thinning by skill reads the same counter, so whether a skipped bullet counts decides which
    // later things are kept.
    EXPECT_EQ (gSpawnCounter - before, 1);
    shooter.repeatCount = 3;
    fireShot (3, 7);
    EXPECT_EQ (bulletSlots ().size (), 1u);
}

// ---- Side effects ----

// A record without bullets still sets the cycle, plays its sound and runs
// its side effects, in their order.
TEST_F (Firing, aShotWithThingType0StillSetsTheCycleAndRunsItsSideEffects)
{
    giveSample (9);
    Thing &shooter = placeShooter (3, 60.0f, 30.0f);
    // The fraction shows how z is handed on: the shrapnel below starts at 7, cut and not rounded
    // to 8.
    shooter.z = 7.9f;
    ShotDef &shot = plainShot (7);
    shot.thingType = 0;
    shot.repeatCount = 3;
    shot.shrapCode = 4;
    shot.circleCode = 6;
    shot.soundCode = -9;
    markingShrapnel (4);
    markingCircle (6);
    fireShot (3, 7);
    // The shooter's centre is 8 from its corner, so x is 68: the pan is (68 - 100) x 0.25 + 128 =
    // 120, and the shrapnel starts at (68, 38).
    const std::vector<std::string> expected = { "sound 9 120" };
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (shrapnelThrown (), std::vector<std::string> { "shrapnel 68 38 7 4" });
    EXPECT_EQ (circlesAttached (), std::vector<std::string> { "circles 3 6" });
    EXPECT_EQ (shooter.fireDelay, 10);
    EXPECT_EQ (shooter.shot, 7);
    EXPECT_EQ (shooter.repeatCount, 3);
    EXPECT_TRUE (bulletSlots ().empty ());
}

TEST_F (Firing, theSoundPansByTheShootersCentreAndOnlyCodesMinus1ToMinus127Play)
{
    struct Case
    {
        int soundCode;
        float x;
        std::vector<std::string> expected;
    };
    giveSample (1);
    giveSample (127);
    // At x 200 the pan is (208 - 100) x 0.25 + 128 = 155. At 223.5 it is 160.875, cut to 160. At
    // -2000 it would be -395, which the clamp raises to 0.
    const Case cases[] = {
        { -1, 92.0f, { "sound 1 128" } },
        { -127, 200.0f, { "sound 127 155" } },
        { -1, 223.5f, { "sound 1 160" } },
        // far off to the left and right the pan is clamped
        { -1, -2000.0f, { "sound 1 0" } },
        { -1, 5000.0f, { "sound 1 255" } },
        { -128, 92.0f, {} },
        { 0, 92.0f, {} },
        // positive codes are cycle pauses
        { 3, 92.0f, {} },
    };
    for (const Case &c : cases)
    {
        engineEvents ().clear ();
        // Several cases play sample 1, and the cooldown from the case before would silence it.
        clearSoundCooldowns ();
        placeShooter (3, c.x);
        ShotDef &shot = plainShot (7);
        shot.thingType = 0;
        shot.soundCode = c.soundCode;
        fireShot (3, 7);
        EXPECT_EQ (eventsNamed ("sound"), c.expected) << c.soundCode << " at " << c.x;
    }
}

TEST_F (Firing, circleCodeMinus785TurnsTheSpinOfGroup80)
{
    Thing &shooter = placeShooter (3);
    placeShooter (4).group = 80;
    gThings[4].spin = 1.5f;
    placeShooter (5).group = 80;
    gThings[5].spin = 2.0f;
    // This thing is in the same group as slot 4 and differs only in its state, so the state alone
    // decides whether the spin is turned.
    gThings[5].state = STATE_FIRING;
    placeShooter (6).group = 81;
    gThings[6].spin = 3.0f;
    ShotDef &shot = plainShot (7);
    shot.thingType = 0;
    shot.circleCode = -785;
    fireShot (3, 7);
    EXPECT_EQ (gThings[4].spin, -1.5f);
    EXPECT_EQ (gThings[5].spin, 2.0f) << "only things in state 0";
    EXPECT_EQ (gThings[6].spin, 3.0f);
    EXPECT_EQ (shooter.spin, 0.0f);
    // no free circle record: another negative code attaches nothing
    for (Circle &circle : gCircles)
        circle.timer = CIRCLE_TIMER_PERMANENT;
    markingCircle (12);
    shot.circleCode = -12;
    fireShot (3, 7);
    for (int circle : shooter.circles)
        EXPECT_EQ (circle, -1);
}

TEST_F (Firing, theFiringActStartsOnceWithTheFiringState)
{
    heldAct (30).frame = 77;
    gTacts[SHOOTER].firingAct = 30;
    Thing &shooter = placeShooter (3);
    ShotDef &shot = plainShot (7);
    shot.thingType = 0;
    fireShot (3, 7);
    EXPECT_EQ (shooter.state, STATE_FIRING);
    EXPECT_EQ (shooter.act, 30);
    // A mark for the second shot: starting the act again would set the ticks back and lose the 5.
    shooter.actTicks = 5;
    fireShot (3, 7);
    EXPECT_EQ (shooter.actTicks, 5) << "already firing: the act is not restarted";
}

// An act that sets its thing free (command 5 with state -1) leaves the slot
// free: the shot stops there instead of bringing it back as firing.
TEST_F (Firing, aFiringActThatFreesTheShooterEndsTheShot)
{
    Act &act = heldAct (30);
    act.command = ACT_STATE;
    act.param1 = -1;
    gTacts[SHOOTER].firingAct = 30;
    giveSample (9);
    Thing &shooter = placeShooter (3);
    ShotDef &shot = plainShot (7);
    // The sound and the bullet come after the firing act. With the slot free, neither may follow,
    // since they would belong to a thing that no longer exists.
    shot.soundCode = -9;
    fireShot (3, 7);
    EXPECT_EQ (shooter.state, STATE_FREE);
    EXPECT_TRUE (engineEvents ().empty ());
    EXPECT_TRUE (bulletSlots ().empty ());
}

TEST_F (Firing, baseAngleCodesRewriteTheRecordEachTimeItFires)
{
    struct Case
    {
        int baseAngle;
        int repeats;
        int anchorY, spin, angleDrift;   // after two shots, from 500, 0, 0
    };
    // Each shot changes the record by one step, so the numbers hold two: 768 moves anchorY by 10 a
    // shot, from 500 to 520, and -260 moves angleDrift by 6, from 0 to 12. Code -254 takes effect
    // with a repeat count of 4 but not with 3.
    const Case cases[] = {
        { 768, 0, 520, 0, 0 },  { -768, 0, 500, -2, 0 }, { -512, 0, 500, 2, 0 }, { -256, 0, 500, 0, -2 },
        { -258, 0, 500, 0, -8 }, { -260, 0, 500, 0, 12 }, { -262, 0, 500, 0, 6 },  { -264, 0, 500, 0, 24 },
        { -254, 4, 500, 0, -2 }, { -254, 3, 500, 0, 0 },  { 767, 0, 500, 0, 0 },
    };
    for (const Case &c : cases)
    {
        Thing &shooter = placeShooter (3);
        shooter.repeatCount = c.repeats;
        // Firing writes into the global record itself. It is filled afresh for each case, or the
        // steps would add up from one case to the next.
        ShotDef &shot = plainShot (7);
        shot.thingType = 0;
        shot.baseAngle = c.baseAngle;
        fireShot (3, 7);
        fireShot (3, 7);
        EXPECT_EQ (shot.anchorY, c.anchorY) << c.baseAngle;
        EXPECT_EQ (shot.spin, c.spin) << c.baseAngle;
        EXPECT_EQ (shot.angleDrift, c.angleDrift) << c.baseAngle;
    }
}

// The rewrites stop at the ends of the int range.
TEST_F (Firing, baseAngleRewritesStopAtTheEndsOfTheIntRange)
{
    struct Case
    {
        int baseAngle;
        int32_t from;
        // A pointer to member lets one loop set and check whichever field the code rewrites.
        int32_t ShotDef::*word;
    };
    // Most starts lie less than one step from the end: from INT_MAX - 11, a step of 12 would
    // overflow by 1. The first shot reaches the end, and the second begins there and must not move
    // past it.
    const Case cases[] = {
        { 768, INT_MAX - 3, &ShotDef::anchorY },  { -768, INT_MIN, &ShotDef::spin },
        { -512, INT_MAX, &ShotDef::spin },         { -256, INT_MIN, &ShotDef::angleDrift },
        { -258, INT_MIN + 2, &ShotDef::angleDrift }, { -260, INT_MAX - 1, &ShotDef::angleDrift },
        { -262, INT_MAX, &ShotDef::angleDrift },   { -264, INT_MAX - 11, &ShotDef::angleDrift },
    };
    for (const Case &c : cases)
    {
        Thing &shooter = placeShooter (3);
        shooter.repeatCount = 0;
        ShotDef &shot = plainShot (7);
        shot.thingType = 0;
        shot.baseAngle = c.baseAngle;
        shot.*c.word = c.from;
        fireShot (3, 7);
        fireShot (3, 7);
        EXPECT_EQ (shot.*c.word, c.from < 0 ? INT_MIN : INT_MAX) << c.baseAngle;
    }
}

// ---- The shooter's own ending ----

// Its firing act ends in command 777: the shooter fires its whole shot,
// then dies once, after fireShot returns.
TEST_F (Firing, aFiringActEndingIn777KillsTheShooterOnceAfterTheShot)
{
    // The hook below is a lambda without captures, which can use a static local but not an
    // ordinary one.
    static int sStateInShot;
    heldAct (30).command = ACT_END;
    gTacts[SHOOTER].firingAct = 30;
    gTacts[SHOOTER].deathExplosion = 2;
    Thing &shooter = placeShooter (3);
    ShotDef &shot = plainShot (7);
    shot.soundCode = -SHOT_SAMPLE;
    giveSample (SHOT_SAMPLE);
    // Neither STATE_FIRING nor a free slot's -1, so the comparison also fails if the hook never
    // ran.
    sStateInShot = -2;
    gOnSamplePlayed = [] (int) { sStateInShot = gThings[3].state; };
    fireShot (3, 7);
    // The act's end has already asked for the shooter's death by now, yet in the middle of the
    // shot it must still count as firing.
    EXPECT_EQ (sStateInShot, STATE_FIRING);
    EXPECT_EQ (bulletSlots ().size (), 1u) << "its bullet is made before it dies";
    EXPECT_EQ (shooter.state, STATE_FREE);
    EXPECT_EQ (shooter.hitPoints, -999.0f);
    EXPECT_EQ (gThingBusy[3], 0);
    EXPECT_EQ (eventsNamed ("explosion"), (std::vector<std::string> { "explosion 3 2" }));
}

// A thing its trigger group fires kills the shooter: the shooter finishes
// its own shot (its sound, its bullet), then dies once.
TEST_F (Firing, aKillOfTheShooterByATriggeredThingWaitsForTheShot)
{
    giveSample (11);
    giveSample (13);
    gTacts[SHOOTER].deathExplosion = 2;
    Thing &shooter = placeShooter (3);
    shooter.group = 1;
    placeShooter (4).group = 2;
    gThings[4].cycleShot = 44;
    plainShot (44).soundCode = -11;
    ShotDef &shot = plainShot (7);
    shot.triggerGroup = 2;
    shot.soundCode = -13;
    gOnSamplePlayed = [] (int sample) {
        if (sample == 11)
        {
            killThing (3);
            // The second kill comes while the first is still waiting. It must not lead to a second
            // death, which would show as another explosion.
            killThing (3);
        }
    };
    fireShot (3, 7);
    EXPECT_EQ (eventsNamed ("explosion"), (std::vector<std::string> { "explosion 3 2" })) << "killed once";
    EXPECT_EQ (shooter.state, STATE_FREE);
    EXPECT_EQ (eventsNamed ("sound"), (std::vector<std::string> { "sound 11 130", "sound 13 130" }));
    // One bullet from slot 4's record 44 and one from the shooter's record 7, made although its
    // death was already due.
    EXPECT_EQ (bulletSlots ().size (), 2u);
    EXPECT_EQ (gThingBusy[3] + gThingBusy[4], 0);
}

// ---- Data that fires itself ----

TEST_F (Firing, twoGroupsThatTriggerEachOtherEndAtTheNestingBound)
{
    Thing &a = placeShooter (3);
    a.group = 1;
    a.cycleShot = 50;
    Thing &b = placeShooter (4);
    b.group = 2;
    b.cycleShot = 51;
    // Record 50 is fired by group 1 and triggers group 2, whose record 51 triggers group 1 again,
    // so the cycle has no end of its own.
    plainShot (50).triggerGroup = 2;
    plainShot (51).triggerGroup = 1;
    gShotDefs[50].thingType = gShotDefs[51].thingType = 0;
    int before = gSpawnCounter;
    fireShot (3, 50);
    // With one thing in each group every level fires exactly one record, so the count of shots
    // equals the depth.
    EXPECT_EQ (gSpawnCounter - before, MAX_ENGINE_NESTING);
    EXPECT_EQ (gEngineNesting, 0);
    EXPECT_EQ (gThingBusy[3] + gThingBusy[4], 0);
}

// Several things per group would fan out past any time limit before the
// nesting bound; one outermost shot fires a bounded number of records.
TEST_F (Firing, groupsOfSeveralThingsThatTriggerEachOtherEndAtTheVolleyBound)
{
    for (int slot = 3; slot <= 8; slot++)
    {
        Thing &thing = placeShooter (slot);
        // Odd slots form group 2 and fire record 51, even slots form group 1 and fire record 50.
        // With three things a side, each level fires three times as many records as the one above
        // it.
        thing.group = slot % 2 + 1;
        thing.cycleShot = 50 + slot % 2;
    }
    plainShot (50).triggerGroup = 2;
    plainShot (51).triggerGroup = 1;
    gShotDefs[50].thingType = gShotDefs[51].thingType = 0;
    int before = gSpawnCounter;
    // The shot must come from an even slot: record 50 triggers group 2, and a shooter in that
    // group would trigger nothing.
    fireShot (4, 50);
    EXPECT_EQ (gSpawnCounter - before, MAX_VOLLEY_SHOTS);
    EXPECT_EQ (gEngineNesting, 0);
    // the next outermost shot has a bound of its own
    before = gSpawnCounter;
    fireShot (4, 50);
    EXPECT_EQ (gSpawnCounter - before, MAX_VOLLEY_SHOTS);
}

// A bullet in group 80 whose move fires group 80, bullets included: the
// cycle ends at the bounds with the table intact. (The move's group fire
// needs the move scripts.)
TEST_F (Firing, aGroup80BulletWhoseMoveFiresItsGroupEnds)
{
    gMoveDefs[3] = MoveDef {};
    gMoveDefs[3].groupCommand = 80;
    Thing &shooter = placeShooter (3);
    shooter.group = 80;
    shooter.shot = 60;
    ShotDef &shot = plainShot (60);
    shot.circleCode = -780;
    shot.moveCode = 3;
    shot.offsetTurn = -60;
    fireShot (3, 60);
    EXPECT_EQ (gEngineNesting, 0);
    // The bullets are in the group and fire as well, so a count could be left over in any slot,
    // not just the shooter's.
    for (int slot = 0; slot < MAX_THINGS; slot++)
        ASSERT_EQ (gThingBusy[slot], 0) << slot;
    EXPECT_FALSE (bulletSlots ().empty ());
}

// Out-of-range and extreme words end clean (the sanitizer build checks the
// arithmetic).
TEST_F (Firing, extremeRecordWordsEndClean)
{
    const int32_t extremes[] = { INT_MIN, INT_MAX, -1, 0x40000000, -0x40000000, 999, -999, 888 };
    gTacts[SHOOTER].fireClass = 3;
    for (int32_t value : extremes)
        for (int skill : { -3, 0, 4, 9 })
        {
            SCOPED_TRACE (std::to_string (value) + " at skill " + std::to_string (skill));
            clearThingTable ();
            gSkill = skill;
            Thing &shooter = placeShooter (3);
            shooter.repeatCount = value;
            shooter.speedDrift = value;
            shooter.angleDrift = (float) value;
            ShotDef &shot = gShotDefs[70];
            // Treats the record as 32 plain words, so that each field takes the extreme value
            // without being named.
            int32_t *words = reinterpret_cast<int32_t *> (&shot);
            for (int word = 0; word < 32; word++)
                words[word] = value;
            // a few indices only, and a type that names a real bullet now and then
            shot.count = value > 0 ? 2 : value < -1 ? -1 : value;
            fireShot (3, 70);
            // The first shot used the extreme value as its type too. With a real type the same
            // words also go through the making of bullets.
            shot.thingType = BULLET;
            fireShot (3, 70);
            EXPECT_EQ (gEngineNesting, 0);
            EXPECT_EQ (gThingBusy[3], 0);
        }
}

}
