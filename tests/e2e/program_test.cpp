// The real program, started in a scratch folder under a virtual display. Runs
// that load everything go on until ESC, which they press through the X server.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "tests/e2e/running_game.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const int TIMEOUT_SECONDS = 60;

// A run that ends on its own (a fatal error before the loop).
ChildResult runGame (const std::string &folder, std::vector<std::string> arguments,
                     const std::vector<std::string> &environment = {})
{
    arguments.insert (arguments.begin (), QIV_GAME_BINARY);
    ChildResult result = runProgram (arguments, folder, environment, TIMEOUT_SECONDS);
    for (int launch = 1; launch < MAX_LAUNCHES && displayRefusedTheRun (result); launch++)
    {
        sleepMilliseconds (200);
        result = runProgram (arguments, folder, environment, TIMEOUT_SECONDS);
    }
    return result;
}

// A run that loads everything and goes on until ESC.
ChildResult runGameUntilEsc (const std::string &folder, const std::vector<std::string> &arguments,
                             const std::vector<std::string> &environment = {})
{
    RunningGame game (folder, arguments, environment);
    return game.quitWithEsc (TIMEOUT_SECONDS);
}

// The staged sample data copied into `folder`, so a test can change it before
// packing.
void copySampleData (const std::string &folder)
{
    fs::copy (std::string (QIV_BUILD_DIR) + "/sample_data", folder, fs::copy_options::recursive);
}

void copySampleArchive (const ScratchDir &scratch)
{
    fs::copy_file (QIV_SAMPLE_ARCHIVE, scratch.file ("qivdrosk.dat"));
}

void expectCleanExit (const ChildResult &result, const ScratchDir &scratch)
{
    EXPECT_EQ (result.signal, 0);
    EXPECT_EQ (result.exitStatus, 0) << result.errors;
    EXPECT_FALSE (scratch.exists ("qiv.tmp"));
}

void expectFatal (const ChildResult &result, const ScratchDir &scratch, const std::string &message)
{
    EXPECT_EQ (result.signal, 0);
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_EQ (result.errors, message);
    EXPECT_FALSE (scratch.exists ("qiv.tmp"));
}

TEST (Program, missingMainArchiveIsFileError202)
{
    ScratchDir scratch;
    ChildResult result = runGame (scratch.path (), {"-nosound"});
    expectFatal (result, scratch, "Ack!  Error 202: Unable to open datafile qivdrosk.dat\n\n");
}

TEST (Program, directoryNameOf32CharactersIsFileError203)
{
    ScratchDir scratch;
    const std::string name (32, 'a');
    scratch.write ("qivdrosk.dat", "[" + name + "]0]\n*body");
    ChildResult result = runGame (scratch.path (), {"-nosound"});
    expectFatal (result, scratch, "Ack!  Error 203: File name '" + name + "' is too long (max 32 chars)\n\n");
}

TEST (Program, directoryNameOf31CharactersIsAccepted)
{
    ScratchDir scratch;
    const std::string source = scratch.file ("source");
    copySampleData (source);
    const std::string name = std::string (27, 'b') + ".txt";
    ASSERT_EQ (name.size (), 31u);
    scratch.write ("source/data/" + name, "an object nothing asks for");
    ScratchDir run;
    ASSERT_EQ (packArchive (run.file ("qivdrosk.dat"), source), 0);
    ChildResult result = runGameUntilEsc (run.path (), {"-nosound"});
    expectCleanExit (result, run);
    EXPECT_EQ (result.errors, "");
}

TEST (Program, missingTableObjectIsFileError200NamingIt)
{
    ScratchDir scratch;
    const std::string source = scratch.file ("source");
    copySampleData (source);
    ASSERT_TRUE (fs::remove (source + "/data/shot.def"));
    ASSERT_EQ (packArchive (scratch.file ("qivdrosk.dat"), source), 0);
    ChildResult result = runGame (scratch.path (), {"-nosound"});
    expectFatal (result, scratch, "Ack!  Error 200: Couldn't find file shot.def\n\n");
}

TEST (Program, tempFileThatCannotBeWrittenIsError24)
{
    ScratchDir scratch;
    copySampleArchive (scratch);
    scratch.write ("qiv.tmp/keep", "not ours to delete");
    ChildResult result = runGame (scratch.path (), {"-nosound"});
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_EQ (result.errors, "Ack!  Error 24: Couldn't write temp data file\n\n");
    EXPECT_EQ (scratch.read ("qiv.tmp/keep"), "not ours to delete");
}

TEST (Program, sampleArchiveStartsAndEndsWithStatusZero)
{
    ScratchDir scratch;
    copySampleArchive (scratch);
    struct Case
    {
        std::vector<std::string> arguments;
    };
    const Case cases[] = {{{"-nosound"}}, {{"-nosound", "-nojoy"}}, {{"-res", "2", "-nomusic", "-nosound"}}};
    for (const Case &c : cases)
    {
        ChildResult result = runGameUntilEsc (scratch.path (), c.arguments);
        expectCleanExit (result, scratch);
        EXPECT_EQ (result.errors, "") << c.arguments.size ();
    }
}

// Without -nosound the install may fail here (no sound device); the program
// says so, if it does, and goes on. A failed probe of the sound library leaves
// memory behind in a module it has already unloaded, which the leak checker of
// a sanitized build would report as ours: it is switched off for this run.
TEST (Program, withSoundAskedForTheProgramStillEndsWithStatusZero)
{
    ScratchDir scratch;
    copySampleArchive (scratch);
    ChildResult result = runGameUntilEsc (scratch.path (), {}, {"ASAN_OPTIONS=detect_leaks=0"});
    expectCleanExit (result, scratch);
    EXPECT_EQ (result.errors.find ("Ack!"), std::string::npos) << result.errors;
}

TEST (Program, withoutADisplayTheProgramSaysSoAndEndsWithStatusOne)
{
    ScratchDir scratch;
    copySampleArchive (scratch);
    ChildResult result = runGame (scratch.path (), {"-nosound"}, {"DISPLAY=:31999"});
    EXPECT_EQ (result.signal, 0);
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_NE (result.errors.find ("Unable to start Allegro"), std::string::npos) << result.errors;
    EXPECT_FALSE (scratch.exists ("qiv.tmp"));
}


std::string stagedSampleData ()
{
    return std::string (QIV_BUILD_DIR) + "/sample_data";
}

// The staged file of an object name, searched in every folder.
std::string findStagedFile (const std::string &folder, const std::string &name)
{
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator (folder))
        if (entry.is_regular_file () && entry.path ().filename () == name)
            return entry.path ().string ();
    return "";
}

// The name of the first line of a list object ("[id|type|name]" or
// "[group|priority|name]") that starts with `lead`.
std::string firstListedName (const std::string &listPath, const std::string &lead)
{
    const std::string text = readWholeFile (listPath);
    for (size_t open = text.find ('['); open != std::string::npos; open = text.find ('[', open + 1))
    {
        const size_t close = text.find (']', open);
        if (close == std::string::npos)
            break;
        const std::string line = text.substr (open + 1, close - open - 1);
        if (line.compare (0, lead.size (), lead) != 0)
            continue;
        const size_t separator = line.rfind ('|');
        return separator == std::string::npos ? "" : line.substr (separator + 1);
    }
    return "";
}

struct ListObjectCase
{
    const char *list;   // the list object in data/
    const char *lead;   // the start of the line whose object is changed
    bool broken;        // false: the object is removed; true: it holds no picture or sample
    const char *error;  // the printed number and text, %s for the object's name
};

TEST (Program, objectsOfTheStartUpListsThatAreMissingOrDoNotDecodeAreFileErrorsNamingThem)
{
    const ListObjectCase cases[] = {
        {"sprite.dat", "", false, "Ack!  Error 200: Couldn't find file %s\n\n"},
        {"sprite.dat", "", true, "Ack!  Error 201: Error reading file %s\n\n"},
        {"sound.dat", "0", false, "Ack!  Error 200: Couldn't find file %s\n\n"},
        {"sound.dat", "0", true, "Ack!  Error 201: Error reading file %s\n\n"},
    };
    for (const ListObjectCase &c : cases)
    {
        const std::string listPath = stagedSampleData () + "/data/" + c.list;
        ASSERT_TRUE (fs::exists (listPath)) << "the sample archive has no " << c.list;
        const std::string name = firstListedName (listPath, c.lead);
        SCOPED_TRACE (std::string (c.list) + " " + name + (c.broken ? " broken" : " missing"));
        ASSERT_FALSE (name.empty ());

        ScratchDir scratch;
        const std::string source = scratch.file ("source");
        copySampleData (source);
        const std::string file = findStagedFile (source, name);
        ASSERT_FALSE (file.empty ());
        if (c.broken)
            scratch.write (fs::relative (file, scratch.path ()).string (), "neither a picture nor a sample");
        else
            ASSERT_TRUE (fs::remove (file));
        ASSERT_EQ (packArchive (scratch.file ("qivdrosk.dat"), source), 0);

        std::string expected = c.error;
        expected.replace (expected.find ("%s"), 2, name);
        ChildResult result = runGame (scratch.path (), {"-nosound"});
        expectFatal (result, scratch, expected);
    }
}

// The patch archive holds a pause picture of its own: another picture of the
// sample data in its place.
void packPatchWithPause (const ScratchDir &scratch, const std::string &pauseBytes)
{
    scratch.write ("patch/pause.png", pauseBytes);
    ASSERT_EQ (packArchive (scratch.file ("patch.dat"), scratch.file ("patch")), 0);
}

TEST (Program, patchArchiveWithItsOwnPausePictureStartsAndQuitsCleanly)
{
    ScratchDir scratch;
    copySampleArchive (scratch);
    const std::string pause = readWholeFile (stagedSampleData () + "/png/system/pause.png");
    const std::string other = readWholeFile (stagedSampleData () + "/png/system/begin.png");
    ASSERT_FALSE (other.empty ());
    ASSERT_NE (other, pause);
    packPatchWithPause (scratch, other);
    ChildResult result = runGameUntilEsc (scratch.path (), {"-nosound"});
    expectCleanExit (result, scratch);
    EXPECT_EQ (result.errors, "");
}

// The patch is looked in first: its broken picture is not made up for by the
// good one of the main archive.
TEST (Program, pausePictureOfThePatchThatDoesNotDecodeIsFileError201)
{
    ScratchDir scratch;
    copySampleArchive (scratch);
    packPatchWithPause (scratch, "no picture here");
    ChildResult result = runGame (scratch.path (), {"-nosound"});
    expectFatal (result, scratch, "Ack!  Error 201: Error reading file pause.png\n\n");
}

// A run that ends on its own, started from a child whose only child is the
// game, so that the peak resident size of that child's children is the game's.
ChildResult runGameMeasured (const std::string &folder, const std::vector<std::string> &arguments,
                             long *peakKilobytes)
{
    ChildResult outer = runInChild ([&] {
        ChildResult game = runGame (folder, arguments);
        rusage usage {};
        getrusage (RUSAGE_CHILDREN, &usage);
        printf ("%d %d %ld\n", game.exitStatus, game.signal, usage.ru_maxrss);
        fputs (game.errors.c_str (), stderr);
    });
    ChildResult game {-1, 0, "", outer.errors};
    *peakKilobytes = -1;
    if (sscanf (outer.output.c_str (), "%d %d %ld", &game.exitStatus, &game.signal, peakKilobytes) != 3)
        ADD_FAILURE () << "no measurement: " << outer.output;
    return game;
}

// A cut chunk declaring 1.9 GB is skipped unread: the picture still fails
// to decode, without the allocation.
TEST (Program, pausePictureOfThePatchCutInsideAHugeChunkIsFileError201InBoundedMemory)
{
    // The same run with a plain undecodable picture is the reference, so the
    // bound holds for the sanitizer build's larger footprint too.
    ScratchDir reference;
    copySampleArchive (reference);
    packPatchWithPause (reference, "no picture here");
    long referenceKilobytes = 0;
    ChildResult plain = runGameMeasured (reference.path (), {"-nosound"}, &referenceKilobytes);
    expectFatal (plain, reference, "Ack!  Error 201: Error reading file pause.png\n\n");

    ScratchDir scratch;
    copySampleArchive (scratch);
    packPatchWithPause (scratch, readWholeFile (std::string (QIV_SOURCE_DIR) + "/tests/fixtures/png/splt-bomb.png"));
    long peakKilobytes = 0;
    ChildResult result = runGameMeasured (scratch.path (), {"-nosound"}, &peakKilobytes);
    expectFatal (result, scratch, "Ack!  Error 201: Error reading file pause.png\n\n");
    EXPECT_GT (referenceKilobytes, 0);
    EXPECT_GT (peakKilobytes, 0);
    EXPECT_LT (peakKilobytes, referenceKilobytes + 64 * 1024);
}

}
