// Writes arbitrary bytes as the options, extras and high-score files in a
// scratch folder and runs their loaders: they must end, and the folder must
// then hold the input untouched, or the input kept aside as "<name>.damaged"
// beside nothing (the settings) or a whole default table (the high scores).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "common/high_scores.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "services/settings_files.h"

namespace {

void check (bool holds)
{
    if (!holds)
        __builtin_trap ();
}

// Each input runs in a scratch folder of its own making; the fuzzer's own
// current folder (where its corpus is) is restored afterwards.
int enterScratchFolder ()
{
    static std::string folder;
    if (folder.empty ())
    {
        folder = std::string (P_tmpdir) + "/fuzz_settings.XXXXXX";
        check (mkdtemp (folder.data ()) != nullptr);
        atexit ([] { rmdir (folder.c_str ()); });
    }
    int previous = open (".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check (previous >= 0 && chdir (folder.c_str ()) == 0);
    return previous;
}

void leaveScratchFolder (int previous)
{
    check (fchdir (previous) == 0);
    close (previous);
}

bool readFile (const char *name, std::string *bytes)
{
    FILE *stream = fopen (name, "rb");
    if (!stream)
        return false;
    bytes->clear ();
    char buffer[4096];
    size_t got;
    while ((got = fread (buffer, 1, sizeof buffer, stream)) > 0)
        bytes->append (buffer, got);
    fclose (stream);
    return true;
}

int entriesInFolder ()
{
    DIR *folder = opendir (".");
    check (folder != nullptr);
    int count = 0;
    while (dirent *entry = readdir (folder))
        if (strcmp (entry->d_name, ".") != 0 && strcmp (entry->d_name, "..") != 0)
            count++;
    closedir (folder);
    return count;
}

void writeFile (const char *name, const uint8_t *data, size_t size)
{
    FILE *stream = fopen (name, "wb");
    check (stream && fwrite (data, 1, size, stream) == size && fclose (stream) == 0);
}

// Runs `load` over the input stored as `name`; returns whether it was kept aside.
bool loadAndCheck (const char *name, void (*load) (), const uint8_t *data, size_t size)
{
    std::string aside = std::string (name) + ".damaged";
    writeFile (name, data, size);
    // The loaders' lines are not wanted here; crash reports go to the descriptor.
    FILE *errors = stderr;
    stderr = fopen ("/dev/null", "w");
    load ();
    fclose (stderr);
    stderr = errors;

    std::string input ((const char *) data, size);
    std::string kept;
    bool keptAside = readFile (aside.c_str (), &kept);
    if (keptAside)
        check (kept == input);
    else
    {
        std::string stored;
        check (readFile (name, &stored) && stored == input && entriesInFolder () == 1);
    }
    return keptAside;
}

void clearFolder (const char *name)
{
    remove (name);
    remove ((std::string (name) + ".damaged").c_str ());
    check (entriesInFolder () == 0);
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    int previous = enterScratchFolder ();

    setDefaultOptions ();
    if (loadAndCheck (OPTIONS_FILE_NAME, [] { loadOptions (); }, data, size))
        check (entriesInFolder () == 1);
    clearFolder (OPTIONS_FILE_NAME);

    setDefaultExtras ();
    if (loadAndCheck (EXTRAS_FILE_NAME, [] { loadExtras (); }, data, size))
        check (entriesInFolder () == 1);
    clearFolder (EXTRAS_FILE_NAME);

    gSkill = 3;
    gGameMode = 0;
    gCourse = 0;
    char name[HIGH_SCORE_NAME_SIZE];
    formatHighScoreFileName (name, sizeof name);
    if (loadAndCheck (name, loadHighScores, data, size))
    {
        // The defaults written in its place, and nothing else.
        check (entriesInFolder () == 2);
        std::string fresh;
        check (readFile (name, &fresh) && fresh.size () == (size_t) HIGH_SCORE_FILE_SIZE && fresh[0] == 64);
        memset (gHighScores, 0, sizeof gHighScores);
        loadHighScores ();
        for (int row = 0; row < HIGH_SCORE_STORED_ROWS; row++)
            check (gHighScores[row].score == (row == 11 ? 10000u : 1000u * (uint32_t) (row + 1))
                   && strcmp (gHighScores[row].name, "QIV") == 0);
        check (entriesInFolder () == 2);
    }
    clearFolder (name);
    leaveScratchFolder (previous);
    return 0;
}
