// The real program's options and controls screens under the virtual
// display, driven with the keys: a sound volume and a key binding saved into
// the options file, and a screen mode chosen there set on the way back.
#include <gtest/gtest.h>

#include <allegro.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/game_screenshots.h"
#include "tests/e2e/running_game.h"
#include "tests/support/picture_text.h"
#include "tests/support/scratch_dir.h"

namespace {

const int WIDTH = 512;   // "-res 2": the frame at single size in the middle
const int HEIGHT = 384;
const int KEY_HOLD_MILLISECONDS = 80;
const int SETTLE_MILLISECONDS = 150;

void tap (const char *name, int times = 1)
{
    for (int k = 0; k < times; k++)
    {
        holdKey (name, KEY_HOLD_MILLISECONDS);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
}

// The text of the frame in a screenshot at (x, y) of the frame.
std::string frameText (BITMAP *shot, int x, int y, int cells, int row)
{
    BITMAP *frame = create_sub_bitmap (shot, WIDTH / 2 - 140, HEIGHT / 2 - 150, 280, 300);
    std::string text = withoutTrailingSpaces (readMaskedText (frame, sampleFontSheet (), x, y, cells, row));
    destroy_bitmap (frame);
    return text;
}

// The game started in a folder of its own with the sample archive, its
// window focused on the main menu.
class SettingsScreensOnScreen : public ::testing::Test
{
protected:
    void startGame ()
    {
        startAllegroOnce ();
        std::filesystem::copy_file (QIV_SAMPLE_ARCHIVE, mFolder.file ("qivdrosk.dat"));
        mGame = std::make_unique<RunningGame> (mFolder.path (), std::vector<std::string> {"-nosound", "-res", "2"});
        const unsigned long window = mGame->findWindow (WIDTH, HEIGHT);
        ASSERT_NE (window, 0u) << mGame->wait ().errors;
        focusWindow (window);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }

    // From the start item down to "OPTIONS", by fire.
    static void openOptions ()
    {
        tap ("Down", 3);
        tap ("Return");
    }

    ScratchDir mFolder;
    std::unique_ptr<RunningGame> mGame;
};

TEST_F (SettingsScreensOnScreen, tenLeftsOnSoundAreSavedAndAModeChosenThereIsSetOnTheWayBack)
{
    startGame ();
    ASSERT_FALSE (HasFatalFailure ());
    ASSERT_NE (sampleFontSheet (), nullptr);
    RunningGame &game = *mGame;
    const ScratchDir &folder = mFolder;
    int number = 0;
    openOptions ();
    BITMAP *shot = takeScreenshot (folder, game, &number);
    ASSERT_NE (shot, nullptr) << game.quitWithEsc ().errors;
    // The pointer, put off the rows by fire, lies over the first two.
    EXPECT_EQ (frameText (shot, 12, 34, 8, 0), "Control:");
    EXPECT_EQ (frameText (shot, 12, 250, 17, 0), "Back to Main Menu");
    EXPECT_EQ (frameText (shot, 76, 130, 7, 64), "512x384");
    destroy_bitmap (shot);

    tap ("Left", 10);
    tap ("Down", 12);
    tap ("Return");
    shot = takeScreenshot (folder, game, &number);
    ASSERT_NE (shot, nullptr) << game.quitWithEsc ().errors;
    EXPECT_EQ (frameText (shot, 12, 290, 13, 64), "Options saved");
    destroy_bitmap (shot);
    const std::string saved = folder.read ("qivopt.dat");
    ASSERT_EQ (saved.size (), 26u * 4);
    EXPECT_EQ (saved.substr (3 * 4, 4), "[095") << "field 4, the sound volume";

    // Up to "Screen:", one left gives 640x480; ESC leaves and sets it.
    tap ("Up", 4);
    tap ("Left");
    tap ("Escape");
    // The window of the new mode opens on the menu: no intro to pass.
    EXPECT_NE (game.findIntroWindow (640, 480, 10), 0u) << "the 640 x 480 mode";
    game.expectEscLeavesWithStatusZero (folder);
}


// With control type 3 (Mouse) stored, ENTER opens the options and the
// controls screens without hanging; fire rebound there to A is saved.
TEST_F (SettingsScreensOnScreen, withTheMouseStoredEnterOpensBothScreensAndFireReboundToAIsSaved)
{
    const std::string stored = "[002[003[003[255[160[002[001[002[000[000"
                               "[084[085[082[083[026[024[003[022"
                               "[00/[00/[00/[00/[000[001[002[003";
    mFolder.write ("qivopt.dat", stored);
    startGame ();
    ASSERT_FALSE (HasFatalFailure ());
    RunningGame &game = *mGame;
    const ScratchDir &folder = mFolder;
    int number = 0;
    openOptions ();
    tap ("Down", 10);
    tap ("Return");
    BITMAP *shot = takeScreenshot (folder, game, &number);
    ASSERT_NE (shot, nullptr) << game.quitWithEsc ().errors;
    EXPECT_EQ (frameText (shot, 12, 82, 4, 0), "Fire");
    EXPECT_EQ (frameText (shot, 144, 82, 5, 64), "Z KEY");
    EXPECT_EQ (frameText (shot, 144, 2, 5, 64), "Mouse");
    destroy_bitmap (shot);

    // The keys viewed (the Mouse view captures nothing), down to "Fire",
    // fire, then A at the prompt.
    tap ("Up");
    tap ("Right");
    tap ("Down", 5);
    tap ("Return");
    tap ("a");
    shot = takeScreenshot (folder, game, &number);
    ASSERT_NE (shot, nullptr) << game.quitWithEsc ().errors;
    EXPECT_EQ (frameText (shot, 144, 82, 5, 64), "A KEY");
    destroy_bitmap (shot);

    // Back to the options with ESC, then "Save Options".
    tap ("Escape");
    tap ("Down", 12);
    tap ("Return");
    const std::string saved = folder.read ("qivopt.dat");
    ASSERT_EQ (saved.size (), 26u * 4);
    EXPECT_EQ (saved.substr (14 * 4, 4), "[001") << "field 15, the fire key";
    EXPECT_EQ (saved.substr (1 * 4, 4), "[003") << "the device in use is kept";
    tap ("Escape");
    game.expectEscLeavesWithStatusZero (folder);
}

}
