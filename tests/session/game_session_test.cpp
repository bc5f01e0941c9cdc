// The session loop: ticks against steps and frames, the step counts, the
// keys of play and pause in every state, and the demo bytes a step writes.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/demo_states.h"
#include "common/player.h"
#include "common/screen.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/things.h"
#include "common/timing.h"
#include "engine/event_queue.h"
#include "services/demo_file.h"
#include "services/input.h"
#include "services/shutdown.h"
#include "session/game_session.h"
#include "session/level_upkeep.h"
#include "session/map_layers.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

// The byte the next steps see as player input. step sets it, and readTestControls hands it to
// setControlsFromByte in place of a real device.
unsigned char gTestControls;
std::string gLog;           // 'S' per step, 'F' per frame drawn before it
// How many of gFramesDrawn already have their 'F' in gLog. Reset both together, or frames go
// missing from the log or appear twice.
int gFramesLogged;

// Catches the log up with gFramesDrawn. Nothing reports a frame as it is drawn, so both hooks call
// this before adding their own letter, which keeps the letters in the order of events.
void logFrames ()
{
    for (; gFramesLogged < gFramesDrawn; gFramesLogged++)
        gLog += 'F';
}

// Stands in for gReadControlsHook, so an 'S' marks each time a step reads its controls. Paused
// steps read them too: fire has to be seen to resume.
void readTestControls ()
{
    logFrames ();
    gLog += 'S';
    setControlsFromByte (gTestControls);
}

// Also serves as the default gWaitTurnHook. The tests set key[] by hand and no real key will ever
// come up, so a wait for release ends only because its first turn clears the array.
void releaseKeys ()
{
    for (int code = 0; code < KEY_MAX; code++)
        key[code] = 0;
}

// Every file a test opened stays readable after the game closes it.
std::string bytesOf (const std::string &path)
{
    return readWholeFile (path);
}

class SessionTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        // The hooks are globals shared by the whole test program, so their earlier values are kept
        // for TearDown, and for the test that wants the real control reader back.
        mReadControls = gReadControlsHook;
        mIdle = gSessionIdleHook;
        mWaitTurn = gWaitTurnHook;
        mTally = gLevelTallyHook;
        gReadControlsHook = readTestControls;
        gWaitTurnHook = releaseKeys;
        releaseKeys ();
        for (Thing &thing : gThings)
            thing.state = -1;
        releaseTileLayers ();
        clearDelayedEvents ();
        gThingHighWater = 64;
        gTestControls = 0;
        gLog.clear ();
        gFramesLogged = 0;
        gFramesDrawn = 0;
        gFpsShown = 0;
        gFpsSpanSteps = 0;
        gFps = 60;
        gFrameCounter = 0;
        gPaused = 0;
        gLevelState = 0;
        gPlayerState = 0;
        // A transition counts down from TRANSITION_START to TRANSITION_END. A value beyond the end
        // means that none is running, so steps record the plain control byte and nothing is handed
        // over unless a test sets gTransition itself.
        gTransition = TRANSITION_END - 100;
        gTransitionType = TRANSITION_STAGE_START;
        gInterlude = 0;
        gDemoRecordState = DEMO_RECORDING_NONE;
        gDemoPlayback = 0;
        gSingleLevelRun = 0;
        gBossRush = 0;
        gShowFps = 0;
        gScreenRequest = SCREEN_NONE;
        gTimerTicks = 0;
    }

    void TearDown () override
    {
        // Runs before the members are destroyed, so the recording is closed by the time mDir goes
        // away.
        closeDemoFile ();
        releaseKeys ();
        gReadControlsHook = mReadControls;
        gSessionIdleHook = mIdle;
        gWaitTurnHook = mWaitTurn;
        gScreenRequest = SCREEN_NONE;
        gPaused = 0;
        gDemoRecordState = DEMO_RECORDING_NONE;
        gDemoPlayback = 0;
    }

    // One tick, one step.
    void step (unsigned char controls = 0)
    {
        gTestControls = controls;
        // A step takes one tick, so the count is set rather than added to: an ordinary step leaves
        // zero, whatever the step before left behind.
        gTimerTicks = 1;
        runSessionStep ();
    }

    // Records into a file of the test's folder; returns its path.
    std::string startRecording (int state)
    {
        // The file belongs to gDemoFile from here on. Its bytes can be relied on in bytesOf only
        // after closeDemoFile, because stdio may hold them in its buffer until then.
        const std::string path = mDir.file ("rec.dmo");
        gDemoRecordState = state;
        gDemoFile = fopen (path.c_str (), "wb");
        return path;
    }

    ScratchDir mDir;
    // Put back by the stage-end test itself, straight after the step that uses its replacement;
    // TearDown restores only the other three hooks.
    ScreenRequest (*mTally) ();
    void (*mReadControls) ();
    void (*mIdle) ();
    void (*mWaitTurn) ();
};

// The idle turns of one loop run: ticks raised at given turns, and the exit
// asked for at the last.
std::vector<int> gTicksAtTurn;
// Index of the next idle turn. Set it to zero with each new script.
int gTurn;

// Installed as gSessionIdleHook. A script of n entries gives n + 1 turns, because the turn after
// the last entry asks for the exit. Without that request runGameSession would not return. Frames
// are logged first, so an 'F' stands before the dot of the turn that follows it.
void idleByScript ()
{
    logFrames ();
    gLog += '.';
    if (gTurn < (int) gTicksAtTurn.size ())
        gTimerTicks += gTicksAtTurn[gTurn];
    else
        gScreenRequest = SCREEN_EXIT;
    gTurn++;
}

TEST_F (SessionTest, pendingTicksRunBackToBackAndOneFrameFollows)
{
    struct Case
    {
        std::vector<int> ticks;
        const char *log;
    };
    // For { 1, 2 }: turn 0 logs a dot and raises one tick, giving "SF"; turn 1 raises two, giving
    // "SSF"; turn 2 logs the last dot and asks for the exit. The log is ".SF.SSF.".
    const Case cases[] = {
        { {}, "." },
        { { 0, 0, 0 }, "...." },           // nothing pending draws nothing
        { { 3 }, ".SSSF." },               // three steps, then one frame
        { { 3, 0, 1 }, ".SSSF..SF." },
        { { 1, 2 }, ".SF.SSF." },
    };
    for (const Case &c : cases)
    {
        gLog.clear ();
        gFramesDrawn = 0;
        gFramesLogged = 0;
        // The end of a frame rate span clears gFramesDrawn, which would upset the count in
        // logFrames. Starting each case at zero keeps these few steps well inside a span of 60.
        gFpsSpanSteps = 0;
        gTicksAtTurn = c.ticks;
        gTurn = 0;
        gSessionIdleHook = idleByScript;
        EXPECT_EQ (runGameSession (), SCREEN_EXIT);
        EXPECT_EQ (gLog, c.log);
    }
}

TEST_F (SessionTest, theLoopStartsWithNoTicksAndNoFrameDue)
{
    // Left over from before the loop. If they were kept, the log would show five steps or an early
    // frame; the lone dot proves that the loop drops both on entry.
    gTimerTicks = 5;
    gDrawPending = 1;
    gTicksAtTurn = {};
    gTurn = 0;
    gSessionIdleHook = idleByScript;
    runGameSession ();
    EXPECT_EQ (gLog, ".");
}

TEST_F (SessionTest, theFrameRateCountCoversExactlyOneRateOfSteps)
{
    struct Case
    {
        int fps, drawEvery, shown;
    };
    for (const Case &c : { Case { 60, 2, 30 }, Case { 60, 1, 60 }, Case { 40, 4, 10 } })
    {
        gFps = c.fps;
        gFramesDrawn = 0;
        gFpsSpanSteps = 0;
        // No count of frames can be -1, so it shows that nothing was published before the span was
        // full.
        gFpsShown = -1;
        // Frames drawn between the span's steps count in it.
        for (int n = 1; n <= c.fps; n++)
        {
            // The frame is drawn before the step that may close the span, so the last one still
            // counts. At 60 steps with a frame every second step, frames fall at n = 2, 4 up to
            // 60, which makes 30; drawn after the step, the last would be missed and 29 shown.
            if (n % c.drawEvery == 0)
                drawSessionFrame ();
            step ();
            if (n < c.fps)
            {
                EXPECT_EQ (gFpsShown, -1) << n;
            }
        }
        // The step that fills the span publishes the count and starts the next one from zero.
        EXPECT_EQ (gFpsShown, c.shown) << c.fps;
        EXPECT_EQ (gFramesDrawn, 0);
    }
}

TEST_F (SessionTest, theStepCountsGiveParityAndOffThird)
{
    const int parity[] = { 1, 0, 1, 0, 1, 0, 1 };
    // Zero when the new gFrameCounter is a multiple of three, otherwise one. The third step makes
    // the counter 3, so parity is 1 and this flag is 0.
    const int offThird[] = { 1, 1, 0, 1, 1, 0, 1 };
    for (int n = 0; n < 7; n++)
    {
        step ();
        EXPECT_EQ (gFrameCounter, (uint32_t) n + 1);
        EXPECT_EQ (gFrameParity, parity[n]) << n;
        EXPECT_EQ (gFrameOffThird, offThird[n]) << n;
    }
}

// Which demo file is open when a case starts. TEMP opens TEMP_DEMO_NAME; NAMED and PLAYBACK both
// use named.dmo, and PLAYBACK leaves the record state at DEMO_RECORDING_NONE.
enum Recording
{
    NO_DEMO,
    NAMED,
    TEMP,
    PLAYBACK
};

// One key press: the state before the step, then what a single step must leave behind. The fields
// are filled by position, so a new one has to be added to every row.
struct HotKeyCase
{
    const char *name;
    int scancode;         // 0: none, the fire flag instead
    int paused;
    int levelState;
    int singleLevel;
    int bossRush;
    Recording demo;
    // effects
    int pausedAfter;
    ScreenRequest request;
    bool fileOpenAfter;
    int recordStateAfter;
};

TEST_F (SessionTest, theKeysOfPlayInEveryState)
{
    // ESC depends on the demo: a named recording or a playback goes straight to the main menu,
    // while a temp recording is dropped and the game pauses. The R rows each expect no change at
    // all, whether the cause is a course run, a boss rush, a demo or a game that is not paused.
    const HotKeyCase cases[] = {
        { "ESC pauses", KEY_ESC, 0, 0, 0, 0, NO_DEMO, 1, SCREEN_NONE, false, DEMO_RECORDING_NONE },
        { "ESC ends the temp recording and pauses", KEY_ESC, 0, 0, 0, 0, TEMP, 1, SCREEN_NONE, false,
          DEMO_RECORDING_NONE },
        { "ESC ends a named recording", KEY_ESC, 0, 0, 0, 0, NAMED, 0, SCREEN_MAIN_MENU, false,
          DEMO_RECORDING_NAMED },
        { "ESC ends a playback", KEY_ESC, 0, 0, 0, 0, PLAYBACK, 0, SCREEN_MAIN_MENU, false, DEMO_RECORDING_NONE },
        { "ESC while paused abandons", KEY_ESC, 1, 0, 0, 0, NO_DEMO, 1, SCREEN_MAIN_MENU, false,
          DEMO_RECORDING_NONE },
        { "ESC while paused closes a named recording", KEY_ESC, 1, 0, 0, 0, NAMED, 1, SCREEN_MAIN_MENU, false,
          DEMO_RECORDING_NAMED },
        { "ESC after the continue prompt ended the game", KEY_ESC, 0, -1, 0, 0, NO_DEMO, 1, SCREEN_NONE, false,
          DEMO_RECORDING_NONE },
        { "Y while paused abandons a playback", KEY_Y, 1, 0, 0, 0, PLAYBACK, 1, SCREEN_MAIN_MENU, false,
          DEMO_RECORDING_NONE },
        { "Y while running", KEY_Y, 0, 0, 0, 0, NAMED, 0, SCREEN_NONE, true, DEMO_RECORDING_NAMED },
        { "N resumes", KEY_N, 1, 0, 0, 0, NO_DEMO, 0, SCREEN_NONE, false, DEMO_RECORDING_NONE },
        { "N while running", KEY_N, 0, 0, 0, 0, NO_DEMO, 0, SCREEN_NONE, false, DEMO_RECORDING_NONE },
        { "fire resumes", 0, 1, 0, 0, 0, NAMED, 0, SCREEN_NONE, true, DEMO_RECORDING_NAMED },
        { "P pauses", KEY_P, 0, 0, 0, 0, NO_DEMO, 1, SCREEN_NONE, false, DEMO_RECORDING_NONE },
        { "P resumes", KEY_P, 1, 0, 0, 0, NO_DEMO, 0, SCREEN_NONE, false, DEMO_RECORDING_NONE },
        { "P keeps a named recording", KEY_P, 0, 0, 0, 0, NAMED, 1, SCREEN_NONE, true, DEMO_RECORDING_NAMED },
        { "P ends the temp recording", KEY_P, 0, 0, 0, 0, TEMP, 1, SCREEN_NONE, false, DEMO_RECORDING_NONE },
        { "P after the continue prompt ended the game", KEY_P, 0, -1, 0, 0, NO_DEMO, 1, SCREEN_NONE, false,
          DEMO_RECORDING_NONE },
        { "R in a course run", KEY_R, 1, 0, 0, 0, NO_DEMO, 1, SCREEN_NONE, false, DEMO_RECORDING_NONE },
        { "R in a boss rush", KEY_R, 1, 0, 1, 1, NO_DEMO, 1, SCREEN_NONE, false, DEMO_RECORDING_NONE },
        { "R in a named recording", KEY_R, 1, 0, 1, 0, NAMED, 1, SCREEN_NONE, true, DEMO_RECORDING_NAMED },
        { "R in a playback", KEY_R, 1, 0, 1, 0, PLAYBACK, 1, SCREEN_NONE, true, DEMO_RECORDING_NONE },
        { "R while running", KEY_R, 0, 0, 1, 0, NO_DEMO, 0, SCREEN_NONE, false, DEMO_RECORDING_NONE },
        { "F10 alone", KEY_F10, 1, 0, 0, 0, NAMED, 1, SCREEN_NONE, true, DEMO_RECORDING_NAMED },
    };
    for (const HotKeyCase &c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchDir dir;
        // TEMP_DEMO_NAME is opened by its bare name, so the current folder decides which file is
        // meant. Declared after dir, this object is destroyed first.
        ScopedCurrentDir here (dir.path ());
        gPaused = c.paused;
        gLevelState = c.levelState;
        gSingleLevelRun = c.singleLevel;
        gBossRush = c.bossRush;
        gDemoRecordState = c.demo == NAMED ? DEMO_RECORDING_NAMED
                           : c.demo == TEMP ? DEMO_RECORDING_TEMP
                                            : DEMO_RECORDING_NONE;
        gDemoPlayback = c.demo == PLAYBACK;
        if (c.demo != NO_DEMO)
            gDemoFile = fopen (c.demo == TEMP ? TEMP_DEMO_NAME : "named.dmo", c.demo == PLAYBACK ? "w+b" : "wb");
        if (c.demo == PLAYBACK)
        {
            // A step to play, so the playback does not end at its file's end first.
            fputc (0, gDemoFile);
            // The C library also demands a repositioning between writing and reading on one
            // stream, so the byte could not be read back without this.
            rewind (gDemoFile);
        }
        gScreenRequest = SCREEN_NONE;
        gShowFps = 0;
        if (c.scancode)
            key[c.scancode] = 1;
        // The fire rows have no scancode and send the fire bit through the control byte; the key
        // rows send no controls, so that only the key can act.
        step (c.scancode ? 0 : 1 << CONTROL_FIRE);
        releaseKeys ();

        EXPECT_EQ (gPaused, c.pausedAfter);
        EXPECT_EQ (gScreenRequest, c.request);
        EXPECT_EQ (gDemoFile != nullptr, c.fileOpenAfter);
        EXPECT_EQ (gDemoRecordState, c.recordStateAfter);
        EXPECT_EQ (gDemoPlayback, c.demo == PLAYBACK) << "the main menu clears it";
        EXPECT_EQ (gShowFps, c.scancode == KEY_F10);
        // Each TEMP row pauses the game, and ending a temp recording deletes its file as well as
        // closing it.
        if (c.demo == TEMP)
        {
            EXPECT_FALSE (dir.exists (TEMP_DEMO_NAME));
        }
        // A named recording stays on disk even where the step closed it.
        if (c.demo == NAMED)
        {
            EXPECT_TRUE (dir.exists ("named.dmo"));
        }
        // Rows that leave the file open need this before the next row assigns gDemoFile and before
        // the folder goes away.
        closeDemoFile ();
        gScreenRequest = SCREEN_NONE;
    }
}

TEST_F (SessionTest, keyReleaseWaitsAreWaitTurns)
{
    // Static so that the lambda can use it without a capture: a lambda that captures does not
    // convert to the plain function pointer of the hook. It keeps its value between runs, hence
    // the reset below.
    static int turns;
    turns = 0;
    gWaitTurnHook = [] {
        if (++turns == 3)
            releaseKeys ();
    };
    // The key stays down for two turns and is released in the third. Three turns therefore show
    // that the step waited for the release, and a gShowFps of 1 that the held key switched it only
    // once.
    key[KEY_F10] = 1;
    step ();
    EXPECT_EQ (turns, 3);
    EXPECT_EQ (gShowFps, 1);
}

TEST_F (SessionTest, closingTransitionsRecordZeroBytes)
{
    const std::string path = startRecording (DEMO_RECORDING_NAMED);
    for (int type : { 0, 1, 2, 3, 4 })
    {
        gTransitionType = type;
        // Started afresh for each type, so that every byte is written in the first step of its
        // transition.
        gTransition = TRANSITION_START;
        step (0xff);
    }
    closeDemoFile ();
    // Types 1 and 3 record zero although all eight controls are held. The length is given because
    // the text contains zero bytes: without it the string would end after the first \xff.
    EXPECT_EQ (bytesOf (path), std::string ("\xff\x00\xff\x00\xff", 5));
}

TEST_F (SessionTest, theControlByteHoldsTheFlagsInDemoBitOrder)
{
    const std::string path = startRecording (DEMO_RECORDING_TEMP);
    gGrazeGaugeMax = 720;   // an empty gauge: no overdrive forces fire and autofire on
    // The order is the bit order of a demo byte, so the index in this array is the bit number.
    // Fire at index 4 is the byte 0x10.
    int *flags[] = { &gInputUp,   &gInputDown,   &gInputLeft,     &gInputRight,
                     &gInputFire, &gInputShield, &gInputAutofire, &gInputBoost };
    for (int bit = 0; bit < 8; bit++)
    {
        // One bit at a time, with all eight flags checked, also shows that a flag set by the step
        // before is cleared again.
        step ((unsigned char) (1 << bit));
        for (int flag = 0; flag < 8; flag++)
            EXPECT_EQ (*flags[flag] != 0, flag == bit) << bit;
    }
    closeDemoFile ();
    EXPECT_EQ (bytesOf (path), std::string ("\x01\x02\x04\x08\x10\x20\x40\x80", 8));
}

// The world's clock: a stage-start transition counts down only in logic steps.
TEST_F (SessionTest, pausedStepsAreNoLogicSteps)
{
    const std::string path = startRecording (DEMO_RECORDING_NAMED);
    gTransition = TRANSITION_START;

    step (0x01);                  // a logic step
    // The wait for release inside the step clears the key through the default hook, so the paused
    // steps below do not see P again and resume.
    key[KEY_P] = 1;
    step (0x02);                  // pauses, and is a whole step
    EXPECT_EQ (gPaused, 1);
    EXPECT_EQ (gFrameCounter, 2u);
    // The countdown falls by five in each logic step. Two have run, the pausing one included,
    // which makes 10; the step after the resume brings it to 15.
    EXPECT_EQ (gTransition, TRANSITION_START - 10);
    for (int n = 0; n < 5; n++)
        step (0x04);              // paused: no byte, no world, no count
    EXPECT_EQ (gFrameCounter, 2u);
    EXPECT_EQ (gFrameParity, 0);
    EXPECT_EQ (gFrameOffThird, 1);
    EXPECT_EQ (gTransition, TRANSITION_START - 10);
    key[KEY_N] = 1;
    step (0x08);                  // resumes; it began paused
    EXPECT_EQ (gPaused, 0);
    EXPECT_EQ (gFrameCounter, 2u);
    EXPECT_EQ (gTimerTicks, -1) << "the resume's reset is followed by the step's own take";
    step (0x10);
    EXPECT_EQ (gFrameCounter, 3u);
    EXPECT_EQ (gTransition, TRANSITION_START - 15);
    closeDemoFile ();
    // Only the two steps that began running and the one after the resume wrote a byte. 0x04 and
    // 0x08 came in steps that began paused.
    EXPECT_EQ (bytesOf (path), std::string ("\x01\x02\x10", 3));
}

TEST_F (SessionTest, theContinuePromptsStepRecordsItsByteAndEndsTheGame)
{
    ScopedCurrentDir here (mDir.path ());
    const std::string path = startRecording (DEMO_RECORDING_NAMED);
    gTransition = TRANSITION_START;
    // The prompt is the exception to the rule that a step which began paused is no logic step:
    // this one records its byte, counts a frame and moves the transition by five.
    gPaused = 1;
    gLevelState = LEVEL_STATE_CONTINUE;
    step (0x21);
    EXPECT_EQ (gFrameCounter, 1u);
    EXPECT_EQ (gPaused, 0);
    EXPECT_EQ (gLevelState, -3) << "the game over, then the world's step counts it";
    EXPECT_EQ (gTransition, TRANSITION_START - 5);
    // Another step lowers gLevelState by one more, but its byte 0x22 is not written, because the
    // first step has already closed the file.
    step (0x22);
    EXPECT_EQ (gLevelState, -4);
    closeDemoFile ();
    EXPECT_EQ (bytesOf (path), std::string ("\x21", 1)) << "the game over ends a named recording";
}

TEST_F (SessionTest, aStageEndHandsOverToTheTallyOnItsLastTransitionStep)
{
    gTransition = TRANSITION_START;
    gTransitionType = TRANSITION_STAGE_END;
    gPlayerY = 256;
    int steps = 0;
    // The limit turns a hand-over that never comes into a failed count instead of an endless loop.
    while (gScreenRequest == SCREEN_NONE && steps < 1000)
    {
        step ();
        steps++;
    }
    EXPECT_EQ (steps, 172);
    EXPECT_EQ (gScreenRequest, SCREEN_TALLY);
    // The step that requests the tally leaves before it counts its frame, so 172 steps give 171.
    // The player is moved before that point, so gPlayerY has fallen by 3 in all 172.
    EXPECT_EQ (gFrameCounter, 171u) << "the handing-over step ends at once";
    EXPECT_FLOAT_EQ (gPlayerY, 256 - 3.0f * 172);

    // A tally that starts the next stage returns into the step, which goes on.
    gScreenRequest = SCREEN_NONE;
    // Already at the end, so the next step hands over at once without the long countdown.
    gTransition = TRANSITION_END;
    gLevelTallyHook = [] {
        gTransition = TRANSITION_START;
        gTransitionType = TRANSITION_STAGE_START;
        gFrameCounter = 0;
        return SCREEN_NONE;
    };
    step ();
    gLevelTallyHook = mTally;
    EXPECT_EQ (gScreenRequest, SCREEN_NONE);
    // The hook set the counter to zero, so a 1 proves that the step went on after the tally
    // returned. The transition still stands at its start, as the countdown is not run again in the
    // same step.
    EXPECT_EQ (gFrameCounter, 1u);
    EXPECT_EQ (gTransition, TRANSITION_START);

    // A boss warning goes back to type 0 without a tally.
    gScreenRequest = SCREEN_NONE;
    gTransition = TRANSITION_START;
    gTransitionType = TRANSITION_BOSS_WARNING;
    for (int n = 0; n < 172; n++)
        step ();
    EXPECT_EQ (gScreenRequest, SCREEN_NONE);
    EXPECT_EQ (gTransitionType, TRANSITION_STAGE_START);
}

TEST_F (SessionTest, theShakeDecaysInLogicSteps)
{
    gShake = 0.1f;
    step ();
    // Each step takes off 0.06 and stops at zero: 0.1 becomes 0.04, and the next step would go
    // below zero. The second result is compared exactly because it has to be a true zero.
    EXPECT_NEAR (gShake, 0.04f, 1e-6);
    step ();
    EXPECT_EQ (gShake, 0.0f);
}

}

namespace {

TEST_F (SessionTest, noDeviceAndTheMouseAreReadAsTheKeyboard)
{
    // The fixture's test reader ignores key[], so the real one is needed here.
    gReadControlsHook = mReadControls;
    const int savedType = gControlType;
    for (int type : { CONTROL_TYPE_NONE, CONTROL_TYPE_KEYBOARD, CONTROL_TYPE_MOUSE })
    {
        gControlType = type;
        // Pressed through the binding and not a fixed scancode, so the test holds whatever key is
        // bound to left.
        key[gKeyBindings[CONTROL_LEFT]] = 1;
        step ();
        releaseKeys ();
        EXPECT_NE (gInputLeft, 0) << type;
        EXPECT_EQ (gInputRight, 0) << type;
        // The type itself is left as it was: it is read as the keyboard, not changed into it.
        EXPECT_EQ (gControlType, type);
    }
    gControlType = savedType;
}

}

namespace {

TEST (DemoFile, isClosedOnceAndForgotten)
{
    ScratchDir dir;
    gDemoFile = fopen (dir.file ("a.dmo").c_str (), "wb");
    fputc (7, gDemoFile);
    closeDemoFile ();
    EXPECT_EQ (gDemoFile, nullptr);
    // The first call has cleared gDemoFile, so the second finds nothing to close. Closing the same
    // stream twice would be undefined behaviour.
    closeDemoFile ();
    EXPECT_EQ (dir.read ("a.dmo"), "\x07");
}

TEST (DemoFile, theExitClosesItAndDeletesTheAutomaticRecording)
{
    ScratchDir dir;
    // shutdownAndExit ends its process, so it runs in a child. The parent then looks at the folder
    // the child has left behind.
    ChildResult result = runInChild ([&dir] {
        ScopedCurrentDir here (dir.path ());
        // A finished recording beside the open one, to show that the exit deletes just the
        // automatic file and does not clear the folder.
        FILE *named = fopen ("kept.dmo", "wb");
        fputc (1, named);
        fclose (named);
        gDemoRecordState = DEMO_RECORDING_TEMP;
        gDemoFile = fopen (TEMP_DEMO_NAME, "wb");
        fputc (2, gDemoFile);
        shutdownAndExit (0);
    });
    EXPECT_EQ (result.exitStatus, 0);
    EXPECT_FALSE (dir.exists (TEMP_DEMO_NAME));
    EXPECT_TRUE (dir.exists ("kept.dmo"));
}

}
