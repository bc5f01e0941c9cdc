// The per-step upkeep: the tables' loop bounds, the transitions, the
// interlude's crossing pairs and its end, and Simulate Lag's timer rates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/timing.h"
#include "services/sound.h"
#include "services/ticks.h"
#include "session/level_upkeep.h"
#include "tests/engine/thing_world.h"

namespace {

// The expected installs divide this by the rate in whole numbers, so a rate of 40 gives 29829
// units and a rate of 60 gives 19886.
constexpr long TIMER_UNITS_PER_SECOND = 1193181;

// The units of the timer installs in call order. An empty list means that nothing was installed
// since the last clear, which lets a test tell no install from a repeated one.
std::vector<long> gInstalledUnits;

// Takes the place of gInstallTimerHook. The callback is dropped, so nothing ticks during a test
// and just the requested units are kept.
void recordTimer (void (*) (), long units)
{
    gInstalledUnits.push_back (units);
}

int gTallies;

// Takes the place of gLevelTallyHook. It touches neither the transition nor the level state, so
// what the tests read after a hand-over is the work of updateLevel alone.
ScreenRequest countTally ()
{
    gTallies++;
    return SCREEN_NONE;
}

// The level's interlude record and the two crossing types.
constexpr int TYPE_A = 10;
constexpr int TYPE_B = 11;
constexpr int SPAWN_ACT = 2;
constexpr int HUNDREDS_SOUND = 3;
constexpr int LAST_HUNDRED_SOUND = 4;
// A row for the script chain, which one test links behind SCRIPT_BOSS_MUSIC_ROW to show that the
// interlude's end runs the rows that follow.
constexpr int SCRIPT_SOUND_ROW = 100;
constexpr int CHAIN_SOUND = 5;

class LevelUpkeepTest : public ThingWorld
{
protected:
    // Sets a quiet level: no transition, no interlude, no shrapnel, and a timer already at gFps. A
    // step of updateLevel then does little beyond what a test switches on. The play definitions,
    // both hooks and the lives are saved before they are overwritten, so TearDown can put them
    // back.
    void SetUp () override
    {
        ThingWorld::SetUp ();
        std::memcpy (mSavedPlayDefs, gPlayDefs, sizeof gPlayDefs);
        mSavedTimer = gInstallTimerHook;
        mSavedTally = gLevelTallyHook;
        gInstallTimerHook = recordTimer;
        gLevelTallyHook = countTally;
        gInstalledUnits.clear ();
        gTallies = 0;
        for (ShrapnelParticle &particle : gShrapnel)
            particle.shape = SHRAPNEL_FREE;
        gFps = 60;
        gSimulateLag = 0;
        gLagRate = 0;
        gInstalledRate = 60;
        gFrameCounter = 0;
        gInterlude = 0;
        gLevelState = 0;
        mSavedLives = gLives;
        // With gLevelState at 0 and lives left, a stage end that runs out may reach the tally.
        // Tests that expect one without setting either value rely on this.
        gLives = 3;
        gLevelId = 0;
        gTransition = TRANSITION_OVER;
        gTransitionType = TRANSITION_STAGE_START;
        gShake = 0;
        gHoldFire = 0;
        gScreenRequest = SCREEN_NONE;
    }

    // Undoes SetUp in reverse: this class puts its own globals back first and hands over to
    // ThingWorld last, as SetUp called ThingWorld first.
    void TearDown () override
    {
        std::memcpy (gPlayDefs, mSavedPlayDefs, sizeof gPlayDefs);
        gInstallTimerHook = mSavedTimer;
        gLevelTallyHook = mSavedTally;
        for (ShrapnelParticle &particle : gShrapnel)
            particle.shape = SHRAPNEL_FREE;
        gSimulateLag = 0;
        gInterlude = 0;
        gLevelState = 0;
        gLives = mSavedLives;
        gScreenRequest = SCREEN_NONE;
        ThingWorld::TearDown ();
    }

    // Level 0's interlude record, spawning every `period` steps.
    static void setInterludeRecord (int period)
    {
        int *w = gPlayDefs[6].words;
        // Clears the whole record first, so the words not set below read 0 whatever an earlier
        // call or the loaded tables left there.
        std::memset (w, 0, sizeof gPlayDefs[6].words);
        w[0] = HUNDREDS_SOUND;
        w[1] = TYPE_A;
        w[2] = 7;
        w[4] = 5;
        w[5] = TYPE_B;
        w[6] = 8;
        w[8] = 5;
        w[10] = LAST_HUNDRED_SOUND;
        w[12] = 40;
        w[13] = 80;
        w[14] = period;
        // Words 15 and 16 are taken off the crossing positions by half: 24 moves type A 12 to the
        // left, and 30 moves type B 15.
        w[15] = 24;
        w[16] = 30;
        heldAct (SPAWN_ACT);
        gTacts[TYPE_A].spawnAct = SPAWN_ACT;
        gTacts[TYPE_B].spawnAct = SPAWN_ACT;
        for (int slot : { HUNDREDS_SOUND, LAST_HUNDRED_SOUND, CHAIN_SOUND })
            giveSample (slot);
    }

    static int countType (int type)
    {
        // Walks the whole table, not just up to gThingHighWater, and tests the state as well as
        // the type, because a slot with state -1 is free whatever type it still holds.
        int n = 0;
        for (const Thing &thing : gThings)
            n += thing.state != -1 && thing.type == type;
        return n;
    }

    static void makeLiveThings (int first, int count)
    {
        for (int slot = first; slot < first + count; slot++)
            placeThing (slot);
    }

    // Steps until the interlude has ended (at most 1,000).
    static int runInterlude ()
    {
        int steps = 0;
        // The counter drops by one a step, and the limit keeps an interlude that fails to end from
        // hanging the test. From 600 the callers expect 599 steps, since the step that starts at 2
        // already ends it at 0.
        while (gInterlude > 0 && steps < 1000)
        {
            updateLevel ();
            steps++;
        }
        return steps;
    }

    PlayDef mSavedPlayDefs[MAX_PLAY_DEFS];
    void (*mSavedTimer) (void (*) (), long) = nullptr;
    ScreenRequest (*mSavedTally) () = nullptr;
    int mSavedLives = 0;
};

TEST_F (LevelUpkeepTest, theLoopBoundsFollowTheHighestRecordsInUse)
{
    struct Case
    {
        int slot;        // -1 none
        int particle;    // -1 none
        int thingMark, particleMark;
    };
    // The thing bound is the highest slot plus 63, capped at 4096: slot 100 gives 163 and slot
    // 4095 gives 4096. The particle bound is the highest index plus 15, capped at 2048. Empty
    // tables give 64 and 16, so particle 0 alone gives 15, one less than an empty pool.
    const Case cases[] = {
        { -1, -1, 64, 16 },  { 1, 0, 64, 15 },        { 2, 1, 65, 16 },
        { 100, 500, 163, 515 }, { 4033, 2033, 4096, 2048 }, { 4095, 2047, 4096, 2048 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.slot << " " << c.particle);
        clearThingTable ();
        for (ShrapnelParticle &particle : gShrapnel)
            particle.shape = SHRAPNEL_FREE;
        if (c.slot >= 0)
            placeThing (c.slot);
        if (c.particle >= 0)
            gShrapnel[c.particle].shape = 1;
        // 7 is none of the expected bounds, so a step that left the old value in place would fail.
        gThingHighWater = 7;
        gShrapnelHighWater = 7;
        updateLevel ();
        EXPECT_EQ (gThingHighWater, c.thingMark);
        EXPECT_EQ (gShrapnelHighWater, c.particleMark);
    }
}

TEST_F (LevelUpkeepTest, transitionsRun172StepsAndOnlyStageEndAndTimeOutReachTheTally)
{
    struct Case
    {
        int type;
        int tallies;
        int typeAfter;
    };
    // Type 2 is the one whose type changes when it runs out: it becomes 0. The other types keep
    // their value, and types 1 and 3 call the tally once.
    const Case cases[] = { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 0, 0 }, { 3, 1, 3 }, { 4, 0, 4 } };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.type);
        gTallies = 0;
        gTransitionType = c.type;
        gTransition = TRANSITION_START;
        gTransitionBlink = 0;
        int steps = 0;
        while (gTransition >= TRANSITION_END && steps < 1000)
        {
            // Checked before the step, so a tally in one of the first 171 steps fails here and a
            // correct one can fall only in the last.
            EXPECT_EQ (gTallies, 0) << steps;
            updateLevel ();
            steps++;
        }
        EXPECT_EQ (steps, 172);
        EXPECT_EQ (gTallies, c.tallies);
        EXPECT_EQ (gTransitionType, c.typeAfter);
        // The blink goes up by 2 a step and wraps at 60: 172 steps make 344, which leaves 44.
        EXPECT_EQ (gTransitionBlink, (2 * 172) % 60);
        updateLevel ();
        EXPECT_EQ (gTallies, c.tallies) << "a transition that has run out stays out";
    }
}

// The game that is ending when the stage-end transition runs out goes on to
// the menus: a tally would start the next stage and bring it back.
TEST_F (LevelUpkeepTest, aClosingTransitionReachesTheTallyOnlyWhileTheGameGoesOn)
{
    struct Case
    {
        const char *name;
        int type, levelState, lives;
        int tallies;
    };
    // A level state of 0 lets the tally through. A positive count does so while at least one life
    // is left. A negative count blocks it even with 2 lives, and the continue prompt blocks it
    // too.
    const Case cases[] = {
        { "in play", TRANSITION_STAGE_END, 0, 3, 1 },
        { "destroyed, lives left", TRANSITION_STAGE_END, 40, 1, 1 },
        { "destroyed, lives never lost", TRANSITION_STAGE_END, 99, 100, 1 },
        { "destroyed, no life left", TRANSITION_STAGE_END, 1, 0, 0 },
        { "destroyed, lives below 0", TRANSITION_STAGE_END, 40, -1, 0 },
        { "continue prompt", TRANSITION_STAGE_END, LEVEL_STATE_CONTINUE, 0, 0 },
        { "game-over count begins", TRANSITION_STAGE_END, -2, 0, 0 },
        { "game-over count, lives left", TRANSITION_STAGE_END, -200, 2, 0 },
        { "time-out, destroyed, lives left", TRANSITION_TIME_OUT, 40, 1, 1 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.name);
        gTallies = 0;
        gTransitionType = c.type;
        // The last value that still counts as running, so one updateLevel runs the transition out
        // without the 171 steps before it.
        gTransition = TRANSITION_END;
        gLevelState = c.levelState;
        gLives = c.lives;
        updateLevel ();
        EXPECT_EQ (gTallies, c.tallies);
        EXPECT_LT (gTransition, TRANSITION_END) << "the transition has run out";
        EXPECT_EQ (gLevelState, c.levelState) << "the upkeep leaves the count to the ship";
        updateLevel ();
        EXPECT_EQ (gTallies, c.tallies) << "and stays out";
    }
}

// The stage end flies the ship up 3 a step with the climbing exhaust; the
// other transitions leave it. Every upkeep step counts the sound cooldowns down.
TEST_F (LevelUpkeepTest, theStageEndClimbsTheShipAndEachStepCountsTheSoundCooldownsDown)
{
    for (int type : { TRANSITION_STAGE_START, TRANSITION_STAGE_END, TRANSITION_BOSS_WARNING, TRANSITION_TIME_OUT,
                      TRANSITION_BOSS_DOWN })
    {
        SCOPED_TRACE (type);
        gTransitionType = type;
        gTransition = TRANSITION_START;
        gPlayerY = 256.0f;
        // A value other than the 20 that the stage end writes, so both the write and its absence
        // in the other types can be seen.
        gBankCounter = -10;
        // Ten steps stay well short of the 172 a transition takes, so no tally interferes. The
        // stage end brings the ship from 256 to 226, and whole numbers of this size are exact in a
        // float, which allows the plain equality.
        for (int step = 1; step <= 10; step++)
        {
            updateLevel ();
            const bool climbs = type == TRANSITION_STAGE_END;
            ASSERT_EQ (gPlayerY, climbs ? 256.0f - 3 * step : 256.0f) << step;
            ASSERT_EQ (gBankCounter, climbs ? 20 : -10) << step;
        }
    }

    gTransition = TRANSITION_OVER;
    clearSoundCooldowns ();
    // The first and last entries are among those set, so a countdown that missed an end of the
    // table would show.
    gSoundCooldowns[0] = 1;
    gSoundCooldowns[7] = SOUND_COOLDOWN_STEPS;
    gSoundCooldowns[MAX_SAMPLES - 1] = 5;
    // A cooldown of 1 reaches 0 and stays there, SOUND_COOLDOWN_STEPS is used up after two steps,
    // and 5 is down to 2 after three.
    const std::vector<std::vector<int>> after = { { 0, 1, 4 }, { 0, 0, 3 }, { 0, 0, 2 } };
    for (const std::vector<int> &expected : after)
    {
        updateLevel ();
        EXPECT_EQ ((std::vector<int> { gSoundCooldowns[0], gSoundCooldowns[7], gSoundCooldowns[MAX_SAMPLES - 1] }),
                   expected);
    }
    EXPECT_EQ (gSoundCooldowns[1], 0) << "none goes below 0";

    // The step that hands over to the tally ends there.
    gSoundCooldowns[7] = SOUND_COOLDOWN_STEPS;
    gTransitionType = TRANSITION_STAGE_END;
    gTransition = TRANSITION_END;
    updateLevel ();
    EXPECT_EQ (gTallies, 1);
    // The cooldown keeps its full value because the countdown comes after the hand-over, which
    // cuts the step short.
    EXPECT_EQ (gSoundCooldowns[7], SOUND_COOLDOWN_STEPS);
}

TEST_F (LevelUpkeepTest, aPeriodOf50SpawnsTwelvePairsAndMassacreDoublesThem)
{
    setInterludeRecord (50);
    for (int mode : { GAME_MODE_ORIGINAL, GAME_MODE_MASSACRE })
    {
        SCOPED_TRACE (mode);
        clearThingTable ();
        gGameMode = mode;
        gInterlude = 600;
        const int copies = mode == GAME_MODE_MASSACRE ? 2 : 1;
        std::vector<int> spawnedAt;
        int seen = 0;
        // Stops before the counter can reach 0, and the break below covers the step that ends the
        // interlude: its end destroys the crossing things, so counting them there would look like
        // a negative spawn.
        while (gInterlude > 1)
        {
            // Read before the step, because the spawn goes by the counter's value on entry. The
            // first pair therefore belongs to 600, not 599.
            const int v = gInterlude;
            updateLevel ();
            if (gInterlude == 0)
                break;
            const int count = countType (TYPE_A) + countType (TYPE_B);
            if (count != seen)
                spawnedAt.push_back (v);
            EXPECT_EQ (count - seen, count != seen ? 2 * copies : 0) << v;
            seen = count;
        }
        EXPECT_EQ (spawnedAt, (std::vector<int> { 600, 550, 500, 450, 400, 350, 300, 250, 200, 150, 100, 50 }));
        EXPECT_EQ (seen, 24 * copies);
    }
}

TEST_F (LevelUpkeepTest, crossingThingsTakeTwoThirdsOfTheirWayAcrossAndTheirFiringWords)
{
    setInterludeRecord (50);
    gGameMode = GAME_MODE_MASSACRE;
    // A multiple of the period of 50, so the single step below spawns at once. Type A lands at
    // 366.67 - 12 = 354.67 and type B, which goes by the 50 already elapsed of 600, at 33.33 - 15
    // = 18.33.
    gInterlude = 550;
    updateLevel ();
    struct Expected
    {
        int type;
        float x, y, dy;
        int shot;
    };
    // v = 550: A at 2/3 x 550 - 24 / 2, B at 2/3 x 50 - 30 / 2; the copies 1.125 times as fast.
    const Expected expected[] = {
        { TYPE_A, (float) (2.0 * 550 / 3.0 - 12), 40, 2.0f, 7 },  { TYPE_A, (float) (2.0 * 550 / 3.0 - 12), 40, 2.25f, 7 },
        { TYPE_B, (float) (2.0 * 50 / 3.0 - 15), 80, 1.0f, 8 },   { TYPE_B, (float) (2.0 * 50 / 3.0 - 15), 80, 1.125f, 8 },
    };
    int found = 0;
    for (int slot = 0; slot < MAX_THINGS; slot++)
    {
        const Thing &thing = gThings[slot];
        if (thing.state == -1)
            continue;
        // Stops before a fifth thing would read past the four expected entries. The entries are
        // matched in slot order, so each original must lie before its faster copy and type A
        // before type B.
        ASSERT_LT (found, 4);
        const Expected &e = expected[found++];
        SCOPED_TRACE (slot);
        EXPECT_EQ (thing.type, e.type);
        // Thirds have no exact float value, so x is compared with a tolerance. The speeds 2.25 and
        // 1.125 are exact and can be compared outright.
        EXPECT_FLOAT_EQ (thing.x, e.x);
        EXPECT_EQ (thing.y, e.y);
        EXPECT_EQ (thing.dx, 0.0f);
        EXPECT_EQ (thing.dz, 0.0f);
        EXPECT_EQ (thing.dy, e.dy);
        EXPECT_EQ (thing.rotatedVelocity, 1);
        EXPECT_EQ (thing.shot, e.shot);
        EXPECT_EQ (thing.cycleShot, e.shot);
        EXPECT_EQ (thing.fireTimer, 0);
        EXPECT_EQ (thing.fireDelay, 2);
        EXPECT_EQ (thing.repeatCount, 0);
        EXPECT_EQ (thing.cyclePause, 2);
        EXPECT_EQ (thing.act, SPAWN_ACT);
        EXPECT_EQ (thing.hitPoints, 5.0f);
        EXPECT_EQ (thing.creationParam, 0);
    }
    EXPECT_EQ (found, 4);
}

TEST_F (LevelUpkeepTest, aSpawnPeriodOfZeroOrLessSpawnsNothingAndTheInterludeStillEnds)
{
    // Zero cannot be used as a divisor, and a plain remainder test would accept -50, since 600 %
    // -50 is 0 in C++. Both must count as no spawning, while the counter runs on to its end.
    for (int period : { 0, -50 })
    {
        SCOPED_TRACE (period);
        setInterludeRecord (period);
        clearThingTable ();
        gInterlude = 600;
        EXPECT_EQ (runInterlude (), 599);
        EXPECT_EQ (countType (TYPE_A) + countType (TYPE_B), 0);
    }
}

TEST_F (LevelUpkeepTest, theInterludePlaysItsSoundsAndItsEndFreesTheWorldItFroze)
{
    setInterludeRecord (50);
    gPlaySampleHook = logSample;
    Thing &frozen = placeThing (3);
    frozen.frozen = 1;
    placeThing (4);                               // not frozen, cull 0: destroyed at the end
    gTdefs[2].strictCull = 1;
    placeThing (5, 2);                            // strictly culled: left alone
    gShrapnel[9].shape = 1;
    gScriptEntries[SCRIPT_BOSS_MUSIC_ROW].next = SCRIPT_SOUND_ROW;
    gScriptEntries[SCRIPT_SOUND_ROW].command = SCRIPT_SOUND;
    gScriptEntries[SCRIPT_SOUND_ROW].args[0] = CHAIN_SOUND;
    gScriptEntries[SCRIPT_SOUND_ROW].args[1] = 77;
    gInterlude = 600;
    // Drops what the set-up may have logged, so the list below holds just the interlude's own
    // sounds.
    engineEvents ().clear ();

    EXPECT_EQ (runInterlude (), 599);
    const std::string hundreds = "sound " + std::to_string (HUNDREDS_SOUND) + " 128";
    const std::string last = "sound " + std::to_string (LAST_HUNDRED_SOUND) + " 128";
    // The hundreds from 600 down to 200 account for five sounds and 100 for the different one. One
    // more of the first kind follows, and the linked script row comes last, with its own 77 in
    // place of 128.
    EXPECT_EQ (eventsNamed ("sound"), (std::vector<std::string> { hundreds, hundreds, hundreds, hundreds, hundreds,
                                                                  last, hundreds, "sound 5 77" }));
    EXPECT_EQ (gThings[3].state, 0);
    EXPECT_EQ (gThings[3].frozen, 0);
    EXPECT_EQ (gThings[4].state, -1);
    EXPECT_EQ (gThings[5].state, 0);
    EXPECT_EQ (countType (TYPE_A) + countType (TYPE_B), 0) << "the crossing things go with the interlude";
    EXPECT_EQ (gShrapnel[9].shape, SHRAPNEL_FREE);
    // The end rewrites this row's command before running the chain from it, which is why both the
    // bullet cancel and the sound row linked behind it take effect.
    EXPECT_EQ (gScriptEntries[SCRIPT_BOSS_MUSIC_ROW].command, SCRIPT_BULLET_CANCEL);
    EXPECT_EQ (gHoldFire, 180) << "the bullet cancel ran";
    EXPECT_EQ (gInterlude, 0);
}

TEST_F (LevelUpkeepTest, theInterludeWaitsOutTheContinuePrompt)
{
    setInterludeRecord (50);
    gInterlude = 600;
    gLevelState = LEVEL_STATE_CONTINUE;
    // Called directly, without the rest of the upkeep. At 600 a pair would be due, so the held
    // counter and the missing things both show that the prompt stops it.
    updateInterlude ();
    EXPECT_EQ (gInterlude, 600);
    EXPECT_EQ (countType (TYPE_A), 0);
}

// Only the installed timer rate changes; gFps and the step counts stay.
TEST_F (LevelUpkeepTest, simulateLagInstallsTheRateOfTheLoadOnlyWhenItChanges)
{
    gSimulateLag = 1;
    struct Case
    {
        int things;       // live things in slots 10 up
        int mode;
        uint32_t frameCounter;
        int lagRate;      // gLagRate after the step
        long installed;   // the timer units installed at the step, 0 none
    };
    // The rows build on one another: the row at 160 installs nothing because the row at 140
    // already installed 40. The rates fit one off 60 for every 35 things, with a floor of 35, or
    // 45 in GAME_MODE_CANCEL: 700 things give 60 - 20 = 40, and 100 give 60 - 2 = 58.
    const Case cases[] = {
        { 700, 0, 120, 0, 0 },          // not after step 120 yet
        { 700, 0, 130, 0, 0 },          // not a multiple of 20
        { 700, 0, 140, 40, TIMER_UNITS_PER_SECOND / 40 },
        { 700, 0, 160, 40, 0 },         // the same rate is not installed again
        { 1000, 0, 180, 35, TIMER_UNITS_PER_SECOND / 35 },
        { 1000, GAME_MODE_CANCEL, 200, 45, TIMER_UNITS_PER_SECOND / 45 },
        { 100, GAME_MODE_CANCEL, 220, 58, TIMER_UNITS_PER_SECOND / 58 },
        { 0, 0, 240, 60, TIMER_UNITS_PER_SECOND / 60 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.things << " at " << c.frameCounter);
        clearThingTable ();
        makeLiveThings (10, c.things);
        gGameMode = c.mode;
        gFrameCounter = c.frameCounter;
        gInstalledUnits.clear ();
        updateLevel ();
        EXPECT_EQ (gLagRate, c.lagRate);
        EXPECT_EQ (gInstalledUnits, c.installed ? std::vector<long> { c.installed } : std::vector<long> {});
        EXPECT_EQ (gFps, 60);
        EXPECT_EQ (gFrameCounter, c.frameCounter);
    }
}

TEST_F (LevelUpkeepTest, simulateLagCountsOnlyUnfrozenThingsOutsideChains)
{
    gSimulateLag = 1;
    makeLiveThings (10, 1400);
    // Slots 10 to 709 are frozen and 710 to 1059 sit in chains, which leaves 350 to count. That
    // takes 10 off 60, whereas counting the whole 1,400 would push the rate down to its floor of
    // 35.
    for (int slot = 10; slot < 710; slot++)
        gThings[slot].frozen = 1;
    for (int slot = 710; slot < 1060; slot++)
        gThings[slot].chainEnd = 3;
    gFrameCounter = 140;
    updateLevel ();
    EXPECT_EQ (gLagRate, 50) << "350 counted of 1,400";
}

// A new stage installs the timer at gFps and says so, so the next lag
// step puts the lag rate back rather than keeping the stage's 60.
TEST_F (LevelUpkeepTest, aRateInstalledAtGFpsByAStageStartIsReplacedByTheLagRate)
{
    gSimulateLag = 1;
    makeLiveThings (10, 700);
    gFrameCounter = 140;
    updateLevel ();
    // gLagRate still says 40 here, so the decision to install must compare with gInstalledRate.
    // Going by gLagRate would see no change and leave the timer at 60.
    gInstalledRate = 60;   // as startLevel and the tally leave it after installing at gFps
    gFrameCounter = 160;
    updateLevel ();
    gFrameCounter = 180;
    updateLevel ();
    // Two installs from three lag steps: the first at 140, the second at 160 after the reset, and
    // none at 180 because 40 is already in place.
    EXPECT_EQ (gInstalledUnits,
               (std::vector<long> { TIMER_UNITS_PER_SECOND / 40, TIMER_UNITS_PER_SECOND / 40 }));
    EXPECT_EQ (gInstalledRate, 40);
}

TEST_F (LevelUpkeepTest, simulateLagOffInstallsNothing)
{
    makeLiveThings (10, 1000);
    // Covers the multiples of 20 from 140 to 380, where 1,000 things would bring the rate down to
    // 35 if SetUp had not left gSimulateLag at 0.
    for (uint32_t step = 100; step < 400; step++)
    {
        gFrameCounter = step;
        updateLevel ();
    }
    EXPECT_TRUE (gInstalledUnits.empty ());
    EXPECT_EQ (gLagRate, 0);
}

}
