// Demo files: the header written and refused field by field, a headless game
// recorded and played back step for step (with pauses, with a viewer's
// pause, under every letter), the end of a playback, a recording on a full
// disk, the automatic "temp.dmo", and the committed demo against its trace.
#include <allegro.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "common/controls.h"
#include "common/demo_states.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/timing.h"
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
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int RECORDED_STEPS = 600;
constexpr int EXPERT = 5;
constexpr int MASTER = 6;
const char *const RECORDING = "recorded.dmo";
const char *const COMMITTED_DEMO = "demoA.dmo";
const char *const COMMITTED_TRACE = "demoA.trace";

std::string committedDemoPath ()
{
    return std::string (QIV_SOURCE_DIR) + "/tests/fixtures/demos/" + COMMITTED_DEMO;
}

void writeBytes (const std::string &path, const std::string &bytes)
{
    FILE *file = fopen (path.c_str (), "wb");
    ASSERT_NE (file, nullptr) << path;
    fwrite (bytes.data (), 1, bytes.size (), file);
    fclose (file);
}

// Moving, firing and shielding, never fire and shield together for long; no
// step resumes a pause by fire since none is paused when they run.
std::vector<uint8_t> scriptedControls (int steps)
{
    std::vector<uint8_t> controls;
    for (int n = 0; n < steps; n++)
    {
        uint8_t byte = (uint8_t) (1 << CONTROL_FIRE);
        const int phase = n / 40 % 4;
        byte |= (uint8_t) (1 << (phase == 0 ? CONTROL_LEFT : phase == 1 ? CONTROL_UP : phase == 2 ? CONTROL_RIGHT
                                                                                                 : CONTROL_DOWN));
        if (n % 97 == 0)
            byte |= (uint8_t) (1 << CONTROL_SHIELD);
        if (n % 13 == 0)
            byte |= (uint8_t) (1 << CONTROL_BOOST);
        controls.push_back (byte);
    }
    return controls;
}

bool fileExists (const char *name)
{
    FILE *file = fopen (name, "rb");
    if (file)
        fclose (file);
    return file != nullptr;
}

ScreenRequest nameTally ()
{
    return SCREEN_TALLY;
}

void releaseKeysWhileWaiting ()
{
    releaseAllKeys ();
}

// Runs the steps one by one, `framesPerStep` frames after each, up to the
// step that asks for another screen; the demo hash after each step.
LogicTrace runSteps (const uint8_t *controls, int steps, int framesPerStep)
{
    LogicTrace hashes;
    for (int n = 0; n < steps; n++)
    {
        const int ran = runHeadlessSteps (&controls[n], 1, framesPerStep, nullptr);
        hashes.push_back (hashDemoStep ());
        if (ran != 1 || gScreenRequest != SCREEN_NONE)
            break;
    }
    return hashes;
}

// One step with a key held through it, the hash after it.
LogicHash stepWithKey (uint8_t control, int scancode)
{
    if (scancode)
        key[scancode] = 1;
    runHeadlessSteps (&control, 1, 0, nullptr);
    releaseAllKeys ();
    return hashDemoStep ();
}

// Lives enough that no ship lost ends a game the scripted controls play;
// off for demos that replay in the game as it is.
bool gManyLives = true;

class DemoTest : public SampleGameTest
{
protected:
    void SetUp () override
    {
        mTally = gLevelTallyHook;
        mTurn = gWaitTurnHook;
        gLevelTallyHook = nameTally;
        gWaitTurnHook = releaseKeysWhileWaiting;
        releaseAllKeys ();
        mLive = LiveSettings::now ();
        setUpArcadeNewGame ();
        gExplosions = 2;
    }

    void TearDown () override
    {
        closeDemoFile ();
        gDemoRecordState = DEMO_RECORDING_NONE;
        gDemoPlayback = 0;
        gPaused = 0;
        gScreenRequest = SCREEN_NONE;
        gLevelTallyHook = mTally;
        gWaitTurnHook = mTurn;
        releaseAllKeys ();
        remove (RECORDING);
        remove (TEMP_DEMO_NAME);
        mLive.restore ();
        gManyLives = true;
    }

    // A new game as the menus start one: the stage list's level at the
    // settled position, or the level itself in a single-level run.
    static void startGame ()
    {
        resetForNewGame ();
        startLevel (gSingleLevelRun ? gStageIndex : gStageLevels[gStageIndex]);
        if (gManyLives)
            gLives = 100;
    }

    // A named recording of the controls; the hash after every step.
    static LogicTrace record (const std::vector<uint8_t> &controls, const char *name = RECORDING)
    {
        gDemoRecordState = DEMO_RECORDING_NAMED;
        snprintf (gDemoRecordName, sizeof gDemoRecordName, "%s", name);
        startGame ();
        const LogicTrace hashes = runSteps (controls.data (), (int) controls.size (), 0);
        closeDemoFile ();
        gDemoRecordState = DEMO_RECORDING_NONE;
        return hashes;
    }

    // Plays a demo back; the live controls given are all held, and ignored.
    // Runs to the step that ends it or `steps`, the hash after each step.
    static LogicTrace play (const char *name, int steps, int framesPerStep = 0)
    {
        gDemoPlayback = 1;
        snprintf (gDemoPlayName, sizeof gDemoPlayName, "%s", name);
        startGame ();
        const std::vector<uint8_t> held (steps, 0xFF);
        return runSteps (held.data (), steps, framesPerStep);
    }

    ScreenRequest (*mTally) () = nullptr;
    void (*mTurn) () = nullptr;
    LiveSettings mLive = {};
};


TEST (DemoHeader, theWrittenHeaderHoldsTheSettingsAfterTheLetterJ)
{
    ScratchDir dir;
    ScopedCurrentDir here (dir.path ());
    const LiveSettings live = LiveSettings::now ();
    gStageIndex = 0;
    gSkill = EXPERT;
    gExplosions = 2;
    gSingleLevelRun = 0;
    gShipSpeed = 1;
    gGameMode = 0;
    gBossRush = 0;
    gCourse = 0;
    gAutoOverdrive = 0;
    openDemoRecording ("example.dmo");
    setControlsFromByte (0);
    gInputFire = 1;
    gInputLeft = 1;
    writeDemoFrame (controlByte ());
    setControlsFromByte (0xFF);
    writeDemoFrame (controlByte ());
    closeDemoFile ();
    EXPECT_EQ (dir.read ("example.dmo"), std::string ("J!52010000\x14\xFF"));
    live.restore ();
}

// Every field refused on its own, from a good header of each letter; the
// parser's answer is what the slot lists and "Play a Demo" show.
TEST (DemoHeader, eachFieldIsCheckedOnItsOwn)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        DemoHeaderCheck check;
    };
    const std::string zero ("\0", 1);
    const std::string high ("\xFF", 1);
    std::vector<Case> cases = {
        { "a good J", "J!52010000", DEMO_HEADER_GOOD },
        { "a good H", "H!52010000", DEMO_HEADER_GOOD },
        { "a good G", "G!5201000", DEMO_HEADER_GOOD },
        { "a good I", "I!5201000", DEMO_HEADER_GOOD },
        { "empty", "", DEMO_HEADER_DAMAGED },
        { "letter A", "A!52010000", DEMO_HEADER_INCOMPATIBLE },
        { "letter F", "F!52010000", DEMO_HEADER_INCOMPATIBLE },
        { "letter K", "K!52010000", DEMO_HEADER_INCOMPATIBLE },
        { "letter h", "h!52010000", DEMO_HEADER_INCOMPATIBLE },
        { "letter 0x00", zero + "!52010000", DEMO_HEADER_INCOMPATIBLE },
        { "letter 0xFF", high + "!52010000", DEMO_HEADER_INCOMPATIBLE },
        { "J cut to nine", "J!5201000", DEMO_HEADER_DAMAGED },
        { "H cut to one", "H", DEMO_HEADER_DAMAGED },
        { "G cut to eight", "G!520100", DEMO_HEADER_DAMAGED },
        { "stage ' '", "J 52010000", DEMO_HEADER_DAMAGED },
        { "stage ';', past 25", "J;52010000", DEMO_HEADER_DAMAGED },
        { "stage ':', 25, in a course", "J:52010000", DEMO_HEADER_GOOD },
        { "stage 0x00", "J" + zero + "52010000", DEMO_HEADER_DAMAGED },
        { "stage 0xFF", "J" + high + "52010000", DEMO_HEADER_DAMAGED },
        { "single level 10", "J+52110000", DEMO_HEADER_GOOD },
        { "single level 11", "J,52110000", DEMO_HEADER_DAMAGED },
        { "J boss rush at 9", "J*52000100", DEMO_HEADER_GOOD },
        { "J boss rush at 10", "J+52000100", DEMO_HEADER_DAMAGED },
        { "H boss rush at 10 starts at 0", "H+52000100", DEMO_HEADER_GOOD },
        { "both run flags", "J!52110100", DEMO_HEADER_DAMAGED },
        { "both run flags, G", "G!5211010", DEMO_HEADER_DAMAGED },
    };
    // Each digit one past its range, and the characters around the digits.
    const int lastDigits[] = { 6, 5, 1, 2, 6, 1, 1, 1 };
    for (int digit = 0; digit < 8; digit++)
    {
        const char wrong[] = { (char) ('0' + lastDigits[digit] + 1), ' ', '/', '9', 0, (char) 0xFF, ':' };
        for (char value : wrong)
        {
            std::string bytes = "J!52010000";
            bytes[2 + digit] = value;
            cases.push_back ({ "digit out of range", bytes, DEMO_HEADER_DAMAGED });
        }
        std::string last = "J!30000000";
        last[2 + digit] = (char) ('0' + lastDigits[digit]);
        if (digit == 2)
            last[1] = '+';   // a single level: level 10 at most
        cases.push_back ({ "digit at its highest", last, DEMO_HEADER_GOOD });
    }
    for (size_t n = 0; n < cases.size (); n++)
    {
        const Case &c = cases[n];
        SCOPED_TRACE (std::string (c.name) + " #" + std::to_string (n));
        DemoHeader header = {};
        EXPECT_EQ (parseDemoHeader ((const unsigned char *) c.bytes.data (), (int) c.bytes.size (), &header), c.check);
    }
}

// A refused file stops the playback before any setting changes: fatal
// error 34 for a letter, 33 for a missing or damaged file.
TEST (DemoHeader, aRefusedPlaybackIsFatalAndChangesNoSetting)
{
    ScratchDir dir;
    ScopedCurrentDir here (dir.path ());
    struct Case
    {
        const char *bytes;
        const char *message;
    };
    const Case cases[] = {
        { nullptr, "Ack!  Error 33: Unable to access demo file\n\n" },
        { "K!52010000", "Ack!  Error 34: Demo file version is incompatible; unable to play\n\n" },
        { "J!5201", "Ack!  Error 33: Unable to access demo file\n\n" },
        { "J!52110100", "Ack!  Error 33: Unable to access demo file\n\n" },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.bytes ? c.bytes : "no file");
        remove ("refused.dmo");
        if (c.bytes)
            writeBytes (dir.file ("refused.dmo"), c.bytes);
        const ChildResult result = runInChild ([] {
            setOddLiveSettings ();
            const LiveSettings before = LiveSettings::now ();
            // The exit handlers run with the settings as the refusal left them.
            static LiveSettings saved;
            saved = before;
            atexit ([] {
                if (!(LiveSettings::now () == saved))
                    fputs ("settings changed\n", stderr);
            });
            openDemoPlayback ("refused.dmo");
        });
        EXPECT_EQ (result.exitStatus, 1);
        EXPECT_EQ (result.errors, c.message);
    }
}

TEST (DemoHeader, aRecordingThatCannotBeCreatedIsFatalError14)
{
    ScratchDir dir;
    ScopedCurrentDir here (dir.path ());
    const ChildResult result = runInChild ([] { openDemoRecording ("no-such-folder/x.dmo"); });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_EQ (result.errors, "Ack!  Error 14: Unable to create demo file\n\n");
}

TEST (DemoDescription, everyKindOfFileHasItsLine)
{
    ScratchDir dir;
    ScopedCurrentDir here (dir.path ());
    struct Case
    {
        const char *bytes;
        const char *text;
    };
    const Case cases[] = {
        { nullptr, "Can't get file info" },
        { "K!52010000", "Incompatible demo version" },
        { "", "Damaged demo file" },
        { "J!5201", "Damaged demo file" },
        { "J!52110100", "Damaged demo file" },
        { "J!52010000", "Arcade, Expert, Original" },
        { "H!62016010", "EX    , Master, Doom" },
        { "G!4201200", "Arcade, Advanced, Maniac" },
        { "J#32003100", "BOSS, Medium, Massacre" },
        { "J+62116000", "Level 4, Master, Doom" },
        { "I)5211500", "Level EX4, Expert, Rank" },
        { "J*22114000", "Level TLB, ..., Cancel" },
        { "J!02111000", "Level 1, ..., Sludge" },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.bytes ? c.bytes : "no file");
        remove ("slot.dmo");
        if (c.bytes)
            writeBytes (dir.file ("slot.dmo"), c.bytes);
        EXPECT_STREQ (describeDemoFile ("slot.dmo"), c.text);
    }
}

// The first step byte and the ninth setting by letter: 'G' and 'I' hold no
// Auto Overdrive byte, so their steps start at offset 9 and the live option stays.
TEST (DemoLetters, eachLetterStartsItsStepsWhereItsHeaderEnds)
{
    ScratchDir dir;
    ScopedCurrentDir here (dir.path ());
    struct Case
    {
        const char *bytes;
        int autoOverdrive;
        int firstStep;
    };
    const Case cases[] = {
        { "G!5201000\x21\x42", 1, 0x21 },
        { "H!52010000\x21\x42", 0, 0x21 },
        { "I!5201000\x21\x42", 1, 0x21 },
        { "J!52010000\x21\x42", 0, 0x21 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.bytes);
        writeBytes (dir.file ("letter.dmo"), c.bytes);
        gAutoOverdrive = 1;
        gDemoPlayback = 1;
        openDemoPlayback ("letter.dmo");
        EXPECT_EQ (gDemoVersion, c.bytes[0]);
        EXPECT_EQ (gAutoOverdrive, c.autoOverdrive);
        EXPECT_EQ (gSkill, EXPERT);
        EXPECT_EQ (gShipSpeed, 1);
        gScreenRequest = SCREEN_NONE;
        readDemoFrame ();
        EXPECT_EQ (controlByte (), c.firstStep);
        readDemoFrame ();
        EXPECT_EQ (controlByte (), 0x42);
        EXPECT_EQ (gScreenRequest, SCREEN_NONE);
        stopDemo ();
        gDemoPlayback = 0;
    }
}

TEST_F (DemoTest, aPlaybackReplaysTheRecordedGameStepForStepAndPutsTheSettingsBack)
{
    gSkill = EXPERT;
    gShipSpeed = 1;
    gGameMode = 5;
    const std::vector<uint8_t> controls = scriptedControls (RECORDED_STEPS);
    const LogicTrace recorded = record (controls);
    ASSERT_EQ ((int) recorded.size (), RECORDED_STEPS);
    EXPECT_EQ (readWholeFile (RECORDING).size (), (size_t) (DEMO_HEADER_SIZE + RECORDED_STEPS));

    for (int frames : { 0, 1, 3 })
    {
        SCOPED_TRACE (frames);
        setOddLiveSettings ();
        const LiveSettings live = LiveSettings::now ();
        const LogicTrace played = play (RECORDING, RECORDED_STEPS + 10, frames);
        // The step after the last byte ends the playback.
        ASSERT_EQ ((int) played.size (), RECORDED_STEPS + 1);
        EXPECT_TRUE (std::equal (recorded.begin (), recorded.end (), played.begin ()));
        EXPECT_EQ (gScreenRequest, SCREEN_MAIN_MENU);
        EXPECT_EQ (gDemoPlayback, 0);
        EXPECT_EQ (gDemoFile, nullptr);
        EXPECT_TRUE (LiveSettings::now () == live);
        gScreenRequest = SCREEN_NONE;
    }
}

TEST_F (DemoTest, simulateLagChangesNoReplayedStep)
{
    const std::vector<uint8_t> controls = scriptedControls (RECORDED_STEPS);
    const LogicTrace recorded = record (controls);
    gSimulateLag = 1;
    const LogicTrace played = play (RECORDING, RECORDED_STEPS, 1);
    gSimulateLag = 0;
    ASSERT_EQ (played.size (), recorded.size ());
    EXPECT_EQ (played, recorded);
}

// Paused steps write no byte: a recording paused and resumed is the
// recording without the pause, byte for byte and step for step.
TEST_F (DemoTest, aRecordingWithPausesEqualsOneWithout)
{
    const std::vector<uint8_t> controls = scriptedControls (RECORDED_STEPS);
    const LogicTrace unpaused = record (controls);
    const std::string unpausedBytes = readWholeFile (RECORDING);

    gDemoRecordState = DEMO_RECORDING_NAMED;
    snprintf (gDemoRecordName, sizeof gDemoRecordName, "%s", RECORDING);
    startGame ();
    LogicTrace moving;
    for (int n = 0; n < RECORDED_STEPS; n++)
    {
        // The step that presses P still runs whole; the pause counts from the next.
        const bool pausesHere = n == 100 || n == 400;
        moving.push_back (stepWithKey (controls[n], pausesHere ? KEY_P : 0));
        if (!pausesHere)
            continue;
        ASSERT_EQ (gPaused, 1);
        for (int paused = 0; paused < 30; paused++)
            stepWithKey (paused % 2 ? 0xEF : 0, 0);   // anything but fire, which resumes
        stepWithKey (0, n == 100 ? KEY_N : KEY_P);
        ASSERT_EQ (gPaused, 0);
    }
    closeDemoFile ();
    gDemoRecordState = DEMO_RECORDING_NONE;
    EXPECT_EQ (moving, unpaused);
    EXPECT_EQ (readWholeFile (RECORDING), unpausedBytes);
}

// A viewer pausing a playback reads no byte while paused.
TEST_F (DemoTest, aPlaybackMayBePausedByItsViewer)
{
    const LogicTrace recorded = record (scriptedControls (RECORDED_STEPS));
    gDemoPlayback = 1;
    snprintf (gDemoPlayName, sizeof gDemoPlayName, "%s", RECORDING);
    startGame ();
    LogicTrace moving;
    for (int n = 0; n <= RECORDED_STEPS && gScreenRequest == SCREEN_NONE; n++)
    {
        moving.push_back (stepWithKey (0, n == 250 ? KEY_P : 0));
        if (n != 250)
            continue;
        for (int paused = 0; paused < 45; paused++)
            stepWithKey (0, 0);
        stepWithKey (0, KEY_P);
    }
    EXPECT_EQ (gScreenRequest, SCREEN_MAIN_MENU);
    ASSERT_EQ (moving.size (), recorded.size () + 1);
    moving.pop_back ();
    EXPECT_EQ (moving, recorded);
}

// The old letters replay with the old firing tempos at Expert and Master:
// a 'J' demo relabelled 'H' departs from its game, while an 'I' copy of it
// (no Auto Overdrive byte) replays it with the live option as recorded.
TEST_F (DemoTest, theLetterDecidesTheFiringTemposOfAPlayback)
{
    for (int skill : { EXPERT, MASTER })
    {
        SCOPED_TRACE (skill);
        setUpArcadeNewGame ();
        gSkill = skill;
        gAutoOverdrive = 1;
        const LogicTrace recorded = record (scriptedControls (RECORDED_STEPS));
        const std::string bytes = readWholeFile (RECORDING);

        gAutoOverdrive = 1;
        EXPECT_EQ (play (RECORDING, RECORDED_STEPS), recorded);

        writeBytes (RECORDING, "I" + bytes.substr (1, 8) + bytes.substr (DEMO_HEADER_SIZE));
        gAutoOverdrive = 1;
        EXPECT_EQ (play (RECORDING, RECORDED_STEPS), recorded) << "the 'I' copy";

        writeBytes (RECORDING, "H" + bytes.substr (1));
        EXPECT_NE (play (RECORDING, RECORDED_STEPS), recorded) << "relabelled 'H'";
    }
}

TEST_F (DemoTest, aStepLessFileEndsThePlaybackAtItsFirstStep)
{
    writeBytes (RECORDING, "J!52010000");
    setOddLiveSettings ();
    const LiveSettings live = LiveSettings::now ();
    EXPECT_EQ (play (RECORDING, 5).size (), 1u);
    EXPECT_EQ (gScreenRequest, SCREEN_MAIN_MENU);
    EXPECT_EQ (gDemoPlayback, 0);
    EXPECT_TRUE (LiveSettings::now () == live);
}

// After stopDemo (game over, the end of a run) the playback reads nothing
// more and ends nothing again; the main menu clears gDemoPlayback.
TEST_F (DemoTest, aPlaybackStoppedByTheGameGivesNoControlsAndEndsNothing)
{
    record (scriptedControls (50));
    setOddLiveSettings ();
    const LiveSettings live = LiveSettings::now ();
    play (RECORDING, 20);
    ASSERT_NE (gDemoFile, nullptr);
    stopDemo ();
    EXPECT_EQ (gDemoFile, nullptr);
    EXPECT_TRUE (LiveSettings::now () == live);
    gSkill = 3;   // a later change is not undone by a second stop
    stopDemo ();
    EXPECT_EQ (gSkill, 3);
    for (int n = 0; n < 60; n++)
    {
        setControlsFromByte (0xFF);
        readDemoFrame ();
        ASSERT_EQ (controlByte (), 0);
    }
    EXPECT_EQ (gScreenRequest, SCREEN_NONE);
    EXPECT_EQ (gDemoPlayback, 1);
    closeDemoFile ();
}

TEST_F (DemoTest, aFullDiskEndsTheRecordingAndTheGameGoesOn)
{
    gDemoRecordState = DEMO_RECORDING_NAMED;
    snprintf (gDemoRecordName, sizeof gDemoRecordName, "%s", "/dev/full");
    startGame ();
    EXPECT_EQ (gDemoFile, nullptr) << "the header's write failed";
    const std::vector<uint8_t> controls = scriptedControls (100);
    EXPECT_EQ (runHeadlessSteps (controls.data (), 100, 0, nullptr), 100);
    EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_NAMED);
}

// A write refused part way (a file-size limit) leaves the header and the
// steps before it, nothing torn and nothing after.
TEST_F (DemoTest, aFailedWriteLeavesACleanPrefix)
{
    constexpr int LIMIT = 300;
    const std::vector<uint8_t> controls = scriptedControls (RECORDED_STEPS);
    void (*const oldHandler) (int) = signal (SIGXFSZ, SIG_IGN);
    gDemoRecordState = DEMO_RECORDING_NAMED;
    snprintf (gDemoRecordName, sizeof gDemoRecordName, "%s", RECORDING);
    startGame ();
    // Limited once the stage has written its own temporary files.
    rlimit old;
    getrlimit (RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = LIMIT;
    setrlimit (RLIMIT_FSIZE, &limited);
    const int steps = runHeadlessSteps (controls.data (), RECORDED_STEPS, 0, nullptr);
    const bool ended = gDemoFile == nullptr;
    setrlimit (RLIMIT_FSIZE, &old);
    signal (SIGXFSZ, oldHandler);
    EXPECT_EQ (steps, RECORDED_STEPS);
    EXPECT_TRUE (ended);
    const std::string bytes = readWholeFile (RECORDING);
    ASSERT_EQ (bytes.size (), (size_t) LIMIT);
    EXPECT_EQ (bytes.substr (0, DEMO_HEADER_SIZE), "J!32000000");
    EXPECT_EQ (bytes.substr (DEMO_HEADER_SIZE),
               std::string (controls.begin (), controls.begin () + (LIMIT - DEMO_HEADER_SIZE)));
}

// Every game that is neither recorded by name nor played back records into
// "temp.dmo" until the first pause.
TEST_F (DemoTest, theAutomaticRecordingLastsUntilThePause)
{
    startGame ();
    EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_TEMP);
    const std::vector<uint8_t> controls = scriptedControls (60);
    runHeadlessSteps (controls.data (), 60, 0, nullptr);
    fflush (gDemoFile);
    EXPECT_EQ (readWholeFile (TEMP_DEMO_NAME), "J!32000000" + std::string (controls.begin (), controls.end ()));
    stepWithKey (0, KEY_P);
    EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_NONE);
    EXPECT_EQ (gDemoFile, nullptr);
    EXPECT_FALSE (fileExists (TEMP_DEMO_NAME)) << "deleted";
    stepWithKey (0, KEY_P);
    runHeadlessSteps (controls.data (), 60, 0, nullptr);
    EXPECT_FALSE (fileExists (TEMP_DEMO_NAME)) << "never written again in this game";

    // The next game records afresh; a named recording or a playback makes none.
    startGame ();
    EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_TEMP);
    closeDemoFile ();
    remove (TEMP_DEMO_NAME);
    record (controls);
    EXPECT_FALSE (fileExists (TEMP_DEMO_NAME));
    play (RECORDING, 10);
    EXPECT_FALSE (fileExists (TEMP_DEMO_NAME));
    EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_NONE);
}

// F1 to F10 start a boss rush at positions 0 to 9, the highest held wins;
// the header keeps the position, which only a 'J' playback takes.
TEST_F (DemoTest, aBossRushStartsAtTheHighestFunctionKeyHeldAndItsDemoThere)
{
    struct Case
    {
        std::vector<int> keys;
        int position;
    };
    const Case cases[] = {
        { {}, 0 }, { { KEY_F1 }, 0 }, { { KEY_F3 }, 2 }, { { KEY_F4 }, 3 }, { { KEY_F1, KEY_F10 }, 9 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.position);
        setUpArcadeNewGame ();
        gBossRush = 1;
        for (int scancode : c.keys)
            key[scancode] = 1;
        gDemoRecordState = DEMO_RECORDING_NAMED;
        snprintf (gDemoRecordName, sizeof gDemoRecordName, "%s", RECORDING);
        resetForNewGame ();
        releaseAllKeys ();
        EXPECT_EQ (gStageIndex, c.position);
        closeDemoFile ();
        gDemoRecordState = DEMO_RECORDING_NONE;
        const std::string bytes = readWholeFile (RECORDING);
        EXPECT_EQ (bytes[1], '!' + c.position);

        for (const char *letter : { "J", "H" })
        {
            writeBytes (RECORDING, letter + bytes.substr (1));
            gStageIndex = 5;
            key[KEY_F6] = 1;   // never read by a playback
            gDemoPlayback = 1;
            snprintf (gDemoPlayName, sizeof gDemoPlayName, "%s", RECORDING);
            resetForNewGame ();
            releaseAllKeys ();
            EXPECT_EQ (gStageIndex, *letter == 'J' ? c.position : 0) << "older letters start at the first boss";
            stopDemo ();
            gDemoPlayback = 0;
        }
    }
}

int gHookedSteps;
long gHookedBytes[40];

void raiseTick ()
{
    gTimerTicks = 1;
}

void noteStep ()
{
    gHookedBytes[gHookedSteps++] = gDemoStepCount;
    if (gHookedSteps == 40)
        gScreenRequest = SCREEN_MAIN_MENU;
}

// The step hook, unset in the game, sees every step the loop runs, after it.
TEST_F (DemoTest, theSessionLoopCallsItsStepHookAfterEveryStep)
{
    EXPECT_EQ (gSessionStepHook, nullptr);
    void (*const idle) () = gSessionIdleHook;
    gSessionIdleHook = raiseTick;
    gSessionStepHook = noteStep;
    gHookedSteps = 0;
    gDemoRecordState = DEMO_RECORDING_NAMED;
    snprintf (gDemoRecordName, sizeof gDemoRecordName, "%s", RECORDING);
    startGame ();
    EXPECT_EQ (runGameSession (), SCREEN_MAIN_MENU);
    gSessionStepHook = nullptr;
    gSessionIdleHook = idle;
    ASSERT_EQ (gHookedSteps, 40);
    for (int n = 0; n < 40; n++)
        EXPECT_EQ (gHookedBytes[n], n + 1);
    closeDemoFile ();
    EXPECT_EQ (readWholeFile (RECORDING).size (), (size_t) DEMO_HEADER_SIZE + 40);
}

// The committed demo of level A replays as its committed trace, drawn or
// not, with the lives a game has, as the game itself plays it back.
// QIV_RENEW_DEMOS=1 records it afresh from the scripted controls.
TEST_F (DemoTest, theCommittedDemoReplaysAsItsTrace)
{
    gManyLives = false;
    if (getenv ("QIV_RENEW_DEMOS"))
        record (scriptedControls (RECORDED_STEPS / 2), committedDemoPath ().c_str ());
    const std::string bytes = readWholeFile (committedDemoPath ());
    ASSERT_GT (bytes.size (), (size_t) DEMO_HEADER_SIZE);
    const int steps = (int) bytes.size () - DEMO_HEADER_SIZE;
    for (int frames : { 1, 0, 3 })
    {
        SCOPED_TRACE (frames);
        LogicTrace played = play (committedDemoPath ().c_str (), steps + 1, frames);
        ASSERT_EQ ((int) played.size (), steps + 1);
        EXPECT_EQ (gScreenRequest, SCREEN_MAIN_MENU) << "the end of the file ends it";
        played.pop_back ();
        if (frames == 1)
            keepTrace (COMMITTED_TRACE, played);
        expectTraced (COMMITTED_TRACE, played, true);
        gScreenRequest = SCREEN_NONE;
    }
}

// A demo and its trace from elsewhere (qivdrosk_trace under a display):
// QIV_REPLAY_DEMO names the demo, QIV_REPLAY_TRACE its trace; the headless
// playback agrees with the trace over the steps both hold.
TEST_F (DemoTest, aDemoRecordedByTheGameReplaysAsItsTrace)
{
    const char *demo = getenv ("QIV_REPLAY_DEMO");
    const char *trace = getenv ("QIV_REPLAY_TRACE");
    if (!demo || !trace)
        GTEST_SKIP () << "QIV_REPLAY_DEMO and QIV_REPLAY_TRACE name a demo and its trace";
    const LogicTrace traced = readTrace (trace);
    const std::string bytes = readWholeFile (demo);
    ASSERT_FALSE (traced.empty ());
    gManyLives = false;
    LogicTrace played = play (demo, (int) bytes.size (), 1);
    played.pop_back ();
    const size_t common = std::min (played.size (), traced.size ());
    EXPECT_GT (common, 0u);
    for (size_t n = 0; n < common; n++)
        ASSERT_EQ (played[n], traced[n]) << "first at step " << n;
}

}
