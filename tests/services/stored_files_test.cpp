// The options, extras and high-score files when they are damaged, unreadable or
// cannot be saved: what is kept aside, what is written, what is printed, and
// that the game goes on (or stops with its numbered error) each time.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/controls.h"
#include "common/high_scores.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "services/settings_files.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Serves as both the user and the group id that runUnprivileged changes to, and as the owner in
// the test whose child does a chmod.
constexpr uid_t NOBODY = 65534;
// Differs from 1, with which a failed save ends the program, and from 125, with which
// runUnprivileged reports that it could not give up root's rights.
constexpr int CHILD_SAW_OTHER_VALUES = 3;   // exit status of a child whose check failed

// Follows the values that SetUp puts in gSkill, gGameMode and gCourse, so the name and those
// values must change together.
const char *const HIGH_SCORE_NAME = "qivhi421.dat";   // skill 4, game mode 2, course 1

std::string fixture (const char *name)
{
    return readWholeFile (std::string (QIV_SOURCE_DIR) + "/tests/fixtures/settings/" + name);
}

std::string errorText (int code, const char *text)
{
    return "Ack!  Error " + std::to_string (code) + ": " + text + "\n\n";
}

// Any 292 bytes after the marker 64 are a whole high-score file.
std::string intactHighScores ()
{
    std::string bytes (1, (char) 64);
    // The cast keeps the low eight bits, so byte 1 is 48 and byte 7 is 14 (270 - 256).
    // Neighbouring bytes differ, so a shifted or shortened copy does not compare equal.
    for (int i = 1; i < HIGH_SCORE_FILE_SIZE; i++)
        bytes += (char) (i * 37 + 11);
    return bytes;
}

std::string randomBytes (size_t length, char notFirst)
{
    std::mt19937 generator (20261231);
    std::string bytes;
    for (size_t i = 0; i < length; i++)
        bytes += (char) (generator () & 0xff);
    // A first byte equal to the marker would not count as a bad one, so its lowest bit is flipped:
    // 64 becomes 65. The length must be at least 1 for this byte to exist.
    if (bytes[0] == notFirst)
        bytes[0] ^= 1;
    return bytes;
}

// What the folder holds: each file with its bytes, each folder as "<folder>"
// followed by its own listing.
std::map<std::string, std::string> listing (const std::string &folder)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry &entry : fs::directory_iterator (folder))
    {
        std::string name = entry.path ().filename ().string ();
        if (entry.is_directory ())
        {
            // A folder that holds one file `inside` with the text `x` gets ` inside=x` after the
            // marker word, so a moved folder can be compared with its contents. Deeper folders are
            // added the same way, by recursion.
            std::string inside = "<folder>";
            for (const auto &[innerName, bytes] : listing (entry.path ().string ()))
                inside += " " + innerName + "=" + bytes;
            entries[name] = inside;
        }
        else
            entries[name] = readWholeFile (entry.path ().string ());
    }
    return entries;
}

// Runs fn in a child as a user who cannot read a file of mode 000 or write
// into a folder of mode 0555: root gives up its rights first.
ChildResult runUnprivileged (const std::function<void ()> &fn)
{
    return runInChild ([&fn] {
        // Groups go first and the user id last: after setuid the process no longer has the right
        // to change its groups. A caller who is not root skips all three calls and runs fn as it
        // is.
        if (geteuid () == 0 && (setgroups (0, nullptr) != 0 || setgid (NOBODY) != 0 || setuid (NOBODY) != 0))
            _exit (125);
        fn ();
    });
}

int *const OPTION_GLOBALS[] = {&gExplosions, &gControlType, &gSkill, &gSoundVolume, &gMusicVolume,
                               &gScreenMode, &gShipSpeed, &gEffect, &gGameMode, &gAutoOverdrive};
int *const EXTRAS_GLOBALS[] = {&gSimulateLag, &gShowMusicInfo, &gWideView, &gShowScoreTags};

// Settings off their defaults, to show that a refused file changes nothing.
void setOtherOptions ()
{
    // The loop also writes 1 into gSkill and gGameMode, so the two lines after it have to come
    // later to put back the values that the file name depends on.
    for (int *global : OPTION_GLOBALS)
        *global = 1;
    gSkill = 4;        // the high-score file's name follows it
    gGameMode = 2;
    for (int &binding : gKeyBindings)
        binding = 7;
    for (int &binding : gJoyBindings)
        binding = 7;
}

// Counterpart of setOtherOptions: the numbers 1, 7, 4 and 2 here must match the ones set there.
// The loop passes over gSkill and gGameMode because they do not hold 1.
bool otherOptionsKept ()
{
    for (int *global : OPTION_GLOBALS)
        if (global != &gSkill && global != &gGameMode && *global != 1)
            return false;
    for (int binding : gKeyBindings)
        if (binding != 7)
            return false;
    for (int binding : gJoyBindings)
        if (binding != 7)
            return false;
    return gSkill == 4 && gGameMode == 2;
}

void setOtherExtras ()
{
    gSimulateLag = 0;
    gShowMusicInfo = 1;
    gWideView = 1;
    gShowScoreTags = 0;
}

bool otherExtrasKept ()
{
    return gSimulateLag == 0 && gShowMusicInfo == 1 && gWideView == 1 && gShowScoreTags == 0;
}

// The filler gives no row a default level or name, so defaults found later must come from the
// load.
void setOtherHighScores ()
{
    memset (gHighScores, 0x55, sizeof gHighScores);
    memset (gLevelBests, 0x55, sizeof gLevelBests);
}

// Rows from `scoreRows` on of the scores are not checked (a file holds twelve).
bool defaultHighScoresHeld (int scoreRows = HIGH_SCORE_ROWS)
{
    for (int row = 0; row < HIGH_SCORE_ROWS; row++)
    {
        // Row 0 has 1000 and row 10 has 11000, but row 11 has 10000 instead of 12000. The level
        // bests hold 10000 in each row and are checked for all rows, also when `scoreRows` is
        // smaller.
        uint32_t score = row == 11 ? 10000u : 1000u * (uint32_t) (row + 1);
        const HighScoreEntry &entry = gHighScores[row];
        const HighScoreEntry &best = gLevelBests[row];
        if ((row < scoreRows
             && (entry.score != score || entry.skill != 4 || entry.level != 1 || strcmp (entry.name, "QIV") != 0))
            || best.score != 10000 || best.skill != 4 || best.level != 1 || strcmp (best.name, "QIV") != 0)
            return false;
    }
    return true;
}

// One kind of stored file and how the game uses it.
struct StoredKind
{
    const char *name;
    const char *defaultsWord;   // as the printed lines say it
    char marker;                // the first byte of every whole file
    // Builds the bytes on each call instead of holding them, so the settings fixtures are read
    // when a test needs them and not while KINDS is set up.
    std::string (*intact) ();
    void (*prepare) ();         // values the load must replace or keep
    void (*load) ();
    void (*save) ();
    // For the high scores the defaults replace what `prepare` set; for the options and extras the
    // values from `prepare` stay.
    bool (*afterRefusal) ();    // what memory holds once the file is refused
    bool writesDefaults;        // a damaged file's place gets the defaults
    // Numbers of bytes kept from the intact file. Each must be below the full size, or the file
    // would not be damaged.
    std::vector<size_t> cutLengths;
    std::string errorOnSave;
};

std::string intactOptions ()
{
    return fixture ("options.dat");
}

std::string intactExtras ()
{
    return fixture ("extras.dat");
}

// The entries fill StoredKind by position. defaultHighScoresHeld needs a lambda around it, since a
// default argument is not part of a function's type and its plain pointer would still want an int.
const StoredKind KINDS[] = {
    {HIGH_SCORE_NAME, "high scores", 64, intactHighScores, setOtherHighScores, loadHighScores, saveHighScores,
     [] { return defaultHighScoresHeld (); }, true, {0, 1, 3, 4, 15, 100, 147}, errorText (25, "Unable to create highscore file")},
    {OPTIONS_FILE_NAME, "options", '[', intactOptions, setOtherOptions, [] { loadOptions (); }, saveOptions,
     otherOptionsKept, false, {1, 3, 5, 22, 39, 41, 50, 103}, errorText (20, "Unable to save options")},
    {EXTRAS_FILE_NAME, "extras", '[', intactExtras, setOtherExtras, [] { loadExtras (); }, saveExtras,
     otherExtrasKept, false, {1, 3, 4, 8, 11, 15}, errorText (20, "Unable to save options")},
};

class StoredFiles : public ::testing::Test
{
protected:
    // These three values decide the high-score file's name, so they are fixed for each test and
    // put back in TearDown. The children start with them too.
    void SetUp () override
    {
        mSkill = gSkill;
        mGameMode = gGameMode;
        mCourse = gCourse;
        gSkill = 4;
        gGameMode = 2;
        gCourse = 1;
    }
    void TearDown () override
    {
        gSkill = mSkill;
        gGameMode = mGameMode;
        gCourse = mCourse;
    }

    int mSkill, mGameMode, mCourse;
};

// Loads `loads` times, each followed by `saves` saves, in a child (by `run`),
// which fails when memory after a load is not what a refused file leaves.
ChildResult loadRefused (const StoredKind &kind, int saves = 0,
                         ChildResult (*run) (const std::function<void ()> &) = runInChild, int loads = 1)
{
    return run ([&kind, saves, loads] {
        for (int load = 0; load < loads; load++)
        {
            // Prepared anew before each load, so a later check cannot pass on what an earlier load
            // left in memory.
            kind.prepare ();
            kind.load ();
            if (!kind.afterRefusal ())
                _exit (CHILD_SAW_OTHER_VALUES);
            for (int i = 0; i < saves; i++)
                kind.save ();
        }
    });
}

TEST_F (StoredFiles, aDamagedFileIsKeptAsideWithALineAndTheGameGoesOn)
{
    for (const StoredKind &kind : KINDS)
    {
        std::string intact = kind.intact ();
        std::vector<std::pair<std::string, std::string>> damaged;
        for (size_t length : kind.cutLengths)
            damaged.push_back ({"cut at " + std::to_string (length), intact.substr (0, length)});
        std::string badMarker = intact;
        badMarker[0] = (char) (kind.marker + 1);
        damaged.push_back ({"bad marker", badMarker});
        damaged.push_back ({"random bytes", randomBytes (intact.size (), kind.marker)});
        // Only the '[' kinds have fields to break. After its marker a high-score file accepts any
        // bytes, so a changed byte there would be no damage.
        if (kind.marker == '[')
        {
            std::string badField = intact;
            // Depends on the layout of both fixtures: byte 12 has to be the '[' that opens a
            // field.
            badField[12] = ']';
            damaged.push_back ({"a field without its '['", badField});
        }
        damaged.push_back ({"a folder", ""});

        for (const auto &[label, bytes] : damaged)
        {
            SCOPED_TRACE (testing::Message () << kind.name << ": " << label);
            ScratchDir dir;
            ScopedCurrentDir current (dir.path ());
            bool folder = label == "a folder";
            if (folder)
                dir.write (std::string (kind.name) + "/inside", "x");
            else
                dir.write (kind.name, bytes);
            std::map<std::string, std::string> before = listing (dir.path ());

            ChildResult result = loadRefused (kind);
            EXPECT_EQ (0, result.exitStatus);
            EXPECT_EQ (std::string (kind.name) + " is damaged: kept aside as " + kind.name
                           + ".damaged; using the default " + kind.defaultsWord + "\n",
                       result.errors);

            std::map<std::string, std::string> after = listing (dir.path ());
            // Also covers the folder case, where the entry includes the file inside, so the folder
            // has to be moved whole.
            EXPECT_EQ (before[kind.name], after[std::string (kind.name) + ".damaged"]);
            // Either the kept copy alone, or the copy and the fresh default table; anything more,
            // such as a leftover temporary, fails.
            EXPECT_EQ (kind.writesDefaults ? 2u : 1u, after.size ());
            if (kind.writesDefaults)
            {
                // The table written in its place reads back as the defaults, silently.
                EXPECT_EQ ((size_t) HIGH_SCORE_FILE_SIZE, after[kind.name].size ());
                // This load runs in the test process and not in a child, so the scores in its own
                // memory get wrong values first. Default scores found afterwards then come from
                // the file just written.
                setOtherHighScores ();
                memset (gLevelBests, 0, sizeof gLevelBests);   // empty rows read as the default
                testing::internal::CaptureStderr ();
                loadHighScores ();
                EXPECT_EQ ("", testing::internal::GetCapturedStderr ());
                EXPECT_TRUE (defaultHighScoresHeld (HIGH_SCORE_STORED_ROWS));
            }
        }
    }
}

TEST_F (StoredFiles, copiesKeptAsideBeforeAreNeverReplaced)
{
    for (const StoredKind &kind : KINDS)
    {
        SCOPED_TRACE (kind.name);
        ScratchDir dir;
        ScopedCurrentDir current (dir.path ());
        std::string name = kind.name;
        dir.write (name + ".damaged", "first");
        dir.write (name + ".damaged1", "second");
        // The gap at 2 shows that the lowest free number is taken: one past the highest would give
        // `.damaged4`.
        dir.write (name + ".damaged3", "fourth");
        dir.write (name, "third");
        ChildResult result = loadRefused (kind);
        EXPECT_EQ (0, result.exitStatus);
        EXPECT_EQ (name + " is damaged: kept aside as " + name + ".damaged2; using the default "
                       + kind.defaultsWord + "\n",
                   result.errors);
        std::map<std::string, std::string> after = listing (dir.path ());
        EXPECT_EQ ("first", after[name + ".damaged"]);
        EXPECT_EQ ("second", after[name + ".damaged1"]);
        EXPECT_EQ ("third", after[name + ".damaged2"]);
        EXPECT_EQ ("fourth", after[name + ".damaged3"]);
    }
}

// A file of mode 000 read by a user other than root; it is read again as the
// menus do, and its line is printed the first time only.
TEST_F (StoredFiles, anUnreadableFileIsLeftByteForByteAndNeverSavedOver)
{
    for (const StoredKind &kind : KINDS)
    {
        SCOPED_TRACE (kind.name);
        ScratchDir dir;
        ScopedCurrentDir current (dir.path ());
        // The child's user may add and rename files here, so the file stays in place because the
        // code leaves it and not because the folder forbids a change.
        ASSERT_EQ (0, chmod (dir.path ().c_str (), 0777));
        dir.write (kind.name, kind.intact ());
        ASSERT_EQ (0, chmod (kind.name, 0));
        std::map<std::string, std::string> before = listing (dir.path ());

        // Two loads with two saves each give one line about reading, then four about skipped
        // saves.
        ChildResult result = loadRefused (kind, 2, runUnprivileged, 2);
        EXPECT_EQ (0, result.exitStatus);
        std::string name = kind.name;
        std::string skipped = name + " not saved: it could not be read, so it is left as it is\n";
        EXPECT_EQ (name + " cannot be read (Permission denied): using the default " + kind.defaultsWord
                       + " and leaving the file as it is\n" + skipped + skipped + skipped + skipped,
                   result.errors);
        EXPECT_EQ (before, listing (dir.path ()));
        struct stat status;
        ASSERT_EQ (0, stat (kind.name, &status));
        EXPECT_EQ (0u, status.st_mode & 07777);
    }
}

TEST_F (StoredFiles, aDamagedFileThatCannotBeMovedAsideIsLeftAloneToo)
{
    for (const StoredKind &kind : KINDS)
    {
        SCOPED_TRACE (kind.name);
        ScratchDir dir;
        ScopedCurrentDir current (dir.path ());
        dir.write (kind.name, "damaged");
        // Moving a file aside needs write permission on its folder, not on the file, so 0555
        // blocks the rename. It is set after the write above, which needs that same permission.
        ASSERT_EQ (0, chmod (dir.path ().c_str (), 0555));
        ChildResult result = loadRefused (kind, 1, runUnprivileged, 2);
        EXPECT_EQ (0, result.exitStatus);
        std::string name = kind.name;
        std::string skipped = name + " not saved: it is damaged and was left as it is\n";
        EXPECT_EQ (name + " is damaged and cannot be moved aside (Permission denied): using the default "
                       + kind.defaultsWord + " and leaving the file as it is\n" + skipped + skipped,
                   result.errors);
        EXPECT_EQ ((std::map<std::string, std::string> {{name, "damaged"}}), listing (dir.path ()));
    }
}

std::string highScoreName (int skill, int gameMode, int course)
{
    return "qivhi" + std::to_string (skill) + std::to_string (gameMode) + std::to_string (course) + ".dat";
}

// Loading another table (as choosing a skill does) leaves the first one's
// file protected: a later save of the first table is still skipped.
TEST_F (StoredFiles, aFileLeftAloneStaysSoWhileOtherTablesAreLoaded)
{
    const struct
    {
        const char *how;
        bool unreadable;   // else damaged, with no free name to move it aside to
        std::string firstLine;
        std::string skipped;
    } cases[] = {
        {"unreadable", true,
         "qivhi300.dat cannot be read (Permission denied): using the default high scores and leaving the file as it is\n",
         "qivhi300.dat not saved: it could not be read, so it is left as it is\n"},
        {"damaged", false,
         "qivhi300.dat is damaged and cannot be moved aside (File exists): using the default high scores and leaving "
         "the file as it is\n",
         "qivhi300.dat not saved: it is damaged and was left as it is\n"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE (c.how);
        ScratchDir dir;
        ScopedCurrentDir current (dir.path ());
        ASSERT_EQ (0, chmod (dir.path ().c_str (), 0777));
        std::string first = highScoreName (3, 0, 0);
        dir.write (first, c.unreadable ? intactHighScores () : "damaged");
        // The damaged case takes every name that the move tries: `.damaged` for copy 0, then
        // `.damaged1` to `.damaged999`. With none free the refusal says "File exists", although
        // the folder is writable.
        if (c.unreadable)
            ASSERT_EQ (0, chmod (first.c_str (), 0));
        else
            for (int copy = 0; copy < 1000; copy++)
                dir.write (first + ".damaged" + (copy ? std::to_string (copy) : ""), "kept");
        std::map<std::string, std::string> before = listing (dir.path ());

        // Table 3 is refused, table 4 becomes the current one, and the save after it must still
        // know that the file of table 3 is to be left alone. The second load of table 3 prints
        // nothing, so the two saves account for the two skipped lines.
        ChildResult result = runUnprivileged ([] {
            gGameMode = 0;
            gCourse = 0;
            gSkill = 3;
            loadHighScores ();
            gSkill = 4;
            loadHighScores ();   // none there: the defaults are written
            gSkill = 3;
            saveHighScores ();
            loadHighScores ();
            saveHighScores ();
        });
        EXPECT_EQ (0, result.exitStatus);
        EXPECT_EQ (c.firstLine + c.skipped + c.skipped, result.errors);
        std::map<std::string, std::string> after = listing (dir.path ());
        std::string second = highScoreName (4, 0, 0);
        EXPECT_EQ ((size_t) HIGH_SCORE_FILE_SIZE, after[second].size ());
        after.erase (second);
        EXPECT_EQ (before, after);
    }
}

// A file that was read but cannot be read when the save comes is not
// replaced either.
TEST_F (StoredFiles, aFileThatCannotBeReadWhenSavedIsNotReplaced)
{
    for (const StoredKind &kind : KINDS)
    {
        SCOPED_TRACE (kind.name);
        ScratchDir dir;
        ScopedCurrentDir current (dir.path ());
        ASSERT_EQ (0, chmod (dir.path ().c_str (), 0777));
        dir.write (kind.name, kind.intact ());
        // Only its owner or root may chmod a file, and the child does so after giving up root, so
        // it must own the file. Giving it away takes root's rights here.
        ASSERT_EQ (0, chown (kind.name, NOBODY, NOBODY));
        ChildResult result = runUnprivileged ([&kind] {
            kind.load ();
            // The load has succeeded by now, so the save cannot go by what the load found and has
            // to try the file again.
            if (chmod (kind.name, 0) != 0)
                _exit (CHILD_SAW_OTHER_VALUES);
            kind.save ();
        });
        EXPECT_EQ (0, result.exitStatus);
        EXPECT_EQ (std::string (kind.name) + " not saved: it could not be read, so it is left as it is\n",
                   result.errors);
        EXPECT_EQ ((std::map<std::string, std::string> {{kind.name, kind.intact ()}}), listing (dir.path ()));
    }
}

// A save keeps the permissions of the file it replaces, whatever the umask;
// a new file gets 0644 less the umask.
TEST_F (StoredFiles, aSavedFileKeepsTheOldFilesPermissions)
{
    // 0400 stays although the file is not writable, since a new file takes its place; 04755 loses
    // its set-user-id bit; 0604 survives umask 077. Without an old file, 0644 less 077 is 0600.
    const struct
    {
        int oldMode;   // -1: no file before
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {0600, 022, 0600}, {0640, 022, 0640}, {0604, 077, 0604}, {0666, 022, 0666},
        {0400, 022, 0400}, {04755, 022, 0755}, {-1, 022, 0644}, {-1, 077, 0600},
    };
    for (const StoredKind &kind : KINDS)
        for (const auto &c : cases)
        {
            SCOPED_TRACE (testing::Message () << kind.name << " mode " << std::oct << c.oldMode << " umask " << c.umask);
            ScratchDir dir;
            ScopedCurrentDir current (dir.path ());
            // Stays 0 when there is no old file, so that the inode check at the end holds for a
            // new file too.
            ino_t oldFile = 0;
            if (c.oldMode >= 0)
            {
                dir.write (kind.name, kind.intact ());
                ASSERT_EQ (0, chmod (kind.name, (mode_t) c.oldMode));
                struct stat old;
                ASSERT_EQ (0, stat (kind.name, &old));
                oldFile = old.st_ino;
            }
            mode_t mask = c.umask;
            ChildResult result = runInChild ([&kind, mask] {
                umask (mask);
                kind.prepare ();
                kind.save ();
            });
            EXPECT_EQ (0, result.exitStatus);
            EXPECT_EQ ("", result.errors);
            struct stat status;
            ASSERT_EQ (0, stat (kind.name, &status));
            EXPECT_EQ (c.expected, status.st_mode & 07777);
            EXPECT_NE (oldFile, status.st_ino);   // a new file took its place
        }
}

TEST_F (StoredFiles, aMissingFileIsTheOnlyOneReplacedSilently)
{
    for (const StoredKind &kind : KINDS)
    {
        SCOPED_TRACE (kind.name);
        ScratchDir dir;
        ScopedCurrentDir current (dir.path ());
        // loadRefused also fits here, because memory after a missing file is the same as after a
        // refused one.
        ChildResult result = loadRefused (kind);
        EXPECT_EQ (0, result.exitStatus);
        EXPECT_EQ ("", result.errors);
        std::map<std::string, std::string> after = listing (dir.path ());
        EXPECT_EQ (kind.writesDefaults ? 1u : 0u, after.size ());
    }
}

// Saves that fail: the old file stays byte for byte, no temporary is left,
// and the numbered error ends the program.
TEST_F (StoredFiles, aFailedSaveKeepsTheOldFile)
{
    const struct
    {
        const char *how;
        bool readOnlyFolder;
    } failures[] = {{"under a file-size limit", false}, {"where no temporary can be made", true}};
    for (const StoredKind &kind : KINDS)
        for (const auto &failure : failures)
        {
            SCOPED_TRACE (testing::Message () << kind.name << " " << failure.how);
            ScratchDir dir;
            ScopedCurrentDir current (dir.path ());
            dir.write (kind.name, kind.intact ());
            // With the file itself writable, a save that wrote straight into it would alter it and
            // fail the last check.
            ASSERT_EQ (0, chmod (kind.name, 0666));
            std::map<std::string, std::string> before = listing (dir.path ());
            ChildResult result;
            if (failure.readOnlyFolder)
            {
                ASSERT_EQ (0, chmod (dir.path ().c_str (), 0555));
                result = runUnprivileged ([&kind] {
                    kind.prepare ();
                    kind.save ();
                });
            }
            else
                result = runInChild ([&kind] {
                    // Going past the limit normally ends a process by SIGXFSZ. With the signal
                    // ignored the write fails with an error instead, which the save has to report.
                    signal (SIGXFSZ, SIG_IGN);
                    // Ten bytes are fewer than a whole file of each kind has, so the temporary can
                    // be created but not completed.
                    rlimit limit = {10, 10};
                    setrlimit (RLIMIT_FSIZE, &limit);
                    kind.prepare ();
                    kind.save ();
                });
            EXPECT_EQ (1, result.exitStatus);
            EXPECT_EQ (kind.errorOnSave, result.errors);
            EXPECT_EQ (before, listing (dir.path ()));
        }
}

TEST_F (StoredFiles, aTemporaryLeftByAnInterruptedSaveIsReplacedAndALinkThereIsNotFollowed)
{
    for (const StoredKind &kind : KINDS)
    {
        SCOPED_TRACE (kind.name);
        ScratchDir dir;
        ScopedCurrentDir current (dir.path ());
        std::string temporary = std::string (kind.name) + ".tmp";
        dir.write ("elsewhere", "not ours");
        // If the save opened this link for writing, its bytes would land in `elsewhere`, whose
        // text is compared below.
        ASSERT_EQ (0, symlink ("elsewhere", temporary.c_str ()));
        kind.save ();
        // The first save must have removed the link by now, or this write could go through it into
        // `elsewhere`.
        dir.write (temporary, "half a save");
        kind.save ();
        std::map<std::string, std::string> after = listing (dir.path ());
        // These are `elsewhere` and the saved file; a remaining temporary would make three.
        EXPECT_EQ (2u, after.size ());
        EXPECT_EQ ("not ours", after["elsewhere"]);
        EXPECT_EQ (1u, after.count (kind.name));
    }
}

}
