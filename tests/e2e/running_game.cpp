/*
 * Starts the game as a child process, steers it with key presses sent through xdotool, and reads
 * its window back through Xlib. The child's state changes in one central place: running () polls
 * it, reaps it when it has ended, stores its result and may start it again, so the waiting loops
 * call it on each turn. Finding the window comes first, then getting past the intro, which is
 * judged by comparing two captures of the playfield. The result is collected from the wait status
 * and from two log files that the child's output was sent to.
 */
#include "tests/e2e/running_game.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/x_windows.h"

namespace {

const int POLL_MILLISECONDS = 20;
const int ESC_HOLD_MILLISECONDS = 80;
const int ESC_PAUSE_MILLISECONDS = 400;

// Monotonic time, so a change of the wall clock cannot stretch or cut short a deadline.
double secondsNow ()
{
    timespec now;
    clock_gettime (CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Moves one colour's bits down to bit 0 and scales them to 0..255, so captures compare alike at
// different colour depths. With mask 0xF800 the shift is 11 and top is 31; a field value of 16
// gives 16 * 255 / 31 = 131. A zero mask returns early, as the shift loop would find no set bit to
// stop at.
int channel (unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    const unsigned long top = mask >> shift;
    return (int) (((pixel & mask) >> shift) * 255 / top);
}

// A window that goes away while it is looked at is no reason to end the test.
int ignoreXError (Display *, XErrorEvent *)
{
    return 0;
}

Display *openDisplay ()
{
    // Xlib's default handler ends the process on a protocol error, which here would be the whole
    // test run. The handler is process-wide.
    XSetErrorHandler (ignoreXError);
    return XOpenDisplay (nullptr);
}

const int MENU_WAIT_SECONDS = 3;
const int STILL_MILLISECONDS = 250;
const int STILL_ROWS = 140;   // the menu's rows above its blinking outline and its static

struct Playfield
{
    int x, y, w, h;
};

// The playfield is centred in the window and doubled at width 800: 800 x 600 gives x 120, y 0, 560
// x 600, while 400 x 300 gives x 60, y 0, 280 x 300.
Playfield playfieldOf (int width, int height)
{
    if (width == 800)
        return {width / 2 - 280, height / 2 - 300, 560, 600};
    return {width / 2 - 140, height / 2 - 150, 280, 300};
}

std::vector<uint32_t> topOfPlayfield (const std::vector<uint32_t> &window, int width, const Playfield &field)
{
    std::vector<uint32_t> rows;
    // STILL_ROWS counts rows at single size; a 600-row playfield takes 140 * 600 / 300 = 280.
    const int last = field.y + STILL_ROWS * field.h / 300;
    for (int y = field.y; y < last; y++)
        for (int x = field.x; x < field.x + field.w; x++)
            rows.push_back (window[(size_t) y * width + x]);
    return rows;
}

void runXdotool (const std::string &arguments)
{
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    if (system (command.c_str ()) != 0)
        ADD_FAILURE () << "failed: " << command;
}

}

// The intro's scenes scroll, jitter or flicker, and are black in between.
bool showsStillMenu (unsigned long window, int width, int height)
{
    const Playfield field = playfieldOf (width, height);
    const std::vector<uint32_t> first = captureWindow (window, width, height);
    if (first.size () != (size_t) width * height)
        return false;
    const std::vector<uint32_t> top = topOfPlayfield (first, width, field);
    long coloured = 0;
    for (uint32_t pixel : top)
        coloured += pixel != 0;
    // At least half the pixels must be non-black, or two captures of a black gap between scenes
    // would match and pass for the menu. At single size that is 19600 of 280 * 140 = 39200.
    if (coloured < (long) top.size () / 2)
        return false;
    sleepMilliseconds (STILL_MILLISECONDS);
    const std::vector<uint32_t> second = captureWindow (window, width, height);
    // The size is compared first, so an empty second capture gives false before it is indexed.
    return second.size () == first.size () && topOfPlayfield (second, width, field) == top;
}

void sleepMilliseconds (int milliseconds)
{
    usleep ((useconds_t) milliseconds * 1000);
}

RunningGame::RunningGame (const std::string &folder, const std::vector<std::string> &arguments,
                          const std::vector<std::string> &environment, const std::string &binary)
    : mFolder (folder), mArguments (arguments), mEnvironment (environment), mBinary (binary)
{
    launch ();
}

// Used for the first start and for each repeat, replacing mPid. Both logs are truncated here, so a
// finished run must be collected before the next launch.
void RunningGame::launch ()
{
    mLaunches++;
    const std::string outPath = mLogs.file ("stdout");
    const std::string errPath = mLogs.file ("stderr");
    std::vector<std::string> argv = mArguments;
    argv.insert (argv.begin (), mBinary.empty () ? QIV_GAME_BINARY : mBinary);
    fflush (stdout);
    fflush (stderr);
    mPid = fork ();
    if (mPid == 0)
    {
        const int in = open ("/dev/null", O_RDONLY);
        const int out = open (outPath.c_str (), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open (errPath.c_str (), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir (mFolder.c_str ()) != 0)
            _exit (127);
        dup2 (in, 0);
        dup2 (out, 1);
        dup2 (err, 2);
        // putenv keeps the pointer it is given, hence a copy that nothing frees before execv.
        for (const std::string &entry : mEnvironment)
            putenv (strdup (entry.c_str ()));
        std::vector<char *> args;
        for (const std::string &argument : argv)
            args.push_back (const_cast<char *> (argument.c_str ()));
        args.push_back (nullptr);
        // execv searches no PATH and runs after the chdir, so a relative binary path would be
        // resolved against mFolder.
        execv (args[0], args.data ());
        // Reached only when execv fails. _exit leaves out the exit handlers and buffered output
        // inherited from the test process; the parent sees status 127.
        _exit (127);
    }
    if (mPid < 0)
        ADD_FAILURE () << "fork failed";
}

bool displayRefusedTheRun (const ChildResult &result)
{
    return result.exitStatus == 1 && result.errors.rfind ("Unable to start Allegro", 0) == 0;
}

RunningGame::~RunningGame ()
{
    // Once mEnded is set the pid has been reaped and may belong to another process, so it must not
    // be signalled.
    if (mPid > 0 && !mEnded)
    {
        kill (mPid, SIGKILL);
        waitpid (mPid, nullptr, 0);
    }
}

// Not a plain query: it reaps the child at most once per launch, and a start the display refused
// is repeated until MAX_LAUNCHES is reached. Callers see true across such a restart, with a new
// mPid behind it.
bool RunningGame::running ()
{
    if (mPid <= 0 || mEnded)
        return false;
    int status = 0;
    if (waitpid (mPid, &status, WNOHANG) != mPid)
        return true;
    mResult = collect (status);
    if (displayRefusedTheRun (mResult) && mLaunches < MAX_LAUNCHES)
    {
        sleepMilliseconds (200);
        launch ();
        return true;
    }
    mEnded = true;
    return false;
}

void RunningGame::sendSignal (int number)
{
    if (running ())
        kill (mPid, number);
}

ChildResult RunningGame::collect (int status)
{
    // Exit status stays -1 for a run ended by a signal, and signal stays 0 for one that exited, so
    // the two cases can be told apart.
    ChildResult result {-1, 0, "", ""};
    if (WIFEXITED (status))
        result.exitStatus = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        result.signal = WTERMSIG (status);
    result.output = readWholeFile (mLogs.file ("stdout"));
    result.errors = readWholeFile (mLogs.file ("stderr"));
    return result;
}

unsigned long RunningGame::findWindow (int width, int height, int timeoutSeconds)
{
    // Taken before the window search, so that the search and the intro share one time limit. If
    // the menu fails to show, the failure is recorded but the window is still returned.
    const double deadline = secondsNow () + timeoutSeconds;
    const unsigned long window = findIntroWindow (width, height, timeoutSeconds);
    if (window && !passIntro (window, width, height, deadline))
        ADD_FAILURE () << "the main menu did not show within " << timeoutSeconds << " s";
    return window;
}

unsigned long RunningGame::findIntroWindow (int width, int height, int timeoutSeconds)
{
    Display *display = openDisplay ();
    if (!display)
    {
        ADD_FAILURE () << "no X display";
        return 0;
    }
    const double deadline = secondsNow () + timeoutSeconds;
    Window found = 0;
    while (!found && running () && secondsNow () < deadline)
    {
        found = findShownWindow (display, DefaultRootWindow (display), width, height);
        if (!found)
            sleepMilliseconds (POLL_MILLISECONDS);
    }
    XCloseDisplay (display);
    return found;
}

// ESC pressed and released in the intro leaves it for the menu: the intro
// waits for the release before the menu starts, so the menu never sees that
// press. Pressed while the game still loads, it is lost and pressed again.
bool RunningGame::passIntro (unsigned long window, int width, int height, double deadline)
{
    while (running () && secondsNow () < deadline)
    {
        holdKey ("Escape", ESC_HOLD_MILLISECONDS);
        // The menu follows within a few frames; it is waited for well
        // beyond them, since a second ESC in the menu would end the game.
        const double settle = secondsNow () + MENU_WAIT_SECONDS;
        while (running () && secondsNow () < settle)
        {
            if (showsStillMenu (window, width, height))
                return true;
            sleepMilliseconds (POLL_MILLISECONDS);
        }
    }
    return false;
}

ChildResult RunningGame::wait (int timeoutSeconds)
{
    const double deadline = secondsNow () + timeoutSeconds;
    while (running () && secondsNow () < deadline)
        sleepMilliseconds (POLL_MILLISECONDS);
    // running () has just found the child unreaped, so mPid is still ours to kill. The result then
    // carries SIGKILL as its signal and -1 as its exit status.
    if (running ())
    {
        kill (mPid, SIGKILL);
        int status = 0;
        waitpid (mPid, &status, 0);
        mResult = collect (status);
        mEnded = true;
        ADD_FAILURE () << "the game did not end within " << timeoutSeconds << " s and was killed";
    }
    return mResult;
}

ChildResult RunningGame::quitWithEsc (int timeoutSeconds)
{
    // A press made while the game still loads is not seen by its loop, so
    // the key is pressed until the game ends.
    const double deadline = secondsNow () + timeoutSeconds;
    while (running () && secondsNow () < deadline)
    {
        holdKey ("Escape", ESC_HOLD_MILLISECONDS);
        for (int waited = 0; waited < ESC_PAUSE_MILLISECONDS && running (); waited += POLL_MILLISECONDS)
            sleepMilliseconds (POLL_MILLISECONDS);
    }
    // The time is already used up or the game has ended: with a limit of 0, wait either returns
    // the stored result or kills the game at once and records a failure.
    return wait (0);
}

void pressKey (const char *name)
{
    runXdotool (std::string ("keydown ") + name);
}

void releaseKey (const char *name)
{
    runXdotool (std::string ("keyup ") + name);
}

void holdKey (const char *name, int milliseconds)
{
    pressKey (name);
    sleepMilliseconds (milliseconds < 50 ? 50 : milliseconds);
    releaseKey (name);
}

void focusWindow (unsigned long window)
{
    // The full-screen window takes the keyboard itself; focusing it may be
    // refused, which is no fault.
    const std::string command = "xdotool windowfocus " + std::to_string (window) + " >/dev/null 2>&1";
    (void) !system (command.c_str ());
}

// Returns the pixels row by row as 0xRRGGBB, so black is 0. The result is empty if the display or
// the image cannot be had; callers tell this by the size.
std::vector<uint32_t> captureWindow (unsigned long window, int width, int height)
{
    std::vector<uint32_t> pixels;
    Display *display = openDisplay ();
    if (!display)
        return pixels;
    XSync (display, False);
    XImage *image = XGetImage (display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image)
    {
        pixels.resize ((size_t) width * height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
            {
                const unsigned long pixel = XGetPixel (image, x, y);
                pixels[(size_t) y * width + x] = (uint32_t) (channel (pixel, image->red_mask) << 16
                                                             | channel (pixel, image->green_mask) << 8
                                                             | channel (pixel, image->blue_mask));
            }
        XDestroyImage (image);
    }
    XCloseDisplay (display);
    return pixels;
}

// Presses ESC once, unlike quitWithEsc, so the game must already be where a single ESC ends it. A
// game that stays on is killed by wait and fails the signal check.
void RunningGame::expectEscLeavesWithStatusZero (const ScratchDir &folder)
{
    holdKey ("Escape", ESC_HOLD_MILLISECONDS);
    const ChildResult result = wait ();
    EXPECT_EQ (result.signal, 0);
    EXPECT_EQ (result.exitStatus, 0) << result.errors;
    EXPECT_EQ (result.errors, "");
    EXPECT_FALSE (folder.exists ("qiv.tmp"));
}
