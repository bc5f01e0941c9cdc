// The real program driven by real X key events: it loads the sample archive,
// runs its main menu until ESC, F12 saves what the window shows, and the files it keeps in
// its folder are as the settings rules say.
#include <gtest/gtest.h>

#include <allegro.h>
#include <loadpng.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/running_game.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const int SCREENSHOT_WAIT_SECONDS = 30;
const int FLUSH_MILLISECONDS = 300;
const int HIGH_SCORE_FILE_SIZE = 292;

// An options file of ten fields (no bindings) with screen mode 3, 400 x 300.
const char *const OPTIONS_WITH_MODE_3 = "[002[001[003[255[160[003[001[002[000[000";

struct ScreenRun
{
    const char *name;
    std::vector<std::string> arguments;
    const char *options;   // the options file to start with, or none
    int width;
    int height;
};

void startAllegro ()
{
    static bool started = false;
    if (!started)
    {
        started = install_allegro (SYSTEM_NONE, &errno, atexit) == 0;
        ASSERT_TRUE (started) << allegro_error;
    }
    set_color_conversion (COLORCONV_NONE);
}

bool withSound (const ScreenRun &run)
{
    for (const std::string &argument : run.arguments)
        if (argument == "-nosound")
            return false;
    return true;
}

bool waitForFile (const ScratchDir &folder, const std::string &name, RunningGame &game)
{
    for (int turn = 0; turn < SCREENSHOT_WAIT_SECONDS * 50 && game.running (); turn++)
    {
        if (folder.exists (name))
            return true;
        sleepMilliseconds (20);
    }
    return folder.exists (name);
}

// The window shows 6-bit palette colours scaled to 8 bits, the scaling's
// rounding allowed for.
bool showsColour (uint32_t shown, const RGB &stored)
{
    const int parts[3][2] = {
        {(int) (shown >> 16 & 255), stored.r}, {(int) (shown >> 8 & 255), stored.g}, {(int) (shown & 255), stored.b}};
    for (const auto &part : parts)
    {
        const int expected = part[1] * 255 / 63;
        if (part[0] < expected - 4 || part[0] > expected + 4)
            return false;
    }
    return true;
}

int countDifferences (BITMAP *shot, const RGB *palette, const std::vector<uint32_t> &window)
{
    int count = 0;
    for (int y = 0; y < shot->h; y++)
        for (int x = 0; x < shot->w; x++)
            if (!showsColour (window[(size_t) y * shot->w + x], palette[shot->line[y][x]]))
                count++;
    return count;
}

// Where the 280 x 300 playfield lies: doubled and centred across in the
// 800 x 600 mode, centred as it is in the others.
struct Playfield
{
    int x, y, w, h;
};

Playfield playfieldOf (int width, int height)
{
    if (width == 800)
        return {width / 2 - 280, height / 2 - 300, 560, 600};
    return {width / 2 - 140, height / 2 - 150, 280, 300};
}

// The main menu fills the playfield; the side panels are drawn beside it.
void expectMenuWithPanels (BITMAP *shot)
{
    const Playfield field = playfieldOf (shot->w, shot->h);
    int playfieldColoured = 0;
    int panelsColoured = 0;
    for (int y = 0; y < shot->h; y++)
        for (int x = 0; x < shot->w; x++)
        {
            const bool inside = x >= field.x && x < field.x + field.w && y >= field.y && y < field.y + field.h;
            if (shot->line[y][x] != 0)
                (inside ? playfieldColoured : panelsColoured)++;
        }
    EXPECT_GT (playfieldColoured, 280 * 300 / 2);
    EXPECT_GT (panelsColoured, 0);
}

// The main menu's frame: the playfield mostly coloured, the side panels
// beside it. Nothing but the playfield is drawn during loading.
bool showsMenuFrame (const std::vector<uint32_t> &window, int width, int height)
{
    if (window.size () != (size_t) width * height)
        return false;
    const Playfield field = playfieldOf (width, height);
    bool panels = false;
    long playfieldColoured = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
        {
            const bool inside = x >= field.x && x < field.x + field.w && y >= field.y && y < field.y + field.h;
            const bool black = window[(size_t) y * width + x] == 0;
            playfieldColoured += inside && !black;
            panels |= !inside && !black;
        }
    return panels && playfieldColoured > (long) field.w * field.h / 2;
}

bool waitForMenuFrame (unsigned long window, int width, int height, RunningGame &game)
{
    for (int turn = 0; turn < SCREENSHOT_WAIT_SECONDS * 20 && game.running (); turn++)
    {
        if (showsMenuFrame (captureWindow (window, width, height), width, height))
            return true;
        sleepMilliseconds (50);
    }
    return false;
}

void expectHighScoreFileWritten (const ScratchDir &folder)
{
    ASSERT_TRUE (folder.exists ("qivhi300.dat"));
    const std::string bytes = folder.read ("qivhi300.dat");
    ASSERT_EQ (bytes.size (), (size_t) HIGH_SCORE_FILE_SIZE);
    EXPECT_EQ (bytes[0], 64);
}

TEST (ProgramWithKeys, f12SavesWhatTheWindowShowsAndEscEndsTheRunCleanly)
{
    startAllegro ();
    const ScreenRun runs[] = {
        {"no sound", {"-nosound"}, nullptr, 800, 600},
        {"sound asked for", {}, nullptr, 800, 600},
        {"res 2", {"-res", "2"}, nullptr, 512, 384},
        {"options mode 3", {"-nosound"}, OPTIONS_WITH_MODE_3, 400, 300},
        {"res 2 over options mode 3", {"-res", "2", "-nosound"}, OPTIONS_WITH_MODE_3, 512, 384},
    };
    for (const ScreenRun &run : runs)
    {
        SCOPED_TRACE (run.name);
        ScratchDir folder;
        fs::copy_file (QIV_SAMPLE_ARCHIVE, folder.file ("qivdrosk.dat"));
        if (run.options)
            folder.write ("qivopt.dat", run.options);

        // A failed probe of the sound library leaves memory behind in a module
        // it has already unloaded; the leak checker of a sanitized build would
        // report it as ours.
        std::vector<std::string> environment;
        if (withSound (run))
            environment.push_back ("ASAN_OPTIONS=detect_leaks=0");
        RunningGame game (folder.path (), run.arguments, environment);
        const unsigned long window = game.findWindow (run.width, run.height);
        ASSERT_NE (window, 0u) << "no " << run.width << " x " << run.height << " window: " << game.wait ().errors;
        focusWindow (window);
        ASSERT_TRUE (waitForMenuFrame (window, run.width, run.height, game)) << game.quitWithEsc ().errors;

        // While F12 is down the game waits for its release, so the window
        // keeps the frame that was saved.
        pressKey ("F12");
        const bool saved = waitForFile (folder, "qiv0.png", game);
        sleepMilliseconds (FLUSH_MILLISECONDS);
        const std::vector<uint32_t> shown = captureWindow (window, run.width, run.height);
        releaseKey ("F12");
        const ChildResult result = game.quitWithEsc ();

        EXPECT_EQ (result.signal, 0);
        EXPECT_EQ (result.exitStatus, 0) << result.errors;
        EXPECT_EQ (result.errors.find ("Ack!"), std::string::npos) << result.errors;
        if (!withSound (run))
        {
            EXPECT_EQ (result.errors, "");
        }
        ASSERT_TRUE (saved);
        EXPECT_FALSE (folder.exists ("qiv1.png"));
        EXPECT_FALSE (folder.exists ("qiv.tmp"));
        EXPECT_FALSE (folder.exists ("temp.dmo"));
        expectHighScoreFileWritten (folder);
        // Only the options and extras screens write their files.
        if (run.options)
        {
            EXPECT_EQ (folder.read ("qivopt.dat"), run.options);
        }
        else
        {
            EXPECT_FALSE (folder.exists ("qivopt.dat"));
        }
        EXPECT_FALSE (folder.exists ("qivext.dat"));

        PALETTE palette;
        BITMAP *shot = load_png (folder.file ("qiv0.png").c_str (), palette);
        ASSERT_NE (shot, nullptr);
        EXPECT_EQ (bitmap_color_depth (shot), 8);
        EXPECT_EQ (shot->w, run.width);
        EXPECT_EQ (shot->h, run.height);
        ASSERT_EQ (shown.size (), (size_t) run.width * run.height);
        if (shot->w == run.width && shot->h == run.height)
        {
            EXPECT_EQ (countDifferences (shot, palette, shown), 0);
            expectMenuWithPanels (shot);
        }
        destroy_bitmap (shot);
    }
}

}
