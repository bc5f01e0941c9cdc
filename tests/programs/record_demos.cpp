// Records demos with the traced game (qivdrosk_trace) under a display: for
// each key script NAME.keys it starts the game on the sample archive in a
// scratch folder, plays the script's keys as real X key events (xdotool),
// and copies the recording NAME.dmo and its trace NAME.dmo.rec.trace into
// the given folders as NAME.dmo and NAME.trace.
//
//   record_demos DEMO_FOLDER TRACE_FOLDER SCRIPT.keys...
//
// A script holds one command a line ('#' starts a comment):
//   tap KEY...        each key held 80 ms, then 400 ms to settle
//   hold KEY MS       the key held for MS milliseconds
//   down KEY... / up KEY...   keys pressed, or let go, and left so
//   wait MS           nothing for MS milliseconds
//   type TEXT         the text typed, a key at a time
//   name              the demo's name typed
//   started           waits (30 s at most) for the recording's first step
//   menu SECONDS      waits for the main menu to show
//   shot FILE         the window's picture as a PPM file (to see where a script went)
// After the last command the main menu must show; ESC then ends the game.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/running_game.h"
#include "tests/support/scratch_dir.h"

namespace {

// Screen mode 1: the frame with room round it, so the pointer can stand
// above a row as the screens place it for the keyboard.
const int WIDTH = 640;
const int HEIGHT = 480;
const int TAP_MILLISECONDS = 80;
const int SETTLE_MILLISECONDS = 400;
const int TYPE_DELAY_MILLISECONDS = 120;
const int START_SECONDS = 30;
const int QUIET_MILLISECONDS = 1500;
const int MOST_QUIET_WAIT_SECONDS = 60;   // a game still recording after a failed script
const int POLL_MILLISECONDS = 50;

using Clock = std::chrono::steady_clock;

struct Session
{
    std::string name;         // the demo's name, without ".dmo"
    std::string folder;       // the game's working folder
    unsigned long window = 0;
    std::set<std::string> held;
};

void runCommand (const std::string &command)
{
    (void) !system ((command + " >/dev/null 2>&1").c_str ());
}

void press (Session &session, const std::string &key)
{
    pressKey (key.c_str ());
    session.held.insert (key);
}

void release (Session &session, const std::string &key)
{
    releaseKey (key.c_str ());
    session.held.erase (key);
}

long traceLines (const std::string &path)
{
    std::ifstream file (path);
    return std::count (std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char> (), '\n');
}

std::string traceOf (const Session &session)
{
    return session.folder + "/" + session.name + ".dmo.rec.trace";
}

bool waitFor (int seconds, bool (*shown) (const Session &), const Session &session)
{
    const auto end = Clock::now () + std::chrono::seconds (seconds);
    while (Clock::now () < end)
    {
        if (shown (session))
            return true;
        sleepMilliseconds (POLL_MILLISECONDS);
    }
    return false;
}

bool recordingStarted (const Session &session)
{
    return traceLines (traceOf (session)) > 0;
}

bool menuShown (const Session &session)
{
    return showsStillMenu (session.window, WIDTH, HEIGHT);
}

bool saveShot (const Session &session, const std::string &path)
{
    const std::vector<uint32_t> pixels = captureWindow (session.window, WIDTH, HEIGHT);
    if (pixels.empty ())
        return false;
    std::ofstream file (path, std::ios::binary);
    file << "P6\n" << WIDTH << " " << HEIGHT << "\n255\n";
    for (uint32_t pixel : pixels)
        file << (char) (pixel >> 16) << (char) (pixel >> 8) << (char) pixel;
    return (bool) file;
}

// One line of a script; false with a message when it fails.
bool runLine (Session &session, const std::string &line, std::string &error)
{
    std::istringstream words (line);
    std::string verb;
    if (!(words >> verb))
        return true;
    std::vector<std::string> args;
    for (std::string word; words >> word;)
        args.push_back (word);
    // A word that is not a whole number of milliseconds or seconds reads as 0.
    const auto number = [&] (size_t at) {
        if (at >= args.size ())
            return -1;
        char *end = nullptr;
        const long value = strtol (args[at].c_str (), &end, 10);
        return *end == 0 && value >= 0 && value <= 600000 ? (int) value : 0;
    };
    if (verb == "tap")
        for (const std::string &key : args)
        {
            holdKey (key.c_str (), TAP_MILLISECONDS);
            sleepMilliseconds (SETTLE_MILLISECONDS);
        }
    else if (verb == "hold" && args.size () == 2)
    {
        press (session, args[0]);
        sleepMilliseconds (number (1));
        release (session, args[0]);
    }
    else if (verb == "down")
        for (const std::string &key : args)
            press (session, key);
    else if (verb == "up")
        for (const std::string &key : args)
            release (session, key);
    else if (verb == "wait" && args.size () == 1)
        sleepMilliseconds (number (0));
    else if (verb == "type" || verb == "name")
    {
        const std::string text = verb == "name" ? session.name : args.empty () ? "" : args[0];
        // Typed as one quoted word, whatever it holds.
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string ("'\\''") : std::string (1, c);
        quoted += "'";
        runCommand ("xdotool type --delay " + std::to_string (TYPE_DELAY_MILLISECONDS) + " " + quoted);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
    else if (verb == "started")
    {
        if (!waitFor (START_SECONDS, recordingStarted, session))
        {
            error = "the recording did not start";
            return false;
        }
    }
    else if (verb == "menu" && args.size () == 1)
    {
        if (!waitFor (number (0), menuShown, session))
        {
            error = "the main menu did not show";
            return false;
        }
    }
    else if (verb == "shot" && args.size () == 1)
    {
        if (!saveShot (session, args[0]))
            error = "no picture of the window";
        return error.empty ();
    }
    else
    {
        error = "unknown command";
        return false;
    }
    return true;
}

// The trace once it has stopped growing.
void waitForQuietTrace (const Session &session)
{
    long lines = -1;
    const auto started = Clock::now ();
    auto changed = started;
    while (Clock::now () - changed < std::chrono::milliseconds (QUIET_MILLISECONDS)
           && Clock::now () - started < std::chrono::seconds (MOST_QUIET_WAIT_SECONDS))
    {
        const long now = traceLines (traceOf (session));
        if (now != lines)
        {
            lines = now;
            changed = Clock::now ();
        }
        sleepMilliseconds (POLL_MILLISECONDS);
    }
}

bool copyOut (const std::string &from, const std::string &to)
{
    std::error_code failed;
    std::filesystem::copy_file (from, to, std::filesystem::copy_options::overwrite_existing, failed);
    return !failed;
}

// Records the demo of one script; 0 when both files were copied out.
int recordDemo (const std::string &scriptPath, const std::string &demoFolder, const std::string &traceFolder)
{
    ScratchDir folder;
    Session session;
    session.name = std::filesystem::path (scriptPath).stem ().string ();
    session.folder = folder.path ();
    std::ifstream script (scriptPath);
    if (!script)
    {
        fprintf (stderr, "%s: cannot be read\n", scriptPath.c_str ());
        return 1;
    }
    std::filesystem::copy_file (QIV_SAMPLE_ARCHIVE, folder.file ("qivdrosk.dat"));
    RunningGame game (folder.path (), {"-nosound", "-res", "1"}, {}, QIV_TRACE_BINARY);
    session.window = game.findWindow (WIDTH, HEIGHT);
    if (!session.window)
    {
        fprintf (stderr, "%s: no window: %s\n", session.name.c_str (), game.quitWithEsc ().errors.c_str ());
        return 1;
    }
    focusWindow (session.window);
    // The screens place the pointer for the keyboard only while it is inside the window.
    runCommand ("xdotool mousemove --window " + std::to_string (session.window) + " " + std::to_string (WIDTH / 2)
                + " " + std::to_string (HEIGHT / 2));
    sleepMilliseconds (4 * SETTLE_MILLISECONDS);

    const auto start = Clock::now ();
    std::string line;
    std::string error;
    for (int number = 1; std::getline (script, line); number++)
    {
        line = line.substr (0, line.find ('#'));
        if (runLine (session, line, error))
            continue;
        fprintf (stderr, "%s:%i: %s: %s\n", scriptPath.c_str (), number, line.c_str (), error.c_str ());
        break;
    }
    for (const std::string &key : std::set<std::string> (session.held))
        release (session, key);
    if (error.empty () && !menuShown (session))
        error = "the script did not end in the main menu";
    if (!error.empty ())
    {
        const std::string shot = (std::filesystem::temp_directory_path () / (session.name + ".failed.ppm")).string ();
        if (saveShot (session, shot))
            fprintf (stderr, "%s: the window as the script failed: %s\n", session.name.c_str (), shot.c_str ());
    }
    waitForQuietTrace (session);
    const ChildResult result = game.quitWithEsc ();
    if (!error.empty () || result.exitStatus != 0)
    {
        fprintf (stderr, "%s: %s (exit %i) %s\n", session.name.c_str (), error.c_str (), result.exitStatus,
                 result.errors.c_str ());
        return 1;
    }
    const std::string demo = folder.file (session.name + ".dmo");
    std::error_code missing;
    const long steps = (long) std::filesystem::file_size (demo, missing) - 10;
    if (missing)
    {
        fprintf (stderr, "%s: no demo %s was written\n", session.name.c_str (), demo.c_str ());
        return 1;
    }
    const long traced = traceLines (traceOf (session));
    if (steps != traced || steps <= 0)
    {
        fprintf (stderr, "%s: %li steps but %li trace lines\n", session.name.c_str (), steps, traced);
        return 1;
    }
    if (!copyOut (demo, demoFolder + "/" + session.name + ".dmo")
        || !copyOut (traceOf (session), traceFolder + "/" + session.name + ".trace"))
    {
        fprintf (stderr, "%s: the files could not be copied out\n", session.name.c_str ());
        return 1;
    }
    const double seconds = std::chrono::duration<double> (Clock::now () - start).count ();
    printf ("%s: %li steps (%.1f s of play), recorded in %.0f s\n", session.name.c_str (), steps, steps / 60.0,
            seconds);
    return 0;
}

}

int main (int argc, char **argv)
{
    if (argc < 4)
    {
        fprintf (stderr, "usage: %s DEMO_FOLDER TRACE_FOLDER SCRIPT.keys...\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int script = 3; script < argc; script++)
        failures += recordDemo (argv[script], argv[1], argv[2]);
    return failures ? 1 : 0;
}
