// The real program started in the background under the virtual display: its
// window is found and read through the X server, and keys reach it as real X
// key events (xdotool).
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

constexpr int GAME_TIMEOUT_SECONDS = 60;

class RunningGame
{
public:
    // Starts the game binary (or `binary`, when given) in `folder` with the
    // arguments after its name.
    RunningGame (const std::string &folder, const std::vector<std::string> &arguments,
                 const std::vector<std::string> &environment = {}, const std::string &binary = "");
    // A game still running is killed.
    ~RunningGame ();
    RunningGame (const RunningGame &) = delete;
    RunningGame &operator= (const RunningGame &) = delete;

    bool running ();
    // Sends a signal to the running game.
    void sendSignal (int number);
    // The window shown at the screen's size once the main menu shows in it:
    // the game opens with its intro, which ESC skips as a player would.
    // 0 when no window is shown before the game ends or the time runs out.
    unsigned long findWindow (int width, int height, int timeoutSeconds = GAME_TIMEOUT_SECONDS);
    // The window as soon as it is shown, the intro still to come or running.
    unsigned long findIntroWindow (int width, int height, int timeoutSeconds = GAME_TIMEOUT_SECONDS);
    // Waits for the end; a game still running after the timeout is killed and
    // the test fails.
    ChildResult wait (int timeoutSeconds = GAME_TIMEOUT_SECONDS);
    // Presses ESC again and again until the game ends, then as wait().
    ChildResult quitWithEsc (int timeoutSeconds = GAME_TIMEOUT_SECONDS);
    // ESC held once in the main menu: the game ends with status 0 and no
    // error, leaving no temporary file in its folder.
    void expectEscLeavesWithStatusZero (const ScratchDir &folder);

private:
    ChildResult collect (int status);
    bool passIntro (unsigned long window, int width, int height, double deadline);
    void launch ();

    std::string mFolder;
    std::vector<std::string> mArguments;
    std::vector<std::string> mEnvironment;
    std::string mBinary;
    int mLaunches = 0;
    pid_t mPid = -1;
    bool mEnded = false;
    ChildResult mResult {-1, 0, "", ""};
    ScratchDir mLogs;   // the game's standard output and error
};

// X key names as xdotool knows them ("F12", "Escape").
void pressKey (const char *name);
void releaseKey (const char *name);
// Down, held for `milliseconds` (at least 50), up.
void holdKey (const char *name, int milliseconds);
void focusWindow (unsigned long window);

// The window's pixels as 0xRRGGBB, read from the X server; empty on failure.
std::vector<uint32_t> captureWindow (unsigned long window, int width, int height);

void sleepMilliseconds (int milliseconds);

// The main menu's still frame in the window: its picture fills the top of
// the playfield, and that top is the same a quarter of a second later.
bool showsStillMenu (unsigned long window, int width, int height);

// True for a run the X server refused a connection to: a busy virtual
// display now and then does, and such a run says nothing of the game.
bool displayRefusedTheRun (const ChildResult &result);
constexpr int MAX_LAUNCHES = 3;
