/*
 * Checks how command-line words become start-up flags and a screen mode, what a front-end frame
 * leaves behind, and what a full data load sets. Words go through parseWords into a CommandLine,
 * which the apply functions then turn into globals. Those globals belong to the whole test
 * program, so the tests set them before use and put the flags, screen mode and control type back
 * to fixed values. The load test works in a child instead and reports its globals as printed text,
 * which the parent compares.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/random_table.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/startup_state.h"
#include "common/timing.h"
#include "services/archive.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

// Expected parser results, where 1 in `sound`, `music` or `joystick` means switched off. The cases
// fill it by position, so the order of the fields must match the rows.
struct Switches
{
    int sound;
    int music;
    int joystick;
    int modeGiven;
    int mode;
};

// The words are taken by value so that argv can point at writable text that lives until the parser
// returns.
CommandLine parseWords (std::vector<std::string> words)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back (word.data ());
    argv.push_back (nullptr);
    CommandLine line;
    // Non-zero filler makes a field that the parser does not set show up as a wrong value, where a
    // zeroed one could pass as a switch not given.
    memset (&line, 0x5a, sizeof line);
    parseCommandLine ((int) words.size (), argv.data (), &line);
    return line;
}

TEST (CommandLine, everyArgumentIsComparedWithEachWordOnItsOwn)
{
    struct Case
    {
        std::vector<std::string> words;
        Switches expected;   // noSound, noMusic, noJoystick, screenModeGiven, screenMode
    };
    // `-nosound` also turns music off, and the first word counts like the rest. `-res` takes the
    // next word as its number: `-res -nosound` gives mode 0 and still acts on `-nosound`, `1x`
    // gives 1, and a `-res` with nothing after it changes nothing.
    const Case cases[] = {
        {{"qivdrosk"}, {0, 0, 0, 0, 0}},
        {{"qivdrosk", "-nosound"}, {1, 1, 0, 0, 0}},
        {{"qivdrosk", "-nomusic"}, {0, 1, 0, 0, 0}},
        {{"qivdrosk", "-nojoy"}, {0, 0, 1, 0, 0}},
        {{"qivdrosk", "-res", "2"}, {0, 0, 0, 1, 2}},
        {{"qivdrosk", "-res", "9"}, {0, 0, 0, 1, 9}},
        {{"qivdrosk", "-res"}, {0, 0, 0, 0, 0}},
        {{"qivdrosk", "-nojoy", "-res"}, {0, 0, 1, 0, 0}},
        {{"qivdrosk", "-res", "-nosound"}, {1, 1, 0, 1, 0}},
        {{"qivdrosk", "-res", "-res", "4"}, {0, 0, 0, 1, 4}},
        {{"-nojoy"}, {0, 0, 1, 0, 0}},
        {{"-res", "3"}, {0, 0, 0, 1, 3}},
        {{"qivdrosk", "-NOSOUND", "nosound", "-nosound2", "--nojoy", "-resx", "5"}, {0, 0, 0, 0, 0}},
        {{"qivdrosk", "-nomusic", "-nojoy", "-nosound"}, {1, 1, 1, 0, 0}},
        {{"qivdrosk", "-res", "1x"}, {0, 0, 0, 1, 1}},
    };
    for (const Case &c : cases)
    {
        CommandLine line = parseWords (c.words);
        std::string label;
        for (const std::string &word : c.words)
            label += word + " ";
        EXPECT_EQ (line.noSound, c.expected.sound) << label;
        EXPECT_EQ (line.noMusic, c.expected.music) << label;
        EXPECT_EQ (line.noJoystick, c.expected.joystick) << label;
        EXPECT_EQ (line.screenModeGiven, c.expected.modeGiven) << label;
        EXPECT_EQ (line.screenMode, c.expected.mode) << label;
    }
}

TEST (CommandLine, switchesSetTheStartUpFlags)
{
    gSoundDisabled = gMusicDisabled = gNoJoystick = 0;
    CommandLine line = parseWords ({"qivdrosk", "-nomusic"});
    applyCommandLineSwitches (&line);
    EXPECT_EQ (gSoundDisabled, 0);
    EXPECT_EQ (gMusicDisabled, 1);
    EXPECT_EQ (gNoJoystick, 0);

    // Cleared again, or the music flag set above would satisfy the next check by itself.
    gSoundDisabled = gMusicDisabled = gNoJoystick = 0;
    line = parseWords ({"-nojoy", "-nosound"});
    applyCommandLineSwitches (&line);
    EXPECT_EQ (gSoundDisabled, 1);
    EXPECT_EQ (gMusicDisabled, 1);
    EXPECT_EQ (gNoJoystick, 1);
    gSoundDisabled = gMusicDisabled = gNoJoystick = 0;
}

TEST (CommandLine, resModeReplacesTheScreenModeAndOtherNumbersMeanAutomatic)
{
    struct Case
    {
        std::vector<std::string> words;
        int modeBefore;
        int modeAfter;
    };
    // 0, 2 and 5 are taken as they are, 6 and -2 become -1, and without a number the mode before
    // stays. Where a change is expected, the mode before differs from the result.
    const Case cases[] = {
        {{"qivdrosk", "-res", "2"}, 4, 2},
        {{"qivdrosk", "-res", "0"}, 3, 0},
        {{"qivdrosk", "-res", "5"}, -1, 5},
        {{"qivdrosk", "-res", "6"}, 3, -1},
        {{"qivdrosk", "-res", "-2"}, 3, -1},
        {{"qivdrosk", "-res", "-nosound"}, 3, 0},
        {{"qivdrosk", "-res"}, 3, 3},
        {{"qivdrosk"}, 1, 1},
    };
    for (const Case &c : cases)
    {
        gScreenMode = c.modeBefore;
        CommandLine line = parseWords (c.words);
        applyCommandLineScreenMode (&line);
        EXPECT_EQ (gScreenMode, c.modeAfter) << c.words.back ();
    }
    gScreenMode = 0;
}

TEST (FrontEndFrame, mouseControlIsPutBackAfterThePoll)
{
    const int types[] = {CONTROL_TYPE_NONE, CONTROL_TYPE_KEYBOARD, CONTROL_TYPE_JOYSTICK, CONTROL_TYPE_MOUSE};
    for (int type : types)
    {
        gControlType = type;
        // Set to 1 on each round because the call leaves 0, which would hide a later call that
        // does not touch it.
        gFrameParity = 1;
        serviceFrontEndFrame ();
        EXPECT_EQ (gControlType, type);
        EXPECT_EQ (gFrameParity, 0);
    }
    gControlType = CONTROL_TYPE_KEYBOARD;
}

void (*gLoadTimerCallback) ();
long gLoadTimerUnits;

void recordLoadTimer (void (*callback) (), long units)
{
    gLoadTimerCallback = callback;
    gLoadTimerUnits = units;
}

// The numbers of the table file, read here on their own.
std::vector<long> tableFileNumbers ()
{
    std::string text = readWholeFile (std::string (QIV_SOURCE_DIR) + "/content/data/rand.dat");
    std::vector<long> numbers;
    size_t start = 0;
    // Each number is the text up to the next `]`: "12]7]" gives 12 and 7. stol skips leading
    // blanks and line ends, and text after the last `]` is dropped.
    for (size_t end; (end = text.find (']', start)) != std::string::npos; start = end + 1)
        numbers.push_back (std::stol (text.substr (start, end - start)));
    return numbers;
}

// Runs in a child so that a fault in the sample data shows as a failed test
// instead of ending the test program.
TEST (LoadEverything, sampleArchiveLoadsWithTheStartUpStateSet)
{
    ScratchDir scratch;
    std::vector<long> expected = tableFileNumbers ();
    // The child indexes `expected` by table position, so a short list must stop the test first.
    ASSERT_EQ (expected.size (), (size_t) RANDOM_TABLE_SIZE);
    ChildResult result = runInChild ([&] {
        ScopedCurrentDir inScratch (scratch.path ());
        gInstallTimerHook = recordLoadTimer;
        // Each value set from here to gDrawPending differs from the one expected in the output, so
        // a value that the load leaves alone shows.
        gSimulateLag = 0;
        gFps = 30;
        gLevelState = 5;
        gMenuRedraw = 1;
        gRandCursorA = gRandCursorB = gRandCursorC = gRandCursorD = 77;
        gTimerTicks = 12;
        gDrawPending = 1;
        // The seed is accepted when it falls between two clock readings taken around the load,
        // since its exact value changes from run to run.
        long before = (long) time (nullptr);
        openMainDataFile (QIV_SAMPLE_ARCHIVE);
        openPatchDataFile ("patch.dat");
        loadEverything ();
        long after = (long) time (nullptr);
        int tableSame = 1;
        for (int i = 0; i < RANDOM_TABLE_SIZE; i++)
            tableSame &= gRandomTable[i] == expected[i];
        printf ("fps %d lag %d level %d redraw %d cursors %d %d %d %d ticks %d draw %d\n", gFps, gSimulateLag,
                gLevelState, gMenuRedraw, gRandCursorA, gRandCursorB, gRandCursorC, gRandCursorD,
                gTimerTicks.load (), gDrawPending);
        printf ("timer %s %ld seed %s table %s\n", gLoadTimerCallback == addTimerTick ? "addTimerTick" : "other",
                gLoadTimerUnits, gRandomSeed >= before && gRandomSeed <= after ? "clock" : "other",
                tableSame ? "same" : "different");
        closeMainDataFile ();
        closePatchDataFile ();
    });
    EXPECT_EQ (result.exitStatus, 0) << result.errors;
    EXPECT_EQ (result.errors, "");
    EXPECT_EQ (result.output, "fps 60 lag 1 level 0 redraw 0 cursors 0 0 32 0 ticks 0 draw 0\n"
                              "timer addTimerTick 19886 seed clock table same\n");
}

}
