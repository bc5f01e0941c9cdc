// The "Arcade" course played headless as a new game: level A with fire held
// while the ship weaves from side to side, its tally skipped by fire, and the
// first step of level B. One logic hash a step, the same with a frame drawn
// after every step or none and with Simulate Lag on or off, step for step as
// the committed trace; Simulate Lag's timer rates follow its rule.
#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/controls.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "common/things.h"
#include "common/timing.h"
#include "frontend/screen_loop.h"
#include "frontend/tally.h"
#include "services/input.h"
#include "services/ticks.h"
#include "session/headless_runner.h"
#include "session/level_upkeep.h"
#include "session/new_game.h"
#include "tests/session/sample_game.h"
#include "tests/session/traces.h"

namespace {

constexpr int MOST_STEPS = 40000;      // far beyond level A's end, its time-out included
constexpr int WEAVE_STEPS = 90;        // steps to each side
constexpr int LOGIC_RATE = 60;
constexpr long TIMER_UNITS_PER_SECOND = 1193181;
const char *const COURSE_TRACE = "courseA.trace";
const int LEVEL_A = COURSE_STAGE_LEVELS[COURSE_ARCADE][0];
const int LEVEL_B = COURSE_STAGE_LEVELS[COURSE_ARCADE][1];

// Simulate Lag's rule: past step 120, every 20th step, the rate falls by one
// for every 35 things moving on their own, to no less than 35.
constexpr uint32_t LAG_FIRST_STEP = 120;
constexpr uint32_t LAG_PERIOD = 20;
constexpr int LAG_THINGS_PER_STEP_DOWN = 35;
constexpr int LAG_LOWEST_RATE = 35;

int lagThings ()
{
    int count = 0;
    for (const Thing &thing : gThings)
        count += thing.state != -1 && thing.frozen == 0 && thing.chainEnd == -1;
    return count;
}

int lagRateFor (int things)
{
    return std::max (LAG_LOWEST_RATE, LOGIC_RATE - things / LAG_THINGS_PER_STEP_DOWN);
}

bool lagLooksAt (uint32_t frameCounter)
{
    return frameCounter > LAG_FIRST_STEP && frameCounter % LAG_PERIOD == 0;
}

// Fire held all along; the ship goes left for half a leg, then right and left
// by turns, so it sweeps the screen around its start.
uint8_t weavingWithFire (int step)
{
    const int side = (step + WEAVE_STEPS / 2) / WEAVE_STEPS % 2 ? CONTROL_RIGHT : CONTROL_LEFT;
    return (uint8_t) (1 << CONTROL_FIRE | 1 << side);
}

struct TimerInstall
{
    long units;
    int step;                // the run's step, -1 before the first
    uint32_t frameCounter;   // as the step saw it
    int lagThings;           // the things Simulate Lag counts, then
    bool stageRate;          // from a stage start or the tally
};

std::vector<TimerInstall> gInstalls;
int gStep = -1;
bool gInTally;

void recordTimerInstall (void (*) (), long units)
{
    gInstalls.push_back ({ units, gStep, gFrameCounter, lagThings (), gInTally || gStep < 0 });
}

struct TallyVisit
{
    int calls;
    ScreenRequest result;
    uint32_t scoreBefore;
    uint32_t scoreAfter;
};

TallyVisit gTally;

ScreenRequest skipTallyByFire ()
{
    gTally.calls++;
    gTally.scoreBefore = gScore;
    gInTally = true;
    gTally.result = runTallySkippedByFire ();
    gInTally = false;
    gTally.scoreAfter = gScore;
    return gTally.result;
}

struct CourseRun
{
    LogicTrace hashes;
    std::vector<uint32_t> frameCounters;   // gFrameCounter before each step
    std::vector<int> lagRates;             // gLagRate after each step
    int tallyStep = -1;                    // the step whose upkeep ran the tally
    int stepsOffRate = 0;                  // steps after which gFps was not 60
    int mostEnemyBullets = 0;              // the rest before the tally
    int scoreRises = 0;
    int itemSteps = 0;                     // steps in which the combo or the shield stock rose
};

class CourseRunTest : public SampleGameTest
{
protected:
    void SetUp () override
    {
        mSavedTally = gLevelTallyHook;
        mSavedTimer = gInstallTimerHook;
        mSavedControlType = gControlType;
        gLevelTallyHook = skipTallyByFire;
        gInstallTimerHook = recordTimerInstall;
        gControlType = CONTROL_TYPE_KEYBOARD;
        setUpArcadeNewGame ();
    }

    void TearDown () override
    {
        gLevelTallyHook = mSavedTally;
        gInstallTimerHook = mSavedTimer;
        gControlType = mSavedControlType;
        gSimulateLag = 0;
        releaseAllKeys ();
    }

    // A new game from level A with lives enough to reach its end, to the
    // first step after the tally (or the step that leaves the game).
    static CourseRun playCourse (int framesPerStep)
    {
        CourseRun run;
        gInstalls.clear ();
        gTally = TallyVisit {};
        gStep = -1;
        startHeadlessLevel (LEVEL_A);
        gLives = 100;
        for (int step = 0; step < MOST_STEPS; step++)
        {
            const uint32_t score = gScore;
            const int combo = gCombo;
            const int shields = gShieldStock;
            gStep = step;
            run.frameCounters.push_back (gFrameCounter);
            const uint8_t control = weavingWithFire (step);
            LogicHash hash {};
            const int ran = runHeadlessSteps (&control, 1, framesPerStep, &hash);
            EXPECT_EQ (ran, 1) << "step " << step;
            run.hashes.push_back (hash);
            run.lagRates.push_back (gLagRate);
            run.stepsOffRate += gFps != LOGIC_RATE;
            if (run.tallyStep >= 0 || ran != 1)
                break;
            if (gTally.calls > 0)
            {
                run.tallyStep = step;
                if (gScreenRequest != SCREEN_NONE)
                    break;
                continue;
            }
            int enemyBullets = 0;
            for (const Thing &thing : gThings)
                enemyBullets += thing.state >= 0 && thing.tdef && thing.tdef->enemyBullet;
            run.mostEnemyBullets = std::max (run.mostEnemyBullets, enemyBullets);
            run.scoreRises += gScore > score;
            run.itemSteps += gCombo > combo || gShieldStock > shields;
        }
        gStep = -1;
        return run;
    }

    ScreenRequest (*mSavedTally) () = nullptr;
    void (*mSavedTimer) (void (*) (), long) = nullptr;
    int mSavedControlType = 0;
};

TEST_F (CourseRunTest, aRunDrawnEveryStepReachesTheTallyAndGivesTheCommittedTrace)
{
    const CourseRun run = playCourse (1);
    ASSERT_EQ (gTally.calls, 1) << "no tally within " << run.hashes.size () << " steps";
    EXPECT_EQ (gTally.result, SCREEN_NONE);
    if (gTally.result == SCREEN_NONE)
    {
        // The tally started level B, and its first step has run.
        EXPECT_EQ ((int) run.hashes.size (), run.tallyStep + 2);
        EXPECT_EQ (gStageIndex, 1);
        EXPECT_EQ (gLevelId, LEVEL_B);
        EXPECT_EQ (gScreenRequest, SCREEN_NONE);
    }
    else
    {
        EXPECT_EQ ((int) run.hashes.size (), run.tallyStep + 1);
    }
    EXPECT_EQ (run.stepsOffRate, 0);
    keepTrace (COURSE_TRACE, run.hashes);
    expectTraced (COURSE_TRACE, run.hashes, true);
}

TEST_F (CourseRunTest, aRunWithNoFrameDrawnAndOtherClockSeedsGivesTheCommittedTrace)
{
    srand (987654);
    gRandomSeed = 12345;
    const CourseRun run = playCourse (0);
    EXPECT_EQ (gTally.calls, 1);
    expectTraced (COURSE_TRACE, run.hashes, true);
}

// Simulate Lag paces the steps through the timer alone: the same steps, gFps
// untouched, and a new rate installed exactly when the rule's rate changes.
TEST_F (CourseRunTest, simulateLagChangesOnlyTheTimerRate)
{
    gSimulateLag = 1;
    const CourseRun run = playCourse (2);
    ASSERT_EQ (gTally.calls, 1);
    EXPECT_EQ (run.stepsOffRate, 0);
    expectTraced (COURSE_TRACE, run.hashes, true);

    std::vector<TimerInstall> lagInstalls;
    for (const TimerInstall &install : gInstalls)
    {
        if (install.stageRate)
            EXPECT_EQ (install.units, TIMER_UNITS_PER_SECOND / LOGIC_RATE) << "step " << install.step;
        else
            lagInstalls.push_back (install);
    }
    EXPECT_FALSE (lagInstalls.empty ()) << "never 35 things at once";

    // Every rate installed is the rule's for what moved then, and it is
    // installed on the steps the rule looks at, whenever it differs from the
    // last rate installed, the stage's own included.
    int installed = LOGIC_RATE;
    size_t next = 0;
    for (size_t step = 0; step < run.hashes.size (); step++)
    {
        const int chosen = run.lagRates[step];
        if ((int) step == run.tallyStep)
        {
            installed = LOGIC_RATE;
            continue;
        }
        const bool looked = lagLooksAt (run.frameCounters[step]);
        if (!looked && step > 0)
        {
            EXPECT_EQ (chosen, run.lagRates[step - 1]) << "step " << step;
        }
        const bool expected = looked && chosen != installed;
        const bool made = next < lagInstalls.size () && lagInstalls[next].step == (int) step;
        ASSERT_EQ (made, expected) << "step " << step << ", rate " << chosen << " after " << installed;
        if (!made)
            continue;
        const TimerInstall &install = lagInstalls[next++];
        EXPECT_EQ (chosen, lagRateFor (install.lagThings)) << "step " << step;
        EXPECT_EQ (install.units, TIMER_UNITS_PER_SECOND / chosen) << "step " << step;
        installed = chosen;
    }
    EXPECT_EQ (next, lagInstalls.size ());
}

TEST_F (CourseRunTest, theShipShootsEnemiesThatFireAndTakesTheirItems)
{
    const CourseRun run = playCourse (0);
    ASSERT_EQ (gTally.calls, 1);
    EXPECT_GT (run.mostEnemyBullets, 0) << "no enemy fired";
    EXPECT_GT (run.scoreRises, 0) << "the score never rose";
    EXPECT_GT (run.itemSteps, 0) << "no item was taken";
    EXPECT_GT (gTally.scoreAfter, gTally.scoreBefore) << "the tally added no bonus";
}


// A demo replays on a fresh program what was recorded after other games, so
// a stage must start the same whatever the game before it left behind.
TEST_F (CourseRunTest, aStageStartsTheSameAfterAnyEarlierGame)
{
    const int STEPS = 40;
    auto stageHashes = [] (int level, int steps) {
        startHeadlessLevel (level);
        gLives = 100;
        LogicTrace hashes (steps);
        std::vector<uint8_t> controls (steps);
        for (int step = 0; step < steps; step++)
            controls[step] = weavingWithFire (step);
        EXPECT_EQ (runHeadlessSteps (controls.data (), steps, 0, hashes.data ()), steps);
        return hashes;
    };
    const int LEVEL_B = COURSE_STAGE_LEVELS[COURSE_ARCADE][1];
    const int LEVEL_E = COURSE_STAGE_LEVELS[COURSE_EX][0];
    // Level A loads more layers and tile rows than the others and rewrites
    // tables as it plays; level B's tile list is a list of its own.
    for (int measured : {LEVEL_E, LEVEL_B})
    {
        setUpArcadeNewGame ();
        const LogicTrace first = stageHashes (measured, STEPS);
        for (int level : {LEVEL_A, LEVEL_B, LEVEL_E})
        {
            stageHashes (level, level == LEVEL_A ? 3000 : 600);
            setUpArcadeNewGame ();
            const LogicTrace again = stageHashes (measured, STEPS);
            const std::string difference = traceDifference (first, again, true);
            EXPECT_EQ (difference, "") << "level " << measured << " after level " << level << " departs at " << difference;
        }
    }
}

}
