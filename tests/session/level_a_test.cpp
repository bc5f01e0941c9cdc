// Level A of the sample archive played headless from its start to its end
// row: what the script makes happen, and the same logic hashes however the
// frames, the clock and pauses fall, step for step as the committed trace.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "common/things.h"
#include "common/timing.h"
#include "services/archive.h"
#include "services/input.h"
#include "services/sprite_list.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "services/tile_list.h"
#include "services/sound.h"
#include "session/headless_runner.h"
#include "session/level_upkeep.h"
#include "session/logic_hash.h"
#include "session/map_layers.h"
#include "tests/session/sample_game.h"
#include "tests/session/traces.h"

namespace {

constexpr int LEVEL_A = 0;
constexpr int MOST_STEPS = 40000;        // far beyond the stage's end
constexpr int DRAWN_STEPS = 2400;
constexpr int AGAIN_STEPS = 600;
constexpr int BOSS_TYPE = 75;
const std::set<int> WAVE_TYPES = { 70, 72, 73, 74 };
const std::set<int> EXPLOSION_TYPES = { 80, 81 };

int gTallyRequests;

ScreenRequest countTallyRequest ()
{
    gTallyRequests++;
    return SCREEN_MAIN_MENU;
}

void releaseBitmap (BITMAP *&bitmap)
{
    if (bitmap)
        destroy_bitmap (bitmap);
    bitmap = nullptr;
}

// A new game on level A with lives enough that no ship lost ends it before
// the tally (the controls do not dodge).
void startLevelA ()
{
    startHeadlessLevel (LEVEL_A);
    gLives = 100;
}

class LevelATest : public SampleGameTest
{
protected:
    void SetUp () override
    {
        mSavedTally = gLevelTallyHook;
        mSavedTurn = gWaitTurnHook;
        gLevelTallyHook = countTallyRequest;
        gTallyRequests = 0;
        gCourse = 0;
        gBossRush = 0;
        gSingleLevelRun = 0;
        gStageIndex = 0;
        gSkill = 1;
        gGameMode = 0;
        gShipSpeed = 0;
        gDemoRecordState = 0;
        gDemoPlayback = 0;
        gFps = 60;
        for (int n = 0; n < MOST_STEPS; n++)
            mControls.push_back ((uint8_t) ((n * 37 % 256) & ~0x10));   // no fire: fire resumes a pause
    }

    void TearDown () override
    {
        gLevelTallyHook = mSavedTally;
        gWaitTurnHook = mSavedTurn;
        for (int code = 0; code < KEY_MAX; code++)
            key[code] = 0;
    }

    // Hashes against the committed trace, named by the first step that differs;
    // `whole` when they must run to the trace's end.
    static void expectTraced (const LogicTrace &hashes, bool whole)
    {
        ::expectTraced ("levelA.trace", hashes, whole);
    }

    // The stage from its start to the step that asks for the tally.
    LogicTrace play (int framesPerStep)
    {
        startLevelA ();
        LogicTrace hashes (MOST_STEPS);
        const int steps = runHeadlessSteps (mControls.data (), MOST_STEPS, framesPerStep, hashes.data ());
        hashes.resize (steps);
        return hashes;
    }

    std::vector<uint8_t> mControls;
    ScreenRequest (*mSavedTally) () = nullptr;
    void (*mSavedTurn) () = nullptr;
};

TEST_F (LevelATest, theScriptRunsTheStageFromItsStartToTheTally)
{
    startLevelA ();
    std::set<int> typesSeen;
    std::set<int> transitionsRun;
    int bossNamed = 0;
    int shaken = 0;
    int mostThings = 0;
    int step = 0;
    for (; step < MOST_STEPS && gTallyRequests == 0; step++)
    {
        ASSERT_EQ (runHeadlessSteps (&mControls[step], 1, 1, nullptr), 1);
        if (gTransition >= TRANSITION_END)
            transitionsRun.insert (gTransitionType);
        int things = 0;
        for (const Thing &thing : gThings)
            if (thing.state >= 0)
            {
                typesSeen.insert (thing.type);
                things++;
            }
        mostThings = std::max (mostThings, things);
        if (gBossThing >= 0 && gBossThing < MAX_THINGS && gThings[gBossThing].state >= 0
            && gThings[gBossThing].type == BOSS_TYPE)
            bossNamed++;
        shaken += gShake > 0;
    }
    EXPECT_EQ (gTallyRequests, 1) << "after " << step << " steps";
    EXPECT_EQ (gScreenRequest, SCREEN_MAIN_MENU);
    for (int type : WAVE_TYPES)
        EXPECT_TRUE (typesSeen.count (type)) << "wave type " << type;
    for (int type : EXPLOSION_TYPES)
        EXPECT_TRUE (typesSeen.count (type)) << "explosion type " << type;
    EXPECT_TRUE (typesSeen.count (BOSS_TYPE));
    EXPECT_GT (bossNamed, 0) << "the bar never named the boss";
    EXPECT_GT (shaken, 0);
    EXPECT_GE (mostThings, 10) << "waves and their explosions at once";
    EXPECT_TRUE (transitionsRun.count (TRANSITION_STAGE_START));
    EXPECT_TRUE (transitionsRun.count (TRANSITION_BOSS_WARNING));
    EXPECT_TRUE (transitionsRun.count (TRANSITION_STAGE_END));

    // A game played to its end leaves nothing that the next one starts from.
    LogicTrace again (AGAIN_STEPS);
    startLevelA ();
    ASSERT_EQ (runHeadlessSteps (mControls.data (), AGAIN_STEPS, 0, again.data ()), AGAIN_STEPS);
    expectTraced (again, false);
}

// The stage drawn once a step gives the committed trace, and each build
// writes its trace beside it for the test script to compare across builds.
TEST_F (LevelATest, theStageGivesTheCommittedTrace)
{
    const LogicTrace traced = play (1);
    ASSERT_EQ (gTallyRequests, 1);
    keepTrace ("levelA.trace", traced);
    expectTraced (traced, true);
}

TEST_F (LevelATest, noFramesDrawnAndOtherClockSeedsChangeNoStep)
{
    expectTraced (play (0), true);
    srand (987654);
    gRandomSeed = 12345;
    expectTraced (play (0), true);
}

// Three frames a step over the first 40 seconds: past the first shakes, the
// blast and the far layer's effect starting at 20 seconds.
TEST_F (LevelATest, threeFramesDrawnAStepChangeNoStep)
{
    startLevelA ();
    LogicTrace hashes (DRAWN_STEPS);
    ASSERT_EQ (runHeadlessSteps (mControls.data (), DRAWN_STEPS, 3, hashes.data ()), DRAWN_STEPS);
    expectTraced (hashes, false);
}

TEST_F (LevelATest, fiftyPausedStepsChangeNoLogicStep)
{
    // Paused after the first blast and shakes.
    const int pauseAt = 2000;
    startLevelA ();
    LogicTrace logic (pauseAt + 1);
    ASSERT_EQ (runHeadlessSteps (mControls.data (), pauseAt, 0, logic.data ()), pauseAt);
    // P is let go during the wait for its release.
    gWaitTurnHook = [] { key[KEY_P] = 0; };
    key[KEY_P] = 1;
    ASSERT_EQ (runHeadlessSteps (&mControls[pauseAt], 1, 0, &logic[pauseAt]), 1);
    ASSERT_EQ (gPaused, 1);
    const uint8_t held = 0x6f;   // everything but fire, which would resume
    for (int n = 0; n < 50; n++)
        ASSERT_EQ (runHeadlessSteps (&held, 1, 2, nullptr), 1);
    key[KEY_P] = 1;
    ASSERT_EQ (runHeadlessSteps (&held, 1, 0, nullptr), 1);
    ASSERT_EQ (gPaused, 0);
    LogicTrace rest (MOST_STEPS);
    const int more = runHeadlessSteps (&mControls[pauseAt + 1], MOST_STEPS - pauseAt - 1, 0, rest.data ());
    rest.resize (more);
    logic.insert (logic.end (), rest.begin (), rest.end ());
    expectTraced (logic, true);
}


// What drawing advances — a spiral noise effect's counters, or a ship circle's
// timer — moves with the frames drawn, and no logic step sees it.
void expectDrawnCountsChangeNoStep (const std::vector<uint8_t> &controls, bool withShip)
{
    const int steps = 600;
    const int spiralFade = 2;   // a noise effect that counts drawn frames in its words 2 and 3
    const int shipSlot = MAX_PICTURES - 2;
    auto prepare = [&] {
        startLevelA ();
        TileLayerEffect &effect = gTileLayers[0].effect[1];
        effect = TileLayerEffect {};
        effect.type = LAYER_EFFECT_NOISE;
        effect.param[0] = spiralFade;
        effect.param[1] = 40;
        gCircles[gPlayerCircles[0]].timer = 100000;
        // The ship is drawn, and its circles with it, only once it has a picture.
        if (withShip && !gPictures[shipSlot])
            gPictures[shipSlot] = create_bitmap (24, 32);
        if (withShip)
            clear_to_color (gPictures[shipSlot], 15);
        gPlayerPicture = withShip ? shipSlot : 0;
    };
    LogicTrace undrawn (steps);
    LogicTrace drawn (steps);
    prepare ();
    ASSERT_NE (gPlayerCircles[0], -1);
    ASSERT_EQ (runHeadlessSteps (controls.data (), steps, 0, undrawn.data ()), steps);
    prepare ();
    const TileLayerEffect &effect = gTileLayers[0].effect[1];
    const int32_t counterBefore = effect.param[2];
    const int32_t timerBefore = gCircles[gPlayerCircles[0]].timer;
    ASSERT_EQ (runHeadlessSteps (controls.data (), steps, 3, drawn.data ()), steps);
    if (withShip)
        EXPECT_LT (gCircles[gPlayerCircles[0]].timer, timerBefore) << "the ship's circle was not drawn";
    else
        EXPECT_NE (effect.param[2], counterBefore) << "the effect was not drawn";
    for (int n = 0; n < steps; n++)
        ASSERT_EQ (drawn[n], undrawn[n]) << "step " << n;
    releaseBitmap (gPictures[shipSlot]);
    gPlayerPicture = 0;
}

TEST_F (LevelATest, aDrawnEffectCounterAdvancingChangesNoStep)
{
    expectDrawnCountsChangeNoStep (mControls, false);
}

TEST_F (LevelATest, aShipCircleTimerCountedByDrawnFramesChangesNoStep)
{
    expectDrawnCountsChangeNoStep (mControls, true);
}

}
