// Every start the menus offer, played headless on the sample archive: each
// level A to K loaded by the game's own stage start, the boss rush through its
// ten stages and both courses from their first stage to the ending, fire held
// and the tallies skipped by fire. Bosses are brought low by the test once
// they have shown their parts, so a run takes seconds.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/script.h"
#include "common/settings.h"
#include "common/pictures.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/thing_death.h"
#include "services/archive.h"
#include "session/headless_runner.h"
#include "session/level_upkeep.h"
#include "session/new_game.h"
#include "session/stage_start.h"
#include "tests/session/sample_game.h"

namespace {

constexpr int LEVELS = 11;
constexpr int LEVEL_RUSH_STARTS = 250;   // the script row a boss rush starts a stage at
constexpr int BOSS_RUSH_STAGES = 10;
constexpr int COURSE_STAGES = 5;
constexpr int ENDLESS_LIVES = 100;
constexpr int MOST_RUN_STEPS = 60000;
constexpr int BOSS_SHOW_STEPS = 120;     // its parts are out and it has fired by then
constexpr int BOSS_KILL_STEPS = 900;     // still alive this long after the lowering: the test kills it
constexpr float BOSS_SLIVER = 0.01f;     // less than any shot of the ship takes
constexpr uint8_t FIRE = 1 << CONTROL_FIRE;

struct LevelTitle
{
    int level;
    const char *title;
};

const LevelTitle LEVEL_TITLES[LEVELS] = {
    { 0, "Foundry Deck" },    { 1, "Canopy Run" },  { 2, "Ember Descent" },  { 3, "Hollow Sky" },
    { 4, "Relay Station" },   { 5, "Signal Lattice" }, { 6, "Foundry Lights" }, { 7, "Reactor Heart" },
    { 8, "Spore Drift" },     { 9, "Prism Garden" },   { 10, "Last Relay" },
};

std::string PrintToString (const LevelTitle &level)
{
    return std::string (1, (char) ('A' + level.level));
}

// The boss each level ends with: level A's warden, level B's strangler bloom,
// level E's relay serpent, the relay core on the generated stages.
constexpr int WARDEN = 75, STRANGLER_BLOOM = 98, RELAY_SERPENT = 90, RELAY_CORE = 97;

int bossOfLevel (int level)
{
    return level == 0 ? WARDEN : level == 1 ? STRANGLER_BLOOM : level == 4 ? RELAY_SERPENT : RELAY_CORE;
}

bool alive (const Thing &thing)
{
    return thing.state != STATE_FREE && thing.state != STATE_DYING;
}

int findBoss ()
{
    for (int slot = 0; slot < MAX_THINGS; slot++)
        if (alive (gThings[slot]) && gThings[slot].tdef && gThings[slot].tdef->bossClass)
            return slot;
    return -1;
}

constexpr int FIRST_LEVEL_SPRITE_ID = 200;
constexpr int RELAY_CORE_SPRITE_ID = 222;   // its plain picture, in each generated stage's colours

// Folds a sprite's pixels into an FNV-1a print; 0 for no sprite.
uint64_t picturePrint (const BITMAP *picture)
{
    if (!picture)
        return 0;
    uint64_t print = 14695981039346656037ull;
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++)
            print = (print ^ picture->line[y][x]) * 1099511628211ull;
    return print;
}

// The print of the picture the stage's lists give a sprite ID.
uint64_t printOfSpriteId (int id)
{
    for (int slot = 0; slot < MAX_SPRITE_IDS; slot++)
        if (gSpriteIds[slot] == id)
            return picturePrint (gThingSprites[slot]);
    return 0;
}

// What a run met, stage by stage.
struct Stage
{
    int level;
    int bossType = -1;        // the last boss-grade thing it met
    int bossSpriteId = -1;    // the ID of the sprite it showed when it came
    uint64_t relayCorePrint = 0;
    bool bossKilledByTest = false;
    bool tallied = false;
};

std::vector<Stage> gStages;

std::string describeStages ()
{
    std::string text;
    for (const Stage &stage : gStages)
        text += "level " + std::to_string (stage.level) + " boss " + std::to_string (stage.bossType)
                + (stage.bossKilledByTest ? " killed" : "") + (stage.tallied ? " tallied\n" : "\n");
    return text;
}

ScreenRequest tallyByFire ()
{
    gStages.back ().tallied = true;
    const ScreenRequest result = runTallySkippedByFire ();
    if (result == SCREEN_NONE)
        gStages.push_back ({ gLevelId });
    return result;
}

// Plays on from the started stage with fire held until the run leaves the
// game; each boss is lowered to a sliver once shown, and killed if the ship's
// shots still miss it.
int playRun ()
{
    gStages.assign (1, { gLevelId });
    gLives = ENDLESS_LIVES;
    int boss = -1;
    int bossSteps = 0;
    int steps = 0;
    while (steps < MOST_RUN_STEPS)
    {
        const int ran = runHeadlessSteps (&FIRE, 1, 0, nullptr);
        steps += ran;
        if (ran != 1 || gScreenRequest != SCREEN_NONE)
            break;
        gLives = ENDLESS_LIVES;
        if (boss < 0 || !alive (gThings[boss]))
        {
            boss = findBoss ();
            bossSteps = 0;
            if (boss >= 0)
            {
                Stage &stage = gStages.back ();
                const int slot = gThings[boss].frame;
                stage.bossType = gThings[boss].type;
                stage.bossSpriteId = spriteSlotInRange (slot) ? gSpriteIds[slot] : -1;
                stage.relayCorePrint = printOfSpriteId (RELAY_CORE_SPRITE_ID);
            }
            continue;
        }
        bossSteps++;
        if (bossSteps == BOSS_SHOW_STEPS)
            gThings[boss].hitPoints = BOSS_SLIVER;
        else if (bossSteps == BOSS_SHOW_STEPS + BOSS_KILL_STEPS)
        {
            gStages.back ().bossKilledByTest = true;
            killThingIfAlive (boss);
        }
    }
    return steps;
}

class SampleRunsTest : public SampleGameTest
{
protected:
    void SetUp () override
    {
        mSavedTally = gLevelTallyHook;
        mSavedCompleted = gGameCompleted;
        gLevelTallyHook = tallyByFire;
        setUpArcadeNewGame ();
        releaseAllKeys ();
    }

    void TearDown () override
    {
        gLevelTallyHook = mSavedTally;
        gGameCompleted = mSavedCompleted;
        releaseAllKeys ();
    }

    ScreenRequest (*mSavedTally) () = nullptr;
    int mSavedCompleted = 0;
};

class SampleLevelStartTest : public SampleRunsTest, public ::testing::WithParamInterface<LevelTitle>
{
};

// The level's own objects, as the stage start loaded them: its title, its
// sprites after the global ones, its tiles, its script and its map layers,
// and a map row that starts the stage in a boss rush.
TEST_P (SampleLevelStartTest, theStageStartLoadsEveryObjectOfTheLevel)
{
    const LevelTitle &level = GetParam ();
    gSingleLevelRun = 1;
    gStageIndex = level.level;
    startHeadlessLevel (level.level);
    EXPECT_EQ (gLevelId, level.level);
    EXPECT_STREQ (gStageTitle, level.title);
    int levelSprites = 0;
    for (int slot = gGlobalSpriteCount; slot < MAX_SPRITE_IDS && gSpriteIds[slot] != -1; slot++)
        levelSprites += gThingSprites[slot] != nullptr;
    EXPECT_GT (levelSprites, 0);
    int scriptRows = 0;
    for (const ScriptEntry &row : gScriptEntries)
        scriptRows += row.command > 0;
    EXPECT_GT (scriptRows, 5);
    ASSERT_EQ (gTileLayers[0].active, LAYER_ACTIVE);
    EXPECT_EQ (gTileLayers[1].active, LAYER_ACTIVE);
    int rushStarts = 0;
    for (int row = 0; row < gTileLayers[0].rows; row++)
        rushStarts += gTileLayers[0].triggers[row] == LEVEL_RUSH_STARTS;
    EXPECT_EQ (rushStarts, 1);
    // A few seconds of play: no data of the level stops the program.
    std::vector<uint8_t> fire (600, FIRE);
    gLives = ENDLESS_LIVES;
    EXPECT_EQ (runHeadlessSteps (fire.data (), (int) fire.size (), 1, nullptr), (int) fire.size ());
}

INSTANTIATE_TEST_SUITE_P (LevelsAToK, SampleLevelStartTest, ::testing::ValuesIn (LEVEL_TITLES),
                          ::testing::PrintToStringParamName ());

// Each stage of the rush brings its boss in through row 250, showing a
// picture of its level's list (the relay core in the colours of its stage),
// the tally starts the next stage, and after the tenth the run leaves for the
// level select.
TEST_F (SampleRunsTest, theBossRushPassesItsTenStagesAndTheirBosses)
{
    gBossRush = 1;
    resetForNewGame ();
    startLevel (gStageLevels[gStageIndex]);
    playRun ();
    EXPECT_EQ (gScreenRequest, SCREEN_LEVEL_SELECT_AFTER_GAME) << describeStages ();
    ASSERT_EQ ((int) gStages.size (), BOSS_RUSH_STAGES) << describeStages ();
    for (int stage = 0; stage < BOSS_RUSH_STAGES; stage++)
    {
        const int level = BOSS_RUSH_STAGE_LEVELS[stage];
        SCOPED_TRACE ("stage " + std::to_string (stage) + ", level " + std::to_string (level));
        EXPECT_EQ (gStages[stage].level, level);
        EXPECT_TRUE (gStages[stage].tallied);
        EXPECT_EQ (gStages[stage].bossType, bossOfLevel (level));
        EXPECT_GE (gStages[stage].bossSpriteId, FIRST_LEVEL_SPRITE_ID);
        EXPECT_FALSE (gStages[stage].bossKilledByTest);
    }
    std::set<uint64_t> corePrints;
    int coreStages = 0;
    for (const Stage &stage : gStages)
        if (stage.bossType == RELAY_CORE)
        {
            EXPECT_NE (stage.relayCorePrint, 0u) << "level " << stage.level;
            corePrints.insert (stage.relayCorePrint);
            coreStages++;
        }
    EXPECT_GE (coreStages, 2);
    EXPECT_EQ ((int) corePrints.size (), coreStages) << "two stages show one relay core";
}

class SampleCourseTest : public SampleRunsTest, public ::testing::WithParamInterface<int>
{
};

// A course from its first stage through its five tallies to the ending,
// which fire ends.
TEST_P (SampleCourseTest, aCourseRunsFromItsFirstStageToTheEnding)
{
    const int course = GetParam ();
    gCourse = course;
    gGameCompleted = 0;
    resetForNewGame ();
    startLevel (gStageLevels[gStageIndex]);
    playRun ();
    // A finished course goes on to the initials.
    EXPECT_EQ (gScreenRequest, SCREEN_HIGH_SCORE_ENTRY);
    EXPECT_EQ (gGameCompleted, 1) << "no ending";
    ASSERT_EQ ((int) gStages.size (), COURSE_STAGES) << describeStages ();
    for (int stage = 0; stage < COURSE_STAGES; stage++)
    {
        const int level = COURSE_STAGE_LEVELS[course][stage];
        SCOPED_TRACE ("stage " + std::to_string (stage) + ", level " + std::to_string (level));
        EXPECT_EQ (gStages[stage].level, level);
        EXPECT_TRUE (gStages[stage].tallied);
        EXPECT_EQ (gStages[stage].bossType, bossOfLevel (level));
    }
}

INSTANTIATE_TEST_SUITE_P (Courses, SampleCourseTest, ::testing::Values (COURSE_ARCADE, COURSE_EX));

}
