// The real program with a damaged module as the main menu's music and sound
// on: the module is refused in one line, the menu stays on screen silent and
// ESC still ends the run cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/running_game.h"
#include "tests/support/module_bytes.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const int WIDTH = 512;   // "-res 2"
const int HEIGHT = 384;
const int RUNNING_MILLISECONDS = 2000;
const int KEY_HOLD_MILLISECONDS = 80;
const int MENU_LIT_PIXELS = WIDTH * HEIGHT / 4;   // a black window has none; the menu lights most of it

// Allegro reads allegro.cfg from the folder $ALLEGRO names; digi_card 0 is
// its no-sound driver, so the sound install succeeds without a device and the
// music is loaded and started as with one (and no real driver is probed,
// which would print its own complaints).
const char *NULL_SOUND_CONFIG = "[sound]\ndigi_card = 0\n";

int litPixels (const std::vector<uint32_t> &pixels)
{
    int count = 0;
    for (uint32_t pixel : pixels)
        count += pixel != 0;
    return count;
}

// Starts the game with sound in `folder` (its archive already there), checks
// that the menu shows and the game keeps running, quits with ESC.
ChildResult runMenuWithSound (const ScratchDir &folder, const std::string &what)
{
    folder.write ("allegro.cfg", NULL_SOUND_CONFIG);
    RunningGame game (folder.path (), {"-res", "2"}, {"ALLEGRO=" + folder.path ()});
    const unsigned long window = game.findWindow (WIDTH, HEIGHT);
    if (!window)
    {
        ADD_FAILURE () << what << ": no window";
        return game.wait ();
    }
    focusWindow (window);
    sleepMilliseconds (RUNNING_MILLISECONDS);
    EXPECT_TRUE (game.running ()) << what;
    EXPECT_GT (litPixels (captureWindow (window, WIDTH, HEIGHT)), MENU_LIT_PIXELS) << what;
    holdKey ("Escape", KEY_HOLD_MILLISECONDS);
    return game.wait ();
}

void expectCleanQuit (const ChildResult &result, const ScratchDir &folder, const std::string &errors,
                      const std::string &what)
{
    EXPECT_EQ (result.signal, 0) << what;
    EXPECT_EQ (result.exitStatus, 0) << what << ": " << result.errors;
    EXPECT_EQ (result.errors, errors) << what;
    EXPECT_FALSE (folder.exists ("qiv.tmp")) << what;
}

TEST (DamagedMenuMusic, aRefusedMenuModuleLeavesTheMenuRunningSilentAndEscQuitsCleanly)
{
    const std::string xm = sampleModule ("menu.xm");
    ASSERT_FALSE (xm.empty ());
    const XmLayout layout = layoutOfXm (xm);
    const size_t lastPatternData = layout.lastPattern + longAt (xm, layout.lastPattern);
    ASSERT_LE (xm.size () - lastPatternData + 1, 0xFFFFu);
    const struct
    {
        const char *what;
        std::function<void (std::string &)> edit;
        const char *reason;
    } cases[] = {
        {"tempo 0", [] (std::string &m) { putWord (m, 78, 0); }, "initial tempo 0"},
        {"speed 0", [] (std::string &m) { putWord (m, 76, 0); }, "initial speed 0"},
        {"last pattern one byte longer than the module",
         [&] (std::string &m) { putWord (m, layout.lastPattern + 7, (unsigned) (m.size () - lastPatternData + 1)); },
         "pattern data past the end"},
        {"129 instruments", [] (std::string &m) { putWord (m, 72, 129); }, "too many instruments"},
    };
    for (const auto &c : cases)
    {
        ScratchDir source;
        fs::copy (std::string (QIV_BUILD_DIR) + "/sample_data", source.file ("data"), fs::copy_options::recursive);
        std::string module = xm;
        c.edit (module);
        source.write ("data/mod/menu.xm", module);
        ScratchDir folder;
        ASSERT_EQ (packArchive (folder.file ("qivdrosk.dat"), source.file ("data")), 0) << c.what;
        const ChildResult result = runMenuWithSound (folder, c.what);
        expectCleanQuit (result, folder, std::string ("Music module menu.xm not played: ") + c.reason + "\n", c.what);
    }
}

// The same run with the sample archive as built: the menu module plays and
// nothing is printed, so the refusals above come from the damage alone.
TEST (DamagedMenuMusic, theIntactSampleArchiveWithTheSameSoundSetUpPrintsNothing)
{
    ScratchDir folder;
    fs::copy_file (QIV_SAMPLE_ARCHIVE, folder.file ("qivdrosk.dat"));
    const ChildResult result = runMenuWithSound (folder, "intact");
    expectCleanQuit (result, folder, "", "intact");
}

}
