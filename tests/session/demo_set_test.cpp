// The committed demos (tests/fixtures/demos/, recorded by the game under a
// display with scripts/record-demos.sh) played back headless as the game
// plays them: drawn 0, 1 or 3 frames a step, with Simulate Lag off and on,
// with and without a viewer's pause, their tallies skipped by a live press
// or left to run. Every playback gives the committed trace to its end. The
// sanitizer build plays each demo once drawn and once undrawn.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "common/demo_states.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/timing.h"
#include "frontend/screen_loop.h"
#include "frontend/tally.h"
#include "services/demo_file.h"
#include "services/input.h"
#include "session/demo.h"
#include "session/game_session.h"
#include "session/headless_runner.h"
#include "session/level_upkeep.h"
#include "session/new_game.h"
#include "session/stage_start.h"
#include "tests/session/live_settings.h"
#include "tests/session/sample_game.h"
#include "tests/session/traces.h"
#include "tests/support/scratch_dir.h"

namespace {

using StepHash = decltype (hashDemoStep ());

constexpr int EXPERT = 5;
constexpr int MASTER = 6;
constexpr int VIEWER_PAUSE_STEPS = 45;
constexpr int TALLY_TICKS_AT_ONCE = 64;
constexpr uint8_t EVERY_CONTROL = 0xFF;
constexpr uint8_t ALL_BUT_FIRE = 0xEF;   // fire would end a pause

// The screen modes the demos were recorded in; each replays alike in the other.
constexpr int DOUBLED_800_600 = 0;
constexpr int PLAIN_640_480 = 1;

struct CommittedDemo
{
    const char *name;
    bool crossesStageEnd;   // a tally runs in its playback
    bool endsItsRun;        // its last step ends the run (else the file ends first)
    int screenMode;
};

const CommittedDemo COMMITTED_DEMOS[] = {
    { "demoA", false, false, DOUBLED_800_600 },      { "medium", true, false, PLAIN_640_480 },
    { "advanced", false, false, PLAIN_640_480 },     { "expert", false, false, PLAIN_640_480 },
    { "master", false, false, PLAIN_640_480 },       { "scoreattack", true, true, PLAIN_640_480 },
    { "bossrush", true, false, PLAIN_640_480 },
};

std::string demoPath (const std::string &name)
{
    return std::string (QIV_SOURCE_DIR) + "/tests/fixtures/demos/" + name + ".dmo";
}

std::string traceName (const std::string &name)
{
    return name + ".trace";
}

void writeBytes (const std::string &path, const std::string &bytes)
{
    FILE *file = fopen (path.c_str (), "wb");
    ASSERT_NE (file, nullptr) << path;
    fwrite (bytes.data (), 1, bytes.size (), file);
    fclose (file);
}

struct Playback
{
    int framesPerStep = 1;
    bool simulateLag = false;
    bool viewerPause = false;   // P in the middle of the demo, P again 45 steps on
    bool tallySkipped = false;  // a live press ends each tally, else it runs its course
};

int gTallies;
bool gTallySkipped;

void raiseTicks ()
{
    gTimerTicks = TALLY_TICKS_AT_ONCE;
}

void releaseKeysWhileWaiting ()
{
    releaseAllKeys ();
}

// The real tally, skipped by fire or left to count and wait with no key held.
ScreenRequest runTally ()
{
    gTallies++;
    if (gTallySkipped)
        return runTallySkippedByFire ();
    void (*const idle) () = gFrontEndIdleHook;
    void (*const turn) () = gWaitTurnHook;
    gFrontEndIdleHook = raiseTicks;
    gWaitTurnHook = raiseTicks;
    const ScreenRequest result = runLevelTally ();
    gFrontEndIdleHook = idle;
    gWaitTurnHook = turn;
    return result;
}

// The demo's trace to its end. A playback whose last step ends the run leaves
// for the main menu within that step (the live settings put back, the menu's
// counters reset) where the recording left for the after-game screen, so that
// step's globals are the menu's; every other part of it is compared.
void expectTracedToItsEnd (const CommittedDemo &demo, std::vector<StepHash> hashes)
{
    const std::vector<StepHash> traced = readTrace (committedTracePath (traceName (demo.name)));
    if (demo.endsItsRun && !hashes.empty () && hashes.size () == traced.size ())
        hashes.back ().part[LOGIC_PART_GLOBALS] = traced.back ().part[LOGIC_PART_GLOBALS];
    expectTraced (traceName (demo.name), hashes, true);
}

// A demo played back as "Play a Demo" starts it, in the screen mode it was
// traced in, every live control held (and ignored) but while paused; the
// hash of every step that read a byte, to the step that leaves the game.
std::vector<StepHash> playBack (const std::string &path, int screenMode, const Playback &how)
{
    gScreenMode = screenMode;
    gSimulateLag = how.simulateLag;
    gTallySkipped = how.tallySkipped;
    gDemoPlayback = 1;
    snprintf (gDemoPlayName, sizeof gDemoPlayName, "%s", path.c_str ());
    resetForNewGame ();
    startLevel (gSingleLevelRun ? gStageIndex : gStageLevels[gStageIndex]);
    const long bytes = (long) readWholeFile (path).size ();
    const long pauseAt = bytes / 2;
    bool paused = false;
    std::vector<StepHash> hashes;
    for (long step = 0; step < bytes + VIEWER_PAUSE_STEPS + 2 && gScreenRequest == SCREEN_NONE; step++)
    {
        const long read = gDemoStepCount;
        if (how.viewerPause && !paused && read == pauseAt)
        {
            key[KEY_P] = 1;
            runHeadlessSteps (&EVERY_CONTROL, 1, how.framesPerStep, nullptr);
            releaseAllKeys ();
            hashes.push_back (hashDemoStep ());
            paused = true;
            EXPECT_EQ (gPaused, 1);
            for (int n = 0; n < VIEWER_PAUSE_STEPS; n++)
                runHeadlessSteps (&ALL_BUT_FIRE, 1, how.framesPerStep, nullptr);
            EXPECT_EQ (gDemoStepCount, read + 1) << "a paused step read a byte";
            key[KEY_P] = 1;
            runHeadlessSteps (&ALL_BUT_FIRE, 1, how.framesPerStep, nullptr);
            releaseAllKeys ();
            EXPECT_EQ (gPaused, 0);
            continue;
        }
        runHeadlessSteps (&EVERY_CONTROL, 1, how.framesPerStep, nullptr);
        if (gDemoStepCount != read)
            hashes.push_back (hashDemoStep ());
    }
    gSimulateLag = 0;
    return hashes;
}

class CommittedDemoTest : public SampleGameTest
{
protected:
    void SetUp () override
    {
        mTally = gLevelTallyHook;
        mTurn = gWaitTurnHook;
        mScreenMode = gScreenMode;
        gLevelTallyHook = runTally;
        gWaitTurnHook = releaseKeysWhileWaiting;
        gTallies = 0;
        releaseAllKeys ();
        setUpArcadeNewGame ();
        setOddLiveSettings ();
    }

    void TearDown () override
    {
        closeDemoFile ();
        gDemoPlayback = 0;
        gDemoRecordState = DEMO_RECORDING_NONE;
        gPaused = 0;
        gScreenRequest = SCREEN_NONE;
        gLevelTallyHook = mTally;
        gWaitTurnHook = mTurn;
        gScreenMode = mScreenMode;
        releaseAllKeys ();
        setUpArcadeNewGame ();
    }

    ScreenRequest (*mTally) () = nullptr;
    void (*mTurn) () = nullptr;
    int mScreenMode = 0;
};

struct DemoCase
{
    CommittedDemo demo;
    Playback how;
};

std::string describeCase (const DemoCase &c)
{
    std::string name = std::string (c.demo.name) + "_" + std::to_string (c.how.framesPerStep) + "Frames_Lag"
                       + (c.how.simulateLag ? "On" : "Off") + (c.how.viewerPause ? "_ViewerPause" : "_NoPause");
    if (c.demo.crossesStageEnd)
        name += c.how.tallySkipped ? "_TallySkipped" : "_TallyRun";
    return name;
}

std::string caseName (const ::testing::TestParamInfo<DemoCase> &info)
{
    return describeCase (info.param);
}

void PrintTo (const DemoCase &c, std::ostream *out)
{
    *out << describeCase (c);
}

std::vector<DemoCase> demoCases ()
{
    std::vector<DemoCase> cases;
    for (const CommittedDemo &demo : COMMITTED_DEMOS)
    {
#ifdef QIV_SANITIZED_BUILD
        // Slow under the sanitizers: once drawn, once undrawn.
        cases.push_back ({ demo, { 1, false, false, false } });
        cases.push_back ({ demo, { 0, true, true, demo.crossesStageEnd } });
#else
        for (int frames : { 0, 1, 3 })
            for (bool lag : { false, true })
                for (bool pause : { false, true })
                    for (bool skipped : { false, true })
                        if (!skipped || demo.crossesStageEnd)
                            cases.push_back ({ demo, { frames, lag, pause, skipped } });
#endif
    }
    return cases;
}

class CommittedDemoReplayTest : public CommittedDemoTest, public ::testing::WithParamInterface<DemoCase>
{
};

TEST_P (CommittedDemoReplayTest, givesItsCommittedTraceToItsEnd)
{
    const DemoCase &c = GetParam ();
    const LiveSettings live = LiveSettings::now ();
    const std::vector<StepHash> hashes = playBack (demoPath (c.demo.name), c.demo.screenMode, c.how);
    EXPECT_EQ (gScreenRequest, SCREEN_MAIN_MENU) << "the playback leaves for the main menu";
    EXPECT_EQ (gTallies > 0, c.demo.crossesStageEnd) << gTallies << " tallies";
    EXPECT_TRUE (LiveSettings::now () == live) << "the live settings are put back";
    // The plain playback keeps the build's copy, which the test script compares across builds.
    if (c.how.framesPerStep == 1 && !c.how.simulateLag && !c.how.viewerPause && !c.how.tallySkipped)
        keepTrace (traceName (c.demo.name), hashes);
    expectTracedToItsEnd (c.demo, hashes);
}

INSTANTIATE_TEST_SUITE_P (Demos, CommittedDemoReplayTest, ::testing::ValuesIn (demoCases ()), caseName);

// The first step at which a playback departs from the committed trace, or -1.
long departure (const std::vector<StepHash> &hashes, const std::vector<StepHash> &traced)
{
    for (size_t n = 0; n < hashes.size () && n < traced.size (); n++)
        if (!(hashes[n] == traced[n]))
            return (long) n;
    return hashes.size () == traced.size () ? -1 : (long) std::min (hashes.size (), traced.size ());
}

// The old letters replay Expert and Master with the old firing tempos: the
// committed demos of those skills relabelled 'H' depart from their traces.
TEST_F (CommittedDemoTest, theExpertAndMasterDemosRelabelledHDepartFromTheirTraces)
{
    for (const CommittedDemo &demo : COMMITTED_DEMOS)
    {
        const std::string name = demo.name;
        if (name != "expert" && name != "master")
            continue;
        SCOPED_TRACE (name);
        std::string bytes = readWholeFile (demoPath (name));
        ASSERT_GT (bytes.size (), (size_t) DEMO_HEADER_SIZE);
        ASSERT_EQ (bytes[0], 'J');
        ASSERT_TRUE (bytes[2] - '0' == EXPERT || bytes[2] - '0' == MASTER);
        bytes[0] = 'H';
        writeBytes ("relabelled.dmo", bytes);
        const std::vector<StepHash> traced = readTrace (committedTracePath (traceName (name)));
        const std::vector<StepHash> played = playBack ("relabelled.dmo", demo.screenMode, Playback {});
        const long step = departure (played, traced);
        // A step the two play unlike, not a playback that stopped short.
        EXPECT_GE (step, 0) << "relabelled 'H', it replays as recorded";
        EXPECT_LT (step, (long) std::min (played.size (), traced.size ()));
        EXPECT_GT (played.size (), traced.size () / 2) << "the relabelled playback ended early";
        gScreenRequest = SCREEN_NONE;
    }
}

// An 'I' copy (no Auto Overdrive byte) of the Expert demo, recorded with
// Auto Overdrive off, replays it with the live option as recorded.
TEST_F (CommittedDemoTest, anICopyReplaysEqualWithTheLiveOptionAsRecorded)
{
    for (const CommittedDemo &demo : COMMITTED_DEMOS)
    {
        if (std::string (demo.name) != "expert")
            continue;
        const std::string bytes = readWholeFile (demoPath (demo.name));
        ASSERT_GT (bytes.size (), (size_t) DEMO_HEADER_SIZE);
        ASSERT_EQ (bytes[0], 'J');
        writeBytes ("copy.dmo", "I" + bytes.substr (1, 8) + bytes.substr (DEMO_HEADER_SIZE));
        gAutoOverdrive = bytes[9] - '0';
        expectTracedToItsEnd (demo, playBack ("copy.dmo", demo.screenMode, Playback {}));
    }
}

// The screen mode decides nothing in a step: a demo recorded in a mode that
// doubles the frame gives its trace in one that does not, and back.
TEST_F (CommittedDemoTest, eachDemoGivesItsTraceInTheOtherScreenMode)
{
    for (const CommittedDemo &demo : COMMITTED_DEMOS)
    {
        SCOPED_TRACE (demo.name);
        const int other = demo.screenMode == DOUBLED_800_600 ? PLAIN_640_480 : DOUBLED_800_600;
        expectTracedToItsEnd (demo, playBack (demoPath (demo.name), other, Playback {0}));
        gScreenRequest = SCREEN_NONE;
    }
}

// A game after a Rank game starts as a fresh one: the Arcade demo played
// after the Master demo (Rank mode, its shields up) gives its trace.
TEST_F (CommittedDemoTest, aDemoAfterARankGameGivesItsTrace)
{
    for (const char *name : { "master", "advanced" })
        for (const CommittedDemo &demo : COMMITTED_DEMOS)
            if (std::string (demo.name) == name)
            {
                SCOPED_TRACE (name);
                setOddLiveSettings ();
                expectTracedToItsEnd (demo, playBack (demoPath (name), demo.screenMode, Playback {}));
                gScreenRequest = SCREEN_NONE;
            }
}

}
