// The screen services in a real window under the virtual display: what the
// window shows equals the frame composed on a memory screen, and F12 writes
// screenshots that hold the screen. The screen probe program does the
// drawing and the checks; F12 is pressed through the X server with xdotool.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

const int PROBE_TIMEOUT_SECONDS = 120;

ChildResult runProbe (int mode, const char *check, const ScratchDir &folder)
{
    return runProgram ({ QIV_SCREEN_PROBE, std::to_string (mode), check }, folder.path (), {},
                       PROBE_TIMEOUT_SECONDS);
}

int countOccurrences (const std::string &text, const std::string &word)
{
    int count = 0;
    for (size_t at = text.find (word); at != std::string::npos; at = text.find (word, at + 1))
        count++;
    return count;
}

}

TEST (ScreenInAWindow, windowShowsTheMemoryCompositionInEveryModeEffectAndShake)
{
    for (int mode = 0; mode <= 5; mode++)
    {
        SCOPED_TRACE (mode);
        ScratchDir folder;
        const ChildResult result = runProbe (mode, "compose", folder);
        EXPECT_EQ (result.signal, 0);
        EXPECT_EQ (result.exitStatus, 0) << result.output << result.errors;
        // Four effects by four shakes, each read back from the screen and from the X server.
        EXPECT_EQ (countOccurrences (result.output, ": 0 screen differences, 0 window colour differences"), 16)
            << result.output;
    }
}

TEST (ScreenInAWindow, f12WritesOneUprightScreenshotPerPressUnderTheFirstFreeNumbers)
{
    for (int mode = 0; mode <= 5; mode++)
    {
        SCOPED_TRACE (mode);
        ScratchDir folder;
        const ChildResult result = runProbe (mode, "screenshot", folder);
        EXPECT_EQ (result.signal, 0);
        EXPECT_EQ (result.exitStatus, 0) << result.output << result.errors;
        const std::string size = mode == 0 || mode >= 4 ? (mode == 0 ? "800 x 600" : "600 x 800")
                                 : mode == 1            ? "640 x 480"
                                 : mode == 2            ? "512 x 384"
                                                        : "400 x 300";
        EXPECT_NE (result.output.find ("qiv2.png: " + size + ", matches the screen"), std::string::npos) << result.output;
        EXPECT_NE (result.output.find ("qiv3.png: " + size + ", matches the screen"), std::string::npos) << result.output;
        EXPECT_TRUE (folder.exists ("qiv2.png"));
        EXPECT_TRUE (folder.exists ("qiv3.png"));
        EXPECT_FALSE (folder.exists ("qiv4.png"));
    }
}
