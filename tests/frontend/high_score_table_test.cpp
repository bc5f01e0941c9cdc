// The high-score table and the initials entry, driven without the timer: the
// order, the after-game form with initials held on the letter keys, the
// saved file read back by the format, the frames read back through the font,
// and damaged or unwritable files.
#include <gtest/gtest.h>

#include <allegro.h>
#include <aldumb.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/game_modes.h"
#include "common/high_scores.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "common/timing.h"
#include "frontend/front_end.h"
#include "frontend/high_score_table.h"
#include "frontend/screen_pictures.h"
#include "services/input.h"
#include "services/music.h"
#include "services/settings_files.h"
#include "tests/frontend/front_end_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/picture_text.h"

namespace {

// The row in step 56 still has 180 to go for row 9 and none for row 0, as the slide test pins. At
// five units a step row 9 needs 36 steps more, and 56 + 36 = 92.
constexpr int ROW_IN_PLACE_STEPS = 92;   // the tenth row's slide-in
// Passed as the font row when reading text back; 0 reads the plain text. Text in the one comes
// back empty when read as the other, which tells a highlighted row from a plain one.
constexpr int ROW_BRIGHT = 64;

// Fills one row in memory only, with nothing written to disk. The skill is always 3, and a name
// too long for the field is cut but still terminated.
void setRow (int row, uint32_t score, const char *name, int level = 1)
{
    gHighScores[row].score = score;
    gHighScores[row].skill = 3;
    gHighScores[row].level = level;
    snprintf (gHighScores[row].name, sizeof gHighScores[row].name, "%s", name);
}

// Each name is followed by a space, the last one included, so expected strings end in a space too.
std::string namesOf (int first, int count)
{
    std::string names;
    for (int row = first; row < first + count; row++)
        names += std::string (gHighScores[row].name) + " ";
    return names;
}

// Steps and draws the screens directly, without their loops, unless a test calls
// enterHighScoreTable (1) or runScreen, where the idle script supplies the keys.
class HighScoreTableTest : public FrontEndTest
{
protected:
    void SetUp () override
    {
        // Kept before the ASSERT below can return: TearDown runs even when SetUp fails, and must
        // have the right sheet to put back.
        mFixtureSheet = gFontSheet;
        gFontSheet = sampleFontSheet ();
        ASSERT_NE (gFontSheet, nullptr);
        gScore = 0;
        gStageIndex = 0;
        gGameCompleted = 0;
        gDemoRecordState = 0;
        // With no file in the scratch folder this gives ten rows of QIV, level 1, from 10000 down
        // to 1000, and leaves a whole file behind. Many expected places and the failed-save test
        // rest on both.
        loadHighScores ();
    }

    void TearDown () override
    {
        gFontSheet = mFixtureSheet;
    }

    // No key is held, so the table must ask for no other screen on the way. A failing ASSERT here
    // leaves only this helper; the calling test goes on.
    static void slideAllRowsIn ()
    {
        for (int step = 0; step < ROW_IN_PLACE_STEPS; step++)
            ASSERT_EQ (stepHighScoreTable (), SCREEN_NONE);
    }

    // Reads what was last drawn to the back buffer, so a draw must come first: steps alone change
    // no text here.
    static std::string textAt (int x, int y, int cells, int row)
    {
        return readMaskedText (gBackBuffer, gFontSheet, x, y, cells, row);
    }

    static std::string rowText (int row, int colour = ROW_BRIGHT)
    {
        // A cell is 8 pixels wide, and the tenth rank has two digits. Starting one cell further
        // left keeps the names in line: 10 + 5 * 8 = 50 for row 9, 18 + 4 * 8 = 50 for the others.
        const int x = row == 9 ? 10 : 18;
        return withoutTrailingSpaces (textAt (x, 74 + 16 * row, 30, colour));
    }

    // A step of the dialog with these keys held (then all let go).
    static int stepHolding (std::initializer_list<int> codes)
    {
        for (int code : codes)
            key[code] = 1;
        // The dialog reads the keys only inside a step. Letting go afterwards is unseen until a
        // step runs with nothing held, so calls in a row with the same key count as one long
        // press.
        const int done = stepInitialsDialog ();
        releaseEverything ();
        return done;
    }

    // The step in which the dialog sees all keys up; without it between two presses, the second
    // letter is not taken.
    static int stepReleased ()
    {
        return stepHolding ({});
    }

private:
    // The sheet the base fixture had in place, borrowed back in TearDown.
    BITMAP *mFixtureSheet = nullptr;
};

// ---- The order ----

TEST_F (HighScoreTableTest, theSortKeepsEqualScoresInTheirOrderAndReadsScoresUnsigned)
{
    // Ties among rows that start at 0, 4, 5 and 9, and scores past the top of int.
    setRow (0, 2000, "T0A");
    // Read as a signed 32-bit int this would be -294967296 and sort last; likewise MID, one past
    // the largest int, would turn negative.
    setRow (1, 4000000000u, "BIG");
    setRow (2, 1000, "ONE");
    setRow (3, 2147483648u, "MID");
    setRow (4, 2000, "T0B");
    setRow (5, 3000, "T5A");
    setRow (6, 500, "LOW");
    setRow (7, 3000, "T5B");
    setRow (8, 2000, "T0C");
    setRow (9, 3000, "T5C");
    // Sorts the ten table rows only; the candidate row below them stays out of it.
    sortHighScores (HIGH_SCORE_TABLE_ROWS);
    EXPECT_EQ (namesOf (0, 10), "BIG MID T5A T5B T5C T0A T0B T0C ONE LOW ");
}

TEST_F (HighScoreTableTest, aCandidateGoesBelowTheRowsItEqualsSoOneEqualToTheTenthStaysOut)
{
    struct Case
    {
        int equalRow;   // the row whose score the candidate equals
        int endsIn;
    };
    // With rows from 10000 down in thousands, a candidate equal to row 4 has 6000 and must stop at
    // row 5. Equal to row 9 it has 1000 and stays at index 10, just outside the table.
    for (Case c : std::initializer_list<Case>{{0, 1}, {4, 5}, {5, 6}, {9, 10}})
    {
        SCOPED_TRACE (c.equalRow);
        for (int row = 0; row < HIGH_SCORE_TABLE_ROWS; row++)
            setRow (row, 10000u - 1000u * (uint32_t) row, "OLD");
        setRow (HIGH_SCORE_CANDIDATE_ROW, 10000u - 1000u * (uint32_t) c.equalRow, "NEW");
        // One row more than the table, so that the candidate takes part.
        sortHighScores (HIGH_SCORE_CANDIDATE_ROW + 1);
        EXPECT_STREQ (gHighScores[c.endsIn].name, "NEW");
        EXPECT_STREQ (gHighScores[c.equalRow].name, "OLD");
    }
}

// ---- The after-game form ----

TEST_F (HighScoreTableTest, aRunThatMakesTheTableTakesTheTypedInitialsAndIsSaved)
{
    // Between 6000 in row 4 and 5000 in row 5, so the run takes row 5, which the dialog calls
    // place 6.
    gScore = 5500;
    // The stage index counts from 0 and the stored level from 1, so 2 is saved as level 3.
    gStageIndex = 2;
    sIdleScript = holdInitialsWhenAsked ("abc");
    // Returns only when the initials are in and the table is saved; the idle script has to type
    // them meanwhile or the dialog would wait on.
    enterHighScoreTable (1);
    EXPECT_STREQ (gHighScores[5].name, "ABC");
    EXPECT_EQ (gHighScores[5].score, 5500u);
    EXPECT_EQ (gHighScores[5].level, 3);
    EXPECT_EQ (gHighScoreTable.newEntry, 5);
    EXPECT_EQ (gInitialsDialog.place, 6);
    // The dialog freed what it loaded.
    EXPECT_EQ (gInitialsDialog.strip, nullptr);
    EXPECT_EQ (gInitialsDialog.glyphs, nullptr);

    const std::vector<StoredHighScore> rows = storedHighScores ();
    // Twelve table rows and twelve level bests. The table part is longer than the ten rows shown,
    // which is why the row pushed out can still be found at index 10.
    ASSERT_EQ (rows.size (), (size_t) 2 * HIGH_SCORE_STORED_ROWS);
    EXPECT_EQ (rows[4].score, 6000u);
    EXPECT_EQ (rows[5].name, "ABC");
    EXPECT_EQ (rows[5].score, 5500u);
    EXPECT_EQ (rows[5].level, 3);
    EXPECT_EQ (rows[6].score, 5000u);
    EXPECT_EQ (rows[10].score, 1000u);   // the old tenth, now out
}

TEST_F (HighScoreTableTest, aRunOutOfTheTableOrOnALowSkillAsksNothingAndIsStillSaved)
{
    struct Case
    {
        int skill;
        uint32_t score;
        int waitingRow;   // where the name of "~" characters ends
    };
    // The first two miss the table, one by its score and one by equalling the tenth row. The other
    // two would place well, at rows 5 and 0, but their skills are below 3, so the row is saved
    // with its waiting name.
    for (Case c : std::initializer_list<Case>{{3, 500, 10}, {6, 1000, 10}, {2, 5500, 5}, {0, 20000, 0}})
    {
        SCOPED_TRACE (c.skill);
        gSkill = c.skill;
        loadHighScores ();
        gScore = c.score;
        // Cleared so that a dialog that ran would show: entering it sets the place. The idle count
        // does the same for its loop.
        gInitialsDialog.place = 0;
        sIdleTurns = 0;
        enterHighScoreTable (1);
        EXPECT_EQ (gInitialsDialog.place, 0) << "the dialog ran";
        EXPECT_EQ (sIdleTurns, 0);
        EXPECT_EQ (gHighScoreTable.newEntry, -1);
        const std::vector<StoredHighScore> rows = storedHighScores ();
        ASSERT_EQ (rows.size (), (size_t) 2 * HIGH_SCORE_STORED_ROWS);
        EXPECT_EQ (rows[c.waitingRow].name, "~~~");
        EXPECT_EQ (rows[c.waitingRow].score, c.score);
    }
    // Skills below 3 show no table.
    gSkill = 1;
    drawHighScoreTableFrame ();
    EXPECT_EQ (withoutTrailingSpaces (textAt (10, 58, 30, 0)), "High Scores are not available");
    EXPECT_EQ (withoutTrailingSpaces (textAt (10, 74, 30, 0)), "for this skill level");
    // The message's second line stands at y 74, where row 0 would be, but it is plain text;
    // reading for bright text finds nothing there.
    EXPECT_EQ (rowText (0), "");
}

TEST_F (HighScoreTableTest, theWholeAfterGameFormEndsInTheMainMenuWithTheNewRowPlain)
{
    // Above the 10000 of the first row, so every old row moves down one and the old tenth drops
    // out.
    gScore = 12000;
    // Saved as level 7, which the table shows as ALL.
    gStageIndex = 6;
    const uint32_t frames = gFrameCounter;
    // Held by value in the script below, which wraps it to add a key of its own.
    const auto typing = holdInitialsWhenAsked ("xyk");
    sIdleScript = [typing] (int turn) {
        typing (turn);
        // By this turn the three initials are typed and the 92 steps of the slide-in are over, so
        // ESC leaves a table at rest and its last frame can be read.
        if (turn == 200)
            key[KEY_ESC] = 1;
    };
    EXPECT_EQ (runScreen (SCREEN_HIGH_SCORE_ENTRY), SCREEN_MAIN_MENU);
    EXPECT_EQ (gFrameCounter, frames) << "the table counts no frames";
    EXPECT_STREQ (gHighScores[0].name, "XYK");
    // The last frame drawn: the new row plain, every other one bright.
    EXPECT_EQ (rowText (0, 0), "1   XYK  ALL   12000");
    EXPECT_EQ (rowText (1), "2   QIV  1     10000");
    // The 2000 that was ninth; the 1000 that was tenth is gone.
    EXPECT_EQ (rowText (9), "10   QIV  1     2000");
}

TEST_F (HighScoreTableTest, rowsWaitingForInitialsAreAskedInOrderAndTheLastIsTheNewEntry)
{
    // A table left with waiting rows (the file keeps what it was given).
    for (int row = 0; row < HIGH_SCORE_TABLE_ROWS; row++)
        setRow (row, 10000u - 1000u * (uint32_t) row, row == 2 ? "~QQ" : "OLD");
    // Too low for the table, so this run is not asked for itself. The only question is for row 2,
    // whose name begins with the waiting mark, and it comes as place 3. The entry works on the
    // rows in memory; a reload would lose the ones set above.
    gScore = 500;
    std::vector<int> places;
    const auto typing = holdInitialsWhenAsked ("def");
    sIdleScript = [&places, typing] (int turn) {
        // Notes a place only when it changes, since the dialog takes many turns for each row.
        if (places.empty () || places.back () != gInitialsDialog.place)
            places.push_back (gInitialsDialog.place);
        typing (turn);
    };
    enterHighScoreTable (1);
    EXPECT_EQ (places, std::vector<int> ({3}));
    EXPECT_STREQ (gHighScores[2].name, "DEF");
    EXPECT_EQ (gHighScoreTable.newEntry, 2);
    // The run's own row sits below the ten, so it keeps its waiting name.
    EXPECT_STREQ (gHighScores[10].name, "~~~");
}

// Global because the music hook is a plain function pointer and cannot capture a test's locals.
std::vector<std::string> gTunesStarted;   // the titles of the modules started, in order

// A missing module and a module without a title both give the empty string.
std::string titleOf (DUH *duh)
{
    const char *title = duh ? duh_get_tag (duh, "TITLE") : nullptr;
    return title ? title : "";
}

// Notes the title and starts nothing: the null return stands for no player.
AL_DUH_PLAYER *recordTune (DUH *duh, int, long, float, long, int)
{
    gTunesStarted.push_back (titleOf (duh));
    return nullptr;
}

std::string tuneTitle (const char *name)
{
    DUH *duh = readMusicModule (name);
    // Copied into a string before the module is unloaded, since the tag's text belongs to the
    // module.
    const std::string title = titleOf (duh);
    if (duh)
        unload_duh (duh);
    return title;
}

TEST_F (HighScoreTableTest, theDialogPlaysItsTuneAndTheFormThenTheMenusTune)
{
    const std::string dialogTune = tuneTitle ("mod/hiscore.xm");
    const std::string menuTunes[2] = {tuneTitle ("mod/menu.xm"), tuneTitle ("mod/menu2.xm")};
    // Tunes are told apart by title alone, so the titles must be present and differ or the
    // comparison below would prove nothing. These checks stand before the hook and volume are
    // changed, because a failing ASSERT returns at once and would skip putting them back.
    ASSERT_NE (dialogTune, "");
    ASSERT_NE (dialogTune, menuTunes[0]);
    ASSERT_NE (dialogTune, menuTunes[1]);
    ASSERT_NE (menuTunes[0], menuTunes[1]);
    auto *oldHook = gStartMusicStreamHook;
    const int oldVolume = gMusicVolume;
    gStartMusicStreamHook = recordTune;
    gMusicDisabled = 0;
    gMusicVolume = 160;
    sIdleScript = holdInitialsWhenAsked ("abc");
    // A completed game picks the second menu tune, any other the first.
    for (int completed : {0, 1})
    {
        gGameCompleted = completed;
        gTunesStarted.clear ();
        // 5500, then 5501: the second run lands above the first one's row, so the dialog and its
        // tune come up again.
        gScore = 5500u + (uint32_t) completed;
        enterHighScoreTable (1);
        EXPECT_EQ (gTunesStarted, std::vector<std::string> ({dialogTune, menuTunes[completed]})) << completed;
    }
    releaseMusic ();
    gMusicDisabled = 1;
    gMusicVolume = oldVolume;
    gStartMusicStreamHook = oldHook;
}

// ---- The initials dialog ----

TEST_F (HighScoreTableTest, thePlaceTexts)
{
    const struct
    {
        int place;
        const char *text;
    } cases[] = {{PLACE_LEVEL_BEST, "Got the highscore!"}, {1, "You got 1st place"}, {2, "You got 2nd place"},
                 {3, "You got 3rd place"}, {4, "You got 4th place"}, {10, "You got 10th place"}};
    for (const auto &c : cases)
    {
        char text[48];
        formatPlaceText (text, sizeof text, c.place);
        EXPECT_STREQ (text, c.text);
    }
}

TEST_F (HighScoreTableTest, thePageShowsTheScoreAndPlaceAndTheStripTheLettersTaken)
{
    gScore = 4321;
    // Entering draws the page itself; the texts below are read before any step or draw call.
    enterInitialsDialog (2);
    // Texts are centred on x 140, half a cell (4 pixels) back for each character: 17 characters
    // start at 140 - 68 = 72.
    const int width = (int) strlen ("You got 2nd place");
    EXPECT_EQ (textAt (140 - 4 * 10, 12, 10, ROW_BRIGHT), "Your score");
    EXPECT_EQ (textAt (140 - 4 * 4, 20, 4, 0), "4321");
    EXPECT_EQ (textAt (140 - 4 * width, 36, width, ROW_BRIGHT), "You got 2nd place");
    EXPECT_EQ (textAt (140 - 4 * 8, 60, 8, ROW_BRIGHT), "initials");

    // Moving the cursor and taking the letter in one step, with no frame
    // between: the strip still shows the letter taken.
    stepReleased ();
    key[KEY_RIGHT] = 1;
    key[KEY_ENTER] = 1;
    stepInitialsDialog ();
    releaseEverything ();
    // The cursor moves before fire takes the letter, so it is B, index 1, and not the A the cursor
    // started on.
    EXPECT_EQ (gInitialsDialog.name[0], 'B');
    drawInitialsFrame ();
    BITMAP *glyphs = gInitialsDialog.glyphs;
    // Counts wrong pixels over two 16-pixel slots, the first letter's at x 116 and the next at
    // 132. The cursor still stands on B, so both must show glyph 1, found at x 16 of the strip.
    int differing = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
        {
            differing += getpixel (gBackBuffer, 116 + x, 80 + y) != getpixel (glyphs, 16 * 1 + x, y);
            // The slot being edited shows the cursor's glyph.
            differing += getpixel (gBackBuffer, 132 + x, 80 + y) != getpixel (glyphs, 16 * 1 + x, y);
        }
    EXPECT_EQ (differing, 0);
    leaveInitialsDialog ();
}

TEST_F (HighScoreTableTest, holdingRightOrLeftMovesTheCursorEveryTwelveSteps)
{
    struct Case
    {
        int code;
        int steps;
        int cursor;
    };
    // Moves come on held steps 1, 13 and 25. Left from 0 wraps to the last of the 38 characters,
    // 37.
    const Case cases[] = {{KEY_RIGHT, 1, 1}, {KEY_RIGHT, 12, 1}, {KEY_RIGHT, 13, 2}, {KEY_RIGHT, 25, 3},
                          {KEY_LEFT, 1, 37}, {KEY_LEFT, 13, 36}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.steps);
        // No released step is needed here: unlike a letter key, a direction acts on the first step
        // after entry.
        enterInitialsDialog (1);
        for (int step = 0; step < c.steps; step++)
            stepHolding ({c.code});
        EXPECT_EQ (gInitialsDialog.cursor, c.cursor);
        leaveInitialsDialog ();
    }
}

TEST_F (HighScoreTableTest, aHeldLetterMovesTheCursorAndZTakesTheCursorsLetter)
{
    enterInitialsDialog (1);
    stepReleased ();
    // 0 means the name is not complete; the step that takes the third letter returns 1.
    EXPECT_EQ (stepHolding ({KEY_Q}), 0);
    EXPECT_EQ (gInitialsDialog.cursor, 16);   // 'Q'
    EXPECT_STREQ (gInitialsDialog.name, "Q");
    stepReleased ();

    // Digits and keys that are no letter type nothing.
    stepHolding ({KEY_1, KEY_0_PAD, KEY_SPACE});
    EXPECT_STREQ (gInitialsDialog.name, "Q");
    stepReleased ();

    // Z is the fire key: held, it takes the letter under the cursor, once per press.
    ASSERT_EQ (gKeyBindings[CONTROL_FIRE], KEY_Z);
    stepHolding ({KEY_Z});
    // No released step comes before this, so the dialog sees one press three steps long and takes
    // one letter from it.
    key[KEY_Z] = 1;
    stepInitialsDialog ();
    stepInitialsDialog ();
    releaseEverything ();
    EXPECT_STREQ (gInitialsDialog.name, "QQ");
    EXPECT_EQ (gInitialsDialog.cursor, 16);
    stepReleased ();

    // Z itself only with the cursor: nine moves right from 'Q', one per 12 steps.
    for (int step = 0; step < 8 * INITIALS_REPEAT_STEPS + 1; step++)
        stepHolding ({KEY_RIGHT});
    ASSERT_EQ (gInitialsDialog.cursor, 25);
    stepReleased ();
    EXPECT_EQ (stepHolding ({KEY_Z}), 1);
    EXPECT_STREQ (leaveInitialsDialog (), "QQZ");
}

TEST_F (HighScoreTableTest, lettersHeldTogetherTypeInAlphabetOrderAndENTERIsFire)
{
    enterInitialsDialog (1);
    stepReleased ();
    stepHolding ({KEY_M, KEY_D});
    EXPECT_STREQ (gInitialsDialog.name, "DM");
    // D is 3 and M is 12, though M was named first in the call.
    EXPECT_EQ (gInitialsDialog.cursor, 12);   // the last one typed
    stepReleased ();
    // Fire held as well: the cursor's letter only.
    EXPECT_EQ (stepHolding ({KEY_ENTER, KEY_B}), 1);
    EXPECT_STREQ (leaveInitialsDialog (), "DMM");
}

TEST_F (HighScoreTableTest, aLetterKeyStillHeldTypesNoMoreAndTheLatchWaitsForItsRelease)
{
    enterInitialsDialog (1);
    // Held from before the page, a key types nothing until it has been let go.
    key[KEY_K] = 1;
    stepInitialsDialog ();
    EXPECT_STREQ (gInitialsDialog.name, "");
    // Letting go is not enough; the latch opens in the step after, which sees no key down.
    releaseEverything ();
    stepReleased ();
    key[KEY_K] = 1;
    stepInitialsDialog ();
    stepInitialsDialog ();
    stepInitialsDialog ();
    EXPECT_STREQ (gInitialsDialog.name, "K");
    // Another letter pressed while K is still down waits for both to go up.
    key[KEY_M] = 1;
    stepInitialsDialog ();
    EXPECT_STREQ (gInitialsDialog.name, "K");
    releaseEverything ();
    stepReleased ();
    stepHolding ({KEY_M});
    EXPECT_STREQ (gInitialsDialog.name, "KM");
    leaveInitialsDialog ();
}

TEST_F (HighScoreTableTest, theReflectShieldStartsTheNameAgainOnceALetterIsTaken)
{
    // On a key that types nothing: its default, X, is a letter and types.
    gKeyBindings[CONTROL_SHIELD] = KEY_TAB;
    enterInitialsDialog (1);
    stepReleased ();
    stepHolding ({KEY_TAB});   // nothing taken yet: no restart
    EXPECT_EQ (gInitialsDialog.count, 0);
    stepHolding ({KEY_R});
    stepReleased ();
    // Moves the cursor off R, and shows that a direction leaves the letter count alone.
    stepHolding ({KEY_RIGHT});
    ASSERT_EQ (gInitialsDialog.count, 1);
    stepHolding ({KEY_TAB});
    EXPECT_EQ (gInitialsDialog.count, 0);
    EXPECT_EQ (gInitialsDialog.cursor, 0);
    EXPECT_STREQ (gInitialsDialog.name, "");
    // The restart closes the latch, so the key that caused it must go up before anything is typed.
    EXPECT_EQ (gInitialsDialog.latch, 1);

    // Back to the default. With no letter taken the shield has nothing to restart, so X types
    // itself even while bound to it.
    gKeyBindings[CONTROL_SHIELD] = KEY_X;
    stepReleased ();
    stepHolding ({KEY_X});
    EXPECT_STREQ (gInitialsDialog.name, "X");
    leaveInitialsDialog ();
}

TEST_F (HighScoreTableTest, initialsAAAAreStoredAsQIVAndOthersAsTyped)
{
    const struct
    {
        std::initializer_list<int> keys;
        const char *stored;
    } cases[] = {{{KEY_A, KEY_A, KEY_A}, "QIV"},
                 {{KEY_A, KEY_A, KEY_B}, "AAB"},
                 {{KEY_Q, KEY_I, KEY_V}, "QIV"},
                 {{KEY_Y, KEY_Y, KEY_A}, "YYA"}};
    for (const auto &c : cases)
    {
        enterInitialsDialog (1);
        stepReleased ();
        int done = 0;
        for (int code : c.keys)
        {
            // Checked before each key, so a name that ended after one or two letters would show.
            EXPECT_EQ (done, 0);
            done = stepHolding ({code});
            stepReleased ();
        }
        EXPECT_EQ (done, 1);
        // The swap shows in the string handed back on leaving, which is what goes into the table.
        EXPECT_STREQ (leaveInitialsDialog (), c.stored);
    }
}

// ---- The table ----

TEST_F (HighScoreTableTest, theRowsSlideInAndReadBackWithTheTenthRankFurtherLeft)
{
    // Set before entering, as the entry shows the rows in memory. Level 6 reads as ALL.
    setRow (3, 7000, "LVL", 6);
    enterHighScoreTable (0);
    // Row 0 has just arrived; each row below trails the one above by 20, which makes 9 * 20 = 180
    // for the last.
    for (int step = 0; step < 56; step++)
        stepHighScoreTable ();
    EXPECT_EQ (gHighScoreTable.offsets[0], 0);
    EXPECT_EQ (gHighScoreTable.offsets[1], 20);
    EXPECT_EQ (gHighScoreTable.offsets[9], 180);
    slideAllRowsIn ();
    drawHighScoreTableFrame ();
    EXPECT_EQ (withoutTrailingSpaces (textAt (10, 58, 30, 0)), "Rank Name Level Score");
    EXPECT_EQ (rowText (0), "1   QIV  1     10000");
    EXPECT_EQ (rowText (3), "4   LVL  ALL   7000");
    EXPECT_EQ (rowText (9), "10   QIV  1     1000");
    EXPECT_EQ (withoutTrailingSpaces (textAt (10, 248, 30, ROW_BRIGHT)).substr (0, 4), "Mode");
}

TEST_F (HighScoreTableTest, directionsTurnToTheNextTableAndConfirmKeysToTheMenu)
{
    struct Case
    {
        int code;
        int mode, skill;
        int nextMode, nextSkill;
    };
    // Modes run round from 6 to 0 and pass over 1, though a table standing on 1 can still be left.
    // Skills run round within 3 to 6, the ones that have a table.
    const Case cases[] = {
        {KEY_DOWN, 0, 3, 2, 3},  {KEY_DOWN, 6, 3, 0, 3}, {KEY_DOWN, 1, 3, 2, 3}, {KEY_UP, 2, 3, 0, 3},
        {KEY_UP, 0, 3, 6, 3},    {KEY_RIGHT, 3, 3, 3, 4}, {KEY_RIGHT, 3, 6, 3, 3}, {KEY_LEFT, 3, 3, 3, 6},
        {KEY_LEFT, 3, 5, 3, 4},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.code << " " << c.mode << " " << c.skill);
        gGameMode = c.mode;
        gSkill = c.skill;
        enterHighScoreTable (0);
        key[c.code] = 1;
        // Turning the table changes mode and skill, loads the rows and asks for the same screen
        // again.
        EXPECT_EQ (stepHighScoreTable (), SCREEN_HIGH_SCORES);
        EXPECT_EQ (gGameMode, c.nextMode);
        EXPECT_EQ (gSkill, c.nextSkill);
        char name[HIGH_SCORE_NAME_SIZE];
        formatHighScoreFileName (name, sizeof name);
        // Loading a table that has no file yet writes one, so the file's presence shows the load.
        EXPECT_TRUE (mScratch.exists (name)) << "the new table was not loaded";
        releaseEverything ();
    }
    gGameMode = 0;
    gSkill = 3;
    for (int code : {KEY_ENTER, KEY_ESC, KEY_Z, KEY_SPACE})
    {
        enterHighScoreTable (0);
        // KEY_SPACE only marks the mouse button's turn in this list; the key itself is never
        // pressed.
        if (code == KEY_SPACE)
            mouse_b = 1;
        else
            key[code] = 1;
        EXPECT_EQ (stepHighScoreTable (), SCREEN_MAIN_MENU) << code;
        releaseEverything ();
    }
}

// The sample archive's pictures of these screens, as the screens use them.
TEST_F (HighScoreTableTest, theSamplePicturesFitWhereTheScreensPutThem)
{
    BITMAP *title = screenPicture (MENU_TITLE_SLOT, "png/system/menu01b.png");
    BITMAP *background = screenPicture (MENU_BACKGROUND_SLOT, "png/system/menu01bg.png");
    EXPECT_EQ (background->w, 280);
    EXPECT_EQ (background->h, 300);
    // Leaves at least 70 pixels free on each side of the title.
    EXPECT_LE (title->w, 280 - 2 * 70);
    // Drawn from y 18, the title may be 36 pixels high at most.
    EXPECT_LE (18 + title->h, 54) << "the title reaches the rule";

    enterInitialsDialog (1);
    BITMAP *column = gInitialsDialog.picture;
    BITMAP *glyphs = gInitialsDialog.glyphs;
    EXPECT_EQ (column->w, 57);
    EXPECT_EQ (column->h, 285);
    // One 16-pixel cell for each character, in the alphabet's order, so a cursor value times 16 is
    // its glyph's x.
    EXPECT_EQ (glyphs->w, 16 * INITIALS_ALPHABET_SIZE);
    EXPECT_EQ (glyphs->h, 16);
    for (int glyph = 0; glyph < INITIALS_ALPHABET_SIZE; glyph++)
    {
        int drawn = 0;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                drawn += getpixel (glyphs, 16 * glyph + x, y) != 0;
        // More than 8 of the 256 pixels set, so no character is blank.
        EXPECT_GT (drawn, 8) << INITIALS_ALPHABET[glyph];
    }
    // Seamless: the last row runs on into the first as every row into the next.
    int seam = 0, inside = 0;
    for (int x = 0; x < 57; x++)
    {
        seam += getpixel (column, x, 284) != getpixel (column, x, 0);
        inside += getpixel (column, x, 141) != getpixel (column, x, 142);
    }
    // Compares the join of row 284 to row 0 with one ordinary pair of rows, 141 and 142, and
    // allows four more differing pixels out of 57.
    EXPECT_LE (seam, inside + 4);
    leaveInitialsDialog ();
}

// ---- Damaged and unwritable files ----

TEST_F (HighScoreTableTest, aDamagedFileNeverStopsTheTable)
{
    // The next table's file: cut short, then whole but of random bytes.
    gGameMode = GAME_MODE_MANIAC;
    char name[HIGH_SCORE_NAME_SIZE];
    // The name follows the current mode, so the mode is switched just for this call and then set
    // back; the DOWN press below has to start from the original mode to arrive at this file.
    formatHighScoreFileName (name, sizeof name);
    gGameMode = GAME_MODE_ORIGINAL;
    std::string noise (HIGH_SCORE_FILE_SIZE, '\0');
    // A fixed pattern, so each run damages the file in the same way.
    for (size_t i = 0; i < noise.size (); i++)
        noise[i] = (char) (i * 97 + 13);
    // The same first byte as the short case's '@', so this file has the right size and mark and
    // its rows are decoded from noise.
    noise[0] = 64;
    // The g ends the last hex escape; a text starting with a to f there would be swallowed by it.
    for (const std::string &bytes : {std::string ("@\x01\x02\x03garbage"), noise})
    {
        mScratch.write (name, bytes);
        gGameMode = GAME_MODE_ORIGINAL;
        enterHighScoreTable (0);
        key[KEY_DOWN] = 1;
        ASSERT_EQ (stepHighScoreTable (), SCREEN_HIGH_SCORES);
        releaseEverything ();
        ASSERT_EQ (gGameMode, GAME_MODE_MANIAC);
        enterHighScoreTable (0);
        slideAllRowsIn ();
        drawHighScoreTableFrame ();
        EXPECT_EQ (withoutTrailingSpaces (textAt (10, 58, 30, 0)), "Rank Name Level Score");
        // Only the rank is checked, as name and score come from the damaged bytes.
        EXPECT_EQ (rowText (0).substr (0, 4), "1   ");
        // The after-game form over it too.
        gScore = 0xFFFFFFFFu;
        // The score set above is the largest 32 bits hold, so the run goes to row 0 whatever the
        // noise decodes to.
        sIdleScript = holdInitialsWhenAsked ("abc");
        enterHighScoreTable (1);
        sIdleScript = nullptr;
        EXPECT_STREQ (gHighScores[0].name, "ABC");
    }
}

TEST_F (HighScoreTableTest, aSaveThatFailsEndsInError25AndKeepsTheOldFile)
{
    char name[HIGH_SCORE_NAME_SIZE];
    formatHighScoreFileName (name, sizeof name);
    // Taken after SetUp's load has written the file, so there is a whole one to lose.
    const std::string before = mScratch.read (name);
    ASSERT_EQ (before.size (), (size_t) HIGH_SCORE_FILE_SIZE);
    // Below the table, so the child goes to the save without asking for initials.
    gScore = 500;
    // In a child because the error ends the process, and because the lowered hard limit could not
    // be raised again here.
    ChildResult result = runInChild ([] {
        // Going over the file size limit raises this signal, which kills the process by default;
        // ignored, it lets the write fail with an error instead.
        signal (SIGXFSZ, SIG_IGN);
        // In bytes, and less than the 24 stored rows of twelve bytes need, so the save cannot
        // complete.
        rlimit limit = {100, 100};
        setrlimit (RLIMIT_FSIZE, &limit);
        enterHighScoreTable (1);
    });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_NE (result.errors.find ("Error 25"), std::string::npos) << result.errors;
    // The child shares the scratch folder, so this reads the very file its save was aimed at.
    EXPECT_EQ (mScratch.read (name), before);
}

}
