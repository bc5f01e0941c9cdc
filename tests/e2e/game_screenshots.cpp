/*
 * Holds F12 down in the game, polls its folder for the PNG and loads it; callers own the returned
 * bitmaps.
 */
#include "tests/e2e/game_screenshots.h"

#include <gtest/gtest.h>
#include <loadpng.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

const int SCREENSHOT_WAIT_SECONDS = 30;
const int POLL_MILLISECONDS = 20;

}

void startAllegroOnce ()
{
    // Null until Allegro is installed, so repeated calls skip this.
    if (!system_driver)
    {
        ASSERT_EQ (install_allegro (SYSTEM_NONE, &errno, atexit), 0) << allegro_error;
    }
    set_color_conversion (COLORCONV_NONE);
}

BITMAP *loadStagedPicture (const char *name, const char *folder)
{
    PALETTE palette;
    return load_png ((std::string (QIV_BUILD_DIR) + "/sample_data/png/" + folder + "/" + name).c_str (), palette);
}

BITMAP *takeScreenshot (const ScratchDir &folder, RunningGame &game, int *number)
{
    // With *number at 3 this expects qiv3.png and leaves 4, even when no file comes.
    const std::string name = "qiv" + std::to_string ((*number)++) + ".png";
    pressKey ("F12");
    bool saved = false;
    // At most 30 * 1000 / 20 = 1500 turns.
    for (int turn = 0; turn < SCREENSHOT_WAIT_SECONDS * 1000 / POLL_MILLISECONDS && game.running () && !saved;
         turn++)
    {
        saved = folder.exists (name);
        if (!saved)
            sleepMilliseconds (POLL_MILLISECONDS);
    }
    // The name can appear before the file is complete, so loading waits a little.
    sleepMilliseconds (100);
    releaseKey ("F12");
    if (!saved)
        return nullptr;
    PALETTE palette;
    return load_png (folder.file (name).c_str (), palette);
}
