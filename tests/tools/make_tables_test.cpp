/*
 * Runs the table maker on small text sources in a scratch directory and checks what it stages. The
 * round-trip tests write a source under content/tables, run the program, then open the result
 * under stage/data and pass it to the game's own readers, so that writer and readers are held to
 * one format. Other tests check that plain files are copied byte for byte and that malformed
 * sources stop the run with a message.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/definitions.h"
#include "common/pictures.h"
#include "services/text_tables.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

// Asserts nothing itself: callers check exitStatus before they read from stage, or expect 1 for a
// refused source.
ChildResult makeTables (const ScratchDir &dir)
{
    return runProgram ({QIV_MAKE_TABLES, dir.file ("content"), dir.file ("stage")}, dir.path ());
}

// The staged table read back through the game's reader.
FILE *openStaged (const ScratchDir &dir, const std::string &name)
{
    // The caller closes the stream. A fatal ASSERT can't be used in a function that returns a
    // value, so a failed open is only recorded here and the callers test for null again.
    FILE *stream = fopen (dir.file ("stage/data/" + name).c_str (), "r");
    EXPECT_NE (stream, nullptr) << name;
    return stream;
}

}

TEST (MakeTables, defSourceReadsBackThroughTheGameReader)
{
    ScratchDir dir;
    // Records come out of order and record 1 is left out; it must read back as zeros, as must each
    // word not given. The words of a record may run over several lines.
    dir.write ("content/tables/test.def.txt",
               "# a comment\n"
               "record 0  0=1 31=-999   # trailing comment\n"
               "record 3\n"
               "    5=-1 6=999\n"
               "    7=-15 8=+42\n"
               "record 2 0=7\n");
    ChildResult result = makeTables (dir);
    ASSERT_EQ (result.exitStatus, 0) << result.errors;

    // The fill pattern makes untouched memory visible: the reader has room for five records, but
    // the table holds only 0 to 3, so records[4] must still equal guard.
    PlayDef records[5];
    memset (records, 0x5a, sizeof records);
    PlayDef guard = records[4];
    FILE *stream = openStaged (dir, "test.def");
    ASSERT_NE (stream, nullptr);
    readDefStream (stream, records, 5);
    fclose (stream);

    int32_t expected[4][32] = {};
    expected[0][0] = 1;
    expected[0][31] = -999;
    expected[2][0] = 7;
    expected[3][5] = -1;
    expected[3][6] = 999;
    expected[3][7] = -15;
    expected[3][8] = 42;
    for (int r = 0; r < 4; r++)
        for (int w = 0; w < 32; w++)
            EXPECT_EQ (records[r].words[w], expected[r][w]) << r << "." << w;
    // The table ends at the highest record given.
    EXPECT_EQ (memcmp (&records[4], &guard, sizeof guard), 0);
}

TEST (MakeTables, everyValueOfTheRangeReadsBack)
{
    ScratchDir dir;
    std::string source;
    for (int value = -999; value <= 999; value++)
    {
        // Spreads the 1999 values over records of 32 words: -999 is word 0 of record 0, 0 has
        // index 999 and is word 7 of record 31, and 999 has index 1998, word 14 of record 62. That
        // makes 63 records.
        int index = value + 999;
        if (index % 32 == 0)
            source += "record " + std::to_string (index / 32) + "\n";
        source += std::to_string (index % 32) + "=" + std::to_string (value) + "\n";
    }
    dir.write ("content/tables/range.def.txt", source);
    ASSERT_EQ (makeTables (dir).exitStatus, 0);

    static PlayDef records[63];
    FILE *stream = openStaged (dir, "range.def");
    ASSERT_NE (stream, nullptr);
    readDefStream (stream, records, 63);
    fclose (stream);
    for (int value = -999; value <= 999; value++)
    {
        int index = value + 999;
        ASSERT_EQ (records[index / 32].words[index % 32], value);
    }
}

TEST (MakeTables, actSourceReadsBackThroughTheGameReader)
{
    ScratchDir dir;
    // An act has 16 numbers, grouped here as 3 + 4 + 6 + 2 + 1. Act 1 uses mostly distinct values
    // so that swapped columns would show; its next of 888 reads back as 2.
    dir.write ("content/tables/test.act.txt",
               "# act: frame length next | box | command p1..p5 | offsets | move\n"
               "1: -1 666 888 | 1 2 3 4 | -5 6 -7 8 -9 999 | -20 30 | 999\n"
               "3: 0 4 0 | 666 0 0 0 | 666 0 0 0 0 0 | 0 0 | 0\n");
    ASSERT_EQ (makeTables (dir).exitStatus, 0);

    Act acts[4];
    BITMAP *pictures[1] = {nullptr};
    FILE *stream = openStaged (dir, "test.act");
    ASSERT_NE (stream, nullptr);
    readActStream (stream, acts, 4, pictures, 1, ACT_FRAMES_ARE_PICTURES);
    fclose (stream);

    EXPECT_EQ (acts[0].length, 0);   // act 0 not given: a zero act
    const Act &a = acts[1];
    EXPECT_EQ (a.frame, 0);          // -1 has no picture
    EXPECT_EQ (a.length, 666);
    EXPECT_EQ (a.nextAct, 2);
    // The reader adds the offsets to the box corners: x1 is 1 - 20 = -19 and y1 is 2 + 30 = 32.
    EXPECT_EQ (a.boxX1, 1 - 20);
    EXPECT_EQ (a.boxY1, 2 + 30);
    EXPECT_EQ (a.boxX2, 3 - 20);
    EXPECT_EQ (a.boxY2, 4 + 30);
    EXPECT_EQ (a.command, -5);
    EXPECT_EQ (a.param1, 6);
    EXPECT_EQ (a.param2, -7);
    EXPECT_EQ (a.param3, 8);
    EXPECT_EQ (a.param4, -9);
    EXPECT_EQ (a.param5, 999);
    EXPECT_EQ (a.offsetX, -20);
    EXPECT_EQ (a.offsetY, 30);
    EXPECT_EQ (a.move, 999);
    EXPECT_EQ (acts[3].length, 4);
    EXPECT_EQ (acts[3].command, 666);
    EXPECT_EQ (acts[3].boxX2, 1);   // the whole one-pixel stand-in picture
}

TEST (MakeTables, actFramesAreSpriteIdsForTheTranslatingReader)
{
    ScratchDir dir;
    dir.write ("content/tables/ids.act.txt", "0: 77 1 0 | 666 0 0 0 | 0 0 0 0 0 0 | 0 0 | 0\n");
    ASSERT_EQ (makeTables (dir).exitStatus, 0);

    // gSpriteIds is a global, so it is saved here and put back before the next assertion that
    // could leave the test.
    int savedIds[MAX_SPRITE_IDS];
    memcpy (savedIds, gSpriteIds, sizeof savedIds);
    memset (gSpriteIds, 0, sizeof gSpriteIds);
    // Only slot 4 holds id 77, so frame 77 must turn into 4.
    gSpriteIds[4] = 77;
    static BITMAP *sprites[MAX_SPRITE_SLOTS];
    sprites[4] = create_bitmap_ex (8, 14, 6);
    Act act;
    FILE *stream = openStaged (dir, "ids.act");
    // A plain check instead of ASSERT, which would return before the bitmap is destroyed and the
    // ids are restored.
    if (stream)
    {
        readActStream (stream, &act, 1, sprites, MAX_SPRITE_SLOTS, ACT_FRAMES_ARE_SPRITE_IDS);
        fclose (stream);
    }
    destroy_bitmap (sprites[4]);
    sprites[4] = nullptr;
    memcpy (gSpriteIds, savedIds, sizeof savedIds);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (act.frame, 4);
    // The 666 box takes its right edge from the width of the 14 by 6 bitmap.
    EXPECT_EQ (act.boxX2, 14);
    EXPECT_EQ (act.length, 1);
}

TEST (MakeTables, trackSourceReadsBackThroughTheGameReader)
{
    ScratchDir dir;
    // A '#' opens a comment at the start of a line but is kept inside a title, unlike in .def
    // sources. Blank lines are skipped and blanks around the fields are trimmed.
    dir.write ("content/tables/tracks.dat.txt",
               "# tracks\n"
               "menu.xm | Theme [Long] # one | The Team\n"
               "\n"
               "   boss01.it|Boss|Us   \n");
    ASSERT_EQ (makeTables (dir).exitStatus, 0);

    TrackInfo tracks[3];
    // With room for three tracks and only two given, the 'x' must survive in the third.
    memset (tracks, 'x', sizeof tracks);
    FILE *stream = openStaged (dir, "tracks.dat");
    ASSERT_NE (stream, nullptr);
    readTrackStream (stream, tracks, 3);
    fclose (stream);
    EXPECT_STREQ (tracks[0].file, "menu.xm");
    EXPECT_STREQ (tracks[0].title, "Theme [Long] # one");
    EXPECT_STREQ (tracks[0].composer, "The Team");
    EXPECT_STREQ (tracks[1].file, "boss01.it");
    EXPECT_STREQ (tracks[1].title, "Boss");
    EXPECT_STREQ (tracks[1].composer, "Us");
    EXPECT_EQ (tracks[2].file[0], 'x');
}

TEST (MakeTables, otherFilesAreCopiedAndReadmesLeftOut)
{
    ScratchDir dir;
    dir.write ("content/README.md", "notes");
    dir.write ("content/data/rand.dat", "1]2]3]");
    dir.write ("content/level/a/README.md", "notes");
    // The explicit length keeps the zero byte; a plain literal would stop at it.
    dir.write ("content/level/a/map.dat", std::string ("a\0b", 3));
    dir.write ("content/tables/play.def.txt", "record 0\n");
    ASSERT_EQ (makeTables (dir).exitStatus, 0);
    EXPECT_EQ (dir.read ("stage/data/rand.dat"), "1]2]3]");
    EXPECT_EQ (dir.read ("stage/level/a/map.dat"), std::string ("a\0b", 3));
    EXPECT_FALSE (dir.exists ("stage/README.md"));
    EXPECT_FALSE (dir.exists ("stage/level/a/README.md"));
    EXPECT_FALSE (dir.exists ("stage/tables"));
    // One record takes 32 words of five bytes and one more byte, 161 in all, even with no word
    // given.
    EXPECT_EQ (dir.read ("stage/data/play.def").size (), 32u * 5 + 1);
}

TEST (MakeTables, malformedSourcesStopWithTheFileAndLine)
{
    struct Case
    {
        const char *file;
        const char *text;
        const char *message;
    };
    // The record and act limits go by the table's name: tdef ends at 511, play.act at 15. The long
    // track name has 34 characters against the 31 allowed.
    const Case cases[] = {
        {"a.def.txt", "record 0\n0=1000\n", "a.def.txt:2: value 1000 is outside -999..999"},
        {"a.def.txt", "record 0\n0=-1000\n", "value -1000 is outside"},
        {"a.def.txt", "record 0 32=1\n", "word 32 is outside 0..31"},
        {"a.def.txt", "record 0 -1=1\n", "word -1 is outside"},
        {"a.def.txt", "record 0 3=x\n", "bad value 'x'"},
        {"a.def.txt", "0=1\n", "before the first 'record N'"},
        {"a.def.txt", "record 0\nrecord 0\n", "record 0 is given twice"},
        {"a.def.txt", "record 0 1=1 1=2\n", "word 1 is given twice"},
        {"a.def.txt", "record\n", "'record' needs its number"},
        {"a.def.txt", "record 1 word\n", "found 'word'"},
        {"a.def.txt", "# nothing\n", "no records"},
        {"tdef.def.txt", "record 512\n", "record 512 is outside 0..511"},
        {"a.act.txt", "0: 1 2 3\n", "act 0 has 3 numbers, an act has 16"},
        {"a.act.txt", "x 1 2\n", "starts with its number and a colon"},
        {"a.act.txt", "0: 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1000\n", "value 1000 is outside"},
        {"play.act.txt", "16: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", "act 16 is outside 0..15"},
        {"tracks.dat.txt", "a.xm | only one bar\n", "'file | title | composer'"},
        {"tracks.dat.txt", "a.xm | t | c | d\n", "'file | title | composer'"},
        {"tracks.dat.txt", "a]b.xm | t | c\n", "holds ']'"},
        {"tracks.dat.txt", "a.xm | t | c]\n", "holds ']'"},
        {"tracks.dat.txt", "0123456789012345678901234567890123 | t | c\n", "longer than 31"},
        {"tracks.dat.txt", " | t | c\n", "needs its file name"},
        {"b.txt", "x\n", "no table kind for 'b'"},
        {"c.def", "x\n", "table sources end in .txt"},
    };
    for (const Case &c : cases)
    {
        // A fresh directory for each case, as a bad source left over from the last one would stop
        // the run too.
        ScratchDir dir;
        dir.write (std::string ("content/tables/") + c.file, c.text);
        ChildResult result = makeTables (dir);
        EXPECT_EQ (result.exitStatus, 1) << c.text;
        EXPECT_NE (result.errors.find (c.message), std::string::npos) << c.text << "\n" << result.errors;
    }
}
