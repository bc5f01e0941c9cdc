// make_levels over a stage list of its own: the generated stages' objects,
// and the refusals of a malformed list with its file and line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

// Both lines carry the prefix tA_, which the program swaps for the one each stage uses; the
// expected tile files below differ from this text only there.
const char TILES[] = "[!|000|000|tA_deck1.png]\n[!|000|000|tA_grate.png]\n";

// Writes into whatever the directory already holds, so a test can place other content first, as
// the refusal test does with level A.
ChildResult makeLevels (const ScratchDir &dir, const std::string &stageList)
{
    dir.write ("content/levels/tiles.dat", TILES);
    dir.write ("content/levels/stages.txt", stageList);
    return runProgram ({QIV_MAKE_LEVELS, dir.file ("content"), dir.file ("stage")}, dir.path ());
}

TEST (MakeLevels, generatesEveryListedStageWithItsTitleAndItsTilePictures)
{
    ScratchDir dir;
    // C names no picture prefix and gets its own letter, tC_, while F and G give tK_ and borrow
    // that set. The blanks around the C title and the trailing comment are dropped, but the two
    // blanks inside it stay.
    ChildResult result = makeLevels (dir, "# generated\n"
                                          "tiles tiles.dat\n"
                                          "C waves   Ember  Descent   # the title keeps its inner blanks\n"
                                          "F end tK_ Quick\n"
                                          "G waves tK_ Borrowed Lights\n"
                                          "J kill Falling Garden\n");
    ASSERT_EQ (result.exitStatus, 0) << result.errors;
    EXPECT_EQ (dir.read ("stage/level/levelC/levelCdesc.dat"), "Ember  Descent[0|0]\n");
    EXPECT_EQ (dir.read ("stage/level/levelF/levelFdesc.dat"), "Quick[0|0]\n");
    EXPECT_EQ (dir.read ("stage/level/levelJ/levelJdesc.dat"), "Falling Garden[0|0]\n");
    EXPECT_EQ (dir.read ("stage/level/levelC/levelCtile.dat"), "[!|000|000|tC_deck1.png]\n[!|000|000|tC_grate.png]\n");
    EXPECT_EQ (dir.read ("stage/level/levelF/levelFtile.dat"), "[!|000|000|tK_deck1.png]\n[!|000|000|tK_grate.png]\n");
    for (const char *object : {"levelCspr.dat", "levelCscr.dat", "levelCmap0.dat", "levelCmap1.dat"})
        EXPECT_FALSE (dir.read (std::string ("stage/level/levelC/") + object).empty ()) << object;
    // D lies between listed letters, yet a stage that isn't listed gets no folder.
    EXPECT_FALSE (dir.exists ("stage/level/levelD"));
    // The relay core and its turret in the colours of the stage's tile pictures; an "end" stage has none.
    const std::string coreSprites = dir.read ("stage/level/levelC/levelCspr.dat");
    EXPECT_NE (coreSprites.find ("[222|021|spr_c_core.png]\n[223|011|spr_c_core.png]\n[224|021|spr_c_core_lit.png]\n"
                                 "[225|021|spr_c_turret.png]\n[226|011|spr_c_turret.png]\n"),
               std::string::npos)
        << coreSprites;
    // The core picture follows the tile prefix rather than the stage letter: G with tK_ uses
    // spr_k_core.png.
    EXPECT_NE (dir.read ("stage/level/levelG/levelGspr.dat").find ("|spr_k_core.png]"), std::string::npos);
    EXPECT_EQ (dir.read ("stage/level/levelF/levelFspr.dat").find ("core"), std::string::npos);
}

struct BadList
{
    const char *name;
    const char *list;
    const char *message;   // the start of the message after "make_levels: "
};

const BadList BAD_LISTS[] = {
    { "unknownKind", "tiles tiles.dat\nC boss Title\n", "stages.txt:2: no stage kind named 'boss'" },
    { "letterTwice", "tiles tiles.dat\nC end One\nC end Two\n", "stages.txt:3: level C is given twice" },
    { "lowerCaseLetter", "tiles tiles.dat\nc end Title\n", "stages.txt:2: expected 'LETTER KIND TITLE'" },
    { "noTitle", "tiles tiles.dat\nC end\n", "stages.txt:2: expected 'LETTER KIND TITLE'" },
    { "onlyPictures", "tiles tiles.dat\nC end tA_\n", "stages.txt:2: no title" },
    { "bracketInTitle", "tiles tiles.dat\nC end A [B]\n", "stages.txt:2: a title may not hold '['" },
    { "noTiles", "C end Title\n", "stages.txt: no 'tiles' line" },
    { "missingTiles", "tiles none.dat\nC end Title\n", "cannot read" },
    { "authoredAlready", "tiles tiles.dat\nA end Title\n", "stages.txt: level A is authored already" },
};

// PrintToStringParamName finds this overload through the parameter's type, so each case is named
// after its row. GoogleTest needs these names unique and made of letters, digits or underscores.
std::string PrintToString (const BadList &bad)
{
    return bad.name;
}

class MakeLevelsRefusal : public ::testing::TestWithParam<BadList>
{
};

TEST_P (MakeLevelsRefusal, stopsWithTheFileTheLineAndTheReason)
{
    ScratchDir dir;
    // Makes level A an authored one, which only the authoredAlready row runs into.
    dir.write ("content/levels/A/levelAdesc.dat", "Authored[0|0]\n");
    ChildResult result = makeLevels (dir, GetParam ().list);
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_NE (result.errors.find (GetParam ().message), std::string::npos) << result.errors;
    // rfind from position 0 can match only at the very start, so nothing may be printed to errors
    // before the prefix.
    EXPECT_EQ (result.errors.rfind ("make_levels: ", 0), 0u) << result.errors;
}

INSTANTIATE_TEST_SUITE_P (StageLists, MakeLevelsRefusal, ::testing::ValuesIn (BAD_LISTS),
                          ::testing::PrintToStringParamName ());

}
