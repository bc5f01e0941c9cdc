// The end-of-stage tally: its bonuses, its timeline tick by tick, its frames
// read back through the font, the skip, and where each kind of run goes next.
#include <allegro.h>
#include <aldumb.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "common/things.h"
#include "common/timing.h"
#include "frontend/front_end.h"
#include "frontend/screen_loop.h"
#include "frontend/tally.h"
#include "services/input.h"
#include "services/music.h"
#include "services/sound.h"
#include "services/ticks.h"
#include "session/hud.h"
#include "session/level_upkeep.h"
#include "session/map_layers.h"
#include "session/player.h"
#include "tests/session/level_fixture.h"
#include "tests/support/picture_text.h"
#include "tests/support/pictures.h"

namespace {

// Allegro counts 1,193,181 timer units to the second, so 60 ticks a second is 19,886 units after
// integer division.
constexpr long UNITS_AT_60 = 1193181 / 60;
constexpr int EXTRA_LIFE_SOUND = 12;
constexpr int COUNT_SOUND = 6;

std::vector<long> gTimerUnits;
std::vector<int> gSoundsPlayed;   // sample slots, in order
int gCountSoundFrequency;
int gSkipAtTurn;                  // the idle turn at which fire goes down, -1 never
int gIdleTurns;

void recordTimer (void (*) (), long units)
{
    gTimerUnits.push_back (units);
}

// Turns the sample pointer back into its slot number, so that tests can name sounds by slot. The
// frequency is kept for the count sound alone, and the 0 returned stands for a voice number.
int recordSample (const SAMPLE *sample, int, int pan, int frequency, int)
{
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
        if (gSamples[slot] == sample)
        {
            gSoundsPlayed.push_back (slot);
            EXPECT_EQ (pan, PAN_CENTRE);
            if (slot == COUNT_SOUND)
                gCountSoundFrequency = frequency;
        }
    return 0;
}

// Also installed as gWaitTurnHook, so whatever runs that hook finds the keys and mouse buttons up
// afterwards.
void releaseAll ()
{
    for (int code = 0; code < KEY_MAX; code++)
        key[code] = 0;
    mouse_b = 0;
}

// Stands in for the timer: one tick for each idle turn gives the loop one step to run. The turn
// number is compared before it grows, so a gSkipAtTurn of 0 presses fire in the very first turn,
// ahead of the first step.
void idleTurn ()
{
    gTimerTicks = gTimerTicks + 1;
    if (gIdleTurns++ == gSkipAtTurn)
        key[gKeyBindings[CONTROL_FIRE]] = 1;
}

// The wipe gets its own tick source so that its waiting neither adds to gIdleTurns nor presses
// fire.
void raiseTick ()
{
    gTimerTicks = gTimerTicks + 1;
}

// Sets up a level archive, buffers, hooks and a plain run: Medium skill, first stage, all 10
// enemies destroyed and the perfect bonus lost. That leaves 500,000 to count, the amount several
// tests below rely on. Tests change just the globals they care about before calling
// setUpLevelTally.
class TallyTest : public ::testing::Test, protected LevelFixture
{
protected:
    void SetUp () override
    {
        addPicture ("system/endlevel.png", makeBitmap (280, 150, 33).get ());
        addPicture ("system/endlevel2.png", makeBitmap (280, 12, 34).get ());
        addLevel (FIXTURE_LEVEL, {});
        openArchive ();
        // The whole table is saved, since the next line changes a word of entry 0 so that the
        // extra-life sound uses a slot this fixture fills.
        std::memcpy (mSavedPlayDefs, gPlayDefs, sizeof gPlayDefs);
        gPlayDefs[0].words[7] = EXTRA_LIFE_SOUND;
        mSavedSheet = gFontSheet;
        gFontSheet = sampleFontSheet ();
        gBackBuffer = create_bitmap_ex (8, 280, 300);
        gLayerTemp = create_bitmap_ex (8, 280, 300);
        gSidebar = create_bitmap_ex (8, 60, 300);
        // recordSample finds a slot by comparing pointers, so both sounds need real samples of
        // their own.
        for (int slot : { EXTRA_LIFE_SOUND, COUNT_SOUND })
            gSamples[slot] = create_sample (8, 0, 11025, 16);
        // The values must stand in the order of the members of Hooks. The last three have the same
        // type, so swapping them would still compile and TearDown would restore the wrong hooks.
        mSavedHooks = { gInstallTimerHook, gPlaySampleHook, gFrontEndIdleHook, gWipeWaitHook, gWaitTurnHook };
        gInstallTimerHook = recordTimer;
        gPlaySampleHook = recordSample;
        gFrontEndIdleHook = idleTurn;
        gWipeWaitHook = raiseTick;
        gWaitTurnHook = releaseAll;
        gTimerUnits.clear ();
        gSoundsPlayed.clear ();
        gSkipAtTurn = -1;
        gIdleTurns = 0;
        mMusicDisabled = gMusicDisabled;
        gMusicDisabled = 1;
        gSoundVolume = 200;
        gControlType = CONTROL_TYPE_KEYBOARD;
        for (int control = 0; control < CONTROL_COUNT; control++)
            gKeyBindings[control] = DEFAULT_KEY_BINDINGS[control];
        releaseAll ();
        clearSoundCooldowns ();
        gScreenMode = 0;
        gFps = 60;
        // Differs from gFps on purpose, so that a rate of 60 seen later must have been recorded by
        // the code under test.
        gInstalledRate = 40;
        gSkill = 3;
        gGameMode = GAME_MODE_ORIGINAL;
        gCourse = 0;
        gStageIndex = 0;
        gSingleLevelRun = 0;
        gBossRush = 0;
        gDemoPlayback = 0;
        gDemoRecordState = 0;
        gLevelState = 0;
        gEnemiesSpawned = 10;
        gEnemiesDestroyed = 10;
        gPerfectBroken = 1;
        gLives = 3;
        gShieldStock = 2;
        gScore = 0;
        gFinalEndState = 0;
        // Each stage points at the one level in the archive, so moving on to any stage has
        // something to load.
        for (int &level : gStageLevels)
            level = FIXTURE_LEVEL;
        gTimerTicks = 0;
        gDrawPending = 0;
    }

    void TearDown () override
    {
        releaseAll ();
        releaseTileLayers ();
        std::memcpy (gPlayDefs, mSavedPlayDefs, sizeof gPlayDefs);
        gInstallTimerHook = mSavedHooks.timer;
        gPlaySampleHook = mSavedHooks.sample;
        gFrontEndIdleHook = mSavedHooks.idle;
        gWipeWaitHook = mSavedHooks.wipe;
        gWaitTurnHook = mSavedHooks.turn;
        gMusicDisabled = mMusicDisabled;
        for (int slot : { EXTRA_LIFE_SOUND, COUNT_SOUND })
        {
            destroy_sample (gSamples[slot]);
            gSamples[slot] = nullptr;
        }
        for (BITMAP **bitmap : { &gBackBuffer, &gLayerTemp, &gSidebar })
        {
            destroy_bitmap (*bitmap);
            *bitmap = nullptr;
        }
        gFontSheet = mSavedSheet;
        gTimerTicks = 0;
        gDrawPending = 0;
        gScreenRequest = SCREEN_NONE;
        gDemoPlayback = 0;
        gGameCompleted = 0;
    }

    // One timer tick through the front end's own loop step.
    static int tick ()
    {
        // Assigned, not added: a step that leaves the screen keeps its tick, and adding to that
        // one would make the next call run two steps.
        gTimerTicks = 1;
        return runPendingSteps (stepLevelTally);
    }

    static std::string line (int y, int row)
    {
        return withoutTrailingSpaces (readMaskedText (gBackBuffer, gFontSheet, 13, y, 31, row));
    }

    struct Hooks
    {
        void (*timer) (void (*) (), long);
        int (*sample) (const SAMPLE *, int, int, int, int);
        void (*idle) ();
        void (*wipe) ();
        void (*turn) ();
    };
    Hooks mSavedHooks {};
    PlayDef mSavedPlayDefs[MAX_PLAY_DEFS];
    BITMAP *mSavedSheet = nullptr;
    int mMusicDisabled = 0;
};

TEST_F (TallyTest, theBonusesFollowSkillLivesStageAndRun)
{
    struct Case
    {
        const char *name;
        int skill, stage, single, bossRush, spawned, destroyed, perfectBroken, lives;
        int64_t destruction, perfect, completion;
        int base, spread;
        int destroyedAfter;
    };
    // The destruction values fit 50,000 x (3 x skill + 1) x destroyed / spawned: at skill 5 that
    // is 50,000 x 16 = 800,000, and 10 of 30 at skill 3 gives 500,000 / 3, cut to 166,666. The
    // perfect bonus equals it when nothing broke it. Completion appears on the fifth stage of a
    // normal course and matches 950,000 x 3 lives in the Master row.
    const Case cases[] = {
        { "nothing spawned, nothing destroyed", 3, 0, 0, 0, 0, 0, 1, 3, 0, 0, 0, 2100, 1000, 0 },
        { "more destroyed than spawned", 3, 0, 0, 0, 0, 5, 1, 3, 500000, 0, 0, 2100, 1000, 1 },
        { "Expert, stage 2, all destroyed", 5, 1, 0, 0, 40, 40, 0, 3, 800000, 800000, 0, 2100, 1000, 40 },
        { "a third destroyed", 3, 1, 0, 0, 30, 10, 1, 3, 166666, 0, 0, 2100, 1000, 10 },
        { "Master, fifth stage, 3 lives", 6, 4, 0, 0, 10, 10, 1, 3, 950000, 0, 2850000, 12000, 100000, 10 },
        { "fifth stage of a single-level run", 6, 4, 1, 0, 10, 10, 1, 3, 950000, 0, 0, 2100, 1000, 10 },
        { "fifth stage of a boss rush", 6, 4, 0, 1, 10, 10, 1, 3, 950000, 0, 0, 2100, 1000, 10 },
        // A skill from a damaged demo header: no bonus overflows, none is negative.
        { "huge skill", 1000000000, 4, 0, 0, 10, 10, 0, 100, SCORE_CAP, SCORE_CAP, SCORE_CAP, 12000, 100000, 10 },
        { "negative skill", -5, 4, 0, 0, 10, 10, 0, 3, 0, 0, 0, 12000, 100000, 10 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.name);
        gSkill = c.skill;
        gStageIndex = c.stage;
        gSingleLevelRun = c.single;
        gBossRush = c.bossRush;
        gEnemiesSpawned = c.spawned;
        gEnemiesDestroyed = c.destroyed;
        gPerfectBroken = c.perfectBroken;
        gLives = c.lives;
        setUpLevelTally ();
        EXPECT_EQ (gLevelTally.destruction, c.destruction);
        EXPECT_EQ (gLevelTally.perfect, c.perfect);
        EXPECT_EQ (gLevelTally.completion, c.completion);
        // The sum is not capped itself: the huge-skill row expects three times SCORE_CAP here. The
        // cap applies when the rest is added to the score, which is why these fields are compared
        // as 64-bit values.
        EXPECT_EQ (gLevelTally.rest, c.destruction + c.perfect + c.completion);
        EXPECT_EQ (gLevelTally.countBase, c.base);
        EXPECT_EQ (gLevelTally.countSpread, c.spread);
        EXPECT_EQ (gEnemiesDestroyed, c.destroyedAfter);
        // A spawn count of 0 becomes 1, which keeps the division defined. With 5 destroyed and 0
        // spawned, the destroyed count is cut to 1 as well, giving a full 1/1 share.
        EXPECT_EQ (gEnemiesSpawned, c.spawned ? c.spawned : 1);
    }
}

TEST_F (TallyTest, theThirdStageGivesALifeAndEveryTallyButTheBossRushsAShield)
{
    struct Case
    {
        int stage, single, bossRush, mode, lives, shields;
        int livesAfter, shieldsAfter, lifeSounds;
    };
    // Stages count from 0, so 2 is the third. At 100 lives the count stays at 100 but the sound
    // still plays, and 5 shields stay 5. A single-level run gets the shield without the life, a
    // boss rush the life without the shield, and in GAME_MODE_DOOM the stock of 4 drops to 0.
    const Case cases[] = {
        { 2, 0, 0, GAME_MODE_ORIGINAL, 3, 2, 4, 3, 1 }, { 2, 0, 0, GAME_MODE_ORIGINAL, 100, 5, 100, 5, 1 },
        { 2, 1, 0, GAME_MODE_ORIGINAL, 3, 2, 3, 3, 0 }, { 2, 0, 1, GAME_MODE_ORIGINAL, 3, 2, 4, 2, 1 },
        { 1, 0, 0, GAME_MODE_DOOM, 3, 4, 3, 0, 0 },     { 3, 0, 0, GAME_MODE_RANK, 3, 0, 3, 1, 0 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "stage " << c.stage << " lives " << c.lives << " mode " << c.mode);
        gStageIndex = c.stage;
        gSingleLevelRun = c.single;
        gBossRush = c.bossRush;
        gGameMode = c.mode;
        gLives = c.lives;
        gShieldStock = c.shields;
        gSoundsPlayed.clear ();
        // Without this, the cooldown left by one row could silence the life sound of the next and
        // spoil its count.
        clearSoundCooldowns ();
        setUpLevelTally ();
        EXPECT_EQ (gLives, c.livesAfter);
        EXPECT_EQ (gShieldStock, c.shieldsAfter);
        EXPECT_EQ ((int) gSoundsPlayed.size (), c.lifeSounds);
    }
}

// Decided once at the stage start and the tally alike: the timer runs at
// gFps and gInstalledRate says so, so Simulate Lag reinstalls its own rate.
TEST_F (TallyTest, theSetUpInstallsTheTimerAtGFpsAndRecordsTheRate)
{
    gInstalledRate = 40;
    setUpLevelTally ();
    // The set-up installs the timer twice, both times at the same rate; the test of whole runs
    // below counts on these two entries.
    EXPECT_EQ (gTimerUnits, (std::vector<long> { UNITS_AT_60, UNITS_AT_60 }));
    EXPECT_EQ (gInstalledRate, 60);
    EXPECT_EQ (gFps, 60);
    EXPECT_EQ (gFrameCounter, 0u);
    EXPECT_EQ (gTimerTicks, 0);
}

// Expert, stage 2: 1,600,000 shown for 139 ticks, counted at 2,100 to
// 3,099 a tick, then 140 more ticks before the end.
TEST_F (TallyTest, theTimelineShowsCountsAndWaits)
{
    gSkill = 5;
    gStageIndex = 1;
    gPerfectBroken = 0;
    gScore = 1000;
    setUpLevelTally ();
    gSoundsPlayed.clear ();
    int ticks = 0;
    int countEnd = 0;
    int ended = 0;
    uint32_t score = gScore;
    int countSounds = 0;
    // The limit of 2,000 keeps a tally that never ends from hanging the test; the slowest count
    // expected here finishes by tick 901 and the tally by 1,041.
    while (!ended && ticks < 2000)
    {
        ended = tick ();
        ticks++;
        const uint32_t added = gScore - score;
        score = gScore;
        if (ticks < 140)
            ASSERT_EQ (added, 0u) << ticks;
        else if (!countEnd)
        {
            // Nothing may be lost between the two: what leaves the rest enters the score, so their
            // sum stays at 1,000 + 1,600,000. The tick that empties the rest is exempt from the
            // range below, as it adds whatever remains, which may be under 2,100.
            ASSERT_EQ (gScore + gLevelTally.rest, 1601000u) << ticks;
            if (gLevelTally.rest == 0)
                countEnd = ticks;
            else
            {
                ASSERT_GE (added, 2100u) << ticks;
                ASSERT_LE (added, 3099u) << ticks;
            }
            // One count sound is expected on every fourth tick of the count, the tick that
            // finishes it included.
            countSounds += ticks % 4 == 0;
        }
        else
            ASSERT_EQ (added, 0u) << ticks;
    }
    ASSERT_TRUE (ended);
    EXPECT_EQ (gScore, 1601000u);
    // The count starts on tick 140. At 3,099 a tick it needs 517 ticks and ends on 656, one above
    // the lower bound of 655; at 2,100 a tick it needs 762 and ends on 901, exactly the upper
    // bound.
    EXPECT_GE (countEnd, 140 + 1600000 / 3099 - 1);
    EXPECT_LE (countEnd, 140 + 1600000 / 2100);
    EXPECT_EQ (ticks, countEnd + 140) << "the totals stay 140 ticks after the count";
    EXPECT_EQ (gFrameCounter, (uint32_t) ticks - 1) << "the ending tick is not counted";
    EXPECT_EQ ((int) gSoundsPlayed.size (), countSounds);
    EXPECT_EQ (gCountSoundFrequency, 1000);
    EXPECT_EQ (gTimerTicks, 1) << "the ending tick is left for the wipe";
}

TEST_F (TallyTest, aTallyWithNothingToCountEndsOnItsHundredFortiethTick)
{
    // With no enemy destroyed, the perfect bonus lost and the first stage giving no completion
    // bonus, all three parts are 0 and the count is passed over.
    gEnemiesDestroyed = 0;
    setUpLevelTally ();
    ASSERT_EQ (gLevelTally.rest, 0);
    for (int n = 1; n < 140; n++)
        ASSERT_EQ (tick (), 0) << n;
    EXPECT_EQ (tick (), 1);
    EXPECT_EQ (gScore, 0u);
}

TEST_F (TallyTest, theStripsScrollBothWaysAndWrapAt280)
{
    setUpLevelTally ();
    tick ();
    EXPECT_EQ (gLevelTally.topStrip, 1);
    EXPECT_EQ (gLevelTally.bottomStrip, 280);
    // The top strip runs 0 to 279 and the bottom one 280 down to 1, so they wrap one tick apart,
    // on ticks 280 and 281. The tally is still counting then: 142 counting ticks take at most
    // 440,058 of the 500,000.
    for (int n = 2; n <= 280; n++)
        tick ();
    EXPECT_EQ (gLevelTally.topStrip, 0);
    EXPECT_EQ (gLevelTally.bottomStrip, 1);
    tick ();
    EXPECT_EQ (gLevelTally.bottomStrip, 280);
}

TEST_F (TallyTest, aSkipAddsTheRestAtOnceUpToTheCap)
{
    struct Case
    {
        const char *how;
        int skipTick;
        uint32_t scoreBefore;
        uint32_t scoreAfter;
    };
    // 3 x (10/10) x 50,000 x 10 = 500,000 to count at Medium.
    const Case cases[] = {
        { "fire", 1, 0, 500000 },         { "mouse", 50, 7, 500007 },
        { "esc", 150, 0, 500000 },        { "enter", 141, 0, 500000 },
        { "fire", 5, SCORE_CAP - 10, SCORE_CAP },
    };
    // The skip ticks cover both phases: 1, 5 and 50 fall before the count, 141 and 150 within it.
    // A skip during the count adds just what is left, so the final score is the same either way.
    // In the last row, 10 below the cap plus 500,000 has to stop at the cap.
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.how << " at " << c.skipTick);
        gScore = c.scoreBefore;
        setUpLevelTally ();
        ASSERT_EQ (gLevelTally.rest, 500000);
        int ended = 0;
        for (int n = 1; n < c.skipTick; n++)
            ASSERT_EQ (tick (), 0);
        const std::string how = c.how;
        if (how == "fire")
            key[gKeyBindings[CONTROL_FIRE]] = 1;
        else if (how == "mouse")
            mouse_b = 1;
        else
            key[how == "esc" ? KEY_ESC : KEY_ENTER] = 1;
        ended = tick ();
        // Input still held here would skip the next row's tally on its first tick.
        releaseAll ();
        EXPECT_EQ (ended, 1);
        EXPECT_EQ (gScore, c.scoreAfter);
        EXPECT_EQ (gLevelTally.rest, 0);
    }
}

TEST_F (TallyTest, aCountNearTheCapStopsAtIt)
{
    gScore = SCORE_CAP - 100;
    setUpLevelTally ();
    // Only 100 points fit below the cap while a counting tick takes at least 2,100, so the very
    // first one would overshoot. The body checks the ticks that go on; the ending tick is covered
    // by the check after the loop.
    while (!tick ())
        ASSERT_LE (gScore, SCORE_CAP);
    EXPECT_EQ (gScore, SCORE_CAP);
}

TEST_F (TallyTest, theFrameShowsTheBonusesTheRestAndTheScore)
{
    struct Case
    {
        int skill, stage;
        std::vector<std::string> lines;   // y 187 to 235 in eights, then 259
    };
    // Without a completion bonus the total moves up, from y 235 to 219, and the two lines below it
    // must read empty. In the second row the total is 950,000 + 950,000 + 2,850,000 = 4,750,000.
    const Case cases[] = {
        { 5, 1, { "Destruction : 800000", "              +", "Perfect     : 800000", "              =",
                  "Total       : 1600000", "", "", "Score       : 1000" } },
        { 6, 4, { "Destruction : 950000", "              +", "Perfect     : 950000", "              +",
                  "Completion  : 2850000", "              =", "Total       : 4750000", "Score       : 1000" } },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.stage);
        gSkill = c.skill;
        gStageIndex = c.stage;
        gPerfectBroken = 0;
        gScore = 1000;
        setUpLevelTally ();
        tick ();
        drawLevelTallyFrame ();
        const int ys[] = { 187, 195, 203, 211, 219, 227, 235, 259 };
        for (int i = 0; i < 8; i++)
        {
            // Lines without a colon are the plus and equals signs, drawn in colour variant 64; the
            // captions use variant 0. Reading with the wrong variant would not find the text.
            // Empty lines take the sign variant too.
            const bool sign = c.lines[i].find (':') == std::string::npos;
            EXPECT_EQ (line (ys[i], sign ? 64 : 0), c.lines[i]) << ys[i];
        }
        // The sampled pixels alternate with the tick: 41 after the first and 15 after the second,
        // so the frame has to be drawn again after each tick.
        EXPECT_EQ (getpixel (gBackBuffer, 12, 186), 41) << "odd tick";
        EXPECT_EQ (getpixel (gBackBuffer, 100, 15), 41);
        EXPECT_EQ (getpixel (gBackBuffer, 100, 285), 41);
        tick ();
        drawLevelTallyFrame ();
        EXPECT_EQ (getpixel (gBackBuffer, 267, 272), 15) << "even tick";
    }

    // While counting the total shown is what is left, and the score grows.
    gSkill = 5;
    // The perfect bonus is still on from the loop above, so 1,600,000 are to be counted. By tick
    // 150 the count has run 11 ticks and taken at most 34,089, which leaves both numbers changing.
    // The second stage has no completion line, so the total is read at y 219.
    gStageIndex = 1;
    gScore = 0;
    setUpLevelTally ();
    for (int n = 0; n < 150; n++)
        tick ();
    drawLevelTallyFrame ();
    EXPECT_EQ (line (219, 0), "Total       : " + std::to_string (gLevelTally.rest));
    EXPECT_EQ (line (259, 0), "Score       : " + std::to_string (gScore));
    EXPECT_GT (gScore, 0u);
}

// The whole tally on the front end's loop, skipped by fire at its first tick,
// then where the run goes.
TEST_F (TallyTest, eachRunGoesOnOrLeavesByItsKindPlaybackAndStage)
{
    struct Case
    {
        const char *run;   // "single", "course", "boss"
        int playback, stage;
        ScreenRequest next;
        int stageAfter;
        bool started;      // the next stage was started
    };
    // The stage index moves on first, and then the run's end is judged. A course ends when it
    // reaches 5, a boss rush when it reaches 10, and its index is then set to 8, even from 15.
    // Playback changes where an ended run leads, to the menu, but not whether a run goes on. A
    // course at -3 moves to -2 and leaves for the menu without starting a stage.
    const Case cases[] = {
        { "single", 0, 3, SCREEN_LEVEL_SELECT_AFTER_GAME, 3, false },
        { "single", 1, 3, SCREEN_MAIN_MENU, 3, false },
        { "course", 0, 0, SCREEN_NONE, 1, true },
        { "course", 1, 3, SCREEN_NONE, 4, true },
        { "course", 0, 4, SCREEN_HIGH_SCORE_ENTRY, 5, false },
        { "course", 1, 4, SCREEN_MAIN_MENU, 5, false },
        { "course", 0, -3, SCREEN_MAIN_MENU, -2, false },
        { "boss", 0, 0, SCREEN_NONE, 1, true },
        { "boss", 1, 8, SCREEN_NONE, 9, true },
        { "boss", 0, 9, SCREEN_LEVEL_SELECT_AFTER_GAME, 8, false },
        { "boss", 1, 9, SCREEN_MAIN_MENU, 8, false },
        { "boss", 0, 15, SCREEN_LEVEL_SELECT_AFTER_GAME, 8, false },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.run << " playback " << c.playback << " stage " << c.stage);
        const std::string run = c.run;
        gSingleLevelRun = run == "single";
        gBossRush = run == "boss";
        gDemoPlayback = c.playback;
        gStageIndex = c.stage;
        gLevelState = 0;
        // No level has been loaded as far as the check below can tell, so finding FIXTURE_LEVEL
        // here afterwards means that a stage was started in this row.
        gLevelId = -1;
        gGameCompleted = 0;
        gInputUp = 1;
        gTimerUnits.clear ();
        gIdleTurns = 0;
        // Fire goes down in the first idle turn, so the tally ends on its first step. gIdleTurns
        // has to be back at 0 for that, as the turn number must match exactly.
        gSkipAtTurn = 0;
        const ScreenRequest next = runLevelTally ();
        releaseAll ();
        EXPECT_EQ (next, c.next);
        EXPECT_EQ (gStageIndex, c.stageAfter);
        EXPECT_EQ (gLevelId == FIXTURE_LEVEL, c.started);
        if (c.started)
        {
            EXPECT_EQ (gInputUp, 0) << "the control flags are cleared";
            EXPECT_EQ (gTimerTicks, 0);
            // Two of the entries come from the tally's own set-up; the third is installed on the
            // way into the next stage, at the same rate.
            EXPECT_EQ (gTimerUnits, (std::vector<long> { UNITS_AT_60, UNITS_AT_60, UNITS_AT_60 }));
            EXPECT_EQ (gInstalledRate, 60);
        }
        else if (run == "course" && c.stage == 4)
            EXPECT_EQ (gGameCompleted, 1) << "the ending ran after the wipe";
        else
        {
            // The middle of the 280 x 300 buffer, the last place a closing wipe could leave
            // uncovered if it stopped early.
            EXPECT_EQ (getpixel (gBackBuffer, 140, 150), 0) << "the wipe closed the frame";
        }
    }
}

// Installed as the front end does, the tally runs from within the step
// whose stage-end transition ran out and the next stage goes on.
TEST_F (TallyTest, theUpkeepHandsTheStageEndToTheTallyAndTheStepGoesOn)
{
    ScreenRequest (*const savedTally) () = gLevelTallyHook;
    gLevelTallyHook = runLevelTally;
    gSkipAtTurn = 0;
    gTransitionType = TRANSITION_STAGE_END;
    // Already at its end, so a single updateLevel call runs the transition out and the tally, the
    // move to the next stage and its opening transition all happen inside that call.
    gTransition = TRANSITION_END;
    gScreenRequest = SCREEN_NONE;
    gLevelId = -1;
    updateLevel ();
    gLevelTallyHook = savedTally;
    EXPECT_EQ (gScreenRequest, SCREEN_NONE);
    EXPECT_EQ (gStageIndex, 1);
    EXPECT_EQ (gLevelId, FIXTURE_LEVEL);
    EXPECT_EQ (gTransitionType, TRANSITION_STAGE_START);
    EXPECT_EQ (gTransition, TRANSITION_START);
}

// Whether the next stage starts when the stage-end transition runs out with
// the ship destroyed: with lives left it starts, the ship whole, and its
// first step costs nothing; with the game ending no tally runs at all.
TEST_F (TallyTest, aShipDestroyedAsTheStageEndRunsOutStartsTheNextStageOnlyWithLivesLeft)
{
    struct Case
    {
        int lives, levelState;
        bool started;
    };
    // The rows with 0 lives use three different level states, and in each the state must come back
    // unchanged. The rows with lives left show that neither a state of 40 nor one of 99 keeps the
    // next stage from starting.
    const Case cases[] = {
        { 2, 40, true }, { 100, 99, true }, { 0, 40, false }, { 0, -50, false }, { 0, LEVEL_STATE_CONTINUE, false },
    };
    ScreenRequest (*const savedTally) () = gLevelTallyHook;
    gLevelTallyHook = runLevelTally;
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "lives " << c.lives << " level state " << c.levelState);
        gIdleTurns = 0;
        gSkipAtTurn = 0;
        gStageIndex = 0;
        gLevelId = -1;
        gLives = c.lives;
        // A ship with armour -1 and the destroyed state would cost a life if either were carried
        // over into the new stage.
        gPlayerArmour = -1;
        gPlayerState = PLAYER_DESTROYED;
        gLevelState = c.levelState;
        gPerfectBroken = 1;
        gTransitionType = TRANSITION_STAGE_END;
        gTransition = TRANSITION_END;
        gScreenRequest = SCREEN_NONE;
        updateLevel ();
        releaseAll ();
        EXPECT_EQ (gScreenRequest, SCREEN_NONE);
        EXPECT_EQ (gLevelId == FIXTURE_LEVEL, c.started);
        EXPECT_EQ (gStageIndex, c.started ? 1 : 0);
        if (!c.started)
        {
            // The front-end idle hook is what raises this count, so 0 shows that the tally's loop
            // never took a turn.
            EXPECT_EQ (gIdleTurns, 0) << "no tally ran";
            EXPECT_EQ (gLevelState, c.levelState);
            continue;
        }
        EXPECT_EQ (gPlayerArmour, PLAYER_FULL_ARMOUR);
        // The first player step of the new stage. It is run here because a leftover wreck would be
        // charged in this step, not in updateLevel, so the life count is compared after it.
        updatePlayer ();
        EXPECT_EQ (gLives, c.lives) << "no second life lost";
        EXPECT_EQ (gPlayerState, PLAYER_LEVEL);
        EXPECT_EQ (gLevelState, 0);
        EXPECT_EQ (gPerfectBroken, 0);
    }
    gLevelTallyHook = savedTally;
}

long gTuneLength;
int gTunesStarted;

// Takes the place of the music stream: it notes the module's length, by which the test recognises
// the tune, and returns null so that nothing is played.
AL_DUH_PLAYER *recordTune (DUH *duh, int, long, float, long, int)
{
    gTuneLength = duh_get_length (duh);
    gTunesStarted++;
    return nullptr;
}

// "mod/endlevel2.xm" starts on the 220th tick, unless the stage timed out
// (its own tune then plays on).
TEST_F (TallyTest, theTallyTuneStartsOnTick220UnlessTheStageTimedOut)
{
    AL_DUH_PLAYER *(*const savedStream) (DUH *, int, long, float, long, int) = gStartMusicStreamHook;
    const int savedVolume = gMusicVolume;
    gStartMusicStreamHook = recordTune;
    gMusicDisabled = 0;
    gMusicVolume = 100;
    // Loaded separately, just to learn the length to compare with; the test owns this copy and
    // unloads it at the end.
    DUH *tune = readMusicModule ("mod/endlevel2.xm");
    ASSERT_NE (tune, nullptr);
    for (int finalEnd : { 0, FINAL_END_TIMED_OUT, FINAL_END_CLOSED })
    {
        SCOPED_TRACE (finalEnd);
        gFinalEndState = finalEnd;
        gTunesStarted = 0;
        // No tune can have this length, so it remains when none was started.
        gTuneLength = -1;
        setUpLevelTally ();
        ASSERT_GT (gLevelTally.rest, 0);
        // The tune comes while points are still being counted: 500,000 at no more than 3,099 a
        // tick takes 162 ticks, so the count cannot finish before tick 301.
        for (int n = 1; n < 220; n++)
            ASSERT_EQ (tick (), 0) << n;
        EXPECT_EQ (gTunesStarted, 0);
        ASSERT_EQ (tick (), 0);
        const bool plays = finalEnd != FINAL_END_TIMED_OUT;
        EXPECT_EQ (gTunesStarted, plays ? 1 : 0);
        EXPECT_EQ (gTuneLength, plays ? duh_get_length (tune) : -1);
        // Still well inside the tally, at tick 320 against an end no earlier than 441, so a tune
        // started a second time would be noticed.
        for (int n = 0; n < 100; n++)
            tick ();
        EXPECT_EQ (gTunesStarted, plays ? 1 : 0) << "once";
    }
    unload_duh (tune);
    gStartMusicStreamHook = savedStream;
    gMusicVolume = savedVolume;
}

}

namespace {

// The tally the front end runs after a step (the hook not installed) goes on
// with the game when it has started the next stage.
TEST_F (TallyTest, theFrontEndsTallyScreenLeadsBackIntoPlay)
{
    gSkipAtTurn = 0;
    EXPECT_EQ (runScreen (SCREEN_TALLY), SCREEN_PLAY);
    EXPECT_EQ (gStageIndex, 1);
    // Back to 0 so that the second tally also meets gSkipAtTurn in its first idle turn. At stage
    // index 4 the course is finished, so the same screen now leads to the high score entry instead
    // of play.
    gIdleTurns = 0;
    gStageIndex = 4;
    EXPECT_EQ (runScreen (SCREEN_TALLY), SCREEN_HIGH_SCORE_ENTRY);
}

}
