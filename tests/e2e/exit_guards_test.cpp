// The program ends, and cleans up after itself, when its display goes away or
// it is told to stop, instead of hanging in the library's shutdown.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/running_game.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const int END_SECONDS = 20;

// The high-score file is written once the screen mode is set and the loading
// has begun; the game is well into its run a moment later.
bool waitUntilLoaded (RunningGame &game, const ScratchDir &scratch)
{
    for (int waited = 0; waited < GAME_TIMEOUT_SECONDS * 1000 && game.running (); waited += 100)
    {
        if (scratch.exists ("qivhi300.dat"))
        {
            sleepMilliseconds (1500);
            return game.running ();
        }
        sleepMilliseconds (100);
    }
    return false;
}

// A virtual display of the test's own, so that it can be taken away.
class OwnDisplay
{
public:
    OwnDisplay ()
    {
        mNumber = 400 + getpid () % 500;
        mPid = fork ();
        if (mPid == 0)
        {
            std::string name = ":" + std::to_string (mNumber);
            freopen ("/dev/null", "w", stdout);
            freopen ("/dev/null", "w", stderr);
            execlp ("Xvfb", "Xvfb", name.c_str (), "-screen", "0", "1024x768x24", "-nolisten", "tcp", (char *) nullptr);
            _exit (127);
        }
        std::string socket = "/tmp/.X11-unix/X" + std::to_string (mNumber);
        for (int waited = 0; waited < 10000 && !fs::exists (socket); waited += 100)
            sleepMilliseconds (100);
    }
    ~OwnDisplay () { stop (); }

    std::string variable () const { return "DISPLAY=:" + std::to_string (mNumber); }
    void stop ()
    {
        if (mPid <= 0)
            return;
        kill (mPid, SIGTERM);
        waitpid (mPid, nullptr, 0);
        mPid = -1;
    }

private:
    int mNumber = 0;
    pid_t mPid = -1;
};

TEST (ExitGuards, aLostDisplayEndsTheProgramWithStatusOneAndNoTempFile)
{
    ScratchDir scratch;
    fs::copy_file (QIV_SAMPLE_ARCHIVE, scratch.file ("qivdrosk.dat"));
    OwnDisplay display;
    RunningGame game (scratch.path (), {"-nosound"}, {display.variable ()});
    ASSERT_TRUE (waitUntilLoaded (game, scratch));
    display.stop ();
    ChildResult result = game.wait (END_SECONDS);
    EXPECT_EQ (result.signal, 0);
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_NE (result.errors.find ("Lost the connection to the display."), std::string::npos) << result.errors;
    EXPECT_FALSE (scratch.exists ("qiv.tmp"));
}

TEST (ExitGuards, aTerminationSignalEndsTheProgramByThatSignalAndNoTempFile)
{
    ScratchDir scratch;
    fs::copy_file (QIV_SAMPLE_ARCHIVE, scratch.file ("qivdrosk.dat"));
    for (int number : {SIGTERM, SIGINT})
    {
        RunningGame game (scratch.path (), {"-nosound"});
        ASSERT_TRUE (waitUntilLoaded (game, scratch));
        game.sendSignal (number);
        ChildResult result = game.wait (END_SECONDS);
        EXPECT_EQ (result.signal, number);
        EXPECT_FALSE (scratch.exists ("qiv.tmp"));
    }
}

}
