// The real program started beside a damaged high-score file and a damaged
// options file: it keeps both aside, says so, and runs as usual; a table's
// file damaged where only a later screen reads it fares the same.
#include <gtest/gtest.h>

#include <allegro.h>

#include <filesystem>
#include <string>

#include "tests/e2e/game_screenshots.h"
#include "tests/e2e/running_game.h"
#include "tests/support/picture_text.h"
#include "tests/support/scratch_dir.h"

namespace {

const int KEY_HOLD_MILLISECONDS = 80;
const int SETTLE_MILLISECONDS = 300;
const int ROWS_SLIDE_MILLISECONDS = 2000;   // the table's rows slide in within 1.5 s

TEST (StoredFiles, damagedHighScoresAndOptionsAreKeptAsideAndTheGameRuns)
{
    ScratchDir scratch;
    std::filesystem::copy_file (QIV_SAMPLE_ARCHIVE, scratch.file ("qivdrosk.dat"));
    // Cut inside the first twelve entries: this once stopped every start.
    const std::string cutScores = std::string (1, (char) 64) + std::string (99, 'k');
    const std::string badOptions = "not an options file";
    scratch.write ("qivhi300.dat", cutScores);
    scratch.write ("qivopt.dat", badOptions);

    RunningGame game (scratch.path (), {"-nosound"});
    ChildResult result = game.quitWithEsc ();
    EXPECT_EQ (0, result.signal);
    EXPECT_EQ (0, result.exitStatus);
    EXPECT_EQ ("qivopt.dat is damaged: kept aside as qivopt.dat.damaged; using the default options\n"
               "qivhi300.dat is damaged: kept aside as qivhi300.dat.damaged; using the default high scores\n",
               result.errors);
    EXPECT_EQ (cutScores, scratch.read ("qivhi300.dat.damaged"));
    EXPECT_EQ (badOptions, scratch.read ("qivopt.dat.damaged"));
    std::string fresh = scratch.read ("qivhi300.dat");
    ASSERT_EQ (292u, fresh.size ());
    EXPECT_EQ (64, fresh[0]);
    EXPECT_FALSE (scratch.exists ("qivhi300.dat.tmp"));
}


// The EX course's table is read when the menu's course row turns to it: the
// damaged file goes aside there, and the high-score screen shows the defaults.
TEST (StoredFiles, aDamagedTableMetFromTheMenuIsKeptAsideAndItsScreenShowsTheDefaults)
{
    const int width = 512;   // "-res 2": the frame at single size in the middle
    const int height = 384;
    startAllegroOnce ();
    ASSERT_NE (sampleFontSheet (), nullptr);
    ScratchDir scratch;
    std::filesystem::copy_file (QIV_SAMPLE_ARCHIVE, scratch.file ("qivdrosk.dat"));
    const std::string unmarked = std::string (292, 'x');
    scratch.write ("qivhi301.dat", unmarked);

    RunningGame game (scratch.path (), {"-nosound", "-res", "2"});
    const unsigned long window = game.findWindow (width, height);
    ASSERT_NE (window, 0u) << game.wait ().errors;
    focusWindow (window);
    for (const char *key : {"Up", "Right", "Down", "Down", "Down", "Down", "Down", "Return"})
    {
        holdKey (key, KEY_HOLD_MILLISECONDS);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
    sleepMilliseconds (ROWS_SLIDE_MILLISECONDS);
    int number = 0;
    BITMAP *shot = takeScreenshot (scratch, game, &number);
    ASSERT_NE (shot, nullptr) << game.quitWithEsc ().errors;
    BITMAP *frame = create_sub_bitmap (shot, width / 2 - 140, height / 2 - 150, 280, 300);
    auto text = [frame] (int x, int y, int cells, int row) {
        return withoutTrailingSpaces (readMaskedText (frame, sampleFontSheet (), x, y, cells, row));
    };
    EXPECT_EQ (text (10, 58, 21, 0), "Rank Name Level Score");
    EXPECT_EQ (text (18, 74, 20, 64), "1   QIV  1     10000");
    EXPECT_EQ (text (10, 218, 20, 64), "10   QIV  1     1000");
    EXPECT_EQ (text (10, 280, 10, 64), "Course: EX");
    destroy_bitmap (frame);
    destroy_bitmap (shot);

    const ChildResult result = game.quitWithEsc ();
    EXPECT_EQ (0, result.signal);
    EXPECT_EQ (0, result.exitStatus);
    EXPECT_EQ ("qivhi301.dat is damaged: kept aside as qivhi301.dat.damaged; using the default high scores\n",
               result.errors);
    EXPECT_EQ (unmarked, scratch.read ("qivhi301.dat.damaged"));
    const std::string fresh = scratch.read ("qivhi301.dat");
    ASSERT_EQ (292u, fresh.size ());
    EXPECT_EQ (64, fresh[0]);
}

}
