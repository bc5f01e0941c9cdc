// The real program, started in a scratch folder under a virtual display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const int TIMEOUT_SECONDS = 60;

ChildResult runGame (const std::string &folder, std::vector<std::string> arguments,
                     const std::vector<std::string> &environment = {})
{
    arguments.insert (arguments.begin (), QIV_GAME_BINARY);
    return runProgram (arguments, folder, environment, TIMEOUT_SECONDS);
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
    ChildResult result = runGame (run.path (), {"-nosound"});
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
        ChildResult result = runGame (scratch.path (), c.arguments);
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
    ChildResult result = runGame (scratch.path (), {}, {"ASAN_OPTIONS=detect_leaks=0"});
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

}
