/*
 * Checks how the high score and level best tables are named, stored, loaded and defaulted, and how
 * a failed save ends. The tests fill the global tables, call the load or save function and compare
 * the rows or the bytes on disk. An encoder and a decoder written here follow the file format on
 * their own, so a mistake shared by the game's reader and writer does not cancel out. Every test
 * of the fixture runs inside a scratch directory with fixed settings, which gives a fixed file
 * name.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/high_scores.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "services/settings_files.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

// A plain copy of one table entry, with the comparison and printing that EXPECT_EQ needs to check
// whole vectors and show the rows that differ.
struct Row
{
    std::string name;
    int skill;
    int level;
    uint32_t score;
    bool operator== (const Row &) const = default;
};

std::ostream &operator<< (std::ostream &out, const Row &row)
{
    return out << "{\"" << row.name << "\", " << row.skill << ", " << row.level << ", " << row.score << "}";
}

std::vector<Row> rowsOf (const HighScoreEntry *table, int first, int count)
{
    std::vector<Row> rows;
    for (int i = first; i < first + count; i++)
    {
        const HighScoreEntry &entry = table[i];
        // The fourth name byte must be the terminator. Rows still holding the fixture's fill would
        // fail here, so tests read back only rows that something has written. strnlen stops at 4
        // even when the terminator is missing.
        EXPECT_EQ (0, entry.name[3]) << "row " << i;
        rows.push_back ({std::string (entry.name, strnlen (entry.name, 4)), entry.skill, entry.level, entry.score});
    }
    return rows;
}

void putRow (HighScoreEntry *entry, const Row &row)
{
    // Clearing first pads a short name and leaves the terminator in place, as at most three
    // characters are copied.
    memset (entry->name, 0, sizeof entry->name);
    memcpy (entry->name, row.name.data (), row.name.size () < 3 ? row.name.size () : 3);
    entry->skill = row.skill;
    entry->level = row.level;
    entry->score = row.score;
}

struct Keys
{
    int k1, k2, k3;
};

// One 12-byte entry as the format lays it out: name characters with keys 1,
// 2, 3 and a filler after each, skill + key 1, level + key 3, the score
// little-endian; sums modulo 256.
std::string storedEntry (const char name[3], int skill, int level, uint32_t score, Keys keys, char filler = '#')
{
    std::string bytes;
    // The cast to unsigned char does the modulo 256: 'V' is 86, and with key 250 the sum 336 is
    // stored as 80.
    bytes += (char) (unsigned char) (name[0] + keys.k1);
    bytes += filler;
    bytes += (char) (unsigned char) (name[1] + keys.k2);
    bytes += filler;
    bytes += (char) (unsigned char) (name[2] + keys.k3);
    bytes += filler;
    bytes += (char) (unsigned char) (skill + keys.k1);
    bytes += (char) (unsigned char) (level + keys.k3);
    for (int i = 0; i < 4; i++)
        bytes += (char) (unsigned char) (score >> (8 * i));
    return bytes;
}

std::string header (Keys keys)
{
    // The list constructor takes the bytes by count, so a zero key would not cut the header short.
    return std::string ({(char) 64, (char) keys.k1, (char) keys.k2, (char) keys.k3});
}

// A whole file: rows 0 to 11 of each table.
std::string storedFile (const std::vector<Row> &scores, const std::vector<Row> &bests, Keys keys)
{
    // 4 header bytes and 24 entries of 12 bytes come to 292 when each table has twelve rows.
    std::string bytes = header (keys);
    for (const Row &row : scores)
        bytes += storedEntry (row.name.c_str (), row.skill, row.level, row.score, keys);
    for (const Row &row : bests)
        bytes += storedEntry (row.name.c_str (), row.skill, row.level, row.score, keys);
    return bytes;
}

// Reads a file back by the format table, independently of the game's reader.
std::vector<Row> decodeFile (const std::string &bytes)
{
    std::vector<Row> rows;
    // Going through unsigned char keeps bytes from 128 up positive where char is signed.
    auto at = [&bytes] (size_t i) { return (int) (unsigned char) bytes[i]; };
    Keys keys = {at (1), at (2), at (3)};
    // A trailing piece shorter than 12 bytes is ignored.
    for (size_t base = 4; base + 12 <= bytes.size (); base += 12)
    {
        Row row;
        // The mask undoes the wrap: a stored 80 less key 250 is -170, and its low byte is 86, 'V'
        // again.
        row.name += (char) ((at (base) - keys.k1) & 0xff);
        row.name += (char) ((at (base + 2) - keys.k2) & 0xff);
        row.name += (char) ((at (base + 4) - keys.k3) & 0xff);
        row.skill = (at (base + 6) - keys.k1) & 0xff;
        row.level = (at (base + 7) - keys.k3) & 0xff;
        // The bytes are widened to uint32_t before shifting, since a top byte of 128 or more would
        // not fit an int after a shift by 24.
        row.score = (uint32_t) at (base + 8) | (uint32_t) at (base + 9) << 8 | (uint32_t) at (base + 10) << 16
                    | (uint32_t) at (base + 11) << 24;
        rows.push_back (row);
    }
    return rows;
}

std::vector<Row> sampleScores ()
{
    std::vector<Row> rows;
    const char *names[] = {"ABC", "ZZZ", "~~~", "A!?", "019"};
    for (int i = 0; i < 12; i++)
        rows.push_back ({names[i % 5], 3 + i % 4, 1 + i % 7, 4000000000u - 123457u * (uint32_t) i});
    return rows;
}

std::vector<Row> sampleBests ()
{
    std::vector<Row> rows;
    for (int i = 0; i < 12; i++)
        rows.push_back ({i % 2 ? "BOB" : "EVE", 6, i, 20000u + 17u * (uint32_t) i});
    return rows;
}

std::vector<Row> repeated (const Row &row, int count)
{
    return std::vector<Row> ((size_t) count, row);
}

std::string errorText (int code, const char *text)
{
    return "Ack!  Error " + std::to_string (code) + ": " + text + "\n\n";
}

class HighScoreFile : public ::testing::Test
{
protected:
    void SetUp () override
    {
        mSkill = gSkill;
        mGameMode = gGameMode;
        mCourse = gCourse;
        // Skill 4, mode 2 and course 1 give the digits in FILE_NAME, so the two must change
        // together.
        gSkill = 4;
        gGameMode = 2;
        gCourse = 1;
        // The fill makes a row that was never written stand out: it is neither zero nor a default.
        memset (gHighScores, 0x55, sizeof gHighScores);
        memset (gLevelBests, 0x55, sizeof gLevelBests);
    }
    void TearDown () override
    {
        gSkill = mSkill;
        gGameMode = mGameMode;
        gCourse = mCourse;
    }

    static constexpr const char *FILE_NAME = "qivhi421.dat";
    const Row defaultBest {"QIV", 4, 1, 10000};
    ScratchDir mDir;
    // Must stay below mDir: members are built in order of declaration and this one needs the path,
    // and it is destroyed before the directory object is.
    ScopedCurrentDir mCurrent {mDir.path ()};
    int mSkill, mGameMode, mCourse;
};

TEST_F (HighScoreFile, theFileIsNamedBySkillGameModeAndCourse)
{
    char name[HIGH_SCORE_NAME_SIZE];
    formatHighScoreFileName (name, sizeof name);
    EXPECT_STREQ (FILE_NAME, name);
    // Written as a difference because 2147483648 does not fit an int. Three such numbers give the
    // longest name, 5 + 3 x 11 + 4 = 42 characters, and a buffer too small for it would fail the
    // comparison.
    gSkill = -2147483647 - 1;
    gGameMode = -2147483647 - 1;
    gCourse = -2147483647 - 1;
    formatHighScoreFileName (name, sizeof name);
    EXPECT_STREQ ("qivhi-2147483648-2147483648-2147483648.dat", name);
}

TEST_F (HighScoreFile, aHandWrittenFileDecodesToTheTables)
{
    // Key 3 of 250 makes the sums wrap.
    const Keys keys = {7, 1, 250};
    std::string bytes = header (keys);
    // Row 0 written out by hand: "QIV", skill 5, level 3, score 0x01020304.
    // Row 0 laid out by hand: "QIV" as 'X', 'J', 'P' (86 + 250 wraps to 80), skill 5
    // as 12, level 3 as 253, score 0x01020304 low byte first.
    bytes += std::string ({'X', 'a', 'J', 'b', 'P', 'c', 12, (char) 253, 4, 3, 2, 1});
    std::vector<Row> scores = {{"QIV", 5, 3, 0x01020304u}};
    for (int i = 1; i < 12; i++)
    {
        Row row = sampleScores ()[(size_t) i];
        scores.push_back (row);
        // The filler changes from row to row, 33 to 43, and the level bests use '~', so the reader
        // cannot depend on its value.
        bytes += storedEntry (row.name.c_str (), row.skill, row.level, row.score, keys, (char) (32 + i));
    }
    for (const Row &row : sampleBests ())
        bytes += storedEntry (row.name.c_str (), row.skill, row.level, row.score, keys, '~');
    ASSERT_EQ ((size_t) HIGH_SCORE_FILE_SIZE, bytes.size ());
    mDir.write (FILE_NAME, bytes);

    // Row 12 is past the stored twelve and has to survive the load.
    putRow (&gHighScores[12], {"KEP", 9, 9, 99});
    loadHighScores ();
    EXPECT_EQ (scores, rowsOf (gHighScores, 0, 12));
    EXPECT_EQ (sampleBests (), rowsOf (gLevelBests, 0, 12));
    // Rows past the stored twelve: the scores keep theirs, empty bests become the default.
    EXPECT_EQ ((Row {"KEP", 9, 9, 99}), rowsOf (gHighScores, 12, 1)[0]);
    EXPECT_EQ (bytes, mDir.read (FILE_NAME)) << "reading writes nothing";
}

TEST_F (HighScoreFile, levelBestsOfScoreZeroBecomeTheDefaultRow)
{
    std::vector<Row> bests = sampleBests ();
    bests[3].score = 0;
    mDir.write (FILE_NAME, storedFile (sampleScores (), bests, {3, 4, 5}));
    // Zeroed so that rows 12, 14 and 15 count as empty and take the default, while row 13 with its
    // score of 5 is kept. Row 3 shows the same rule for a zero that comes from the file.
    memset (gLevelBests, 0, sizeof gLevelBests);
    putRow (&gLevelBests[13], {"OLD", 6, 2, 5});
    loadHighScores ();
    std::vector<Row> expected = bests;
    expected[3] = defaultBest;
    expected.insert (expected.end (), {defaultBest, Row {"OLD", 6, 2, 5}, defaultBest, defaultBest});
    EXPECT_EQ (expected, rowsOf (gLevelBests, 0, 16));
}

TEST_F (HighScoreFile, withoutAFileTheDefaultTablesAreSetAndWrittenAtOnce)
{
    loadHighScores ();
    std::vector<Row> scores;
    for (uint32_t i = 0; i < 16; i++)
        scores.push_back ({"QIV", 4, 1, i == 11 ? 10000u : 1000u * (i + 1)});
    EXPECT_EQ (scores, rowsOf (gHighScores, 0, 16));
    EXPECT_EQ (repeated (defaultBest, 16), rowsOf (gLevelBests, 0, 16));

    std::string bytes = mDir.read (FILE_NAME);
    ASSERT_EQ ((size_t) HIGH_SCORE_FILE_SIZE, bytes.size ());
    EXPECT_EQ (64, bytes[0]);
    // Memory has 16 rows per table, but only the first 12 of each go to the file.
    std::vector<Row> expected (scores.begin (), scores.begin () + 12);
    std::vector<Row> bests = repeated (defaultBest, 12);
    expected.insert (expected.end (), bests.begin (), bests.end ());
    EXPECT_EQ (expected, decodeFile (bytes));
}

TEST_F (HighScoreFile, savedTablesReadBackTheSame)
{
    std::vector<Row> scores = sampleScores ();
    std::vector<Row> bests = sampleBests ();
    for (int i = 0; i < 12; i++)
    {
        putRow (&gHighScores[i], scores[(size_t) i]);
        putRow (&gLevelBests[i], bests[(size_t) i]);
    }
    saveHighScores ();
    // Both tables are overwritten with different fills, so equal rows afterwards can only have
    // come from the file.
    memset (gHighScores, 0, 12 * sizeof (HighScoreEntry));
    memset (gLevelBests, 0x77, 12 * sizeof (HighScoreEntry));
    loadHighScores ();
    EXPECT_EQ (scores, rowsOf (gHighScores, 0, 12));
    EXPECT_EQ (bests, rowsOf (gLevelBests, 0, 12));
    std::vector<Row> stored = scores;
    stored.insert (stored.end (), bests.begin (), bests.end ());
    // Decoding the bytes separately catches a writer and reader that agree with each other but not
    // with the format.
    EXPECT_EQ (stored, decodeFile (mDir.read (FILE_NAME)));
}

TEST_F (HighScoreFile, twoSavesDifferInKeysAndFillersButDecodeAlike)
{
    // A fixed seed makes whatever is drawn from rand() repeat, so the inequality below does not
    // depend on luck from run to run.
    srand (12345);
    for (int i = 0; i < 12; i++)
    {
        putRow (&gHighScores[i], sampleScores ()[(size_t) i]);
        putRow (&gLevelBests[i], sampleBests ()[(size_t) i]);
    }
    saveHighScores ();
    std::string first = mDir.read (FILE_NAME);
    saveHighScores ();
    std::string second = mDir.read (FILE_NAME);
    EXPECT_NE (first, second);
    EXPECT_EQ (decodeFile (first), decodeFile (second));
    for (const std::string &bytes : {first, second})
    {
        for (int k = 1; k <= 3; k++)
            EXPECT_NE (0, bytes[(size_t) k]) << "key " << k;
        for (size_t base = 4; base < bytes.size (); base += 12)
            for (size_t filler : {base + 1, base + 3, base + 5})
                EXPECT_TRUE (isprint ((unsigned char) bytes[filler])) << "byte " << filler;
    }
}

TEST_F (HighScoreFile, nameBytesOutsideThePrintableRangeReadAsQuestionMarks)
{
    const Keys keys = {9, 8, 7};
    std::string bytes = header (keys);
    const struct
    {
        // Three bare characters without a terminator, passed on as an array, so that a 0 can be
        // stored as a name byte.
        char stored[3];
        const char *read;
    } names[] = {
        {{0, 31, 127}, "???"},
        {{' ', '~', (char) 200}, " ~?"},
        {{'A', (char) 255, 'z'}, "A?z"},
    };
    for (int i = 0; i < 12; i++)
        bytes += storedEntry (names[i % 3].stored, 3, 1, 500, keys);
    for (int i = 0; i < 12; i++)
        bytes += storedEntry (names[i % 3].stored, 3, 1, 500, keys);
    mDir.write (FILE_NAME, bytes);
    loadHighScores ();
    for (int i = 0; i < 12; i++)
    {
        EXPECT_STREQ (names[i % 3].read, gHighScores[i].name) << "row " << i;
        EXPECT_STREQ (names[i % 3].read, gLevelBests[i].name) << "row " << i;
    }
}

TEST_F (HighScoreFile, aFileEndingInsideTheLevelBestsGivesDefaultRowsForTheMissingOnes)
{
    // 200 bytes: the twelve scores, four whole level bests and part of a fifth.
    const std::vector<Row> stored = sampleBests ();
    std::string bytes = storedFile (sampleScores (), stored, {2, 4, 6});
    const struct
    {
        size_t length;
        int wholeBests;
    } cases[] = {{200, 4}, {148, 0}, {291, 11}};
    // The level bests start at 4 + 12 x 12 = 148. Length 200 leaves 52 bytes, four entries and 4
    // bytes over; 291 is one byte short of a full file and loses the last row.
    for (const auto &c : cases)
    {
        SCOPED_TRACE (c.length);
        mDir.write (FILE_NAME, bytes.substr (0, c.length));
        // This fill gives every old row a nonzero score, so a missing row that was left alone
        // would not pass for an empty one.
        memset (gLevelBests, 0x33, sizeof gLevelBests);
        loadHighScores ();
        EXPECT_EQ (sampleScores (), rowsOf (gHighScores, 0, 12));
        std::vector<Row> bests (stored.begin (), stored.begin () + c.wholeBests);
        std::vector<Row> rest = repeated (defaultBest, 12 - c.wholeBests);
        bests.insert (bests.end (), rest.begin (), rest.end ());
        EXPECT_EQ (bests, rowsOf (gLevelBests, 0, 12));
        EXPECT_EQ (c.length, mDir.read (FILE_NAME).size ()) << "reading writes nothing";
    }
}

TEST_F (HighScoreFile, aFileThatCannotBeCreatedIsError25)
{
    // A folder that holds something cannot be replaced, even by root.
    mDir.write (std::string (FILE_NAME) + "/inside", "x");
    // The failing save ends its process with status 1, so it runs in a child, where the exit
    // status and error text can be checked without ending the test run.
    ChildResult result = runInChild (saveHighScores);
    EXPECT_EQ (1, result.exitStatus);
    EXPECT_EQ (errorText (25, "Unable to create highscore file"), result.errors);
    EXPECT_EQ ("x", mDir.read (std::string (FILE_NAME) + "/inside"));
}

TEST_F (HighScoreFile, aWriteThatFailsIsError25AndLeavesNoPartialFile)
{
    ChildResult result = runInChild ([] {
        // With the signal ignored, writing past the limit fails with an error; by default it would
        // kill the child before the save could report anything.
        signal (SIGXFSZ, SIG_IGN);
        // 100 bytes is less than the 292 of a full file, so the save cannot complete. The limit
        // and the signal setting end with the child.
        rlimit limit = {100, 100};
        setrlimit (RLIMIT_FSIZE, &limit);
        saveHighScores ();
    });
    EXPECT_EQ (1, result.exitStatus);
    EXPECT_EQ (errorText (25, "Unable to create highscore file"), result.errors);
    EXPECT_FALSE (mDir.exists (FILE_NAME));
}

TEST_F (HighScoreFile, aSymbolicLinkIsReplacedNotWrittenThrough)
{
    mDir.write ("elsewhere.txt", "not the scores");
    ASSERT_EQ (0, symlink ("elsewhere.txt", FILE_NAME));
    setDefaultHighScores ();
    saveHighScores ();
    EXPECT_EQ ("not the scores", mDir.read ("elsewhere.txt"));
    struct stat status;
    // lstat looks at the name itself; stat would follow a link that was still there and report on
    // elsewhere.txt.
    ASSERT_EQ (0, lstat (FILE_NAME, &status));
    EXPECT_TRUE (S_ISREG (status.st_mode));
    EXPECT_EQ ((off_t) HIGH_SCORE_FILE_SIZE, status.st_size);
}

}
