/*
 * Builds small archives as strings, opens them and checks what lookup, seeking, copying and
 * picture loading make of them. An archive is a run of "[name]offset]" entries up to a '*', then
 * the objects' bytes, with offsets counted from the byte after the star. The fixture writes
 * archives into a scratch folder, makes it the current one and opens them into the globals
 * gMainData and gPatchData, which the later calls read. Fatal errors end the process, so those
 * cases run in a child whose exit status and error text are compared.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "services/archive.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct Object
{
    std::string name;
    std::string bytes;   // the end marker, where wanted, is part of the bytes
};

// An archive in the game's layout, offsets worked out from the objects.
std::string buildArchive (const std::vector<Object> &objects)
{
    std::string header;
    std::string body;
    for (const Object &object : objects)
    {
        // The offset is the body's size before this object's bytes are appended: with "abc{->:"
        // first, the first two entries read 0 and 7. No length is written, so where an object ends
        // depends on its marker or on the end of the archive.
        header += "[" + object.name + "]" + std::to_string (body.size ()) + "]\r\n";
        body += object.bytes;
    }
    return header + "*" + body;
}

// The header length of an archive built by buildArchive.
long headerLengthOf (const std::string &archive)
{
    // Takes the first '*', so the object names of such an archive must not hold one. Adding one
    // steps past the star, to the byte that offset 0 points at.
    return (long) archive.find ('*') + 1;
}

// Compared with the whole error output of a child, so the two newlines count and extra output from
// the child fails the test.
std::string expectedFileError (int number, const std::string &text)
{
    return "Ack!  Error " + std::to_string (number) + ": " + text + "\n\n";
}

// Runs a test with the scratch folder as current directory, so that relative names such as
// "main.dat" and TEMP_FILE_NAME land where mDir writes and reads them.
class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        mCurrent = std::make_unique<ScopedCurrentDir> (mDir.path ());
    }

    // The archive globals outlive the fixture, so an archive left open would carry over into the
    // next test. Both are closed whether or not the test opened or already closed them, which
    // relies on closing twice being harmless; a test below checks that.
    void TearDown () override
    {
        closeMainDataFile ();
        closePatchDataFile ();
        mCurrent.reset ();
    }

    void openMain (const std::string &bytes)
    {
        mDir.write ("main.dat", bytes);
        openMainDataFile ("main.dat");
    }

    void openPatch (const std::string &bytes)
    {
        mDir.write ("patch.dat", bytes);
        openPatchDataFile ("patch.dat");
    }

    // The copy of an object as the text parsers receive it.
    std::string extracted (const char *name)
    {
        // The copy passes through the one temporary file, so a later call replaces what an earlier
        // one left there. A name the archive lacks is fatal here and would end the test program
        // itself, so use this for names known to be present.
        extractObjectToFile (name, TEMP_FILE_NAME, MISSING_OBJECT_IS_FATAL);
        return mDir.read (TEMP_FILE_NAME);
    }

    // Declared before mCurrent, so the folder is destroyed after the object that made it the
    // current directory.
    ScratchDir mDir;
    std::unique_ptr<ScopedCurrentDir> mCurrent;
};

// A directory read by the core reader from bytes in memory.
struct DirectoryRead
{
    // 0 when the directory was read, otherwise one of the FILE_ERROR_ values. The entries
    // themselves are left in gProbe.
    int kind;
    std::string badName;
};

// Filled by readDirectory and kept after it returns, so a test can look at the count, file size,
// names and offsets. The next readDirectory call reads into it again, so check one result before
// asking for another.
DataFile gProbe;

DirectoryRead readDirectory (const std::string &bytes, int capacity)
{
    // The stream reads straight from the caller's string, which must stay alive until fclose. The
    // cast only drops const, as the stream is opened for reading.
    FILE *stream = fmemopen ((void *) bytes.data (), bytes.size (), "rb");
    char badName[256];
    DirectoryRead result;
    result.kind = readDataFileDirectory (stream, &gProbe, capacity, badName, sizeof badName);
    result.badName = badName;
    fclose (stream);
    // gProbe outlives the stream, so its pointer is cleared instead of being left on a closed
    // FILE.
    gProbe.stream = nullptr;
    return result;
}

// Opens an archive as the "main" or the "patch" one in a child, which a
// fatal error ends.
ChildResult openInChild (const std::string &which, const std::string &path)
{
    // Any text other than "main" selects the patch archive.
    bool main = which == "main";
    return runInChild ([main, path] {
        if (main)
            openMainDataFile (path.c_str ());
        else
            openPatchDataFile (path.c_str ());
    });
}

// The names o0.def, o1.def and so on are distinct and each object takes five bytes, so entry 3 has
// offset 15. Tests use this to fill a directory to an exact count.
std::string manyEntries (int count)
{
    std::vector<Object> objects;
    for (int index = 0; index < count; index++)
        objects.push_back ({"o" + std::to_string (index) + ".def", "x{->:"});
    return buildArchive (objects);
}

}

TEST_F (ArchiveTest, objectsAreFoundByBareNameAndTheFirstEntryServesEveryPath)
{
    // The bodies are five, five and six bytes long, so the two pause.png entries have offsets 0
    // and 10. The position after a seek therefore tells which of them was chosen.
    std::string archive = buildArchive ({{"pause.png", "FIRST"}, {"other.png", "OTHER"}, {"pause.png", "SECOND"}});
    openMain (archive);
    long header = headerLengthOf (archive);

    for (const char *path : {"png/system/pause.png", "png/levels/pause.png", "pause.png"})
    {
        SCOPED_TRACE (path);
        const char *name = makeObjectName (path);
        EXPECT_STREQ ("pause.png", name);
        EXPECT_EQ (0, mainHasObject (name));
        seekMainObject (name);
        EXPECT_EQ (header, ftell (gMainData.stream));
    }
    seekMainObject ("other.png");
    EXPECT_EQ (header + 5, ftell (gMainData.stream));
    // A name has to match in full and in case: neither a different capital nor a missing extension
    // finds the entry.
    EXPECT_EQ (-1, mainHasObject ("Pause.png"));
    EXPECT_EQ (-1, mainHasObject ("pause"));
}

// Besides '/', a backslash and a colon also end a folder part, and a path ending in a separator
// gives an empty name. The long case keeps 26 letters and 5 digits, which makes 31 and loses the
// extension.
TEST (ObjectName, isTheLastPathComponentCutTo31Characters)
{
    struct Case
    {
        const char *path;
        const char *name;
    };
    const Case cases[] = {
        {"png/system/pause.png", "pause.png"},
        {"data/tdef.def", "tdef.def"},
        {"plain.dat", "plain.dat"},
        {"png\\system\\pause.png", "pause.png"},
        {"c:pause.png", "pause.png"},
        {"dir/", ""},
        {"a/abcdefghijklmnopqrstuvwxyz0123456789.png", "abcdefghijklmnopqrstuvwxyz01234"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.path);
        EXPECT_STREQ (c.name, makeObjectName (c.path));
        // This compares pointers, not text: the result is the shared buffer itself, so the next
        // call overwrites a name still held from an earlier one.
        EXPECT_EQ (gObjectName, makeObjectName (c.path));
    }
    // Paths with '/' alone agree with the library's own split.
    EXPECT_STREQ (get_filename ("png/system/pause.png"), makeObjectName ("png/system/pause.png"));
}

TEST (ObjectName, aNameMadeFromTheSharedBufferItselfIsKept)
{
    makeObjectName ("a/bcdefgh.png");
    EXPECT_STREQ (makeObjectName (gObjectName), "bcdefgh.png");
    // Here the source overlaps the destination: "inner.png" starts four bytes into the buffer it
    // has to be moved to the front of.
    snprintf (gObjectName, sizeof gObjectName, "%s", "dir/inner.png");
    EXPECT_STREQ (makeObjectName (gObjectName), "inner.png");
}

TEST_F (ArchiveTest, patchPicturesReplaceMainOnesButTablesComeFromTheMainArchive)
{
    // The main bodies are 13, 7 and 4 bytes long, which puts logo.png at offset 20. In the patch
    // the list takes 14 bytes, so its pause.png is at offset 14.
    std::string main = buildArchive ({{"sprite.dat", "main list{->:"}, {"pause.png", "MAINPNG"}, {"logo.png", "LOGO"}});
    std::string patch = buildArchive ({{"sprite.dat", "patch list{->:"}, {"pause.png", "PATCHPNG"}});
    openMain (main);
    openPatch (patch);
    ASSERT_EQ (1, gPatchPresent);

    EXPECT_EQ (0, patchHasObject ("pause.png"));
    EXPECT_EQ (-1, patchHasObject ("logo.png"));
    seekPatchObject ("pause.png");
    EXPECT_EQ (headerLengthOf (patch) + 14, ftell (gPatchData.stream));

    // The picture is read from the patch stream; the main stream stays put.
    long mainBefore = ftell (gMainData.stream);
    long patchBefore = ftell (gPatchData.stream);
    // The bytes are no real picture. What matters is which stream moved, so the result is ignored
    // and the positions are compared; the loader may read on past the seek position, hence the
    // check for at least that offset.
    loadImageObject ("pause.png");
    EXPECT_EQ (mainBefore, ftell (gMainData.stream));
    EXPECT_GE (ftell (gPatchData.stream), headerLengthOf (patch) + 14);

    // A picture only the main archive holds comes from there.
    fseek (gPatchData.stream, 0, SEEK_END);
    // With the patch stream parked at its end, a stray seek in it would show as a changed
    // position.
    patchBefore = ftell (gPatchData.stream);
    loadImageObject ("logo.png");
    EXPECT_EQ (patchBefore, ftell (gPatchData.stream));
    EXPECT_GE (ftell (gMainData.stream), headerLengthOf (main) + 20);

    // The patch holds a sprite.dat too, but both ways of reading a table must return the main
    // archive's text.
    EXPECT_EQ ("main list", extracted ("sprite.dat"));
    FILE *text = openTextObject ("sprite.dat");
    ASSERT_NE (nullptr, text);
    char line[32] = {};
    ASSERT_NE (nullptr, fgets (line, sizeof line, text));
    fclose (text);
    EXPECT_STREQ ("main list", line);
}

TEST_F (ArchiveTest, aMissingPatchArchiveIsNoErrorAndHoldsNothing)
{
    openMain (buildArchive ({{"pause.png", "PNG"}}));
    openPatchDataFile ("no-such-patch.dat");
    // Unlike a missing main archive, a missing patch is not fatal. The flag stays 0 and lookups in
    // the patch answer -1, while the main archive goes on working.
    EXPECT_EQ (0, gPatchPresent);
    EXPECT_EQ (-1, patchHasObject ("pause.png"));
    EXPECT_EQ (0, mainHasObject ("pause.png"));
}

TEST_F (ArchiveTest, closedArchivesHoldNothingAndCloseTwiceSafely)
{
    openMain (buildArchive ({{"a.def", "a{->:"}}));
    openPatch (buildArchive ({{"b.png", "b"}}));
    closeMainDataFile ();
    closePatchDataFile ();
    // The second round closes archives that are already closed, and TearDown then does it a third
    // time.
    closeMainDataFile ();
    closePatchDataFile ();
    EXPECT_EQ (nullptr, gMainData.stream);
    EXPECT_EQ (0, gPatchPresent);
    EXPECT_EQ (-1, mainHasObject ("a.def"));
    EXPECT_EQ (-1, patchHasObject ("b.png"));
}

// At a '{' the copy looks at the next three bytes. If they are "->:" it stops; if not, the four
// bytes are copied as they are and the search goes on behind them. So in "a{{->:b{->:" the first
// brace takes "{->" with it, the marker there is passed over, and the copy ends at the later one
// as "a{{->:b". With fewer than three bytes left, the brace and the rest are copied.
TEST_F (ArchiveTest, copiedObjectsEndAtTheMarkerOrTheEndOfTheArchive)
{
    struct Case
    {
        const char *rule;
        std::vector<Object> objects;
        std::string expected;   // the copy of the first object
    };
    const Case cases[] = {
        {"marker ends the copy", {{"a.def", "abc{->:"}, {"b.def", "def{->:"}}, "abc"},
        {"last object needs no marker", {{"a.def", "last object"}}, "last object"},
        {"no marker runs on into the next object", {{"a.def", "abc"}, {"b.def", "def{->:"}, {"c.def", "ghi"}}, "abcdef"},
        {"brace before the marker is copied whole", {{"a.def", "a{{->:b{->:"}, {"b.def", "x"}}, "a{{->:b"},
        {"marker starting inside the three bytes is not seen", {{"a.def", "{-{->:t"}}, "{-{->:t"},
        {"other braces are plain bytes", {{"a.def", "{abc}x{->:"}}, "{abc}x"},
        {"a brace two bytes before the marker hides it", {{"a.def", "{}{->:"}, {"b.def", "b"}}, "{}{->:b"},
        {"marker at the first byte gives an empty copy", {{"a.def", "{->:rest"}}, ""},
        {"brace as the last byte", {{"a.def", "ab{"}}, "ab{"},
        {"brace with one byte after it", {{"a.def", "ab{-"}}, "ab{-"},
        {"brace with two bytes after it", {{"a.def", "ab{->"}}, "ab{->"},
        {"the marker's first three bytes are no marker", {{"a.def", "a{->xb{->;c{->:"}, {"b.def", "x"}}, "a{->xb{->;c"},
        {"zero bytes survive", {{"a.def", std::string ("a\0b\r\n\xff", 6) + "{->:"}}, std::string ("a\0b\r\n\xff", 6)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.rule);
        // The cases share one file name and one global, so the archive is closed at the end of a
        // round before the next is written.
        openMain (buildArchive (c.objects));
        EXPECT_EQ (c.expected, extracted ("a.def"));
        closeMainDataFile ();
    }
}

TEST_F (ArchiveTest, aLongCopyCrossingManyBuffersIsExact)
{
    // "{{-x" begins like a marker without being one, and lines of uneven length shift it about, so
    // such false starts fall at many different positions within the long copy. Being four bytes
    // long, it cannot hide the real marker should it come last.
    std::string table;
    for (int index = 0; table.size () < 100000; index++)
        table += (index % 7 == 0) ? "{{-x" : "line " + std::to_string (index) + "]\n";
    openMain (buildArchive ({{"big.def", table + "{->:"}, {"next.def", "n"}}));
    EXPECT_EQ (table, extracted ("big.def"));
}

TEST_F (ArchiveTest, openedObjectsReadTheTemporaryFile)
{
    openMain (buildArchive ({{"map.dat", std::string ("\x01\x00\x02", 3) + "{->:"}, {"t.def", "text{->:"}}));
    FILE *binary = openBinaryObject ("map.dat");
    ASSERT_NE (nullptr, binary);
    unsigned char bytes[4] = {};
    // Four bytes are asked for and three come back, so neither the marker nor anything behind it
    // reached the file. The zero byte in the middle survives as well.
    EXPECT_EQ (3u, fread (bytes, 1, sizeof bytes, binary));
    fclose (binary);
    EXPECT_EQ (0x02, bytes[2]);
    EXPECT_TRUE (mDir.exists ("qiv.tmp"));

    // This replaces the map data in the same temporary file, so the first object had to be read
    // and closed before the second was opened.
    FILE *text = openTextObject ("t.def");
    ASSERT_NE (nullptr, text);
    fclose (text);
    EXPECT_EQ ("text", mDir.read ("qiv.tmp"));
}

TEST_F (ArchiveTest, aMissingObjectIsFileError200UnlessAllowed)
{
    openMain (buildArchive ({{"a.def", "a{->:"}}));
    // An object that may be missing leaves the temporary file as it was, so a caller that goes on
    // to read it gets the older contents.
    mDir.write ("qiv.tmp", "untouched");
    extractObjectToFile ("absent.def", TEMP_FILE_NAME, MISSING_OBJECT_IS_SKIPPED);
    EXPECT_EQ ("untouched", mDir.read ("qiv.tmp"));

    struct Case
    {
        const char *what;
        std::function<void ()> use;
    };
    const Case cases[] = {
        {"copy", [] { extractObjectToFile ("absent.def", TEMP_FILE_NAME, MISSING_OBJECT_IS_FATAL); }},
        {"main seek", [] { seekMainObject ("absent.def"); }},
        {"patch seek", [] { seekPatchObject ("absent.def"); }},
        {"picture", [] { loadImageObject ("absent.def"); }},
        {"text object", [] { openTextObject ("absent.def"); }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fatal error ends the process, so each use needs a child of its own. No patch is open
        // here, and the patch seek still reports the same error.
        ChildResult result = runInChild (c.use);
        EXPECT_EQ (1, result.exitStatus);
        EXPECT_EQ (expectedFileError (200, "Couldn't find file absent.def"), result.errors);
    }
}

TEST_F (ArchiveTest, aMissingMainArchiveIsFileError202)
{
    ChildResult result = runInChild ([] { openMainDataFile ("missing.dat"); });
    EXPECT_EQ (1, result.exitStatus);
    EXPECT_EQ (expectedFileError (202, "Unable to open datafile missing.dat"), result.errors);
}

TEST_F (ArchiveTest, namesOf31CharactersAreAcceptedAnd32StopWithFileError203)
{
    // 27 letters and the four bytes of ".def" make 31, the longest name that is accepted; one more
    // letter in front gives 32.
    std::string name31 (27, 'n');
    name31 += ".def";
    std::string name32 = "x" + name31;
    openMain (buildArchive ({{name31, "ok{->:"}}));
    EXPECT_EQ (0, mainHasObject (name31.c_str ()));
    EXPECT_EQ ("ok", extracted (name31.c_str ()));
    closeMainDataFile ();

    for (const char *which : {"main", "patch"})
    {
        SCOPED_TRACE (which);
        // The long name is in the second entry, so a good entry ahead of it does not keep the
        // archive from being refused.
        mDir.write ("long.dat", buildArchive ({{"a.def", "a"}, {name32, "b"}}));
        ChildResult result = openInChild (which, "long.dat");
        EXPECT_EQ (1, result.exitStatus);
        EXPECT_EQ ("Ack!  Error 203: File name '" + name32 + "' is too long (max 32 chars)\n\n", result.errors);
    }
}

TEST_F (ArchiveTest, tooManyEntriesStopWithFileError204NamingTheArchive)
{
    struct Case
    {
        bool main;
        int capacity;
    };
    for (Case c : {Case {true, MAX_MAIN_ENTRIES}, Case {false, MAX_PATCH_ENTRIES}})
    {
        SCOPED_TRACE (c.capacity);
        // A directory filled exactly to its capacity must open and its last entry must be found;
        // one entry more is fatal. Entry names start at o0.def, so the last is numbered capacity -
        // 1.
        mDir.write ("full.dat", manyEntries (c.capacity));
        mDir.write ("over.dat", manyEntries (c.capacity + 1));
        mDir.write ("huge.dat", manyEntries (3000));
        if (c.main)
            openMainDataFile ("full.dat");
        else
            openPatchDataFile ("full.dat");
        const DataFile &file = c.main ? gMainData : gPatchData;
        EXPECT_EQ (c.capacity, file.count);
        std::string last = "o" + std::to_string (c.capacity - 1) + ".def";
        EXPECT_EQ (0, c.main ? mainHasObject (last.c_str ()) : patchHasObject (last.c_str ()));

        for (const char *path : {"over.dat", "huge.dat"})
        {
            bool main = c.main;
            ChildResult result = runInChild ([main, path] {
                if (main)
                    openMainDataFile (path);
                else
                    openPatchDataFile (path);
            });
            EXPECT_EQ (1, result.exitStatus);
            EXPECT_EQ (expectedFileError (204, std::string ("Attempted to use out-of-bounds datObj in ") + path),
                       result.errors);
        }
    }
}

// A bad offset does not stop the archive from being opened or its name from being found; the error
// comes when the object is used. The six body bytes make offset 6 the end of the file, which is
// still in range. Offsets are read as atol would: " +0xyz" is 0 and gives "ab", "\t+1" is 1 and
// gives "b".
TEST_F (ArchiveTest, offsetsOutsideTheArchiveStopWithFileError204WhenUsed)
{
    std::string tenThousandDigits (10000, '9');
    std::string archive = "[neg.def]-5]\n[far.png]1000000000000]\n[many.def]" + tenThousandDigits +
                          "]\n[end.def]6]\n[ok.def] +0xyz]\n[plus.def]\t+1]\n*ab{->:";
    openMain (archive);
    ASSERT_EQ (6, gMainData.count);
    EXPECT_EQ ((long) archive.size (), gMainData.fileSize);
    EXPECT_EQ (0, mainHasObject ("neg.def"));

    // In range: the end of the file itself (an empty object) and atol's reading.
    EXPECT_EQ ("", extracted ("end.def"));
    EXPECT_EQ ("ab", extracted ("ok.def"));
    EXPECT_EQ ("b", extracted ("plus.def"));
    seekMainObject ("end.def");
    EXPECT_EQ ((long) archive.size (), ftell (gMainData.stream));

    for (const char *name : {"neg.def", "far.png", "many.def"})
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (0, dataFileOffsetIsValid (&gMainData, findDataFileEntry (&gMainData, name)));
        std::string expected = expectedFileError (204, std::string ("Attempted to use out-of-bounds datObj in ") + name);
        std::string objectName = name;
        // The plus sign turns each lambda into a plain function pointer; without it the three
        // would have different types and could not share one list. Allowing a missing object does
        // not excuse a bad offset, so the copy with that flag must fail too.
        for (auto use : {+[] (const char *n) { seekMainObject (n); },
                         +[] (const char *n) { extractObjectToFile (n, TEMP_FILE_NAME, MISSING_OBJECT_IS_SKIPPED); },
                         +[] (const char *n) { loadImageObject (n); }})
        {
            ChildResult result = runInChild ([use, objectName] { use (objectName.c_str ()); });
            EXPECT_EQ (1, result.exitStatus);
            EXPECT_EQ (expected, result.errors);
        }
    }
}

// An entry counts once both its closing brackets have been read, so one cut off in its name or its
// offset is dropped and those before it stay. The count in a case is compared only where the kind
// is 0.
TEST (ArchiveDirectory, malformedHeadersAreReadWithoutOverrunning)
{
    struct Case
    {
        const char *rule;
        std::string bytes;
        int kind;
        int count;
    };
    const std::string longName (10000, 'L');
    const Case cases[] = {
        {"no star: the whole file is header", "[a.def]0]junk", 0, 1},
        {"a '[' as the last byte", "[a.def]0][", 0, 1},
        {"cut off inside a name", "[a.def]0][b.d", 0, 1},
        {"cut off inside an offset", "[a.def]0][b.def]12", 0, 1},
        {"bytes outside entries are skipped", "xx\n[a.def]0] ] junk [b.def]1]\n*ab", 0, 2},
        {"a star inside a name belongs to it", "[a*b]0]*x", 0, 1},
        {"an empty file", "", 0, 0},
        {"a 10,000-byte name", "[" + longName + "]0]*x", FILE_ERROR_NAME_TOO_LONG, 0},
        {"a 10,000-byte name cut off by the end", "[" + longName, FILE_ERROR_NAME_TOO_LONG, 0},
        {"too many entries", manyEntries (20), FILE_ERROR_OUT_OF_BOUNDS, 16},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.rule);
        // A capacity of 16 makes 20 entries overflow without depending on the real limits.
        int capacity = c.kind == FILE_ERROR_OUT_OF_BOUNDS ? 16 : MAX_MAIN_ENTRIES;
        DirectoryRead read = readDirectory (c.bytes, capacity);
        EXPECT_EQ (c.kind, read.kind);
        if (c.kind == 0)
        {
            EXPECT_EQ (c.count, gProbe.count);
            EXPECT_EQ ((long) c.bytes.size (), gProbe.fileSize);
        }
        if (c.kind == FILE_ERROR_NAME_TOO_LONG)
        {
            // The reader gets a 256-byte buffer, so a longer name is cut to 255 characters and the
            // terminating zero.
            EXPECT_EQ (std::string (255, 'L'), read.badName);
        }
    }

    // Offsets count from the byte after the star, or from the end when there is none.
    readDirectory ("xx\n[a.def]0] ] junk [b.def]1]\n*ab", MAX_MAIN_ENTRIES);
    // The star is byte 30 of this text, so the body starts at 31 and the offsets 0 and 1 become 31
    // and 32 in the file.
    EXPECT_EQ (31, gProbe.offsets[0]);
    EXPECT_EQ (32, gProbe.offsets[1]);
    EXPECT_STREQ ("b.def", gProbe.names[1]);
    readDirectory ("[a.def]0]junk", MAX_MAIN_ENTRIES);
    // Without a star the body starts at the end, here 9 header bytes and 4 of "junk". Offset 0
    // then equals the file size and is valid, while index 1 is past the single entry.
    EXPECT_EQ (13, gProbe.offsets[0]);
    EXPECT_EQ (1, dataFileOffsetIsValid (&gProbe, 0));
    EXPECT_EQ (0, dataFileOffsetIsValid (&gProbe, 1));
    EXPECT_EQ (0, dataFileOffsetIsValid (&gProbe, -1));
}

// Names reach the terminal with their control bytes shown as hex escapes.
TEST_F (ArchiveTest, namesHoldingControlBytesAreReportedEscaped)
{
    // The name is 41 bytes long, so opening the archive fails and has to print it. The '['
    // characters inside it do not start new entries, as a name runs up to the next ']'.
    const std::string hostile = std::string ("\x1b[2J\x1b[31m\x07\r") + std::string (24, 'e') + "\x7f\xff.png";
    const std::string shown = std::string ("\\x1B[2J\\x1B[31m\\x07\\x0D") + std::string (24, 'e') + "\\x7F\\xFF.png";
    mDir.write ("hostile.dat", buildArchive ({{"a.def", "a"}, {hostile, "b"}}));
    for (const char *which : {"main", "patch"})
    {
        SCOPED_TRACE (which);
        ChildResult result = openInChild (which, "hostile.dat");
        EXPECT_EQ (1, result.exitStatus);
        EXPECT_EQ (expectedFileError (203, "File name '" + shown + "' is too long (max 32 chars)"), result.errors);
    }

    openMain (buildArchive ({{"a.def", "a"}, {"\x1b[31mx.png", "b"}}));
    // This name comes from the caller and not from an archive, and it is escaped in the same way.
    // The byte 0x9B shows that values above 0x7F are covered as well.
    const std::string missing = std::string ("\x1b[31m\n\x9b") + "y.png";
    ChildResult result = runInChild ([missing] { seekMainObject (missing.c_str ()); });
    EXPECT_EQ (1, result.exitStatus);
    EXPECT_EQ (expectedFileError (200, "Couldn't find file \\x1B[31m\\x0A\\x9By.png"), result.errors);
}

TEST_F (ArchiveTest, aLongNameIsReportedCutButWhole)
{
    mDir.write ("long.dat", "[" + std::string (10000, 'L') + "]0]*x");
    ChildResult result = runInChild ([] { openMainDataFile ("long.dat"); });
    EXPECT_EQ (1, result.exitStatus);
    // A result of 0 from find means that the output starts with this text. The bound below shows
    // that the 10,000 bytes were cut before printing.
    EXPECT_EQ (0u, result.errors.find ("Ack!  Error 203: File name 'LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"));
    EXPECT_LT (result.errors.size (), 1000u);
}

TEST_F (ArchiveTest, copyingAPackedFileWithoutMarkerGivesItBackByteForByte)
{
    // A folder of its own keeps the archive, written to mDir, out of the tree that is being
    // packed.
    ScratchDir source;
    std::string picture;
    // Forty rounds of all 256 byte values give 10,240 bytes. In this cycle '{' is followed by '|',
    // so the first 3000 bytes hold no marker and last.png can be copied in full.
    for (int round = 0; round < 40; round++)
        for (int value = 0; value < 256; value++)
            picture += (char) value;
    picture += "{->:";   // decoded in place: a marker-like run is just data
    picture += "tail";
    std::string table = "[001[+002]sprite.png\n";
    source.write ("data/level.spr", table);
    source.write ("png/a/first.png", picture);
    source.write ("png/z/last.png", picture.substr (0, 3000));
    ASSERT_EQ (0, packArchive (mDir.file ("packed.dat"), source.path ()));
    openMainDataFile ("packed.dat");

    ASSERT_EQ (3, gMainData.count);
    EXPECT_EQ (table, extracted ("level.spr"));
    EXPECT_EQ (picture.substr (0, 3000), extracted ("last.png"));

    // Decoders read in place from the seek position.
    for (const Object &object : {Object {"first.png", picture}, Object {"last.png", picture.substr (0, 3000)}})
    {
        SCOPED_TRACE (object.name);
        seekMainObject (object.name.c_str ());
        std::string bytes (object.bytes.size (), '\0');
        // Reading straight from the stream does not look for markers, so first.png comes back
        // whole although it contains "{->:".
        ASSERT_EQ (bytes.size (), fread (bytes.data (), 1, bytes.size (), gMainData.stream));
        EXPECT_EQ (object.bytes, bytes);
    }
}

TEST_F (ArchiveTest, copyingNeverWritesThroughASymbolicLink)
{
    openMain (buildArchive ({{"a.def", "fresh{->:"}}));
    mDir.write ("target.txt", "keep me");
    // One link leads to an existing file and the other to a name that does not exist. The copy
    // must replace the link itself, so the first target keeps its text and the second is not
    // created.
    fs::create_symlink ("target.txt", mDir.file ("qiv.tmp"));
    fs::create_symlink ("created-through-link.txt", mDir.file ("dangling.tmp"));

    extractObjectToFile ("a.def", TEMP_FILE_NAME, MISSING_OBJECT_IS_FATAL);
    extractObjectToFile ("a.def", "dangling.tmp", MISSING_OBJECT_IS_FATAL);

    EXPECT_EQ ("keep me", mDir.read ("target.txt"));
    EXPECT_FALSE (mDir.exists ("created-through-link.txt"));
    EXPECT_FALSE (fs::is_symlink (mDir.file ("qiv.tmp")));
    EXPECT_EQ ("fresh", mDir.read ("qiv.tmp"));
    EXPECT_EQ ("fresh", mDir.read ("dangling.tmp"));
}

TEST_F (ArchiveTest, aTemporaryFileThatCannotBeCreatedIsError24)
{
    openMain (buildArchive ({{"a.def", "a{->:"}}));
    // This makes qiv.tmp a folder with a file in it, so no file of that name can be created. The
    // folder's contents must survive the failed attempts.
    mDir.write ("qiv.tmp/inside.txt", "a folder in the way");
    for (auto use : {+[] { extractObjectToFile ("a.def", TEMP_FILE_NAME, MISSING_OBJECT_IS_FATAL); }, +[] { openTextObject ("a.def"); }})
    {
        ChildResult result = runInChild (use);
        EXPECT_EQ (1, result.exitStatus);
        EXPECT_EQ ("Ack!  Error 24: Couldn't write temp data file\n\n", result.errors);
    }
    EXPECT_EQ ("a folder in the way", mDir.read ("qiv.tmp/inside.txt"));
}

TEST_F (ArchiveTest, theSampleArchiveReadsBack)
{
    // The scratch folder is the current directory by now, so the macro has to hold a full path.
    openMainDataFile (QIV_SAMPLE_ARCHIVE);
    EXPECT_GT (gMainData.count, 0);
    for (int index = 0; index < gMainData.count; index++)
    {
        SCOPED_TRACE (gMainData.names[index]);
        // Lookup returns the first entry of a name, so this also fails if the sample holds the
        // same name twice.
        EXPECT_EQ (index, findDataFileEntry (&gMainData, gMainData.names[index]));
        EXPECT_EQ (1, dataFileOffsetIsValid (&gMainData, index));
    }
}

TEST (ArchiveCopy, aFailedWriteIsReportedNotTakenForACompleteCopy)
{
    // The object is larger than stdio's default buffer, so the refusal by /dev/full comes up
    // during the copy and not only at fclose.
    std::string archive = buildArchive ({{"big.def", std::string (100000, 'x') + "{->:"}});
    FILE *stream = fmemopen ((void *) archive.data (), archive.size (), "rb");
    FILE *full = fopen ("/dev/full", "wb");
    ASSERT_NE (nullptr, full);
    EXPECT_EQ (-1, copyObjectToStream (stream, headerLengthOf (archive), full));
    fclose (full);

    FILE *sink = fopen ("/dev/null", "wb");
    // The failed copy has moved the stream, so the second one depends on the offset passed in to
    // start from the right place.
    EXPECT_EQ (0, copyObjectToStream (stream, headerLengthOf (archive), sink));
    fclose (sink);
    fclose (stream);
}
