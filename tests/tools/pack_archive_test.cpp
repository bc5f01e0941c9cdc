/*
 * Packs scratch folders into an archive and checks the exact bytes, the refusals and the way back.
 * packArchive takes the archive's path, then the folder, and gives 0 on success. The last test
 * reads a packed archive through the game's own data file functions, which work on the shared
 * gMainData, so it opens the archive before its checks and closes it after them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/data_file.h"
#include "services/archive.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;   // relative path, bytes

void writeFiles (const ScratchDir &dir, const Files &files)
{
    for (const auto &[path, bytes] : files)
        dir.write (path, bytes);
}

}

TEST (PackArchive, writesOneHeaderLinePerFileSortedByPathAndMarksCopiedObjects)
{
    ScratchDir source;
    ScratchDir out;
    writeFiles (source, {{"x/b.def", "hello"}, {"a.png", "PNG"}, {"m/s.wav", "RIFF"}, {"m/t.xm", "XM"},
                         {"m/u.it", "IT"}, {"b/z.dat", "zz"}, {"rand.dat", "1]2]"}});
    ASSERT_EQ (0, packArchive (out.file ("o.dat"), source.path ()));
    // Offsets count from the byte after '*'. A .def or .dat object is followed by the marker {->:
    // and the others are not: z.dat starts at 3, after PNG, and its 2 bytes plus 4 of marker put
    // s.wav at 9.
    EXPECT_EQ ("[a.png]0]\n"
               "[z.dat]3]\n"
               "[s.wav]9]\n"
               "[t.xm]13]\n"
               "[u.it]15]\n"
               "[rand.dat]17]\n"
               "[b.def]25]\n"
               "*PNGzz{->:RIFFXMIT1]2]{->:hello{->:",
               out.read ("o.dat"));
}

TEST (PackArchive, anEmptyFolderGivesAnArchiveWithoutEntries)
{
    ScratchDir source;
    ScratchDir out;
    ASSERT_EQ (0, packArchive (out.file ("o.dat"), source.path ()));
    EXPECT_EQ ("*", out.read ("o.dat"));
}

TEST (PackArchive, refusesWhatTheGameCouldNotReadBackAndLeavesNoArchive)
{
    struct Case
    {
        const char *rule;
        Files files;
    };
    // The name length counts the extension, so 28 + 4 = 32 is one too many. The last two rows hold
    // no marker of their own; what counts there is how close a brace stands to the end, where the
    // marker is appended.
    const Case cases[] = {
        {"two objects with one bare name", {{"png/a/pause.png", "1"}, {"png/b/pause.png", "2"}}},
        {"a 32-character name", {{std::string (28, 'n') + ".def", "x"}}},
        {"a ']' in a name", {{"a]b.def", "x"}}},
        {"a '[' in a name", {{"a[b.def", "x"}}},
        {"a '*' in a name", {{"a*b.png", "x"}}},
        {"a ':' in a name", {{"a:b.def", "x"}}},
        {"a ':' in a picture's name", {{"png/c:d.png", "x"}}},
        {"a '\\' in a name", {{"a\\b.def", "x"}}},
        {"the end marker inside a table", {{"data/t.def", "abc{->:def"}}},
        {"the end marker inside a level file", {{"l1.dat", "{{->:"}}},
        {"a table ending in a brace", {{"data/t.def", "abc{"}}},
        {"a table ending two bytes after a brace", {{"data/t.def", "abc{xy"}}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.rule);
        ScratchDir source;
        ScratchDir out;
        writeFiles (source, c.files);
        // A valid object beside the bad one shows that a single fault refuses the whole archive.
        source.write ("fine.def", "fine");
        // An older archive must not outlive a refusal, or it could be taken for the new one.
        out.write ("o.dat", "an archive from an earlier run");
        EXPECT_NE (0, packArchive (out.file ("o.dat"), source.path ()));
        EXPECT_FALSE (out.exists ("o.dat"));
    }
}

TEST (PackArchive, acceptsThe31CharacterNameAndMarkerBytesInsidePictures)
{
    ScratchDir source;
    ScratchDir out;
    std::string name31 = std::string (27, 'n') + ".def";
    // 27 + 4 = 31 characters is the longest name allowed. Pictures and sounds get no end marker,
    // so its bytes may occur in them.
    writeFiles (source, {{name31, "x"}, {"p.png", "ab{->:cd"}, {"s.wav", "{"}});
    EXPECT_EQ (0, packArchive (out.file ("o.dat"), source.path ()));
    EXPECT_TRUE (out.exists ("o.dat"));
}

TEST (PackArchive, refusesBadArguments)
{
    ScratchDir out;
    ChildResult noArguments = runProgram ({QIV_PACK_ARCHIVE}, out.path ());
    EXPECT_EQ (1, noArguments.exitStatus);
    EXPECT_NE (std::string::npos, noArguments.errors.find ("usage"));

    // The folder is never created, so the program has nothing to pack and must say so without
    // leaving an archive.
    ChildResult noFolder = runProgram ({QIV_PACK_ARCHIVE, out.file ("o.dat"), out.file ("missing")}, out.path ());
    EXPECT_EQ (1, noFolder.exitStatus);
    EXPECT_FALSE (noFolder.errors.empty ());
    EXPECT_FALSE (out.exists ("o.dat"));
}

TEST (PackArchive, anArchiveInsideItsOwnFolderIsNotPackedAgain)
{
    ScratchDir source;
    source.write ("a.def", "a");
    ASSERT_EQ (0, packArchive (source.file ("o.dat"), source.path ()));
    // The second run finds o.dat in the folder it packs; were it taken in, the header would hold a
    // second entry.
    ASSERT_EQ (0, packArchive (source.file ("o.dat"), source.path ()));
    EXPECT_EQ ("[a.def]0]\n*a{->:", source.read ("o.dat"));
}

TEST (PackArchive, aPackedFolderReadsBackThroughTheGame)
{
    ScratchDir source;
    ScratchDir work;
    std::string binary;
    for (int value = 0; value < 256; value++)
        binary += (char) value;
    // The length 11 counts the literal's closing zero byte. Without it the level table would end
    // two bytes after a brace, which the packer refuses.
    const Files files = {
        {"data/tdef.def", "001002003]\n004005006]\n"},
        {"data/level1/l1.dat", std::string ("map\0\x01\x02{{-x", 11)},
        {"png/system/pause.png", binary},
        {"png/system/qivfont.png", binary + binary},
        {"sound/hit.wav", "RIFF....WAVE"},
        {"music/tune.xm", binary + "{->:" + binary},
        {"data/rand.dat", "12]34]\n"},
    };
    writeFiles (source, files);
    ASSERT_EQ (0, packArchive (work.file ("o.dat"), source.path ()));

    // The archive and the temporary file are named without a folder, so both resolve in work.
    ScopedCurrentDir current (work.path ());
    openMainDataFile ("o.dat");
    EXPECT_EQ ((int) files.size (), gMainData.count);
    for (const auto &[path, bytes] : files)
    {
        SCOPED_TRACE (path);
        const char *name = makeObjectName (path.c_str ());
        ASSERT_EQ (0, mainHasObject (name));
        seekMainObject (name);
        std::string inPlace (bytes.size (), '\0');
        ASSERT_EQ (bytes.size (), fread (inPlace.data (), 1, inPlace.size (), gMainData.stream));
        EXPECT_EQ (bytes, inPlace);
        // Only these two kinds carry the end marker; the extracted file must come out without it.
        if (path.ends_with (".def") || path.ends_with (".dat"))
        {
            extractObjectToFile (name, TEMP_FILE_NAME, MISSING_OBJECT_IS_FATAL);
            EXPECT_EQ (bytes, work.read (TEMP_FILE_NAME));
        }
    }
    closeMainDataFile ();
}
