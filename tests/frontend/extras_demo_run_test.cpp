// Demos recorded from the extras screen and played back through its "Play a
// Demo" row, over the sample game: the playback's step hashes equal the
// recording's, for a course run started from the screen and for single-level
// and boss-rush demos from their headers' stage.
#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/demo_states.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/timing.h"
#include "frontend/extras_menu.h"
#include "frontend/screen_loop.h"
#include "services/demo_file.h"
#include "session/demo.h"
#include "session/headless_runner.h"
#include "session/hud.h"
#include "session/new_game.h"
#include "session/stage_start.h"
#include "tests/frontend/dialog_script.h"
#include "tests/session/sample_game.h"
#include "tests/session/traces.h"

namespace {

// The rows' text tops on the screen.
const int ROW_Y[EXTRAS_ITEMS] = {2, 18, 34, 50, 58, 74, 82, 98, 106, 122, 138, 154, 170};

std::string readFileBytes (const char *name)
{
    std::string bytes;
    FILE *file = fopen (name, "rb");
    if (!file)
        return bytes;
    for (int c; (c = fgetc (file)) != EOF;)
        bytes += (char) c;
    fclose (file);
    return bytes;
}


constexpr int RECORDED_STEPS = 300;

// Fire held, the ship swept round, reflect shield and boost now and then.
std::vector<uint8_t> sweepingControls ()
{
    std::vector<uint8_t> controls;
    const int sweep[4] = {CONTROL_LEFT, CONTROL_UP, CONTROL_RIGHT, CONTROL_DOWN};
    for (int n = 0; n < RECORDED_STEPS; n++)
    {
        uint8_t byte = (uint8_t) ((1 << CONTROL_FIRE) | (1 << sweep[n / 30 % 4]));
        if (n % 89 == 0)
            byte |= (uint8_t) (1 << CONTROL_SHIELD);
        if (n % 11 == 0)
            byte |= (uint8_t) (1 << CONTROL_BOOST);
        controls.push_back (byte);
    }
    return controls;
}

// Each step's demo hash, up to the step that asks for another screen.
LogicTrace playSteps (const std::vector<uint8_t> &controls)
{
    LogicTrace hashes;
    for (uint8_t control : controls)
    {
        const int ran = runHeadlessSteps (&control, 1, 1, nullptr);
        hashes.push_back (hashDemoStep ());
        if (ran != 1 || gScreenRequest != SCREEN_NONE)
            break;
    }
    return hashes;
}

void raiseTick ()
{
    gTimerTicks = gTimerTicks + 1;
}

int gRowToClick = -1;     // the extras row the next idle turns click, or -1
int gIdleTurnsBeforeClick;

// The loops' idle turns: a tick each; some steps of the extras screen, then
// a click on its row; then ENTER turned over, for the choosers.
void clickThenPressEnterAtIdle ()
{
    gTimerTicks = gTimerTicks + 1;
    if (gRowToClick < 0)
    {
        key[KEY_ENTER] = !key[KEY_ENTER];
        return;
    }
    if (gIdleTurnsBeforeClick-- > 0)
        return;
    mouse_x = 100 - 15 + gScreenOffsetX;
    mouse_y = ROW_Y[gRowToClick] + 2 - 15 + gScreenOffsetY;
    mouse_b = 1;
    gRowToClick = -1;
}

void moveMouse (int x, int y)
{
    mouse_x = x;
    mouse_y = y;
}

// The screen over the sample game: demos recorded from it and played back
// through "Play a Demo" replay step for step.
class ExtrasDemoRunTest : public SampleGameTest
{
protected:
    void SetUp () override
    {
        mIdle = gFrontEndIdleHook;
        mWipe = gWipeWaitHook;
        mPosition = gPositionMouseHook;
        gFrontEndIdleHook = clickThenPressEnterAtIdle;
        gWipeWaitHook = raiseTick;
        gPositionMouseHook = moveMouse;
        releaseAllKeys ();
        mouse_b = 0;
        setUpArcadeNewGame ();
        gControlType = CONTROL_TYPE_KEYBOARD;
        for (int control = 0; control < CONTROL_COUNT; control++)
            gKeyBindings[control] = DEFAULT_KEY_BINDINGS[control];
        gScreenRequest = SCREEN_NONE;
    }

    void TearDown () override
    {
        closeDemoFile ();
        gDemoRecordState = DEMO_RECORDING_NONE;
        gDemoPlayback = 0;
        gScreenRequest = SCREEN_NONE;
        gFrontEndIdleHook = mIdle;
        gWipeWaitHook = mWipe;
        gPositionMouseHook = mPosition;
        releaseAllKeys ();
        mouse_b = 0;
        remove ("run.dmo");
        remove (TEMP_DEMO_NAME);
    }

    // The screen under its loop, some steps and then a click on the row,
    // with the dialog typed into.
    static int chooseRow (int row, const std::string &typed)
    {
        DialogScript script ({idle (1), typing (typed)});
        // The last game's controls are let go, as the menus' polls find them.
        gInputFire = gInputShield = 0;
        gRowToClick = row;
        gIdleTurnsBeforeClick = 25;
        const int next = runExtrasMenu ();
        mouse_b = 0;
        releaseAllKeys ();
        return next;
    }

    static LogicTrace playThroughTheScreen ()
    {
        EXPECT_EQ (chooseRow (EXTRAS_PLAY_DEMO, "run\r"), SCREEN_PLAY);
        EXPECT_EQ (gDemoPlayback, 1);
        gLives = 100;
        // The live controls are all held, and ignored.
        return playSteps (std::vector<uint8_t> (RECORDED_STEPS + 10, 0xFF));
    }

    void (*mIdle) () = nullptr;
    void (*mWipe) () = nullptr;
    void (*mPosition) (int, int) = nullptr;
};

TEST_F (ExtrasDemoRunTest, aRecordingStartedHereReplaysThroughPlayADemo)
{
    gSkill = 5;
    gGameMode = 2;
    gShipSpeed = 1;
    gExplosions = 3;
    ASSERT_EQ (chooseRow (EXTRAS_RECORD_DEMO, "run\r"), SCREEN_PLAY);
    EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_NAMED);
    EXPECT_STREQ (gDemoRecordName, "run.dmo");
    gLives = 100;
    const LogicTrace recorded = playSteps (sweepingControls ());
    ASSERT_EQ ((int) recorded.size (), RECORDED_STEPS);
    closeDemoFile ();
    gDemoRecordState = DEMO_RECORDING_NONE;
    EXPECT_EQ (readFileBytes ("run.dmo").substr (0, DEMO_HEADER_SIZE), "J!53012000");

    // Other live settings: the header's are the ones played.
    gSkill = 3;
    gGameMode = 0;
    gShipSpeed = 0;
    gCourse = 1;
    const LogicTrace played = playThroughTheScreen ();
    ASSERT_EQ ((int) played.size (), RECORDED_STEPS + 1);
    EXPECT_TRUE (std::equal (recorded.begin (), recorded.end (), played.begin ()));
    EXPECT_EQ (gScreenRequest, SCREEN_MAIN_MENU);
    EXPECT_EQ (gSkill, 3);
    EXPECT_EQ (gCourse, 1);
}

// Single-level and boss-rush demos start where their headers say.
TEST_F (ExtrasDemoRunTest, singleLevelAndBossRushDemosPlayFromTheirHeadersStage)
{
    struct Case
    {
        int singleLevelRun, bossRush, stageIndex;
        const char *header;
    };
    const Case cases[] = {
        {1, 0, 1, "J\"31100000"},
        {0, 1, 0, "J!31000100"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.header);
        setUpArcadeNewGame ();
        gExplosions = 1;
        gSingleLevelRun = c.singleLevelRun;
        gBossRush = c.bossRush;
        gStageIndex = c.stageIndex;
        gDemoRecordState = DEMO_RECORDING_NAMED;
        snprintf (gDemoRecordName, sizeof gDemoRecordName, "run.dmo");
        resetForNewGame ();
        startLevel (c.singleLevelRun ? c.stageIndex : gStageLevels[gStageIndex]);
        gLives = 100;
        const LogicTrace recorded = playSteps (sweepingControls ());
        ASSERT_EQ ((int) recorded.size (), RECORDED_STEPS);
        closeDemoFile ();
        gDemoRecordState = DEMO_RECORDING_NONE;
        EXPECT_EQ (readFileBytes ("run.dmo").substr (0, DEMO_HEADER_SIZE), c.header);

        setUpArcadeNewGame ();
        gStageIndex = 5;
        const LogicTrace played = playThroughTheScreen ();
        ASSERT_EQ ((int) played.size (), RECORDED_STEPS + 1);
        EXPECT_TRUE (std::equal (recorded.begin (), recorded.end (), played.begin ()));
        gScreenRequest = SCREEN_NONE;
    }
}

}
