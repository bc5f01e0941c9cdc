// The real program started beside a damaged high-score file and a damaged
// options file: it keeps both aside, says so, and runs as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/running_game.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST (StoredFiles, damagedHighScoresAndOptionsAreKeptAsideAndTheGameRuns)
{
    ScratchDir scratch;
    std::filesystem::copy_file (QIV_SAMPLE_ARCHIVE, scratch.file ("qivdrosk.dat"));
    // Cut inside the first twelve entries: this once stopped every start.
    const std::string cutScores = std::string (1, (char) 64) + std::string (99, 'k');
    const std::string badOptions = "not an options file";
    scratch.write ("qivhi300.dat", cutScores);
    scratch.write ("qivopt.dat", badOptions);

    RunningGame game (scratch.path (), {"-nosound"});
    ChildResult result = game.quitWithEsc ();
    EXPECT_EQ (0, result.signal);
    EXPECT_EQ (0, result.exitStatus);
    EXPECT_EQ ("qivopt.dat is damaged: kept aside as qivopt.dat.damaged; using the default options\n"
               "qivhi300.dat is damaged: kept aside as qivhi300.dat.damaged; using the default high scores\n",
               result.errors);
    EXPECT_EQ (cutScores, scratch.read ("qivhi300.dat.damaged"));
    EXPECT_EQ (badOptions, scratch.read ("qivopt.dat.damaged"));
    std::string fresh = scratch.read ("qivhi300.dat");
    ASSERT_EQ (292u, fresh.size ());
    EXPECT_EQ (64, fresh[0]);
    EXPECT_FALSE (scratch.exists ("qivhi300.dat.tmp"));
}

}
