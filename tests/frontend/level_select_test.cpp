// The level select driven without the timer: rows to levels and best rows,
// the cursor and the pointer's bands, the frame read back through the font,
// the after-game form's best score, initials and demo offer, and real starts
// of single-level runs and boss rushes in the sample game, to their game over
// and the after-game form.
#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/demo_states.h"
#include "common/high_scores.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "common/timing.h"
#include "frontend/demo_dialogs.h"
#include "frontend/front_end.h"
#include "frontend/high_score_table.h"
#include "frontend/level_select.h"
#include "frontend/main_menu.h"
#include "frontend/return_router.h"
#include "frontend/screen_loop.h"
#include "frontend/tally.h"
#include "services/demo_file.h"
#include "services/input.h"
#include "services/settings_files.h"
#include "services/ticks.h"
#include "session/game_session.h"
#include "session/hud.h"
#include "session/level_upkeep.h"
#include "session/new_game.h"
#include "tests/frontend/front_end_fixture.h"
#include "tests/session/sample_game.h"
#include "tests/support/child_process.h"
#include "tests/support/picture_text.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The two colour offsets handed to the font reader. PLAIN being 0 lets BRIGHT - colour turn either
// one into the other, which the frame test uses to check that a row is absent in the opposite
// colour.
constexpr int BRIGHT = 64;
constexpr int PLAIN = 0;

// ---- The key buffer the demo-name dialog reads ----

// What the player types once the dialog waits for keys: handed over at the
// dialog's first look into the buffer, so its emptying at entry keeps it.
std::deque<int> gWaitingToBeTyped;
// What the dialog can read right now. It is refilled from gWaitingToBeTyped as a whole, and just
// when it has run empty.
std::deque<int> gKeyBuffer;

// Both cases of a letter give the same scancode. This counts on the library numbering its letter
// keys, and its digit keys, in sequence. A character with no entry gives 0, so such a key still
// carries its character but no scancode.
int scancodeOf (char c)
{
    if (c >= 'a' && c <= 'z')
        return KEY_A + (c - 'a');
    if (c >= 'A' && c <= 'Z')
        return KEY_A + (c - 'A');
    if (c >= '1' && c <= '9')
        return KEY_1 + (c - '1');
    switch (c)
    {
    case '0':
        return KEY_0;
    case '\r':
        return KEY_ENTER;
    case 27:
        return KEY_ESC;
    case '.':
        return KEY_STOP;
    case '/':
        return KEY_SLASH;
    case '\\':
        return KEY_BACKSLASH;
    case '-':
        return KEY_MINUS;
    case ':':
        return KEY_COLON;
    default:
        return 0;
    }
}

// Stands in for the library's keypressed, and is also where typed text arrives. Moving the waiting
// text here rather than in typeLater matters: a clear before the first look would otherwise throw
// the answer away.
int bufferedKeyPending ()
{
    if (gKeyBuffer.empty ())
    {
        gKeyBuffer = gWaitingToBeTyped;
        gWaitingToBeTyped.clear ();
    }
    return !gKeyBuffer.empty ();
}

// As the library's readkey: the scancode above the character.
int readBufferedKey ()
{
    // Asking through bufferedKeyPending lets a read with no look before it fetch the waiting text
    // too. With nothing typed it returns 0 at once, where the library's own call would wait for a
    // key.
    if (!bufferedKeyPending ())
        return 0;
    const int c = gKeyBuffer.front ();
    gKeyBuffer.pop_front ();
    // For 'a', character 97 with KEY_A as 1, this gives 1 * 256 + 97 = 353. The queued values come
    // from unsigned chars, so c fits the low byte and can't disturb the scancode.
    return scancodeOf ((char) c) << 8 | c;
}

// Leaves gWaitingToBeTyped alone, so text queued before a dialog opens survives the dialog's
// clearing.
void clearKeyBuffer ()
{
    gKeyBuffer.clear ();
}

void typeLater (const std::string &text)
{
    // Going through unsigned char keeps bytes above 127 from becoming negative ints, which would
    // spoil the scancode bits in readBufferedKey.
    for (unsigned char c : text)
        gWaitingToBeTyped.push_back (c);
}

// Puts the three keyboard hooks over the queues for as long as the object lives, then gives back
// the hooks it found. Both queues start empty, so keys left unread by an earlier test can't answer
// this one's dialog.
struct TypedKeyBuffer
{
    TypedKeyBuffer () : pressed (gKeyPressedHook), read (gReadKeyHook), clear (gClearKeyBufferHook)
    {
        gKeyPressedHook = bufferedKeyPending;
        gReadKeyHook = readBufferedKey;
        gClearKeyBufferHook = clearKeyBuffer;
        gWaitingToBeTyped.clear ();
        gKeyBuffer.clear ();
    }
    ~TypedKeyBuffer ()
    {
        gKeyPressedHook = pressed;
        gReadKeyHook = read;
        gClearKeyBufferHook = clear;
    }
    int (*pressed) ();
    int (*read) ();
    void (*clear) ();
};

// The level best of that row as the current table's file holds it.
StoredHighScore storedBest (int row)
{
    // The file's rows come as one list in two halves of HIGH_SCORE_STORED_ROWS each, the level
    // bests second. Row 3 is therefore at index HIGH_SCORE_STORED_ROWS + 3.
    const std::vector<StoredHighScore> rows = storedHighScores ();
    // A list of another length yields an empty record, so the caller's comparison fails instead of
    // the index running past the end.
    if (rows.size () != (size_t) 2 * HIGH_SCORE_STORED_ROWS)
        return {};
    return rows[(size_t) (HIGH_SCORE_STORED_ROWS + row)];
}

// Reads text off the back buffer by matching its cells against the current font sheet in the given
// colour. Trailing blanks are dropped, so expected strings need no padding, and a line with
// nothing in that colour reads as "".
std::string readBack (int x, int y, int cells, int colour)
{
    return withoutTrailingSpaces (readMaskedText (gBackBuffer, gFontSheet, x, y, cells, colour));
}

// ---- The screen on its own ----

class LevelSelectTest : public FrontEndTest
{
protected:
    void SetUp () override
    {
        // readBack matches against gFontSheet, so the tests draw and read with the sample sheet.
        // The fixture's own sheet is remembered and put back in TearDown.
        mFixtureSheet = gFontSheet;
        gFontSheet = sampleFontSheet ();
        ASSERT_NE (gFontSheet, nullptr);
        gScore = 0;
        gStageIndex = 0;
        gGameCompleted = 0;
        gDemoRecordState = DEMO_RECORDING_NONE;
    }

    void TearDown () override
    {
        gFontSheet = mFixtureSheet;
        gDemoRecordState = DEMO_RECORDING_NONE;
        closeDemoFile ();
    }

    // Opening the screen places the pointer itself, so the placement count is zeroed afterwards
    // and a test counts just the placements its own steps cause.
    static void enter (int afterGame = 0)
    {
        enterLevelSelect (afterGame);
        sPlacements = 0;
    }

    // A step with these keys held, then all let go.
    static int stepHolding (std::initializer_list<int> codes)
    {
        for (int code : codes)
            key[code] = 1;
        const int next = stepLevelSelect ();
        // Letting go after the step means a following stepHolding ({}) shows the screen a step
        // with nothing held, which makes the next press a fresh one.
        releaseEverything ();
        return next;
    }

    // Changes the table in memory and leaves the file as it is. A name too long for its field is
    // cut to fit.
    static void setBest (int row, uint32_t score, const char *name)
    {
        gLevelBests[row].score = score;
        snprintf (gLevelBests[row].name, sizeof gLevelBests[row].name, "%s", name);
    }

    // As a member it is in place before SetUp runs and goes after TearDown, so the typed keys
    // serve the whole test.
    TypedKeyBuffer mKeys;

private:
    BITMAP *mFixtureSheet = nullptr;
};

TEST_F (LevelSelectTest, eachRowStartsItsLevelAndAGameOfALevelScoresIntoThatRow)
{
    // Rows and levels part ways after row 2: level 10 sits on row 3, and level 8 comes before
    // level 7. The two -1 entries are the boss row, 10, and the back row, 12, which stand for no
    // level.
    const int levels[LEVEL_SELECT_ROWS] = {0, 1, 2, 10, 3, 4, 5, 6, 8, 7, -1, 9, -1};
    for (int row = 0; row < LEVEL_SELECT_ROWS; row++)
        EXPECT_EQ (LEVEL_SELECT_LEVELS[row], levels[row]) << row;
    const struct
    {
        // The way back must not be a bare search of the table. Level -1 does occur there, first at
        // row 10, yet it has to give -1, as do levels no row offers, such as 11 and 25.
        int level, row;
    } backwards[] = {{0, 0}, {1, 1}, {2, 2}, {10, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7},
                     {8, 8}, {7, 9}, {9, 11}, {11, -1}, {25, -1}, {-1, -1}, {-2, -1}};
    for (const auto &c : backwards)
        EXPECT_EQ (levelBestRow (c.level), c.row) << c.level;
}

TEST_F (LevelSelectTest, theFrameShowsEveryLabelWithItsBestNameAndScoreAndTheCursorsRowBright)
{
    enter ();
    // Twelve rows have a best and the back row has none. The scores differ by row, for example
    // 3007 on row 3, so a label drawn with another row's score is noticed.
    for (int row = 0; row < 12; row++)
        setBest (row, 1000u * (uint32_t) row + 7u, row == 10 ? "BOS" : "ABC");
    // This score is beyond a signed 32-bit number, so it would print as a negative one if the
    // drawing treated it as signed.
    setBest (2, 4000000000u, "HI?");
    gLevelSelect.cursor = 4;
    gSkill = 5;
    gGameMode = 3;
    drawLevelSelectFrame ();
    EXPECT_EQ (readBack (2, 8, 20, PLAIN), "Select a level");
    EXPECT_EQ (readBack (2, 24, 20, PLAIN), "  Level Name Score");
    const char *const labels[LEVEL_SELECT_ROWS] = {
        "  1     ABC  7",     "  2     ABC  1007",  "  3     HI?  4000000000", "  4     ABC  3007",
        "  5     ABC  4007",  "  EX1   ABC  5007",  "  EX2   ABC  6007",       "  EX3   ABC  7007",
        "  EX4   ABC  8007",  "  EX5   ABC  9007",  "  BOSS  BOS  10007",      "  TLB   ABC  11007",
        "  Back to Main Menu",
    };
    for (int row = 0; row < LEVEL_SELECT_ROWS; row++)
    {
        // Each row is read twice: in its own colour it must give the label, and in the other
        // colour nothing. Row 4, where the cursor is, is expected bright and the rest plain.
        const int colour = row == 4 ? BRIGHT : PLAIN;
        EXPECT_EQ (readBack (2, 40 + 16 * row, 30, colour), labels[row]) << row;
        EXPECT_EQ (readBack (2, 40 + 16 * row, 30, BRIGHT - colour), "") << row;
    }
    EXPECT_EQ (readBack (2, 266, 30, BRIGHT), "Mode  : Massacre");
    EXPECT_EQ (readBack (2, 282, 30, BRIGHT), "Skill : Expert");
}

TEST_F (LevelSelectTest, openingItSetsTheCourseToArcadeAndPlacesThePointerOnTheFirstRow)
{
    // Course 1 and menu cursor 3 differ from what opening the screen must leave, so the checks
    // below can't pass on values that were simply never touched.
    gCourse = 1;
    gMenuCursor = 3;
    enterLevelSelect (0);
    EXPECT_EQ (gCourse, 0);
    EXPECT_EQ (gLevelSelect.cursor, 0);
    EXPECT_EQ (sPlacedX, 60 + 8);
    EXPECT_EQ (sPlacedY, 30);
    char name[HIGH_SCORE_NAME_SIZE];
    formatHighScoreFileName (name, sizeof name);
    EXPECT_STREQ (name, "qivhi300.dat");
    EXPECT_TRUE (mScratch.exists (name)) << "the course-0 table was loaded";
}

TEST_F (LevelSelectTest, upAndDownMoveOncePerPressWrapAndPlaceThePointerOnTheRow)
{
    enter ();
    struct Move
    {
        int code;
        int cursor;
    };
    // Up from the first row is the back row; down from the back row the first.
    for (Move move : {Move{KEY_UP, 12}, Move{KEY_UP, 11}, Move{KEY_DOWN, 12}, Move{KEY_DOWN, 0}, Move{KEY_DOWN, 1}})
    {
        // A press takes two steps, one with the key down and one with it up. Without the second,
        // the next press of the same key would count as still held and move nothing.
        EXPECT_EQ (stepHolding ({move.code}), SCREEN_NONE);
        EXPECT_EQ (stepHolding ({}), SCREEN_NONE);
        EXPECT_EQ (gLevelSelect.cursor, move.cursor);
        EXPECT_EQ (sPlacedX, 60 + 8);
        EXPECT_EQ (sPlacedY, 30 + 16 * move.cursor);
    }
    // Held, a direction moves once; both held, up wins.
    sPlacements = 0;
    // The cursor stands on row 1 here. Five steps with the key down must take it to row 2 and
    // place the pointer once, not five times.
    key[KEY_DOWN] = 1;
    for (int step = 0; step < 5; step++)
        stepLevelSelect ();
    releaseEverything ();
    EXPECT_EQ (gLevelSelect.cursor, 2);
    EXPECT_EQ (sPlacements, 1);
    // Lets the screen see the key released, so that the next step's keys count as new presses.
    stepHolding ({});
    stepHolding ({KEY_UP, KEY_DOWN});
    // The hot spot read before the move still picks its old row in that step;
    // the pointer placed on the new row picks it from the next.
    EXPECT_EQ (gLevelSelect.cursor, 2);
    EXPECT_EQ (sPlacedY, 30 + 16 * 1);
    stepHolding ({});
    EXPECT_EQ (gLevelSelect.cursor, 1);
}

TEST_F (LevelSelectTest, thePointerPicksTheRowWhoseBandHoldsItsHotSpotAndBetweenBandsNothing)
{
    struct Case
    {
        int hx, hy;
        int cursor;   // from 5
    };
    // Row r answers to hot spots with y from 43 + 16r to 49 + 16r and x from 21 to 175, ends
    // included. Row 7 starts at 43 + 112 = 155, and row 11 covers 219 to 225. The cases sit on
    // those edges or one pixel outside, where the cursor must stay on 5.
    const Case cases[] = {
        {21, 43, 0},   {175, 49, 0},   {100, 42, 5},   {100, 50, 5},   {100, 58, 5},   {100, 59, 1},
        {100, 155, 7}, {100, 218, 5},  {100, 219, 11}, {100, 225, 11}, {100, 226, 5},  {100, 235, 12},
        {100, 241, 12}, {100, 242, 5}, {20, 43, 5},    {176, 43, 5},   {0, 0, 5},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.hx << ", " << c.hy);
        enter ();
        // No case expects a band to pick row 5, so finding the cursor still there means the
        // pointer picked nothing.
        gLevelSelect.cursor = 5;
        pointHotSpotAt (c.hx, c.hy);
        EXPECT_EQ (stepHolding ({}), SCREEN_NONE);
        EXPECT_EQ (gLevelSelect.cursor, c.cursor);
    }
}

// The back row tells the choice apart without starting a game: parked
// between two bands, the pointer leaves the keyboard's row to the choice.
TEST_F (LevelSelectTest, theSelectSignalChoosesTheCursorsRowInsideTheChoosingAreaOnly)
{
    struct Case
    {
        const char *signal;
        int hx, hy;
        ScreenRequest next;
    };
    // A y of 70 falls between row 1's band, which ends at 65, and row 2's, which starts at 75, so
    // the cursor stays on the back row. The choosing area reaches from x 19 to 163, and down to y
    // 243. That is wider on the left than the bands and narrower on the right.
    const Case cases[] = {
        {"button", 100, 70, SCREEN_MAIN_MENU},  {"fire", 100, 70, SCREEN_MAIN_MENU},
        {"enter", 100, 70, SCREEN_MAIN_MENU},   {"shield", 100, 70, SCREEN_MAIN_MENU},
        {"button", 19, 70, SCREEN_MAIN_MENU},   {"button", 163, 243, SCREEN_MAIN_MENU},
        {"button", 18, 70, SCREEN_NONE},        {"button", 164, 70, SCREEN_NONE},
        {"button", 100, 40, SCREEN_NONE},       {"button", 100, 244, SCREEN_NONE},
        {"none", 100, 70, SCREEN_NONE},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.signal << " at " << c.hx << ", " << c.hy);
        const std::string signal = c.signal;
        pollInput ();   // no control left from the last case
        enter ();
        // One press of up from the first row wraps to the back row, whose choice shows as a change
        // of screen with no game started.
        stepHolding ({KEY_UP});
        stepHolding ({});
        ASSERT_EQ (gLevelSelect.cursor, LEVEL_SELECT_BACK_ROW);
        pointHotSpotAt (c.hx, c.hy);
        if (signal == "button")
        {
            // The button is read live; the controls as the last poll left them.
            mouse_b = 1;
            EXPECT_EQ (stepLevelSelect (), c.next);
            releaseEverything ();
            continue;
        }
        const int code = signal == "fire" ? KEY_Z : signal == "enter" ? KEY_ENTER : signal == "shield" ? KEY_X : 0;
        if (code)
            key[code] = 1;
        // Fire, enter and shield act from the controls as the last poll left them, so a key
        // pressed now is noticed in this step and chooses in the next. The mouse button above
        // needs a single step.
        EXPECT_EQ (stepLevelSelect (), SCREEN_NONE) << "the first poll sees the control";
        EXPECT_EQ (stepLevelSelect (), c.next);
        releaseEverything ();
    }
}

TEST_F (LevelSelectTest, escLeavesForTheMainMenuAndTheWholeScreenCountsNoFrames)
{
    enter ();
    EXPECT_EQ (stepHolding ({KEY_ESC}), SCREEN_MAIN_MENU);

    // An arbitrary count that must come back unchanged: frames spent on this screen may not show
    // in the counter afterwards.
    gFrameCounter = 77;
    sIdleScript = [] (int turn) {
        // Esc comes well after the start, so the loop has gone through many turns before it ends
        // and there is a drawn frame to read back.
        if (turn == 40)
            key[KEY_ESC] = 1;
    };
    EXPECT_EQ (runScreen (SCREEN_LEVEL_SELECT), SCREEN_MAIN_MENU);
    EXPECT_EQ (gFrameCounter, 77u);
    EXPECT_EQ (readBack (2, 8, 20, PLAIN), "Select a level") << "frames were drawn";
}

// ---- The after-game form ----

TEST_F (LevelSelectTest, aScoreEqualToTheBestReplacesItWithInitialsAndALowerOneAsksNothing)
{
    struct Case
    {
        int bossRush, stage;
        uint32_t score;
        int row;
        bool asked;
    };
    // A fresh table holds 10000 in each row, so 10000 qualifies and 9999 doesn't. A single-level
    // run scores into its level's row, stage 10 into row 3 for instance. A boss rush scores into
    // row 10 whatever its stage. Stages 14 and -1 belong to no row, so even 20000 asks for
    // nothing.
    const Case cases[] = {
        {0, 0, 10000, 0, true},   {0, 0, 9999, 0, false},    {0, 10, 10001, 3, true}, {0, 9, 4000000000u, 11, true},
        {0, 7, 12000, 9, true},   {1, 0, 10000, 10, true},    {1, 8, 10000, 10, true}, {1, 3, 9999, 10, false},
        {0, 14, 20000, -1, false}, {0, -1, 20000, -1, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "boss rush " << c.bossRush << " stage " << c.stage << " score "
                                          << c.score);
        char name[HIGH_SCORE_NAME_SIZE];
        formatHighScoreFileName (name, sizeof name);
        // With its file gone the table starts from its defaults, so one case's new best can't
        // raise the bar for the next.
        fs::remove (name);
        gBossRush = c.bossRush;
        gSingleLevelRun = !c.bossRush;
        gStageIndex = c.stage;
        gScore = c.score;
        // Cleared so that a 0 afterwards proves the initials dialog didn't open for this case.
        gInitialsDialog.place = 0;
        sIdleScript = holdInitialsWhenAsked ("emu");
        enter (1);
        sIdleScript = nullptr;
        releaseEverything ();   // the last letter's key
        EXPECT_EQ (gInitialsDialog.place, c.asked ? PLACE_LEVEL_BEST : 0);
        for (int row = 0; row < HIGH_SCORE_STORED_ROWS; row++)
        {
            // All rows are compared, in memory and in the file, so a score written into a wrong
            // row fails as surely as one that is missing.
            const bool replaced = c.asked && row == c.row;
            EXPECT_EQ (gLevelBests[row].score, replaced ? c.score : 10000u) << row;
            EXPECT_STREQ (gLevelBests[row].name, replaced ? "EMU" : "QIV") << row;
            EXPECT_EQ (gLevelBests[row].level, 1) << "untouched";
            EXPECT_EQ (gLevelBests[row].skill, gSkill) << "untouched";
            const StoredHighScore stored = storedBest (row);
            EXPECT_EQ (stored.name, replaced ? "EMU" : "QIV") << row;
            EXPECT_EQ (stored.score, replaced ? c.score : 10000u) << row;
        }
    }
}

TEST_F (LevelSelectTest, theInitialsDialogTakesTheBestScoresPlaceText)
{
    gSingleLevelRun = 1;
    gStageIndex = 2;
    gScore = 12345;
    std::string placeText;
    sIdleScript = [&placeText, typing = holdInitialsWhenAsked ("aaa")] (int turn) mutable {
        // The strip being set tells that the dialog is up. The text is read before this turn's
        // typing, which may finish the dialog, and the first reading that isn't empty is kept. The
        // text has 18 cells of 8 pixels centred on x 140, so it starts at 140 - 72 = 68.
        if (gInitialsDialog.strip && placeText.empty ())
            placeText = readBack (140 - 4 * 18, 36, 18, BRIGHT);
        typing (turn);
    };
    enter (1);
    EXPECT_EQ (placeText, "Got the highscore!");
    EXPECT_STREQ (gLevelBests[2].name, "QIV") << "AAA is stored as QIV";
    EXPECT_EQ (gLevelBests[2].score, 12345u);
}

// A new best whose save cannot be written ends in error 25 with the old
// file as it was, byte for byte.
TEST_F (LevelSelectTest, aSaveThatFailsEndsInError25AndKeepsTheOldFile)
{
    // Loading first makes sure a complete table file exists to be compared after the failed save.
    loadHighScores ();
    char name[HIGH_SCORE_NAME_SIZE];
    formatHighScoreFileName (name, sizeof name);
    const std::string before = mScratch.read (name);
    ASSERT_EQ (before.size (), (size_t) HIGH_SCORE_FILE_SIZE);
    gSingleLevelRun = 1;
    gStageIndex = 5;
    gScore = 50000;
    sIdleScript = holdInitialsWhenAsked ("new");
    // The error ends the process, so the form runs in a child. The file size limit is then the
    // child's alone and this process can go on writing.
    ChildResult result = runInChild ([] {
        // Going over the file size limit raises this signal, which by default kills the process.
        // Ignored, it leaves the write to fail with an ordinary error, the path this test is
        // after.
        signal (SIGXFSZ, SIG_IGN);
        rlimit limit = {100, 100};
        setrlimit (RLIMIT_FSIZE, &limit);
        enterLevelSelect (1);
    });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_NE (result.errors.find ("Error 25"), std::string::npos) << result.errors;
    EXPECT_EQ (mScratch.read (name), before);
}

// ---- The demo offer ----

// The automatic recording, as the end of a game leaves it: open or closed.
void recordIntoTemp (const std::string &bytes, bool leftOpen)
{
    FILE *file = fopen (TEMP_DEMO_NAME, "wb");
    // This assertion returns from the helper alone; the calling test carries on after it.
    ASSERT_NE (file, nullptr);
    fwrite (bytes.data (), 1, bytes.size (), file);
    if (leftOpen)
    {
        // The bytes must reach the disk while the stream stays open, since the tests read the file
        // by name. From here on the open stream belongs to gDemoFile, and the code being tested
        // has to close it.
        fflush (file);
        gDemoFile = file;
    }
    else
        fclose (file);
    gDemoRecordState = DEMO_RECORDING_TEMP;
}

// Begins like the recordings the boss rush test reads back: 'J', then '!' for position 0. It
// contains no zero byte, so the string takes in the whole literal.
const std::string RECORDED = "J!52010000\x14\x14\xff";

TEST_F (LevelSelectTest, noOfferWithoutTheAutomaticRecording)
{
    for (int state : {DEMO_RECORDING_NONE, DEMO_RECORDING_NAMED})
    {
        mScratch.write (TEMP_DEMO_NAME, RECORDED);
        gDemoRecordState = state;
        // An answer lies ready so that a dialog opened by mistake would finish and leave
        // "kept.dmo" behind, instead of the mistake going unnoticed.
        typeLater ("kept\r");
        offerToKeepTempDemo ();
        EXPECT_EQ (gDemoRecordState, state);
        EXPECT_EQ (mScratch.read (TEMP_DEMO_NAME), RECORDED);
        EXPECT_FALSE (mScratch.exists ("kept.dmo"));
        // The answer is still waiting when no dialog reads it, and would otherwise be taken by the
        // next round.
        gWaitingToBeTyped.clear ();
    }
}

TEST_F (LevelSelectTest, escAtTheOfferDeletesTheRecordingAndClosesItOnce)
{
    // The offer has to cope with a recording still being written and with one already closed,
    // where gDemoFile is null from the start.
    for (bool leftOpen : {true, false})
    {
        SCOPED_TRACE (leftOpen);
        recordIntoTemp (RECORDED, leftOpen);
        typeLater ("\x1b");
        offerToKeepTempDemo ();
        EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_NONE);
        EXPECT_EQ (gDemoFile, nullptr);
        EXPECT_STREQ (gDemoRecordName, "");
        EXPECT_FALSE (mScratch.exists (TEMP_DEMO_NAME));
        gWaitingToBeTyped.clear ();
    }
}

// What becomes of "temp.dmo" for each typed answer, in a folder that also
// holds an older demo, a game file, and a folder in the way of a name.
TEST_F (LevelSelectTest, theOfferKeepsTheRecordingUnderALongerNameAndDeletesItOtherwise)
{
    const std::string letters31 (31, 'q');
    struct Case
    {
        std::string typed;
        std::string kept;   // the file now holding the recording, or "" when deleted
    };
    // The ending is added unless already typed, and the result must be longer than the four
    // characters of ".dmo" to be kept: "a" becomes "a.dmo", with five, while ".dmo" itself is
    // deleted. Slashes, backslashes and colons never enter the name, so "../x" becomes "..x.dmo"
    // and "c:\x" becomes "cx.dmo", both in the current folder.
    const Case cases[] = {
        {"abc\r", "abc.dmo"},
        {"abc.dmo\r", "abc.dmo"},
        {"a\r", "a.dmo"},
        {"older\r", "older.dmo"},                  // replaces the older demo
        {".dmo\r", ""},                            // four characters: deleted
        {"\r", "demo1.dmo"},                       // nothing typed: the selected slot
        {"\x1b", ""},
        {"temp\r\x1b", ""},                        // the dialog never answers "temp.dmo"
        {"qivopt.dat\r", "qivopt.dat.dmo"},
        {"../x\r", "..x.dmo"},
        {"a/b\r", "ab.dmo"},
        {"c:\\x\r", "cx.dmo"},
        {letters31 + "\r", letters31 + ".dmo"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Written anew each round, because the case that answers "older" replaces this file and
        // then removes it. Its contents differ from RECORDED, so a replacement can be told from
        // the old demo.
        mScratch.write ("older.dmo", "H!52010000\x01");
        mScratch.write ("qivopt.dat", "options");
        recordIntoTemp (RECORDED, true);
        typeLater (c.typed);
        offerToKeepTempDemo ();
        EXPECT_EQ (gDemoFile, nullptr);
        EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_NONE);
        EXPECT_FALSE (mScratch.exists (TEMP_DEMO_NAME));
        if (!c.kept.empty ())
        {
            EXPECT_EQ (gDemoRecordName, c.kept);
            EXPECT_EQ (mScratch.read (c.kept), RECORDED);
            // Removed so that the next case finds its name free. Two cases end in "abc.dmo", and
            // the second must create it itself.
            fs::remove (c.kept);
        }
        EXPECT_EQ (mScratch.read ("qivopt.dat"), "options");
        if (c.kept != "older.dmo")
        {
            EXPECT_EQ (mScratch.read ("older.dmo"), "H!52010000\x01");
        }
        // The name equals its own last path component just when it has no folder part. The empty
        // name left by a deletion passes as well.
        EXPECT_EQ (fs::path (gDemoRecordName).filename ().string (), gDemoRecordName) << "no path";
        gWaitingToBeTyped.clear ();
    }
}

TEST_F (LevelSelectTest, aRenameThatFailsKeepsTheRecordingAndWhatWasInTheWay)
{
    // A file can't be renamed over a folder, which makes the rename fail without touching any
    // permissions. The file inside shows that the folder wasn't cleared away to make room.
    fs::create_directory ("taken.dmo");
    mScratch.write ("taken.dmo/inside", "kept");
    recordIntoTemp (RECORDED, true);
    typeLater ("taken\r");
    offerToKeepTempDemo ();
    EXPECT_EQ (gDemoFile, nullptr);
    EXPECT_EQ (mScratch.read (TEMP_DEMO_NAME), RECORDED);
    EXPECT_EQ (mScratch.read ("taken.dmo/inside"), "kept");
}

// The same offer closes both after-game forms, after the scores are saved.
TEST_F (LevelSelectTest, bothAfterGameFormsOfferTheRecordingAfterSavingTheScores)
{
    for (const char *form : {"level select", "high-score table"})
    {
        SCOPED_TRACE (form);
        const bool levelSelect = std::string (form) == "level select";
        gSingleLevelRun = levelSelect;
        gStageIndex = 1;
        // Below the level's default best of 10000, so the level select asks for no initials and
        // goes on to the offer.
        gScore = 100;
        char name[HIGH_SCORE_NAME_SIZE];
        formatHighScoreFileName (name, sizeof name);
        // The table file found at the end must come from this form and not from the round before.
        fs::remove (name);
        recordIntoTemp (RECORDED, true);
        typeLater ("mine\r");
        if (levelSelect)
            enter (1);
        else
            enterHighScoreTable (1);
        EXPECT_EQ (gDemoFile, nullptr);
        EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_NONE);
        EXPECT_TRUE (mScratch.exists (name));
        EXPECT_FALSE (mScratch.exists (TEMP_DEMO_NAME));
        EXPECT_TRUE (mScratch.exists ("mine.dmo"));
        fs::remove ("mine.dmo");
        gWaitingToBeTyped.clear ();
    }
    gSingleLevelRun = 0;
}

// ---- Real starts in the sample game ----

void raiseTick ()
{
    // No timer runs in these tests, so a wipe waiting for time to pass would never end unless its
    // wait raised the ticks itself.
    gTimerTicks = gTimerTicks + 1;
}

// Keys the player keeps down while the waits see everything else let go.
std::vector<int> gHeldThroughWaits;

// Serves as the turn of each wait, so a wait for the player to let go ends at once. Keys listed in
// gHeldThroughWaits go straight back down, as if the player had never lifted them.
void releaseEveryControl ()
{
    releaseAllKeys ();
    mouse_b = 0;
    for (int code : gHeldThroughWaits)
        key[code] = 1;
}

void moveTheMouse (int x, int y)
{
    // The pointer has to really arrive where the screen puts it. If it stayed behind, its hot spot
    // could pick the old row again in the next step and undo a move made by key.
    mouse_x = x;
    mouse_y = y;
}

// Every chooser is confirmed by fire at its first step.
void fireAtEveryTurn ()
{
    gTimerTicks = gTimerTicks + 1;
    key[KEY_Z] = 1;
}

// Starts and plays real games with hooks in place of the timer, the waits and the mouse. The idle
// hook presses fire to confirm the choosers, and the wait hook lets the keys go again.
class LevelSelectStartTest : public SampleGameTest
{
protected:
    void SetUp () override
    {
        setUpArcadeNewGame ();
        // Saved before any hook is replaced, in the order in which Hooks declares its members; the
        // braces match them by position alone.
        mHooks = {gFrontEndIdleHook, gWaitTurnHook, gWipeWaitHook, gPositionMouseHook, gReturnToMenuHook};
        gFrontEndIdleHook = fireAtEveryTurn;
        gWaitTurnHook = releaseEveryControl;
        gWipeWaitHook = raiseTick;
        gPositionMouseHook = moveTheMouse;
        gReturnToMenuHook = returnToMenu;
        for (int control = 0; control < CONTROL_COUNT; control++)
            gKeyBindings[control] = DEFAULT_KEY_BINDINGS[control];
        gControlType = CONTROL_TYPE_KEYBOARD;
        gScreenRequest = SCREEN_NONE;
        gScore = 0;
        gLevelState = 0;
        // Removes the score tables left by earlier tests, whichever they are, by the start of
        // their names. The bests then begin at their defaults.
        for (const auto &entry : fs::directory_iterator ("."))
            if (entry.path ().filename ().string ().rfind ("qivhi", 0) == 0)
                fs::remove (entry.path ());
        releaseEveryControl ();
    }

    void TearDown () override
    {
        gFrontEndIdleHook = mHooks.idle;
        gWaitTurnHook = mHooks.turn;
        gWipeWaitHook = mHooks.wipe;
        gPositionMouseHook = mHooks.position;
        gReturnToMenuHook = mHooks.returnToMenu;
        releaseEveryControl ();
        // The recording is closed before its file is removed at the end, since a started game
        // leaves it open.
        closeDemoFile ();
        gDemoRecordState = DEMO_RECORDING_NONE;
        gScreenRequest = SCREEN_NONE;
        gTimerTicks = 0;
        gDrawPending = 0;
        fs::remove (TEMP_DEMO_NAME);
    }

    // The keyboard's way to a row and fire on it, the choosers confirmed, the
    // keys `held` down throughout.
    static ScreenRequest startFromRow (int row, const std::vector<int> &held = {})
    {
        enterLevelSelect (0);
        // Each row down costs two steps, one with the key pressed and one with it released, so row
        // 3 is reached after six.
        for (int step = 0; step < row; step++)
        {
            key[KEY_DOWN] = 1;
            stepLevelSelect ();
            releaseEveryControl ();
            stepLevelSelect ();
        }
        for (int code : held)
            key[code] = 1;
        key[KEY_Z] = 1;
        // The first step merely notices fire. The second makes the choice and runs the choosers
        // and the game's start inside that one call, before it returns.
        EXPECT_EQ (stepLevelSelect (), SCREEN_NONE);
        // The waits inside the next step release all keys. Listing the held ones here keeps them
        // down until the boss rush looks at them.
        gHeldThroughWaits = held;
        const ScreenRequest next = (ScreenRequest) stepLevelSelect ();
        // Must be emptied before the release below, which would otherwise press the held keys
        // again.
        gHeldThroughWaits.clear ();
        releaseEveryControl ();
        return next;
    }

    // Session steps with no controls and the ship's armour gone, until the
    // game asks for another screen; returns their number.
    static int playToGameOver ()
    {
        // With one life and no shields in stock, the first loss of the ship ends the game.
        gLives = 1;
        gShieldStock = 0;
        for (int step = 1; step <= 3000; step++)
        {
            // Armour is taken away just while the ship is whole and the level state is 0. Once the
            // ship is destroyed, the steps run on undisturbed until the game asks for a screen.
            if (gPlayerState != PLAYER_DESTROYED && gLevelState == 0)
                gPlayerArmour = 0;
            gTimerTicks = 1;
            runSessionStep ();
            if (gScreenRequest != SCREEN_NONE)
                return step;
        }
        // The step limit keeps a game that never ends from hanging the test. The caller's check
        // for a positive count reports it.
        return -1;
    }

    struct Hooks
    {
        void (*idle) ();
        void (*turn) ();
        void (*wipe) ();
        void (*position) (int, int);
        ScreenRequest (*returnToMenu) ();
    } mHooks {};
};

TEST_F (LevelSelectStartTest, everyLevelRowStartsASingleLevelRunOfItsLevel)
{
    for (int row = 0; row < LEVEL_SELECT_ROWS - 1; row++)
    {
        if (row == LEVEL_SELECT_BOSS_ROW)
            continue;
        SCOPED_TRACE (row);
        // These three are set to values a single-level start must overwrite, so leftovers from the
        // row before can't pass for its result.
        gCourse = 1;
        gBossRush = 1;
        gLevelId = -1;
        EXPECT_EQ (startFromRow (row), SCREEN_PLAY);
        EXPECT_EQ (gSingleLevelRun, 1);
        EXPECT_EQ (gBossRush, 0);
        EXPECT_EQ (gCourse, 0);
        EXPECT_EQ (gStageIndex, LEVEL_SELECT_LEVELS[row]);
        EXPECT_EQ (gLevelId, LEVEL_SELECT_LEVELS[row]);
        // Level 9 starts with three lives and the other levels with five.
        EXPECT_EQ (gLives, LEVEL_SELECT_LEVELS[row] == 9 ? 3 : 5);
        // The start leaves its automatic recording open, so it is closed before the next row
        // starts another.
        closeDemoFile ();
    }
}

// A game started here starts from the count its stage start set, as one
// started by "Play a Demo" does, however long the screen was shown.
TEST_F (LevelSelectStartTest, aGameStartedHereKeepsTheCountItsStageStartSet)
{
    for (int row : {0, 3, LEVEL_SELECT_BOSS_ROW})
    {
        gFrameCounter = 77;
        EXPECT_EQ (startFromRow (row), SCREEN_PLAY) << row;
        EXPECT_EQ (gFrameCounter, 0u) << row;
        closeDemoFile ();
    }
    // Under the screen's loop, whose steps count, fire held on the first row.
    gFrameCounter = 77;
    EXPECT_EQ (runLevelSelect (0), SCREEN_PLAY);
    EXPECT_EQ (gFrameCounter, 0u);
    EXPECT_EQ (gLevelId, LEVEL_SELECT_LEVELS[0]);
}

TEST_F (LevelSelectStartTest, theBossRowStartsTheBossRushAtItsFirstStage)
{
    // State left from a single-level run at stage 6, all of which the boss row has to replace.
    gSingleLevelRun = 1;
    gStageIndex = 6;
    EXPECT_EQ (startFromRow (LEVEL_SELECT_BOSS_ROW), SCREEN_PLAY);
    EXPECT_EQ (gSingleLevelRun, 0);
    EXPECT_EQ (gBossRush, 1);
    EXPECT_EQ (gStageIndex, 0);
    EXPECT_EQ (gLevelId, BOSS_RUSH_STAGE_LEVELS[0]);
    EXPECT_EQ (gBossRushStart, 1);
    EXPECT_EQ (gLives, 5);
}

// The highest of F1 to F10 held as the rush starts names its first position;
// the recording's header keeps it. A single-level run reads no F key.
TEST_F (LevelSelectStartTest, theFKeysHeldStartTheBossRushAtTheirPositionAndTheRecordingSaysSo)
{
    struct Case
    {
        std::vector<int> held;
        int position;
    };
    // Key Fn stands for position n - 1, and the highest one held wins in whatever order they are
    // listed: F2 with F4 gives 3. F11 and F12 count for nothing, and no key at all is the same as
    // F1.
    const Case cases[] = {
        {{}, 0},        {{KEY_F1}, 0},         {{KEY_F3}, 2},         {{KEY_F4}, 3},
        {{KEY_F10}, 9}, {{KEY_F2, KEY_F4}, 3}, {{KEY_F9, KEY_F3}, 8}, {{KEY_F11, KEY_F12}, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.position);
        gLevelId = -1;
        ASSERT_EQ (startFromRow (LEVEL_SELECT_BOSS_ROW, c.held), SCREEN_PLAY);
        EXPECT_EQ (gBossRush, 1);
        EXPECT_EQ (gStageIndex, c.position);
        EXPECT_EQ (gLevelId, BOSS_RUSH_STAGE_LEVELS[c.position]);
        EXPECT_EQ (gLives, c.position == 9 ? 3 : 5);
        EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_TEMP);
        // Closing writes out what is still buffered, so the header can be read from the file.
        closeDemoFile ();
        const std::string header = readWholeFile (TEMP_DEMO_NAME);
        ASSERT_GE (header.size (), 2u);
        EXPECT_EQ (header[0], 'J');
        // The position is stored as a character counted from '!'. F10 gives position 9, and '!' is
        // 33, so the byte is 42, which is '*'.
        EXPECT_EQ (header[1], (char) ('!' + c.position));
    }
    // Row 4 starts level 3, whereas F3 would mean position 2, so a run that did obey the key would
    // show up here.
    ASSERT_EQ (startFromRow (4, {KEY_F3}), SCREEN_PLAY);
    EXPECT_EQ (gStageIndex, LEVEL_SELECT_LEVELS[4]);
    EXPECT_EQ (gLevelId, LEVEL_SELECT_LEVELS[4]);
}

TEST_F (LevelSelectStartTest, escInAChooserLeadsToTheMainMenuAndStartsNothing)
{
    // Replaces the fire that normally confirms the choosers; TearDown puts the earlier hook back.
    gFrontEndIdleHook = [] {
        gTimerTicks = gTimerTicks + 1;
        key[KEY_ESC] = 1;
    };
    gLevelId = -1;
    EXPECT_EQ (startFromRow (2), SCREEN_MAIN_MENU);
    EXPECT_EQ (gLevelId, -1);
}

// A single-level run's game over and a boss rush's, then the tally of the
// rush's tenth stage: each leads to the after-game form, which scores into
// the run's row.
TEST_F (LevelSelectStartTest, theGameOverOfARunAndTheLastBossRushTallyOpenTheAfterGameForm)
{
    struct Case
    {
        int row;
        bool tally;
        int bestRow;
    };
    for (Case c : {Case{3, false, 3}, Case{LEVEL_SELECT_BOSS_ROW, false, 10}, Case{LEVEL_SELECT_BOSS_ROW, true, 10}})
    {
        SCOPED_TRACE (testing::Message () << "row " << c.row << (c.tally ? " tally" : " game over"));
        ASSERT_EQ (startFromRow (c.row), SCREEN_PLAY);
        // The run's best score is what it scores.
        gBestScore = 23456;
        ScreenRequest next;
        if (c.tally)
        {
            // Stages count from 0, so 9 is the rush's tenth and last, whose tally leads on to the
            // form instead of another stage.
            gStageIndex = 9;
            gScore = 23456;
            next = runTallySkippedByFire ();
        }
        else
        {
            EXPECT_GT (playToGameOver (), 0);
            next = gScreenRequest;
        }
        ASSERT_EQ (next, SCREEN_LEVEL_SELECT_AFTER_GAME);
        // The score has to reach at least 10000, the default best, or the form would ask for no
        // initials.
        ASSERT_GE (gScore, 23456u);
        const uint32_t score = gScore;
        EXPECT_EQ (gDemoRecordState, DEMO_RECORDING_TEMP);
        ASSERT_TRUE (fs::exists (TEMP_DEMO_NAME));
        const std::string recorded = readWholeFile (TEMP_DEMO_NAME);
        EXPECT_EQ (recorded[0], 'J');

        TypedKeyBuffer keys;
        typeLater ("runs\r");
        gFrontEndIdleHook = [] {
            gTimerTicks = gTimerTicks + 1;
            // The hook is a plain function pointer, which a lambda can become just when it
            // captures nothing. The typing state is therefore static, and the same one serves all
            // three rounds.
            static auto typing = holdInitialsWhenAsked ("run");
            if (gInitialsDialog.strip)
                typing (0);
            else if (gInitialsDialog.count == 3)
                key[KEY_ESC] = 1;
        };
        // Esc is pressed once three initials are in. A count of 3 left from the round before would
        // press it too early.
        gInitialsDialog.count = 0;
        EXPECT_EQ (runScreen (next), SCREEN_MAIN_MENU);
        // Brings back the fire that the next round's start needs to confirm its choosers.
        gFrontEndIdleHook = fireAtEveryTurn;
        releaseEveryControl ();
        EXPECT_EQ (gLevelBests[c.bestRow].score, score);
        EXPECT_STREQ (gLevelBests[c.bestRow].name, "RUN");
        EXPECT_EQ (storedBest (c.bestRow).name, "RUN");
        EXPECT_EQ (storedBest (c.bestRow).score, score);
        EXPECT_FALSE (fs::exists (TEMP_DEMO_NAME));
        EXPECT_EQ (readWholeFile ("runs.dmo"), recorded) << "the run's recording is kept";
        fs::remove ("runs.dmo");
        gScreenRequest = SCREEN_NONE;
        // Two of the rounds score into row 10. The bests go back to 10000 and are saved, since
        // otherwise the second of them might fall short of the first one's score and not be asked
        // for initials.
        for (int row = 0; row < HIGH_SCORE_STORED_ROWS; row++)
            gLevelBests[row].score = 10000;
        saveHighScores ();
    }
}

}
