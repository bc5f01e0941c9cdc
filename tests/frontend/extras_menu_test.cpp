// The extras screen driven step by step without the timer: its rows and hit
// bands, the keyboard cursor, the switches and the extras file, the demo
// items with the dialogs typed into, and the notices read back from the frame.
#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/controls.h"
#include "common/demo_states.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/timing.h"
#include "frontend/extras_menu.h"
#include "frontend/front_end.h"
#include "frontend/screen_pictures.h"
#include "services/demo_file.h"
#include "services/settings_files.h"
#include "tests/frontend/dialog_script.h"
#include "tests/frontend/front_end_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/picture_text.h"

namespace {

constexpr int PLAIN = 0;
constexpr int BRIGHT = 64;
constexpr int OFFSET_X = 60;   // the fixture's frame offset on the screen

struct Row
{
    const char *text;
    int y;
};
const Row ROWS[EXTRAS_ITEMS] = {
    {"Record a Demo", 2},          {"Record a Score Attack Demo", 18}, {"Play a Demo", 34},
    {"Simulate Lag : On", 50},     {"Simulate Lag : Off", 58},         {"Show Music Info : On", 74},
    {"Show Music Info : Off", 82}, {"Show Score Tags : On", 98},       {"Show Score Tags : Off", 106},
    {"Save Extra Settings", 122},  {"Load Extra Settings", 138},       {"Set Default Extras", 154},
    {"Back to Main Menu", 170},
};

std::string textAt (int x, int y, int cells, int row)
{
    return withoutTrailingSpaces (readMaskedText (gBackBuffer, gFontSheet, x, y, cells, row));
}

void writeFile (const char *name, const std::string &bytes)
{
    FILE *file = fopen (name, "wb");
    ASSERT_NE (file, nullptr);
    fwrite (bytes.data (), 1, bytes.size (), file);
    fclose (file);
}

class ExtrasMenuTest : public FrontEndTest
{
protected:
    void SetUp () override
    {
        mFixtureSheet = gFontSheet;
        gFontSheet = sampleFontSheet ();
        ASSERT_NE (gFontSheet, nullptr);
        gPictures[MENU_BACKGROUND_SLOT] = create_bitmap_ex (8, 280, 300);
        clear_to_color (gPictures[MENU_BACKGROUND_SLOT], 0);
        gSimulateLag = gShowMusicInfo = gShowScoreTags = gWideView = 0;
        gDemoRecordState = DEMO_RECORDING_NONE;
        gDemoRecordName[0] = gDemoPlayName[0] = 0;
        gScreenRequest = SCREEN_NONE;
        gInputFire = 0;
        enterExtrasMenu ();
    }

    void TearDown () override
    {
        gFontSheet = mFixtureSheet;
        gDemoRecordState = DEMO_RECORDING_NONE;
        gDemoPlayback = 0;
        gSingleLevelRun = 0;
        gScreenRequest = SCREEN_NONE;
        closeDemoFile ();
    }

    // One step with the hot spot at (hx, hy), the mouse buttons and the keys given.
    static int stepAt (int hx, int hy, int buttons, std::vector<int> keys = {})
    {
        pointHotSpotAt (hx, hy);
        mouse_b = buttons;
        for (int code : keys)
            key[code] = 1;
        const int next = stepExtrasMenu ();
        releaseEverything ();
        return next;
    }

    // A click on a row, with the dialog it opens (if any) typed into once
    // the click is let go.
    static int chooseRow (int row, std::vector<DialogTurn> turns = {})
    {
        turns.insert (turns.begin (), idle (1));
        DialogScript script (std::move (turns));
        return stepAt (100, ROWS[row].y + 2, 1);
    }

    BITMAP *mFixtureSheet = nullptr;
};

// Every row at x 12; a switch's line matching its value bright, all others plain.
TEST_F (ExtrasMenuTest, theRowsAreDrawnWithTheSwitchValuesLit)
{
    struct Case
    {
        int lag, musicInfo, scoreTags;
    };
    for (const Case c : {Case {0, 0, 0}, Case {1, 1, 1}, Case {1, 0, 1}, Case {0, 1, 0}})
    {
        SCOPED_TRACE (c.lag * 100 + c.musicInfo * 10 + c.scoreTags);
        gSimulateLag = c.lag;
        gShowMusicInfo = c.musicInfo;
        gShowScoreTags = c.scoreTags;
        clear_to_color (gBackBuffer, 0);
        drawExtrasMenuFrame ();
        const int lit[EXTRAS_ITEMS] = {0, 0, 0, c.lag, !c.lag, c.musicInfo, !c.musicInfo, c.scoreTags,
                                       !c.scoreTags, 0, 0, 0, 0};
        for (int row = 0; row < EXTRAS_ITEMS; row++)
        {
            EXPECT_EQ (textAt (12, ROWS[row].y, 30, lit[row] ? BRIGHT : PLAIN), ROWS[row].text) << row;
            EXPECT_NE (textAt (12, ROWS[row].y, 30, lit[row] ? PLAIN : BRIGHT), ROWS[row].text) << row;
        }
        EXPECT_EQ (textAt (12, 290, 30, BRIGHT), "");
    }
}

// The hit bands: each row from its text's top to its last line, x 12 to 268.
TEST_F (ExtrasMenuTest, theHotSpotsBandPicksTheRow)
{
    struct Case
    {
        int hx, hy;
        int before;          // every switch's value before the click
        int lag, musicInfo, scoreTags;
        int next;
    };
    const Case cases[] = {
        {12, 50, 0, 1, 0, 0, SCREEN_NONE},   {268, 57, 0, 1, 0, 0, SCREEN_NONE},
        {11, 50, 0, 0, 0, 0, SCREEN_NONE},   {269, 57, 0, 0, 0, 0, SCREEN_NONE},
        {100, 49, 0, 0, 0, 0, SCREEN_NONE},  {100, 58, 1, 0, 1, 1, SCREEN_NONE},
        {100, 66, 1, 0, 1, 1, SCREEN_NONE},  {100, 67, 1, 1, 1, 1, SCREEN_NONE},
        {100, 74, 0, 0, 1, 0, SCREEN_NONE},  {100, 81, 0, 0, 1, 0, SCREEN_NONE},
        {100, 82, 1, 1, 0, 1, SCREEN_NONE},  {100, 90, 1, 1, 0, 1, SCREEN_NONE},
        {100, 98, 0, 0, 0, 1, SCREEN_NONE},  {100, 105, 0, 0, 0, 1, SCREEN_NONE},
        {100, 106, 1, 1, 1, 0, SCREEN_NONE}, {100, 114, 1, 1, 1, 0, SCREEN_NONE},
        {100, 115, 1, 1, 1, 1, SCREEN_NONE}, {100, 169, 0, 0, 0, 0, SCREEN_NONE},
        {100, 170, 0, 0, 0, 0, SCREEN_MAIN_MENU}, {268, 178, 0, 0, 0, 0, SCREEN_MAIN_MENU},
        {100, 179, 0, 0, 0, 0, SCREEN_NONE},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.hx) + "," + std::to_string (c.hy));
        gSimulateLag = gShowMusicInfo = gShowScoreTags = c.before;
        EXPECT_EQ (stepAt (c.hx, c.hy, 1), c.next);
        EXPECT_EQ (gSimulateLag, c.lag);
        EXPECT_EQ (gShowMusicInfo, c.musicInfo);
        EXPECT_EQ (gShowScoreTags, c.scoreTags);
    }
}

// Where the frame starts at the screen's top, the pointer's hot spot comes no
// higher than 15 rows down: the first row is taken there, by the pointer and
// by the keyboard's place for it; lower frames keep the row's own band.
TEST_F (ExtrasMenuTest, theFirstRowIsTakenWhereThePointerStopsAtTheScreensTop)
{
    struct Case
    {
        int offsetY, hy;
        bool taken;
    };
    const Case cases[] = {
        {0, 15, true},  {0, 2, true},   {0, 16, false}, {4, 11, true},  {4, 12, false},
        {42, 10, true}, {42, 11, false}, {42, 15, false}, {13, 10, true}, {13, 11, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.offsetY) + " " + std::to_string (c.hy));
        gScreenOffsetY = c.offsetY;
        DialogScript script ({typing (TYPED_ESC)});
        const int next = stepAt (100, c.hy, 2);
        EXPECT_EQ (next, c.taken ? SCREEN_EXTRAS : SCREEN_NONE);
        EXPECT_EQ (DialogScript::turnsRun () > 0, c.taken);
    }
    // The keyboard's place for the first row, as the screen's top stops it.
    gScreenOffsetY = 0;
    gExtrasMenu.cursor = 1;
    key[KEY_UP] = 1;
    stepExtrasMenu ();
    releaseEverything ();
    EXPECT_EQ (gExtrasMenu.cursor, 0);
    mouse_y = std::max ((int) mouse_y, 0);
    DialogScript script ({typing (TYPED_ESC)});
    key[KEY_Z] = 1;
    EXPECT_EQ (stepExtrasMenu (), SCREEN_EXTRAS) << "fire took nothing";
    releaseEverything ();
    gScreenOffsetY = 0;
}

// Right button and reflect shield open "Record a Demo" and nothing else.
TEST_F (ExtrasMenuTest, onlyRecordADemoAnswersTheRightButtonAndShield)
{
    for (int shield : {0, 1})
        for (int row = 0; row < EXTRAS_ITEMS; row++)
        {
            SCOPED_TRACE (std::to_string (shield) + " " + ROWS[row].text);
            gSimulateLag = gShowMusicInfo = gShowScoreTags = row % 2;
            DialogScript script ({typing (TYPED_ESC)});
            const int next = shield ? stepAt (100, ROWS[row].y + 2, 0, {KEY_X}) : stepAt (100, ROWS[row].y + 2, 2);
            EXPECT_EQ (next, row == EXTRAS_RECORD_DEMO ? SCREEN_EXTRAS : SCREEN_NONE);
            EXPECT_EQ (DialogScript::turnsRun () > 0, row == EXTRAS_RECORD_DEMO);
            EXPECT_EQ (gSimulateLag + gShowMusicInfo + gShowScoreTags, 3 * (row % 2));
            EXPECT_EQ (gExtrasMenu.messageTimer, 0);
        }
}

// Up from the first row wraps to the last, down from the last to the first;
// each move places the pointer on its row, once per press; fire then takes it.
TEST_F (ExtrasMenuTest, theKeyboardCursorWrapsLatchesAndPointsAtItsRow)
{
    const int far = -100;   // the mouse's hot spot away from every row
    EXPECT_EQ (stepAt (far, far, 0, {KEY_UP}), SCREEN_NONE);
    EXPECT_EQ (gExtrasMenu.cursor, EXTRAS_BACK);
    EXPECT_EQ (sPlacedX, 2 + OFFSET_X);
    EXPECT_EQ (sPlacedY, 160);
    stepExtrasMenu ();
    for (int row = 0; row < EXTRAS_ITEMS; row++)
    {
        SCOPED_TRACE (row);
        mouse_x = far;
        mouse_y = far;
        key[KEY_DOWN] = 1;
        stepExtrasMenu ();
        EXPECT_EQ (gExtrasMenu.cursor, row);
        EXPECT_EQ (sPlacedX, 2 + OFFSET_X);
        EXPECT_EQ (sPlacedY, ROWS[row].y - 10);
        // Held on: no further move.
        stepExtrasMenu ();
        EXPECT_EQ (gExtrasMenu.cursor, row);
        releaseEverything ();
        stepExtrasMenu ();
    }
    // Left or fire held keep the latch of a move set.
    for (int keeper : {KEY_LEFT, KEY_ENTER})
    {
        SCOPED_TRACE (keeper);
        const int placements = sPlacements;
        key[KEY_DOWN] = 1;
        stepExtrasMenu ();
        releaseEverything ();
        key[keeper] = 1;
        mouse_x = far;
        mouse_y = far;
        stepExtrasMenu ();
        key[KEY_DOWN] = 1;
        stepExtrasMenu ();
        EXPECT_EQ (sPlacements, placements + 1);
        releaseEverything ();
        stepExtrasMenu ();
    }
    EXPECT_EQ (gExtrasMenu.cursor, 1);
    // To "Simulate Lag : On" and ENTER there.
    for (int move = 0; move < 2; move++)
    {
        key[KEY_DOWN] = 1;
        stepExtrasMenu ();
        releaseEverything ();
        stepExtrasMenu ();
    }
    EXPECT_EQ (gExtrasMenu.cursor, EXTRAS_SIMULATE_LAG_ON);
    key[KEY_ENTER] = 1;
    stepExtrasMenu ();
    EXPECT_EQ (gSimulateLag, 1);
}

// A held confirm is waited out in its step: a switch toggles once a press.
TEST_F (ExtrasMenuTest, aHeldPressIsWaitedOutInItsStep)
{
    DialogTurn held;
    held.mouseButtons = 1;
    held.turns = 3;
    DialogScript script ({held});
    pointHotSpotAt (100, 52);
    mouse_b = 1;
    EXPECT_EQ (stepExtrasMenu (), SCREEN_NONE);
    EXPECT_EQ (gSimulateLag, 1);
    EXPECT_EQ (DialogScript::turnsRun (), 4);
    EXPECT_EQ (mouse_b, 0);
}

// Entered by fire, the pointer starts at (2, -8); else it stays where it was.
TEST_F (ExtrasMenuTest, enteredByFireThePointerStartsAboveTheFirstRow)
{
    sPlacements = 0;
    gInputFire = 1;
    enterExtrasMenu ();
    EXPECT_EQ (sPlacements, 1);
    EXPECT_EQ (sPlacedX, 2 + OFFSET_X);
    EXPECT_EQ (sPlacedY, -8);
    gInputFire = 0;
    enterExtrasMenu ();
    EXPECT_EQ (sPlacements, 1);
}

// Save, load and defaults: the file, the switches and a message that shows
// for 128 logic steps.
TEST_F (ExtrasMenuTest, theFileRowsActAndTheirMessageShowsFor128Steps)
{
    struct Case
    {
        int row;
        const char *fileBefore;     // null: none
        const char *message;
        int lag, musicInfo, scoreTags;
        const char *fileAfter;
    };
    const Case cases[] = {
        {EXTRAS_SAVE, nullptr, "Extras saved", 1, 0, 1, "[001[000[000[001"},
        {EXTRAS_SAVE, "[000[001[001[000", "Extras saved", 1, 0, 1, "[001[000[000[001"},
        {EXTRAS_LOAD, "[000[001[001[000", "Extras loaded", 0, 1, 0, "[000[001[001[000"},
        {EXTRAS_LOAD, nullptr, "Unable to load extras", 1, 0, 1, nullptr},
        {EXTRAS_LOAD, "", "Unable to load extras", 1, 0, 1, ""},
        {EXTRAS_DEFAULTS, "[000[001[001[000", "Extras set to default", 1, 0, 1, "[000[001[001[000"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.message);
        remove (EXTRAS_FILE_NAME);
        if (c.fileBefore)
            writeFile (EXTRAS_FILE_NAME, c.fileBefore);
        gSimulateLag = 1;
        gShowMusicInfo = 0;
        gShowScoreTags = 1;
        if (c.row == EXTRAS_DEFAULTS)
            gSimulateLag = gShowMusicInfo = gShowScoreTags = 0;
        gWideView = 0;
        EXPECT_EQ (chooseRow (c.row), SCREEN_NONE);
        EXPECT_EQ (gSimulateLag, c.lag);
        EXPECT_EQ (gShowMusicInfo, c.musicInfo);
        EXPECT_EQ (gShowScoreTags, c.scoreTags);
        if (c.fileAfter)
            EXPECT_EQ (mScratch.read (EXTRAS_FILE_NAME), c.fileAfter);
        else
            EXPECT_EQ (access (EXTRAS_FILE_NAME, F_OK), -1);
        int shown = 0;
        for (int step = 0; step < 200; step++)
        {
            clear_to_color (gBackBuffer, 0);
            drawExtrasMenuFrame ();
            const std::string line = textAt (12, 290, 30, BRIGHT);
            if (line == c.message)
                shown++;
            else
                EXPECT_EQ (line, "") << step;
            EXPECT_EQ (stepAt (-100, -100, 0), SCREEN_NONE);
        }
        EXPECT_EQ (shown, EXTRAS_MESSAGE_STEPS);
    }
}

// A save that cannot write its file ends in error 20 and keeps the old one.
TEST_F (ExtrasMenuTest, aFailedSaveIsError20AndKeepsTheOldFile)
{
    const std::string before = "[000[001[001[000";
    writeFile (EXTRAS_FILE_NAME, before);
    const ChildResult result = runInChild ([this] {
        signal (SIGXFSZ, SIG_IGN);
        rlimit limit = {4, 4};
        setrlimit (RLIMIT_FSIZE, &limit);
        gSimulateLag = 1;
        chooseRow (EXTRAS_SAVE);
    });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_NE (result.errors.find ("Error 20"), std::string::npos) << result.errors;
    EXPECT_EQ (mScratch.read (EXTRAS_FILE_NAME), before);
}

// ESC and the last row go back to the main menu.
TEST_F (ExtrasMenuTest, escAndTheLastRowLeaveForTheMainMenu)
{
    EXPECT_EQ (stepAt (-100, -100, 0, {KEY_ESC}), SCREEN_MAIN_MENU);
    EXPECT_EQ (chooseRow (EXTRAS_BACK), SCREEN_MAIN_MENU);
}

// The record rows with no name: ESC comes straight back; ".dmo" alone says
// that no name was entered. Neither records anything.
TEST_F (ExtrasMenuTest, aRecordingWithoutANameComesBackToTheScreen)
{
    struct Case
    {
        int row;
        const char *typed;
        int notice;
    };
    const Case cases[] = {
        {EXTRAS_RECORD_DEMO, TYPED_ESC, 0},
        {EXTRAS_RECORD_DEMO, ".dmo\r", 1},
        {EXTRAS_RECORD_SCORE_ATTACK, TYPED_ESC, 0},
        {EXTRAS_RECORD_SCORE_ATTACK, ".dmo\r", 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.row) + c.typed);
        std::vector<std::string> seen;
        DialogTurn notice;
        notice.look = [&seen] {
            seen.push_back (textAt (2, 110, 30, PLAIN));
            seen.push_back (textAt (2, 118, 30, PLAIN));
        };
        // The notice's wait ends on a key pressed and let go.
        notice.held = {KEY_SPACE};
        EXPECT_EQ (chooseRow (c.row, {typing (c.typed), idle (1), notice}), SCREEN_EXTRAS);
        EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_NONE);
        EXPECT_EQ (gDemoFile, nullptr);
        if (c.notice)
        {
            ASSERT_EQ (seen.size (), 2u);
            EXPECT_EQ (seen[0], "No file name entered!");
            EXPECT_EQ (seen[1], "Press a key to continue");
        }
        else
            EXPECT_TRUE (seen.empty ());
    }
}

// A score-attack name opens the level select for the recorded run.
TEST_F (ExtrasMenuTest, aNamedScoreAttackOpensTheLevelSelect)
{
    EXPECT_EQ (chooseRow (EXTRAS_RECORD_SCORE_ATTACK, {typing ("attack\r")}), SCREEN_LEVEL_SELECT);
    EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_NAMED);
    EXPECT_STREQ (gDemoRecordName, "attack.dmo");
    EXPECT_EQ (gSingleLevelRun, 1);
    EXPECT_EQ (gBossRush, 0);
    EXPECT_EQ (gDemoFile, nullptr);
}

// "Play a Demo" checks the header before anything changes: a missing,
// incompatible or damaged file names itself and why, then the screen is back.
TEST_F (ExtrasMenuTest, aDemoThatCannotPlaySaysWhyAndTheScreenComesBack)
{
    struct Case
    {
        const char *bytes;   // null: no file
        const char *reason;
    };
    const Case cases[] = {
        {nullptr, "File not found!"},
        {"K!52010000", "Incompatible demo version"},
        {"", "Damaged demo file"},
        {"J!5201", "Damaged demo file"},
        {"J!52110100", "Damaged demo file"},
        {"J!92010000", "Damaged demo file"},
        {"J;52110000", "Damaged demo file"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.reason);
        remove ("played.dmo");
        if (c.bytes)
            writeFile ("played.dmo", c.bytes);
        gSkill = 3;
        gCourse = 0;
        gGameMode = 0;
        std::vector<std::string> seen;
        DialogTurn notice;
        notice.look = [&seen] {
            seen.push_back (textAt (2, 110, 30, BRIGHT));
            seen.push_back (textAt (2, 118, 30, PLAIN));
            seen.push_back (textAt (2, 126, 30, PLAIN));
        };
        notice.held = {KEY_SPACE};
        EXPECT_EQ (chooseRow (EXTRAS_PLAY_DEMO, {typing ("played\r"), idle (1), notice}), SCREEN_EXTRAS);
        EXPECT_EQ (gDemoPlayback, 0);
        EXPECT_EQ (gDemoFile, nullptr);
        EXPECT_EQ (gSkill, 3);
        EXPECT_EQ (gCourse, 0);
        EXPECT_EQ (gGameMode, 0);
        ASSERT_EQ (seen.size (), 3u);
        EXPECT_EQ (seen[0], "played.dmo");
        EXPECT_EQ (seen[1], c.reason);
        EXPECT_EQ (seen[2], "Press a key to continue");
    }
    // ESC in the dialog: nothing to say, no wait for a key.
    EXPECT_EQ (chooseRow (EXTRAS_PLAY_DEMO, {typing (TYPED_ESC)}), SCREEN_EXTRAS);
    EXPECT_EQ (DialogScript::turnsRun (), 1 + 2);
    EXPECT_EQ (gDemoPlayback, 0);
}

// The whole screen as the front end runs it: under the loop, counting no
// frames, left by ESC.
TEST_F (ExtrasMenuTest, theScreenRunsUnderTheLoopWithoutCountingFrames)
{
    gFrameCounter = 77;
    sIdleScript = [] (int turn) {
        releaseEverything ();
        if (turn == 5)
            key[KEY_ESC] = 1;
    };
    EXPECT_EQ (runScreen (SCREEN_EXTRAS), SCREEN_MAIN_MENU);
    EXPECT_EQ (gFrameCounter, 77u);
    EXPECT_GE (sIdleTurns, 5);
}

}
