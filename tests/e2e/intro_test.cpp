// The intro in a real window: it opens the program, moves, and leads to the
// main menu by itself once its scenes have run (about 37 seconds).
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <vector>

#include "tests/e2e/running_game.h"
#include "tests/support/scratch_dir.h"

namespace {

const int WIDTH = 512;   // "-res 2"
const int HEIGHT = 384;
const double INTRO_SECONDS = 2196 / 60.0;
const int MENU_DEADLINE_SECONDS = 90;

double secondsNow ()
{
    timespec now;
    clock_gettime (CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

long litPixels (const std::vector<uint32_t> &pixels)
{
    long count = 0;
    for (uint32_t pixel : pixels)
        count += pixel != 0;
    return count;
}

TEST (IntroOnScreen, theIntroOpensTheProgramMovesAndLeadsToTheMenuWhenLeftAlone)
{
    ScratchDir folder;
    std::filesystem::copy_file (QIV_SAMPLE_ARCHIVE, folder.file ("qivdrosk.dat"));
    RunningGame game (folder.path (), {"-nosound", "-res", "2"});
    const unsigned long window = game.findIntroWindow (WIDTH, HEIGHT);
    ASSERT_NE (window, 0u) << game.wait ().errors;

    // The intro's side panels light up as its first frame is shown.
    double started = 0;
    std::vector<std::vector<uint32_t>> seen;
    const double deadline = secondsNow () + MENU_DEADLINE_SECONDS;
    while (game.running () && secondsNow () < deadline && !started)
    {
        const std::vector<uint32_t> shot = captureWindow (window, WIDTH, HEIGHT);
        long panels = 0;
        for (int y = 0; y < HEIGHT && !shot.empty (); y++)
            for (int x = 0; x < WIDTH / 2 - 140; x++)
                panels += shot[(size_t) y * WIDTH + x] != 0;
        if (panels > 1000)
            started = secondsNow ();
        else
            sleepMilliseconds (20);
    }
    ASSERT_GT (started, 0) << "the intro never showed";

    // Its frames change, and the menu does not come before its time.
    double menuAt = 0;
    int different = 0;
    std::vector<uint32_t> last = captureWindow (window, WIDTH, HEIGHT);
    while (game.running () && secondsNow () < deadline && !menuAt)
    {
        if (showsStillMenu (window, WIDTH, HEIGHT))
            menuAt = secondsNow ();
        const std::vector<uint32_t> shot = captureWindow (window, WIDTH, HEIGHT);
        different += shot != last && litPixels (shot) > 0;
        last = shot;
        sleepMilliseconds (500);
    }
    ASSERT_GT (menuAt, 0) << "no menu within " << MENU_DEADLINE_SECONDS << " s";
    EXPECT_GT (different, 20) << "the intro stood still";
    EXPECT_GT (menuAt - started, INTRO_SECONDS - 2) << "the menu came before the intro's end";

    const ChildResult result = game.quitWithEsc ();
    EXPECT_EQ (result.exitStatus, 0) << result.errors;
    EXPECT_EQ (result.errors, "");
}

}
