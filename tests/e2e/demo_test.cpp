// A demo recorded and played back by the real program under the virtual
// display, through the extras screen and its dialogs: the traced game
// (qivdrosk_trace) writes the logic hash of every demo step, and the
// recording's trace equals each playback's.
#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/e2e/game_screenshots.h"
#include "tests/e2e/running_game.h"
#include "tests/support/scratch_dir.h"

namespace {

// "-res 1": the frame with room round it, so the pointer can stand above
// its first row as the extras screen places it for the keyboard.
const int WIDTH = 640;
const int HEIGHT = 480;
const int FRAME_X = WIDTH / 2 - 140;
const int FRAME_Y = HEIGHT / 2 - 150;
const int MENU_ROWS_UNDRAWN = 116;   // the menu picture's rows above its items
const int KEY_HOLD_MILLISECONDS = 80;
const int SETTLE_MILLISECONDS = 400;
const int STAGE_START_MILLISECONDS = 4500;
const int PLAYBACK_SECONDS = 60;
const int TRACE_QUIET_MILLISECONDS = 2000;
const int MOST_TRACE_LINES = 100000;

const char *const TYPED_NAME = "e2erec";
// The committed demo played through the screens, the time its playback may
// take, and the game's default screen mode, which it was traced in.
const char *const COMMITTED_DEMO = "demoA";
const int COMMITTED_PLAYBACK_SECONDS = 90;
const int DEFAULT_WIDTH = 800;
const int DEFAULT_HEIGHT = 600;
// A Z held in the dialog types "z" before the name rather than taking a slot.
const char *const DEMO_NAME = "ze2erec.dmo";

void pressInTurn (std::initializer_list<const char *> names)
{
    for (const char *name : names)
    {
        holdKey (name, KEY_HOLD_MILLISECONDS);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
}

void typeText (const std::string &text)
{
    const std::string command = "xdotool type --delay 120 " + text + " >/dev/null 2>&1";
    (void) !system (command.c_str ());
    sleepMilliseconds (SETTLE_MILLISECONDS);
}

std::vector<std::string> traceLines (const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream file (path);
    for (std::string line; std::getline (file, line) && (int) lines.size () < MOST_TRACE_LINES;)
        lines.push_back (line);
    return lines;
}

// The trace once it has lines and has stopped growing (the playback ended),
// or what it holds when the time runs out.
std::vector<std::string> settledTrace (const std::string &path, int timeoutSeconds)
{
    const auto end = std::chrono::steady_clock::now () + std::chrono::seconds (timeoutSeconds);
    std::uintmax_t size = 0;
    auto changed = std::chrono::steady_clock::now ();
    while (std::chrono::steady_clock::now () < end)
    {
        sleepMilliseconds (250);
        std::error_code error;
        const std::uintmax_t now = std::filesystem::file_size (path, error);
        if (error)
            continue;
        if (now != size)
        {
            size = now;
            changed = std::chrono::steady_clock::now ();
        }
        else if (size > 0 && std::chrono::steady_clock::now () - changed
                                 > std::chrono::milliseconds (TRACE_QUIET_MILLISECONDS))
            break;
    }
    return traceLines (path);
}

class DemoOnScreen : public ::testing::Test
{
protected:
    void SetUp () override
    {
        startAllegroOnce ();
        menu = loadStagedPicture ("menu01.png");
        ASSERT_NE (menu, nullptr);
        std::filesystem::copy_file (QIV_SAMPLE_ARCHIVE, folder.file ("qivdrosk.dat"));
    }

    void TearDown () override
    {
        if (menu)
            destroy_bitmap (menu);
    }

    // The menu picture's top rows, all of them, in an F12 screenshot.
    bool menuShown (RunningGame &game)
    {
        BITMAP *shot = takeScreenshot (folder, game, &number);
        if (!shot)
            return false;
        int drawn = 0;
        int shown = 0;
        for (int y = 0; y < menu->h && y < MENU_ROWS_UNDRAWN; y++)
            for (int x = 0; x < menu->w; x++)
            {
                const int colour = getpixel (menu, x, y);
                if (!colour)
                    continue;
                drawn++;
                shown += getpixel (shot, FRAME_X + x, FRAME_Y + y) == colour;
            }
        destroy_bitmap (shot);
        return drawn > 0 && shown == drawn;
    }

    // The window focused and the pointer in it: the screens place the
    // pointer for the keyboard, which the X server does only while the
    // pointer is inside the window.
    static void pointInto (unsigned long window, int width, int height)
    {
        focusWindow (window);
        const std::string move = "xdotool mousemove --window " + std::to_string (window) + " " +
                                 std::to_string (width / 2) + " " + std::to_string (height / 2) + " >/dev/null 2>&1";
        (void) !system (move.c_str ());
        sleepMilliseconds (4 * SETTLE_MILLISECONDS);
    }

    // The main menu, past the intro when one shows.
    bool reachMainMenu (RunningGame &game)
    {
        const unsigned long window = game.findWindow (WIDTH, HEIGHT);
        if (!window)
            return false;
        pointInto (window, WIDTH, HEIGHT);
        if (menuShown (game))
            return true;
        pressInTurn ({"Escape"});
        sleepMilliseconds (SETTLE_MILLISECONDS);
        return menuShown (game);
    }

    // From the main menu with its cursor on the extras item: the extras
    // screen, whose first row is under the pointer when fire chose it.
    static void openExtrasByFire ()
    {
        pressInTurn ({"Return"});
    }

    ScratchDir folder;
    int number = 0;
    BITMAP *menu = nullptr;
};

TEST_F (DemoOnScreen, aDemoRecordedFromTheExtrasScreenReplaysTwiceWithItsTrace)
{
    RunningGame game (folder.path (), {"-nosound", "-res", "1"}, {}, QIV_TRACE_BINARY);
    ASSERT_TRUE (reachMainMenu (game)) << game.quitWithEsc ().errors;

    // The extras item, then "Record a Demo" under the pointer.
    pressInTurn ({"Down", "Down"});
    openExtrasByFire ();
    pressInTurn ({"Return"});
    holdKey ("z", 120);
    sleepMilliseconds (SETTLE_MILLISECONDS);
    typeText (TYPED_NAME);
    // The name, then the first ship speed, skill and mode.
    pressInTurn ({"Return", "Return", "Return", "Return"});
    sleepMilliseconds (STAGE_START_MILLISECONDS);

    // A short run on level A: fire held, the ship moved, a pause; ESC ends
    // the named recording and leaves for the main menu.
    pressKey ("z");
    holdKey ("Left", 1200);
    pressInTurn ({"p"});
    sleepMilliseconds (800);
    pressInTurn ({"p"});
    holdKey ("Right", 900);
    holdKey ("Up", 600);
    releaseKey ("z");
    pressInTurn ({"Escape"});
    sleepMilliseconds (SETTLE_MILLISECONDS);
    ASSERT_TRUE (menuShown (game)) << game.quitWithEsc ().errors;

    EXPECT_TRUE (std::filesystem::exists (folder.file (DEMO_NAME)));
    EXPECT_FALSE (std::filesystem::exists (folder.file ("demo1.dmo"))) << "Z took the slot";
    const std::vector<std::string> recorded = traceLines (folder.file (std::string (DEMO_NAME) + ".rec.trace"));
    ASSERT_GT (recorded.size (), 100u) << game.quitWithEsc ().errors;
    EXPECT_EQ (std::filesystem::file_size (folder.file (DEMO_NAME)), 10 + recorded.size ());

    for (int round = 0; round < 2; round++)
    {
        SCOPED_TRACE (round);
        const std::string played = folder.file (std::string (DEMO_NAME) + ".play.trace");
        std::filesystem::remove (played);
        // The menu's cursor stayed on the extras item; "Play a Demo" is the third row.
        openExtrasByFire ();
        pressInTurn ({"Down", "Down", "Return"});
        typeText (std::string ("z") + TYPED_NAME);
        pressInTurn ({"Return"});
        const std::vector<std::string> lines = settledTrace (played, PLAYBACK_SECONDS);
        ASSERT_EQ (lines.size (), recorded.size ()) << game.quitWithEsc ().errors;
        EXPECT_TRUE (std::equal (recorded.begin (), recorded.end (), lines.begin ()));
        ASSERT_TRUE (menuShown (game)) << game.quitWithEsc ().errors;
    }
    game.expectEscLeavesWithStatusZero (folder);
}

// A committed demo played by the game through "Play a Demo" to its end, in
// the default screen mode it was traced in: the main menu follows and the
// playback's trace is the committed one.
TEST_F (DemoOnScreen, aCommittedDemoPlaysToItsEndWithItsCommittedTrace)
{
    const std::string fixtures = std::string (QIV_SOURCE_DIR) + "/tests/fixtures/";
    const std::string name = std::string (COMMITTED_DEMO) + ".dmo";
    std::filesystem::copy_file (fixtures + "demos/" + name, folder.file (name));
    const std::vector<std::string> committed = traceLines (fixtures + "traces/" + COMMITTED_DEMO + ".trace");
    ASSERT_FALSE (committed.empty ());
    RunningGame game (folder.path (), {"-nosound", "-res", "0"}, {}, QIV_TRACE_BINARY);
    const unsigned long window = game.findWindow (DEFAULT_WIDTH, DEFAULT_HEIGHT);
    ASSERT_NE (window, 0u) << game.quitWithEsc ().errors;
    pointInto (window, DEFAULT_WIDTH, DEFAULT_HEIGHT);

    // The extras item, then "Play a Demo", the third row.
    pressInTurn ({"Down", "Down"});
    openExtrasByFire ();
    pressInTurn ({"Down", "Down", "Return"});
    typeText (COMMITTED_DEMO);
    pressInTurn ({"Return"});
    const std::vector<std::string> lines =
        settledTrace (folder.file (name + ".play.trace"), COMMITTED_PLAYBACK_SECONDS);
    ASSERT_EQ (lines.size (), committed.size ()) << game.quitWithEsc ().errors;
    for (size_t n = 0; n < lines.size (); n++)
        ASSERT_EQ (lines[n], committed[n]) << "first at step " << n;
    EXPECT_TRUE (showsStillMenu (window, DEFAULT_WIDTH, DEFAULT_HEIGHT));
    game.expectEscLeavesWithStatusZero (folder);
}

}
