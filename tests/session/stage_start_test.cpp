// A new game and a stage start: the run's stage list, lives, ship speeds,
// explosion extra and combo, and a level loaded from its files in order.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/demo_states.h"
#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "common/things.h"
#include "common/timing.h"
#include "services/demo_file.h"
#include "services/music.h"
#include "session/game_session.h"
#include "session/map_layers.h"
#include "session/new_game.h"
#include "session/stage_start.h"
#include "tests/session/level_fixture.h"
#include "tests/support/child_process.h"

namespace {

// Gives each test the same starting point: an Arcade run at skill 3 in the original mode, with no
// demo and 60 steps a second. Only the two music switches are saved and restored. The other
// settings stay as a test leaves them until the next SetUp overwrites them, so a test that needs
// other values sets them in its own body.
class StageStartTest : public ::testing::Test, protected LevelFixture
{
protected:
    void SetUp () override
    {
        mMusicDisabled = gMusicDisabled;
        mShowMusicInfo = gShowMusicInfo;
        gMusicDisabled = 1;
        gShowMusicInfo = 0;
        gCourse = COURSE_ARCADE;
        gBossRush = 0;
        gSingleLevelRun = 0;
        gStageIndex = 0;
        gSkill = 3;
        gGameMode = GAME_MODE_ORIGINAL;
        gShipSpeed = 0;
        gExplosions = 2;
        gDemoRecordState = 0;
        gDemoPlayback = 0;
        gFps = 60;
    }

    void TearDown () override
    {
        // Released after each test, so the layers built by a stage start do not reach the next
        // one.
        releaseTileLayers ();
        gMusicDisabled = mMusicDisabled;
        gShowMusicInfo = mShowMusicInfo;
        // The text is separate from the switch that shows it, so a title written by one test would
        // otherwise still be there for the next.
        gMusicInfoText[0] = 0;
    }

    // Adds FIXTURE_LEVEL and opens the archive at once, so a test that needs a second level has to
    // call addLevel before this.
    void openWithLevel (const FixtureLevelFiles &files = {})
    {
        addLevel (FIXTURE_LEVEL, files);
        openArchive ();
    }

    int mMusicDisabled = 0;
    int mShowMusicInfo = 0;
};

// Copies the whole global list, so one comparison covers every position and, through the vector
// sizes, the length of 16 too.
std::vector<int> stageList ()
{
    return std::vector<int> (gStageLevels, gStageLevels + STAGE_LIST_SIZE);
}

TEST_F (StageStartTest, theRunKindAndCourseFillTheStageListAndItsPosition)
{
    openWithLevel ();
    const std::vector<int> arcade = { 0, 1, 2, 10, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    const std::vector<int> ex = { 4, 5, 6, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 };
    const std::vector<int> bossRush = { 0, 4, 1, 5, 2, 6, 10, 8, 3, 7, 10, 11, 12, 13, 14, 15 };
    struct Case
    {
        int course, bossRush, singleLevel, indexBefore;
        const std::vector<int> *list;
        int indexAfter;
    };
    // Where the index has to return to 0, all but one case start it elsewhere, so the 0 shows a
    // reset and not a leftover. The single-level cases start at 7 and 12 and must come out
    // unchanged, because there the index is the level itself.
    const Case cases[] = {
        { 0, 0, 0, 4, &arcade, 0 },     // a course always starts at its first position
        { 1, 0, 0, 3, &ex, 0 },
        { 0, 1, 0, 2, &bossRush, 0 },   // the boss rush overrides the course
        { 1, 1, 0, 0, &bossRush, 0 },
        { 0, 0, 1, 7, &arcade, 7 },     // a single-level run keeps its level number
        { 1, 0, 1, 12, &ex, 12 },
    };
    for (const Case &c : cases)
    {
        gCourse = c.course;
        gBossRush = c.bossRush;
        gSingleLevelRun = c.singleLevel;
        gStageIndex = c.indexBefore;
        resetForNewGame ();
        SCOPED_TRACE (testing::Message () << "course " << c.course << " boss rush " << c.bossRush << " single "
                                          << c.singleLevel);
        EXPECT_EQ (stageList (), *c.list);
        EXPECT_EQ (gStageIndex, c.indexAfter);
    }

    // A course number outside the two leaves the list as it was.
    gCourse = 1;
    gBossRush = 0;
    resetForNewGame ();
    // The reset just above has put the second course's list in place, which gives this one a known
    // list to leave alone.
    gCourse = 7;
    resetForNewGame ();
    EXPECT_EQ (stageList (), ex);
}

TEST_F (StageStartTest, livesFollowTheRunKindAndLevelNine)
{
    openWithLevel ();
    struct Case
    {
        int singleLevel, bossRush, index, lives;
    };
    // A normal run gets 3 lives, while a boss rush or a single-level run gets 5. Index 9 is the
    // exception among single levels and gives 3, and its neighbours 8 and 10 are here to show that
    // the exception covers that one index only.
    const Case cases[] = {
        { 0, 0, 0, 3 }, { 1, 0, 0, 5 }, { 1, 0, 8, 5 }, { 1, 0, 9, 3 }, { 1, 0, 10, 5 }, { 0, 1, 0, 5 },
    };
    for (const Case &c : cases)
    {
        gSingleLevelRun = c.singleLevel;
        gBossRush = c.bossRush;
        gStageIndex = c.index;
        // Neither value is a possible result, so a reset that skipped the lives or the continues
        // would show.
        gLives = 99;
        gContinues = 4;
        resetForNewGame ();
        EXPECT_EQ (gLives, c.lives) << "single " << c.singleLevel << " boss rush " << c.bossRush << " index "
                                     << c.index;
        EXPECT_EQ (gContinues, 0);
    }
}

TEST_F (StageStartTest, shipSpeedsComeFromThePlayerRecordAndTheSpeedSetting)
{
    openWithLevel ();
    // The record holds hundredths, and its second word is a reduction, not a speed: 300 gives 3.00
    // straight, and 300 - 90 = 210 gives 2.10 diagonally. Setting 1 then multiplies both by 1.13,
    // to about 3.39 and 2.373.
    gPlayDefs[0].words[0] = 300;   // straight 3.00
    gPlayDefs[0].words[1] = 90;    // diagonal 0.90 less
    struct Case
    {
        int setting;
        float straight, diagonal;
    };
    // The products as the game's float arithmetic gives them.
    const Case cases[] = {
        { 0, 3.0f, 2.1f },
        { 1, (float) (3.0f * 1.13), (float) (2.1f * 1.13) },
        { 2, (float) (3.0f * 1.26), (float) (2.1f * 1.26) },
        { 3, 3.0f, 2.1f },   // no other factor
    };
    for (const Case &c : cases)
    {
        gShipSpeed = c.setting;
        resetForNewGame ();
        SCOPED_TRACE (c.setting);
        EXPECT_FLOAT_EQ (gShipSpeedStraight, c.straight);
        EXPECT_FLOAT_EQ (gShipSpeedDiagonal, c.diagonal);
        EXPECT_FLOAT_EQ (gShipSpeedNormal[0], c.straight);
        EXPECT_FLOAT_EQ (gShipSpeedNormal[1], c.diagonal);
        // The boost is taken from the speed after the setting's factor, so at setting 0 it is 4.5
        // straight and 3.15 diagonally.
        EXPECT_FLOAT_EQ (gShipSpeedBoost[0], 1.5f * c.straight);
        EXPECT_FLOAT_EQ (gShipSpeedBoost[1], 1.5f * c.diagonal);
    }
    // The last case used setting 3, which applies no factor, so the normal speed is back at the
    // record's 3.00 and the factors of earlier cases have not built up.
    EXPECT_NEAR (gShipSpeedNormal[0], 3.0f, 1e-6);
}

TEST_F (StageStartTest, theExplosionsOptionGivesTheExplosionExtra)
{
    openWithLevel ();
    // Indexed by the option, so option 2, which SetUp chooses, is the one that adds nothing.
    const int extra[] = { -10, -6, 0, 2, 4, 6 };
    for (int option = 0; option < 6; option++)
    {
        gExplosions = option;
        resetForNewGame ();
        EXPECT_EQ (gExplosionExtra, extra[option]) << option;
    }
    // An option outside 0 to 5 must leave the extra untouched. The 77 is in no table entry, so any
    // write would be noticed, and 6 and -1 sit directly beyond the two ends.
    for (int option : { -1, 6, 40 })
    {
        gExplosionExtra = 77;
        gExplosions = option;
        resetForNewGame ();
        EXPECT_EQ (gExplosionExtra, 77) << option;
    }
}

TEST_F (StageStartTest, aNewGameSetsTheShipsCirclesScoreAndShields)
{
    openWithLevel ();
    // The score, shields and armour start away from their new-game values, so the checks below
    // cannot pass on leftovers.
    gScore = 5000;
    gShieldStock = 0;
    gPlayerArmour = 2;
    resetForNewGame ();
    EXPECT_EQ (gScore, 0);
    EXPECT_EQ (gShieldStock, 3);
    EXPECT_EQ (gPlayerArmour, 16);
    EXPECT_EQ (gMainShotBurst, 8);
    // All six places are compared, so the two unused ones have to hold -1. A 0 there would name
    // circle record 0, which the fourth place already uses.
    const int order[] = { 3, 1, 2, 0, -1, -1 };
    EXPECT_TRUE (std::equal (order, order + 6, gPlayerCircles));
    struct Expected
    {
        int record, halo, core, size, timer, flicker;
    };
    for (const Expected &e : { Expected { 3, 13, 15, 3, -2, 1 }, Expected { 1, 13, 15, 3, -2, 1 },
                               Expected { 2, 3, 15, 14, -1, 1 }, Expected { 0, 165, 15, 14, -1, 0 } })
    {
        const Circle &circle = gCircles[e.record];
        EXPECT_EQ (circle.haloColour, e.halo) << e.record;
        EXPECT_EQ (circle.coreColour, e.core) << e.record;
        EXPECT_EQ (circle.size, e.size) << e.record;
        EXPECT_EQ (circle.timer, e.timer) << e.record;
        EXPECT_EQ (circle.flicker, e.flicker) << e.record;
        EXPECT_EQ (circle.layer, 0) << e.record;
    }
}

TEST_F (StageStartTest, theComboFollowsSkillModeLevelAndCarriesThroughABossRush)
{
    FixtureLevelFiles files;
    // Both levels must be in the archive before it is opened, because the cases below switch
    // between them with no further setup.
    addLevel (OTHER_FIXTURE_LEVEL, files);
    openWithLevel (files);
    struct Case
    {
        int level, skill, mode, bossRush, index, comboBefore;
        int combo, shields;
        float rank;
    };
    // Outside a boss rush the original and maniac modes give 500 x (skill + 1): skill 3 gives 2000
    // and skill 6 gives 3500. Skill 4 gives 2500, which the level 9 factor turns into 25000. A
    // boss rush's first stage gives 1000 x skill instead, so skill 5 gives 5000. From a later
    // index the combo carries over, and level 9 still multiplies it: 1234 becomes 12340.
    const Case cases[] = {
        { FIXTURE_LEVEL, 3, GAME_MODE_ORIGINAL, 0, 0, 1, 2000, 3, 0.0f },
        { FIXTURE_LEVEL, 6, GAME_MODE_MANIAC, 0, 0, 1, 3500, 3, 0.0f },
        { OTHER_FIXTURE_LEVEL, 4, GAME_MODE_ORIGINAL, 0, 0, 1, 25000, 3, 0.0f },   // level 9: x 10
        { FIXTURE_LEVEL, 4, GAME_MODE_MASSACRE, 0, 0, 1, 0, 3, 0.0f },
        { FIXTURE_LEVEL, 4, GAME_MODE_RANK, 0, 0, 1, 0, 2, 0.5f },
        { FIXTURE_LEVEL, 4, GAME_MODE_DOOM, 0, 0, 1, 0, 1, 0.0f },
        { FIXTURE_LEVEL, 5, GAME_MODE_ORIGINAL, 1, 0, 1, 5000, 3, 0.0f },      // a boss rush's first stage
        { FIXTURE_LEVEL, 5, GAME_MODE_ORIGINAL, 1, 3, 1234, 1234, 3, 0.0f },   // later stages keep it
        { OTHER_FIXTURE_LEVEL, 5, GAME_MODE_ORIGINAL, 1, 3, 1234, 12340, 3, 0.0f },
    };
    for (const Case &c : cases)
    {
        gSkill = c.skill;
        gGameMode = c.mode;
        gBossRush = c.bossRush;
        gStageIndex = c.index;
        // Set again for each case, since the rank and doom modes lower the stock to 2 and 1 and
        // the next case would otherwise start from that.
        gShieldStock = 3;
        gRankMultiplier = 0.0f;
        gCombo = c.comboBefore;
        startLevel (c.level);
        SCOPED_TRACE (testing::Message () << "level " << c.level << " skill " << c.skill << " mode " << c.mode
                                          << " boss rush " << c.bossRush << " index " << c.index);
        EXPECT_EQ (gCombo, c.combo);
        EXPECT_EQ (gShieldStock, c.shields);
        EXPECT_FLOAT_EQ (gRankMultiplier, c.rank);
        EXPECT_EQ (gGrazeGaugeMax, 180 * (c.skill + 1));
        EXPECT_EQ (gBossRushStart, c.bossRush);
        EXPECT_EQ (gSpawnPaused, c.bossRush);
        EXPECT_FLOAT_EQ (gScrollSpeed, c.bossRush ? 64.0f : 0.0f);
    }
}

// A skill from a damaged demo header: the gauge and the combo are worked out
// wide and kept at the ends of the int range.
TEST_F (StageStartTest, anOutOfRangeSkillGivesTheNearestGaugeAndCombo)
{
    FixtureLevelFiles files;
    addLevel (OTHER_FIXTURE_LEVEL, files);
    openWithLevel (files);
    struct Case
    {
        int level, skill, bossRush;
        int gauge, combo;
    };
    // The skill 4294967 case separates the two results: its gauge, 180 x 4294968 = 773094240,
    // still fits an int, while its combo of 4294967000 does not and is held at INT_MAX. With skill
    // 1000000 the combo is 500000500 before the level 9 factor, so only the multiplication by 10
    // passes the limit, and the clamp has to come after it.
    const Case cases[] = {
        { FIXTURE_LEVEL, INT_MAX, 0, INT_MAX, INT_MAX },
        { FIXTURE_LEVEL, INT_MIN, 0, INT_MIN, INT_MIN },
        { FIXTURE_LEVEL, INT_MAX, 1, INT_MAX, INT_MAX },
        { FIXTURE_LEVEL, INT_MIN, 1, INT_MIN, INT_MIN },
        { FIXTURE_LEVEL, 4294967, 1, 773094240, INT_MAX },   // 1,000 x skill just past the top
        { OTHER_FIXTURE_LEVEL, 1000000, 0, 180000180, INT_MAX },   // level 9's x 10 past the top
        { OTHER_FIXTURE_LEVEL, -1000000, 0, -179999820, INT_MIN },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "level " << c.level << " skill " << c.skill << " boss rush "
                                          << c.bossRush);
        gSkill = c.skill;
        gBossRush = c.bossRush;
        // Index 0 makes the boss rush cases work out a new combo; at a later index they would keep
        // the one left by the case before.
        gStageIndex = 0;
        startLevel (c.level);
        EXPECT_EQ (gGrazeGaugeMax, c.gauge);
        EXPECT_EQ (gCombo, c.combo);
    }
    gSkill = 3;
    gBossRush = 0;
}

// A ship destroyed as the last stage's closing transition ran out starts
// the next one whole; a damaged one keeps what it has left.
TEST_F (StageStartTest, aStageStartGivesASpentShipFullArmourAndKeepsTheRest)
{
    openWithLevel ();
    struct Case
    {
        int armour, armourAfter;
    };
    // The line runs between 0 and 1: an armour of 0 or less is filled to 16, and 1 is kept. All
    // cases enter as PLAYER_DESTROYED, so the state alone does not bring a refill, yet it has to
    // be back at PLAYER_LEVEL afterwards.
    for (const Case &c : { Case { -1, 16 }, Case { 0, 16 }, Case { 1, 1 }, Case { 9, 9 }, Case { 16, 16 } })
    {
        gPlayerArmour = c.armour;
        gPlayerState = PLAYER_DESTROYED;
        gLevelState = 40;
        startLevel (FIXTURE_LEVEL);
        EXPECT_EQ (gPlayerArmour, c.armourAfter) << c.armour;
        EXPECT_EQ (gPlayerState, PLAYER_LEVEL);
        EXPECT_EQ (gLevelState, 0);
    }
}

TEST_F (StageStartTest, onlyTheMapObjectsTheArchiveHoldsBecomeLayers)
{
    FixtureLevelFiles files;
    files.maps[0] = plainMap (30, 20);
    // Map 3 is given without maps 1 and 2, so a loader that stopped at the first gap or packed the
    // layers together would fail the checks below.
    files.maps[3] = plainMap (12, 10, 3);
    openWithLevel (files);
    startLevel (FIXTURE_LEVEL);
    for (int layer = 0; layer < MAX_TILE_LAYERS; layer++)
        EXPECT_EQ (gTileLayers[layer].active, layer == 0 || layer == 3 ? LAYER_ACTIVE : LAYER_INACTIVE) << layer;
    EXPECT_EQ (gTileLayers[0].rows, 30);
    EXPECT_EQ (gTileLayers[3].columns, 3);
}

TEST_F (StageStartTest, aStageStartResetsTheStageAndInstallsTheTimerLast)
{
    FixtureLevelFiles files;
    files.description = "Fixture[0,1,]";
    files.script[1].command = 7;
    files.script[1].args[29] = -12;
    files.script[1].next = 888;
    openWithLevel (files);
    // From here to the start call, each piece of state gets a value that differs from what a fresh
    // stage has. Records deep in the tables are used, such as shrapnel 2047, so a reset that
    // covered only the first few would be caught.
    gThings[100].state = 0;
    gThings[101].x = 50.0f;   // a free record's leftovers
    gCircles[200].timer = 30;
    gCircles[201].size = 9;
    gCircles[2].timer = 30;   // the ship's own records are kept
    gShrapnel[2047].shape = 1;
    gShrapnel[2047].life = 40;
    gShrapnelHighWater = 12;
    gBlastRings[3] = BlastRing { 0, 1.5f, 20.0f };
    gCycleVars[10] = 5;
    gPaused = 1;
    gFrameCounter = 77;
    gShake = 4.0f;
    // Differs from the 60 of SetUp, so the timer check at the end shows that the rate is read at
    // the stage start.
    gFps = 50;
    startLevel (FIXTURE_LEVEL);
    EXPECT_EQ (gThings[100].state, -1);
    EXPECT_EQ (gThings[101].x, 0.0f);
    for (int slot : {0, 101, MAX_THINGS - 1})
        for (int32_t circle : gThings[slot].circles)
            EXPECT_EQ (circle, -1) << "a free slot holds no circle, not circle 0: slot " << slot;
    EXPECT_EQ (gCircles[200].timer, -1);
    EXPECT_EQ (gCircles[201].size, 0);
    EXPECT_EQ (gShrapnel[2047].shape, SHRAPNEL_FREE);
    EXPECT_EQ (gShrapnel[2047].life, 0);
    // The mark goes up from 12 to 2047, not down to 0: a stage starts with the high end of the
    // table counted as in use.
    EXPECT_EQ (gShrapnelHighWater, 2047);
    EXPECT_EQ (gBlastRings[3].state, BLAST_RING_FREE);
    EXPECT_EQ (gCircles[2].timer, 30);
    EXPECT_EQ (gCycleVars[10], 0);
    EXPECT_EQ (gPaused, 0);
    EXPECT_EQ (gFrameCounter, 0u);
    EXPECT_EQ (gShake, 0.0f);
    EXPECT_EQ (gTransition, 600);
    EXPECT_EQ (gTransitionType, 0);
    EXPECT_EQ (gThingHighWater, 4095);
    EXPECT_EQ (gBossThing, -1);
    EXPECT_EQ (gCameraX, 60);
    EXPECT_EQ (gLevelId, FIXTURE_LEVEL);
    EXPECT_EQ (gPlayerX, 188.0f);
    EXPECT_EQ (gPlayerY, 256.0f);
    EXPECT_EQ (gLevelState, 0);
    EXPECT_EQ (gTileSwapFrom, -1);
    EXPECT_EQ (gScriptEntries[1].command, 7);
    EXPECT_EQ (gScriptEntries[1].args[29], -12);
    EXPECT_EQ (gScriptEntries[1].next, 888);
    EXPECT_EQ (gScriptEntries[2].command, 0);
    EXPECT_STREQ (gStageTitle, "Fixture");
    // Allegro counts 1193181 timer units to a second, so 50 steps a second make 23863 units a step
    // after integer division.
    EXPECT_EQ (gFixtureTimerUnits, 1193181 / 50);
}

TEST_F (StageStartTest, theTitleKeepsFortySevenCharacters)
{
    FixtureLevelFiles files;
    const std::string longTitle (60, 'T');
    // One title is 60 characters and must be cut to 47; the other is exactly 47 and must keep its
    // last character. Together they fix the limit from both sides.
    files.description = longTitle + "[0,1,]";
    FixtureLevelFiles exact;
    exact.description = std::string (47, 'E') + "[0,1,]";
    addLevel (OTHER_FIXTURE_LEVEL, exact);
    openWithLevel (files);
    startLevel (FIXTURE_LEVEL);
    EXPECT_EQ (std::string (gStageTitle), std::string (47, 'T'));
    startLevel (OTHER_FIXTURE_LEVEL);
    EXPECT_EQ (std::string (gStageTitle), std::string (47, 'E'));
}

TEST_F (StageStartTest, musicDigitNinePlaysTheItModuleAndTheNextLevelItsXm)
{
    FixtureLevelFiles it;
    // The second number in the brackets chooses the music: 9 selects the .it module, and the 1 of
    // the other level selects the .xm.
    it.description = "Deep[0,9,]";
    FixtureLevelFiles xm;
    xm.description = "Plain[0,1,]";
    addLevel (FIXTURE_LEVEL, it);
    addLevel (OTHER_FIXTURE_LEVEL, xm);
    // The track table names what each start asked for.
    mSource.write ("data/tracks.dat", "[levelF.xm]F as XM|x]\n[levelF.it]F as IT|x]\n[levelJ.xm]J as XM|x]\n"
                                      "[levelJ.it]J as IT|x]\n");
    openArchive ();
    // Records past the four keep what earlier loads left.
    memset (gTrackInfo, 0, sizeof gTrackInfo);
    // Music itself stays disabled by SetUp, so the info text is the evidence of which file was
    // asked for. The bar in the table entry comes out as a dash, and the text stops at the closing
    // bracket.
    gShowMusicInfo = 1;
    startLevel (FIXTURE_LEVEL);
    EXPECT_STREQ (gMusicInfoText, "F as IT-x");
    // The start leaves the type at 0 although the description held a 9, so that choice does not
    // carry over to the next level.
    EXPECT_EQ (gLevelMusicType, 0);
    startLevel (OTHER_FIXTURE_LEVEL);
    EXPECT_STREQ (gMusicInfoText, "J as XM-x");

    // A boss rush keeps whatever plays.
    gMusicInfoText[0] = 0;
    // The text has just been emptied, so a track requested by this start would write its name
    // there and fail the check.
    gBossRush = 1;
    startLevel (FIXTURE_LEVEL);
    EXPECT_STREQ (gMusicInfoText, "");
}

TEST (StageStartErrors, levelsOutsideZeroToTwentyFiveAreError26)
{
    for (int level : { 26, -1 })
    {
        // Run in a child process because the error ends the program with status 1, which would
        // otherwise stop the whole test run. The levels 26 and -1 lie just outside the two ends of
        // the accepted range.
        ChildResult result = runInChild ([level] { startLevel (level); });
        EXPECT_EQ (result.exitStatus, 1) << level;
        EXPECT_EQ (result.errors, "Ack!  Error 26: Invalid level " + std::to_string (level) + "\n\n") << level;
    }
}

TEST_F (StageStartTest, rRestartsAPausedSingleLevelRunFromItsLevel)
{
    openWithLevel ();
    gSingleLevelRun = 1;
    // A single-level run keeps its index through resetForNewGame, so the restart can find its
    // level there.
    gStageIndex = FIXTURE_LEVEL;
    resetForNewGame ();
    startLevel (FIXTURE_LEVEL);
    gFrameCounter = 500;
    gScore = 900;
    // Paused as P pauses, which ends the automatic recording.
    gPaused = 1;
    closeDemoFile ();
    gDemoRecordState = DEMO_RECORDING_NONE;
    key[KEY_R] = 1;
    // One waiting tick gives the session step a logic step to run, in which the held R is seen
    // even though the game is paused.
    gTimerTicks = 1;
    runSessionStep ();
    key[KEY_R] = 0;
    EXPECT_EQ (gScreenRequest, SCREEN_PLAY);
    EXPECT_EQ (gPaused, 0);
    EXPECT_EQ (gFrameCounter, 0u);
    EXPECT_EQ (gScore, 0);
    EXPECT_EQ (gLevelId, FIXTURE_LEVEL);
    // The request is global, so it is cleared here to keep a later test from starting with a
    // pending SCREEN_PLAY.
    gScreenRequest = SCREEN_NONE;
}

}

namespace {

TEST (StageDescription, titleAndMusicDigitFromShortAndOddObjects)
{
    struct Case
    {
        std::string bytes;
        const char *title;
        int music;
    };
    // The title is whatever comes before the first bracket, and the whole text if there is none. A
    // description that ends before its music number gives 0, and with two bracket groups only the
    // first counts, so "Two[0,4,][1,9,]" gives 4.
    const Case cases[] = {
        { "Night Run[0,9,]", "Night Run", 9 },
        { "Night Run[0,1,]", "Night Run", 1 },
        { "No bracket", "No bracket", 0 },
        { "Cut[0,", "Cut", 0 },
        { "[0,9,]", "", 9 },
        { "Two[0,4,][1,9,]", "Two", 4 },
    };
    for (const Case &c : cases)
    {
        // The stream is given the exact byte count, so the reader meets the end of the file
        // straight after the last character, with no terminating zero or newline to stop at.
        FILE *stream = fmemopen ((void *) c.bytes.data (), c.bytes.size (), "rb");
        // No case expects 5, so a result of 0 shows that the reader wrote it and did not just
        // leave the old value.
        gLevelMusicType = 5;
        readStageDescriptionStream (stream);
        fclose (stream);
        EXPECT_STREQ (gStageTitle, c.title) << c.bytes;
        EXPECT_EQ (gLevelMusicType, c.music) << c.bytes;
    }
}

}

namespace {

TEST_F (StageStartTest, theStageFreesTheScreensPicturesAndLoadsItsOwn)
{
    BITMAP *tile = create_bitmap_ex (8, 8, 8);
    clear_to_color (tile, 3);
    for (const char *name : { "tile/bonus_bg1.png", "tile/effect_bg1.png" })
        addPicture (name, tile);
    destroy_bitmap (tile);
    addLevel (2, {});
    openArchive ();

    // The original pointers are remembered, so a slot that was left alone can be told from one
    // that was freed and loaded again.
    BITMAP *kept[MAX_PICTURES] = {};
    for (int slot = 16; slot < 32; slot++)
    {
        if (gPictures[slot])
            destroy_bitmap (gPictures[slot]);
        // The marker pictures are 4 pixels wide, unlike the 8 of the tile pictures and the 60 of
        // the side panel, so the width alone shows whether a new picture arrived.
        gPictures[slot] = create_bitmap_ex (8, 4, 4);
        kept[slot] = gPictures[slot];
    }
    startLevel (2);
    for (int slot = 16; slot < 32; slot++)
    {
        // Slots 22 and 27 are both freed and loaded, which is why the loaded case is tested first
        // below. Slots 17, 18, 23 and 24 are in neither group and must still hold their markers.
        const bool freed = slot == 16 || (slot >= 19 && slot <= 22) || (slot >= 26 && slot <= 31);
        const bool loaded = slot == 22 || slot == 27 || slot == 25;   // 25: the side panel
        if (loaded)
        {
            ASSERT_NE (gPictures[slot], nullptr) << slot;
            EXPECT_NE (gPictures[slot], kept[slot]) << slot;
            EXPECT_EQ (gPictures[slot]->w, slot == 25 ? 60 : 8) << slot;
        }
        else if (freed)
        {
            EXPECT_EQ (gPictures[slot], nullptr) << slot;
        }
        else
        {
            EXPECT_EQ (gPictures[slot], kept[slot]) << slot;
        }
    }
    for (int slot = 16; slot < 32; slot++)
        if (slot != 25 && gPictures[slot])
        {
            destroy_bitmap (gPictures[slot]);
            // Cleared along with the picture, so nothing later draws or frees it through the
            // table.
            gPictures[slot] = nullptr;
        }
}

}
