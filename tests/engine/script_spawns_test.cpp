// Spawn rows: the position and angle codes and their alternation, copies,
// the random values they take, and the thing's set-up by skill and mode.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/script_spawns.h"
#include "common/game_modes.h"
#include "tests/engine/spawn_world.h"

namespace {

// Drives spawnScriptThing with a single script row and checks the things it makes. A test fills
// the words of the row through row (), spawns it and reads the slots of gThings, the enemy count
// and the random cursors. Position and angle codes keep their progress in gCycleVars or draw from
// a cursor, so the order of spawns decides the values, and newStage () has to come between
// independent cases. The return value is the last slot filled, or 0 when nothing was spawned.
constexpr int CRAFT = 100;        // spawn act 7: half width 8, half height 10
constexpr int CRAFT_ACT = 7;
constexpr int OTHER_ACT = 9;
constexpr int ROW = 20;

// One code and the values it must give on successive spawns; the length of `values` is also the
// number of spawns. `player` matters to the codes that aim by the player, such as 700 or 898, and
// is 0 for many of the others.
struct CodeCase
{
    int code;
    float player;   // the player's x or y
    std::vector<int> values;
};

class ScriptSpawns : public SpawnWorld
{
protected:
    // Gives CRAFT what a spawn needs: a spawn act that exists, whose half sizes enter the expected
    // positions, and hittable 1, without which its spawns would not be counted.
    void SetUp () override
    {
        SpawnWorld::SetUp ();
        Act &act = heldAct (CRAFT_ACT);
        act.halfWidth = 8;
        act.halfHeight = 10;
        heldAct (OTHER_ACT);
        gTacts[CRAFT].spawnAct = CRAFT_ACT;
        gTdefs[CRAFT].hittable = 1;
    }

    // Wipes the row before filling in its type, so no word survives from an earlier case. The
    // pointer leads into gScriptEntries itself: a test can change words between spawns, but
    // calling row () again clears them.
    static int32_t *row (int type = CRAFT)
    {
        ScriptEntry &entry = gScriptEntries[ROW];
        entry = ScriptEntry {};
        entry.command = 1;
        entry.args[SCRIPT_THING_TYPE] = type;
        return entry.args;
    }

    // Spawns the row `times` times from a clean stage and gives what `read`
    // takes from each thing.
    template <typename Read>
    static std::vector<int> spawnedValues (int times, Read read)
    {
        // Nothing is reset between the spawns, because the codes show their sequence only if their
        // elements carry over. A failed spawn is recorded as -9999, so it shows up as a wrong
        // value instead of reading slot 0.
        std::vector<int> values;
        for (int i = 0; i < times; i++)
        {
            int slot = spawnScriptThing (ROW);
            values.push_back (slot > 0 ? read (gThings[slot]) : -9999);
        }
        return values;
    }

    // The cycle elements are cleared separately from the things. The case tables also expect the
    // random cursors and the enemy count to start afresh, and of the two calls here that falls to
    // clearThings.
    static void newStage ()
    {
        clearThings ();
        std::memset (gCycleVars, 0, sizeof gCycleVars);
    }

    // Each code from a clean stage, spawned once per value expected.
    template <typename Read>
    static void expectSequences (const std::vector<CodeCase> &cases, int word, float *player, Read read)
    {
        // The player's coordinate is written after newStage (), so the reset cannot undo it, and
        // the row is built anew for each code, so that only the tested word differs from the
        // defaults.
        for (const CodeCase &c : cases)
        {
            newStage ();
            *player = c.player;
            row ()[word] = c.code;
            EXPECT_EQ (spawnedValues ((int) c.values.size (), read), c.values) << c.code;
        }
    }
};

// Several sequences do not return to where they began: 892 goes back from 200 to 80, 900 from 300
// to 100, and 901 starts at 0 but then circles from 300 down to 120. Code 702 moves against the
// player: 188 gives 184, and 188.5 gives 183.5, read as 183. Code 898 walks in steps of 40 and
// skips places near the player: with the player at 200, 80 and 320 are used, but 120 and 280 are
// too close.
TEST_F (ScriptSpawns, xCodesStepTheirElementsInTheirSequences)
{
    const std::vector<CodeCase> cases = {
        { 700, 188.0f, { 192, 192 } },
        { 701, 188.0f, { 176, 208, 176 } },
        { 702, 188.0f, { 184, 216, 184 } },
        { 702, 188.5f, { 183, 215 } },
        { 703, 188.0f, { 186 } },
        { 888, 0.0f, { 0, 50, 100, 150, 200, 250, 300, 350, 400, 0 } },
        { 889, 0.0f, { 0, 350, 300, 250, 200, 150, 100, 50, 0, 350 } },
        { 890, 0.0f, { 80, 320, 80 } },
        { 891, 0.0f, { 100, 125, 150, 175, 200, 225, 250, 275, 300, 100 } },
        { 892, 0.0f, { 0, 40, 80, 120, 160, 200, 80, 120 } },
        { 893, 0.0f, { 200, 240, 280, 320, 200 } },
        { 895, 0.0f, { 80, 320, 80 } },
        { 898, 200.0f, { 0, 40, 80, 320, 360, 400, 0 } },
        { 899, 0.0f, { 0, 70, 140, 210, 280, 350, 0 } },
        { 900, 0.0f, { 0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 100, 130 } },
        { 901, 0.0f, { 0, 300, 270, 240, 210, 180, 150, 120, 300 } },
        { 903, 0.0f, { 90, 140, 190, 240, 90 } },
        // Cursor C starts at 32: the values drawn are 33, 34.
        { 902, 0.0f, { 133, 134 } },
        { 904, 0.0f, { 16, 17 } },
        { 905, 0.0f, { 33, 34 } },
        { 906, 0.0f, { 83, 84 } },
        { 500, 0.0f, { 500 } },
        { 950, 0.0f, { 950 } },
        { -40, 0.0f, { -40 } },
    };
    expectSequences (cases, SCRIPT_X, &gPlayerX, [] (const Thing &t) { return (int) t.x; });
}

TEST_F (ScriptSpawns, theAlternatingXCodesKeepTheirOwnElementsButTwoShareOne)
{
    int32_t *words = row ();
    std::vector<int> xs;
    // An element holds the next value to hand out. 888 takes 0 and leaves 50, 899 takes that 50
    // and adds 70, the second 888 gets 120 and leaves 170 for the last 899. 890 and 895 each give
    // 80 and then 320, untouched by the other.
    for (int code : { 888, 890, 899, 895, 888, 890, 895, 899 })
    {
        words[SCRIPT_X] = code;
        xs.push_back ((int) gThings[spawnScriptThing (ROW)].x);
    }
    // 888 and 899 step element 1 together; 890 and 895 alternate apart.
    EXPECT_EQ (xs, std::vector<int> ({ 0, 80, 50, 80, 120, 320, 320, 170 }));
}

TEST_F (ScriptSpawns, xCode898TriesElevenValuesAtMost)
{
    // Comparisons with NaN are false, so the distance test cannot succeed and only the limit on
    // tries ends the search. From 0 in steps of 40 the eleventh value is 400, and the next spawn
    // starts again at 0 and ends there too.
    gPlayerX = std::numeric_limits<float>::quiet_NaN ();
    row ()[SCRIPT_X] = 898;
    // No value is ever far enough from the player: the eleventh is taken.
    EXPECT_EQ (spawnedValues (2, [] (const Thing &t) { return (int) t.x; }), std::vector<int> ({ 400, 400 }));
}

// The limit changes the position but not the stored element: code 888 reaches 300, is placed at
// 280 and then goes on to 0 as usual. A plain 950 is limited too, since the rule goes by the
// number in the word, while 285 and 500 lie below 888 and stay.
TEST_F (ScriptSpawns, yCodesStepTheirElementsAndStayAboveTheBottom)
{
    // Twice the half height is 20: a y past 280 from a code of 888 on becomes 280.
    const std::vector<CodeCase> cases = {
        { 700, 256.0f, { 262 } },
        { 888, 0.0f, { 0, 50, 100, 150, 200, 250, 280, 0 } },
        { 889, 0.0f, { 0, 25, 50, 75, 100, 125, 150, 0 } },
        { 890, 0.0f, { 150, 175, 200, 225, 250, 275, 280, 150 } },
        { 892, 0.0f, { 0, 10, 20, 30, 40, 50, 60, 70, 80, 0 } },
        { 893, 0.0f, { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0 } },
        { 894, 0.0f, { 0, 50, 100, 0 } },
        { 902, 0.0f, { 33, 34 } },
        { 904, 0.0f, { 33, 34 } },
        { 950, 0.0f, { 280 } },
        { 285, 0.0f, { 285 } },    // a plain position below the codes stays
        { 500, 0.0f, { 500 } },
    };
    expectSequences (cases, SCRIPT_Y, &gPlayerY, [] (const Thing &t) { return (int) t.y; });
}

// On frames divisible by 6 the thing enters from a side and its x word of 150 is ignored. The side
// alternates with frame / 6: 1 and 3 give the left at -16, 0 and 2 the right at 416. On other
// frames it comes from the top at -20, twice its half height, and keeps x 150.
TEST_F (ScriptSpawns, yCode891EntersFromTheSidesOnEverySixthStep)
{
    int32_t *words = row ();
    words[SCRIPT_X] = 150;
    words[SCRIPT_Y] = 891;
    struct Step
    {
        uint32_t frame;
        int x, y;
    };
    const Step steps[] = {
        { 1, 150, -20 }, { 6, -16, 13 }, { 7, 150, -20 }, { 12, 416, 13 }, { 18, -16, 13 }, { 0, 416, 13 },
    };
    for (const Step &s : steps)
    {
        gFrameCounter = s.frame;
        const Thing &thing = gThings[spawnScriptThing (ROW)];
        EXPECT_EQ (thing.x, s.x) << s.frame;
        EXPECT_EQ (thing.y, s.y) << s.frame;
    }
}

// The draws are 1 and then 2, so code 888 gives 1 - 32 = -31 and then -30. Code 999 takes the
// layer depth of 40 plus 1 instead, without drawing.
TEST_F (ScriptSpawns, zCodesDrawFromCursorA)
{
    gTileLayers[0].depth = 40;
    const CodeCase cases[] = {
        { 888, 0.0f, { -31, -30 } },
        { 889, 0.0f, { -65, -66 } },
        { 890, 0.0f, { 65, 66 } },
        { 891, 0.0f, { -129, -130 } },
        { 892, 0.0f, { 49, 50 } },
        { 999, 0.0f, { 41 } },
        { 12, 0.0f, { 12 } },
    };
    for (const CodeCase &c : cases)
    {
        newStage ();
        row ()[SCRIPT_Z] = c.code;
        EXPECT_EQ (spawnedValues ((int) c.values.size (), [] (const Thing &t) { return (int) t.z; }), c.values)
            << c.code;
        // Codes 888 to 892 take one draw for each spawn; 999 and the plain depth 12 must leave the
        // cursor where it was, or later random values would shift.
        int drawn = c.code >= 888 && c.code <= 892 ? (int) c.values.size () : 0;
        EXPECT_EQ (gRandCursorA, drawn) << c.code;
        EXPECT_EQ (gEnemiesSpawned, 0) << c.code;   // a word 4 other than 0 is not counted
    }
}

TEST_F (ScriptSpawns, eachCopyResolvesZThenXThenY)
{
    int32_t *words = row ();
    words[SCRIPT_Z] = 888;
    words[SCRIPT_X] = 902;
    words[SCRIPT_Y] = 904;
    // The word counts extra copies, so 1 makes two things and the call returns slot 2.
    words[SCRIPT_COUNT] = 1;
    EXPECT_EQ (spawnScriptThing (ROW), 2);
    EXPECT_EQ (gThings[1].z, 1 % 64 - 32);
    // Both x and y draw from cursor C, so their order shows in the values: x takes 33 and 35, y
    // takes 34 and 36. Resolving y first would put the first thing at 134 instead of 133.
    EXPECT_EQ (gThings[1].x, 33 % 200 + 100);
    EXPECT_EQ (gThings[1].y, 34 % 100);
    EXPECT_EQ (gThings[2].z, 2 % 64 - 32);
    EXPECT_EQ (gThings[2].x, 35 % 200 + 100);
    EXPECT_EQ (gThings[2].y, 36 % 100);
    EXPECT_EQ (gRandCursorA, 2);
    EXPECT_EQ (gRandCursorC, 36);
}

TEST_F (ScriptSpawns, angleCodesRotateAndFlip)
{
    std::vector<int> rotating;
    // The rotation includes 256 before it starts over: 17 values from 0 to 256 and then 0 again.
    for (int angle = 0; angle <= 256; angle += 16)
        rotating.push_back (angle);
    rotating.push_back (0);
    const std::vector<CodeCase> cases = {
        { 888, 0.0f, rotating },
        { 889, 0.0f, { 0, 900, 0, 900 } },
        { 40, 0.0f, { 40 } },
    };
    expectSequences (cases, SCRIPT_ANGLE, &gPlayerX, [] (const Thing &t) { return (int) t.angle; });
}

// The steps are multiplied by the number of the copy, so x runs 100, 130, 160 and y runs 20, 15,
// 10. With a code in the x word, both advance: the second copy gets the code's 50 plus a step of
// 30, the third gets 100 plus 60.
TEST_F (ScriptSpawns, copiesArePlacedStepByStepAndEachIsCounted)
{
    int32_t *words = row ();
    words[SCRIPT_X] = 100;
    words[SCRIPT_Y] = 20;
    words[SCRIPT_COUNT] = 2;
    words[SCRIPT_STEP_X] = 30;
    words[SCRIPT_STEP_Y] = -5;
    words[SCRIPT_STEP_Z] = 2;
    EXPECT_EQ (spawnScriptThing (ROW), 3);
    EXPECT_EQ (thingsInUse (), std::vector<int> ({ 1, 2, 3 }));
    for (int copy = 0; copy < 3; copy++)
    {
        EXPECT_EQ (gThings[1 + copy].x, 100 + 30 * copy);
        EXPECT_EQ (gThings[1 + copy].y, 20 - 5 * copy);
        EXPECT_EQ (gThings[1 + copy].z, 2 * copy);
    }
    EXPECT_EQ (gEnemiesSpawned, 3);

    // Codes are resolved anew for every copy.
    newStage ();
    words[SCRIPT_X] = 888;
    spawnScriptThing (ROW);
    EXPECT_EQ (gThings[1].x, 0);
    EXPECT_EQ (gThings[2].x, 50 + 30);
    EXPECT_EQ (gThings[3].x, 100 + 60);
}

TEST_F (ScriptSpawns, onlyHittableCountedTypesAtDepthWordZeroAreCounted)
{
    struct Case
    {
        int notCounted, hittable, z;
        int counted;
    };
    // Counting needs notCounted 0, a depth word of 0 and hittable equal to exactly 1; the value 2
    // does not count.
    const Case cases[] = { { 0, 1, 0, 1 }, { 1, 1, 0, 0 }, { 0, 0, 0, 0 }, { 0, 2, 0, 0 }, { 0, 1, 7, 0 } };
    for (const Case &c : cases)
    {
        newStage ();
        gTdefs[CRAFT].notCounted = c.notCounted;
        gTdefs[CRAFT].hittable = c.hittable;
        row ()[SCRIPT_Z] = c.z;
        spawnScriptThing (ROW);
        EXPECT_EQ (gEnemiesSpawned, c.counted) << c.notCounted << c.hittable << c.z;
    }
}

// A refused row must be turned away before its codes are resolved, or a failed spawn would shift
// the positions of later ones.
TEST_F (ScriptSpawns, rowsThatSpawnNothingReturnZeroAndTouchNothing)
{
    struct Case
    {
        const char *name;
        int row, type, count, spawnAct;
    };
    const Case cases[] = {
        { "type 0", ROW, 0, 0, CRAFT_ACT },
        { "type 256", ROW, 256, 0, CRAFT_ACT },
        { "type 600", ROW, 600, 0, CRAFT_ACT },
        { "type -1", ROW, -1, 0, CRAFT_ACT },
        { "count -1", ROW, CRAFT, -1, CRAFT_ACT },
        { "no spawn act", ROW, CRAFT, 0, 0 },
        { "spawn act 5,000", ROW, CRAFT, 0, 5000 },
        { "spawn act -3", ROW, CRAFT, 0, -3 },
        { "row -1", -1, CRAFT, 0, CRAFT_ACT },
        { "row 256", 256, CRAFT, 0, CRAFT_ACT },
        { "row 100,000", 100000, CRAFT, 0, CRAFT_ACT },
    };
    for (const Case &c : cases)
    {
        newStage ();
        gTacts[CRAFT].spawnAct = c.spawnAct;
        int32_t *words = row (c.type);
        words[SCRIPT_COUNT] = c.count;
        // With these two codes, resolving too early would leave traces: x would move gCycleVars[1]
        // and z would move cursor A.
        words[SCRIPT_X] = 888;
        words[SCRIPT_Z] = 888;
        EXPECT_EQ (spawnScriptThing (c.row), 0) << c.name;
        EXPECT_TRUE (thingsInUse ().empty ()) << c.name;
        EXPECT_EQ (gEnemiesSpawned, 0) << c.name;
        EXPECT_EQ (gCycleVars[1], 0) << c.name;
        EXPECT_EQ (gRandCursorA, 0) << c.name;
    }
    gTacts[CRAFT].spawnAct = CRAFT_ACT;
}

TEST_F (ScriptSpawns, theRowsWordsSetUpTheThing)
{
    gTdefs[CRAFT].birthLink = 6;
    gTdefs[CRAFT].damageLink = 8;
    int32_t *words = row ();
    words[SCRIPT_DX] = 15;
    words[SCRIPT_DY] = -7;
    words[SCRIPT_DZ] = 3;
    words[SCRIPT_CREATION_PARAM] = 1;
    // A coded value: 950 means 50 tenths, which is 5.0 hit points. A small word such as the 24
    // used in the hit point test further down is taken whole.
    words[SCRIPT_HIT_POINTS] = 950;
    words[SCRIPT_DEATH_EVENT] = 44;
    words[SCRIPT_SPIN] = 12;
    words[SCRIPT_DDX] = 5;
    words[SCRIPT_DDY] = -900;
    words[SCRIPT_MOVE] = 17;
    // Makes record 17 audible, so the log proves that the row's move word was acted on during the
    // spawn.
    soundingMove (17);
    words[SCRIPT_ROTATED_VELOCITY] = 1;
    words[SCRIPT_PROXIMITY_MOVE] = 23;
    words[SCRIPT_PROXIMITY_RANGE] = 90;
    words[SCRIPT_ACT] = OTHER_ACT;
    words[SCRIPT_GROUP] = 31;
    words[SCRIPT_MASSACRE_EXEMPT] = 5;   // words 23 and 27 are not read here
    words[SCRIPT_REPEAT_SPACING] = 5;
    int slot = spawnScriptThing (ROW);
    ASSERT_EQ (slot, 1);
    const Thing &thing = gThings[slot];
    EXPECT_EQ (thing.dx, (float) (15 * 0.1));
    EXPECT_EQ (thing.dy, (float) (-7 * 0.1));
    EXPECT_EQ (thing.dz, (float) (3 * 0.1));
    EXPECT_EQ (thing.creationParam, 1);
    EXPECT_EQ (thing.hitPoints, (float) (50 * 0.1));
    EXPECT_EQ (thing.maxHitPoints, thing.hitPoints);
    EXPECT_EQ (thing.deathEvent, 44);
    EXPECT_EQ (thing.spin, (float) (12 * 0.1));
    EXPECT_EQ (thing.ddx, (float) (5 * 0.001));
    EXPECT_EQ (thing.ddy, (float) (-900 * 0.001));
    EXPECT_EQ (thing.rotatedVelocity, 1);
    EXPECT_EQ (thing.proximityMove, 23);
    EXPECT_EQ (thing.proximityRange, 90);
    EXPECT_EQ (thing.act, OTHER_ACT);
    EXPECT_EQ (thing.group, 31);
    EXPECT_EQ (thing.birthLink, 6);
    EXPECT_EQ (thing.damageLink, 8);
    EXPECT_EQ (thing.state, 0);
    EXPECT_EQ (thing.type, CRAFT);
    const std::vector<std::string> moves = { "sound 17 81" };
    EXPECT_EQ (engineEvents (), moves);

    // A link word above 0 replaces the type's; 0 and below leave it.
    words[SCRIPT_LINK] = 12;
    // The earlier things are left in place, so each of these spawns fills the next slot, up to
    // slot 4 at the end.
    EXPECT_EQ (gThings[spawnScriptThing (ROW)].birthLink, 12);
    words[SCRIPT_LINK] = -3;
    EXPECT_EQ (gThings[spawnScriptThing (ROW)].birthLink, 6);
    // Group and act words of 0 keep the defaults.
    words[SCRIPT_GROUP] = 0;
    words[SCRIPT_ACT] = 0;
    EXPECT_EQ (gThings[spawnScriptThing (ROW)].group, -1);
    EXPECT_EQ (thingsInUse ().size (), 4u);
    EXPECT_EQ (gThings[4].act, CRAFT_ACT);
}

// Lower skills stretch both waits: at skill 0 a delay of 10 becomes 60 and a pause of 7 becomes
// 70, while skills 5 and 6 leave them. A boss class other than 0 keeps the row's values at every
// skill.
TEST_F (ScriptSpawns, firingSlowsWithLowerSkillsForOrdinaryTypes)
{
    const int delayFactors[] = { 6, 5, 4, 3, 2, 1, 1 };
    const int pauseFactors[] = { 10, 8, 6, 4, 2, 1, 1 };
    int32_t *words = row ();
    for (int boss : { 0, 2 })
        for (int skill = 0; skill <= 6; skill++)
        {
            newStage ();
            gSkill = skill;
            gTdefs[CRAFT].bossClass = boss;
            words[SCRIPT_CYCLE_SHOT] = 5;
            words[SCRIPT_FIRE_DELAY] = 10;
            words[SCRIPT_CYCLE_PAUSE] = 7;
            const Thing &thing = gThings[spawnScriptThing (ROW)];
            int delayFactor = boss ? 1 : delayFactors[skill];
            int pauseFactor = boss ? 1 : pauseFactors[skill];
            EXPECT_EQ (thing.fireDelay, 10 * delayFactor) << boss << " " << skill;
            EXPECT_EQ (thing.cyclePause, 7 * pauseFactor) << boss << " " << skill;
            EXPECT_EQ (thing.shot, 5);
            EXPECT_EQ (thing.fireTimer, 0);
            EXPECT_EQ (thing.repeatCount, 0);

            // The codes 999 and 777 stand for 64000 and 64 and are replaced before the factor is
            // applied, so at skill 0 an ordinary type gets a delay of 384000 and a pause of 640.
            words[SCRIPT_FIRE_DELAY] = 999;
            words[SCRIPT_CYCLE_PAUSE] = 777;
            const Thing &coded = gThings[spawnScriptThing (ROW)];
            EXPECT_EQ (coded.fireDelay, 64000 * delayFactor) << boss << " " << skill;
            EXPECT_EQ (coded.cyclePause, 64 * pauseFactor) << boss << " " << skill;
        }
}

TEST_F (ScriptSpawns, aNegativeCycleShotNamesRecord1000MinusItAndZeroDoesNotFire)
{
    int32_t *words = row ();
    // 1000 - (-5) gives record 1005, and the thing starts with that shot at once.
    words[SCRIPT_CYCLE_SHOT] = -5;
    words[SCRIPT_FIRE_DELAY] = 4;
    const Thing &negative = gThings[spawnScriptThing (ROW)];
    EXPECT_EQ (negative.cycleShot, 1005);
    EXPECT_EQ (negative.shot, 1005);

    words[SCRIPT_CYCLE_SHOT] = 0;
    words[SCRIPT_CYCLE_PAUSE] = 9;
    const Thing &silent = gThings[spawnScriptThing (ROW)];
    EXPECT_EQ (silent.fireDelay, NEVER);
    EXPECT_EQ (silent.shot, 0);
    EXPECT_EQ (silent.cyclePause, 9);

    // The extreme words meet the largest factors, those of skill 0. No result is compared here;
    // what counts is that the arithmetic gets through them.
    words[SCRIPT_CYCLE_SHOT] = std::numeric_limits<int32_t>::min ();
    words[SCRIPT_FIRE_DELAY] = std::numeric_limits<int32_t>::max ();
    words[SCRIPT_CYCLE_PAUSE] = std::numeric_limits<int32_t>::min ();
    gSkill = 0;
    spawnScriptThing (ROW);   // wraps, without overflow
}

TEST_F (ScriptSpawns, hitPointsFollowTheTypeAndTheGameMode)
{
    struct Case
    {
        int mode, bossClass, reduction;
        float hitPoints;
    };
    // The reduction is subtracted before the scaling, and a negative one adds: 24 - 4 = 20 x 1.125
    // = 22.5, and in Doom 24 + 6 = 30 x 11 / 12 = 27.5. The boss class matters as well: in
    // Massacre class 2 raises 24 to 40, while class 0 lowers it to 22.
    const Case cases[] = {
        { GAME_MODE_ORIGINAL, 0, 0, 24.0f },
        { GAME_MODE_ORIGINAL, 1, 0, 24.0f * 1.125f },
        { GAME_MODE_MANIAC, 0, 0, 24.0f * 11.0f / 12.0f },
        { GAME_MODE_MANIAC, 1, 0, 24.0f },
        { GAME_MODE_MASSACRE, 0, 0, 24.0f * 11.0f / 12.0f },
        { GAME_MODE_MASSACRE, 2, 0, 24.0f * 5.0f / 3.0f },
        { GAME_MODE_ORIGINAL, 0, -3, 27.0f },
        { GAME_MODE_ORIGINAL, 1, 4, 20.0f * 1.125f },
        { GAME_MODE_DOOM, 0, -6, 30.0f * 11.0f / 12.0f },
    };
    for (const Case &c : cases)
    {
        newStage ();
        gGameMode = c.mode;
        gTdefs[CRAFT].bossClass = c.bossClass;
        gTdefs[CRAFT].hpReduction = c.reduction;
        row ()[SCRIPT_HIT_POINTS] = 24;
        const Thing &thing = gThings[spawnScriptThing (ROW)];
        EXPECT_FLOAT_EQ (thing.hitPoints, c.hitPoints) << c.mode << " " << c.bossClass << " " << c.reduction;
        EXPECT_EQ (thing.maxHitPoints, thing.hitPoints);
    }
}

// Only the listed x values of a type are moved: type 14 turns 100 into 115 but keeps 50, and type
// 53 moves 10 and 210 but keeps 0. CRAFT shows that a type without lanes stays put.
TEST_F (ScriptSpawns, someTypesSnapFromTheScriptsLanesToTheirOwn)
{
    struct Case
    {
        int type, x, aligned;
    };
    const Case cases[] = {
        { 14, 0, 30 },    { 14, 100, 115 }, { 14, 200, 185 }, { 14, 300, 270 }, { 14, 50, 50 },
        { 196, 300, 270 }, { 41, 0, 41 },   { 41, 100, 128 }, { 41, 200, 202 }, { 41, 300, 289 },
        { 46, 0, 64 },    { 46, 100, 144 }, { 46, 200, 204 }, { 46, 300, 284 }, { 53, 10, 40 },
        { 53, 210, 180 }, { 53, 0, 0 },     { 52, 0, 30 },    { 52, 260, 235 }, { 114, 0, 25 },
        { 114, 260, 235 }, { 114, 100, 100 }, { 168, 0, 30 },  { 168, 260, 240 }, { 168, 280, 260 },
        { 168, 100, 115 }, { 171, 0, 15 },  { 171, 250, 235 }, { 171, 280, 265 }, { 171, 100, 100 },
        { CRAFT, 0, 0 },
    };
    for (const Case &c : cases)
    {
        newStage ();
        // Only CRAFT has a spawn act from SetUp. Without one the spawn would return 0, and the
        // check would read slot 0.
        gTacts[c.type].spawnAct = CRAFT_ACT;
        row (c.type)[SCRIPT_X] = c.x;
        EXPECT_EQ (gThings[spawnScriptThing (ROW)].x, c.aligned) << c.type << " " << c.x;
    }
}

TEST_F (ScriptSpawns, theLastSlotIsReturnedAndANestedSpawnPastTheBoundMakesNothing)
{
    row ()[SCRIPT_COUNT] = 3;
    EXPECT_EQ (spawnScriptThing (ROW), 4);
    // At the bound the spawn is refused, and the counter must come back unchanged; a step up or
    // down left behind would move the bound for later calls.
    gEngineNesting = MAX_ENGINE_NESTING;
    EXPECT_EQ (spawnScriptThing (ROW), 0);
    EXPECT_EQ (thingsInUse ().size (), 4u);
    EXPECT_EQ (gEngineNesting, MAX_ENGINE_NESTING);
    gEngineNesting = 0;
}

}

// A count of two billion is cut to MAX_THINGS copies, so the call ends in reasonable time, and the
// enemy count rises by that many. The fixture comes from the unnamed namespace closed above, whose
// names can still be used in the rest of this source file.
TEST_F (ScriptSpawns, aHugeCountSpawnsOneTableOfCopiesAndTheCountSaturates)
{
    int32_t *words = row ();
    words[SCRIPT_COUNT] = 2000000000;
    words[SCRIPT_STEP_X] = 1;
    spawnScriptThing (ROW);
    EXPECT_EQ (gEnemiesSpawned, MAX_THINGS);
    for (int slot = 1; slot < FIRST_RESERVED_THING; slot++)
        EXPECT_EQ (gThings[slot].type, CRAFT) << slot;

    newStage ();
    // Set after newStage (), which starts the count afresh. A count word of 2 makes three copies,
    // so INT_MAX - 1 would pass the limit on the second one; the count has to stop at INT_MAX.
    gEnemiesSpawned = INT_MAX - 1;
    words[SCRIPT_COUNT] = 2;
    spawnScriptThing (ROW);
    EXPECT_EQ (gEnemiesSpawned, INT_MAX);
}
