// The sample stages played headless at Medium as a new game, the way a player
// meets them: what the waves, the items, the terrain and the bosses do to a
// ship that holds fire, sits still or flies into a post, measured step by step
// on the real archive.
#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

#include "common/controls.h"
#include "common/definitions.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "common/timing.h"
#include "frontend/screen_loop.h"
#include "frontend/tally.h"
#include "services/input.h"
#include "services/ticks.h"
#include "session/headless_runner.h"
#include "session/level_upkeep.h"
#include "session/new_game.h"
#include "tests/session/sample_game.h"

namespace {

constexpr int LEVEL_A = 0;
constexpr int LEVEL_B = 1;
constexpr int STEPS_A_SECOND = 60;
constexpr int MOST_STEPS = 20000;         // every stage ends well before
constexpr int ENDLESS_LIVES = 100;        // never counted down
constexpr int COUNTED_LIVES = 50;
constexpr int SHIP_WIDTH = 24;
constexpr int WARDEN = 75;
constexpr float WARDEN_HIT_POINTS = 400;
constexpr int WARDEN_CHAIN_STOPS[] = { 60, 61, 63 };   // its shot records between its steps
constexpr int WARDEN_BULLETS[] = { 60, 61, 63 };       // small (61, 63), big (60) and needles (62)
constexpr int WRECK_BLAST = 12;           // the wreck's terrain explosion record
constexpr int32_t UNTOUCHED_DEPTH = 12345;
constexpr int POST_CENTRE_X = 90;         // world x of the left post's middle (column 4 of 20-pixel cells)
constexpr int TERRAIN_COST = 2;           // armour a step in a solid cell takes
constexpr int PICKUP_KINDS = 5;           // small, big, stage, shield, score
constexpr int COURSE_LENGTH = 5;
// Craft and hornets, then drones and darts, then the strangler bloom, its petal pods and spore pods.
const std::set<int> LEVEL_B_WAVES[] = { { 70, 85 }, { 72, 79 }, { 98, 99, 102 } };
constexpr uint8_t FIRE = 1 << CONTROL_FIRE;

int gTallies;

ScreenRequest countTally ()
{
    gTallies++;
    return SCREEN_MAIN_MENU;
}

bool alive (const Thing &thing)
{
    return thing.state >= 0 && thing.tdef;
}

bool isEnemy (const Thing &thing)
{
    return alive (thing) && thing.tdef->collisionClass == 1 && thing.tdef->hittable && !thing.tdef->enemyBullet
           && thing.tdef->pickupEvent == 0;
}

int enemyBullets ()
{
    int n = 0;
    for (const Thing &thing : gThings)
        n += alive (thing) && thing.tdef->enemyBullet;
    return n;
}

// An enemy bullet whose centre is within `range` pixels of the ship's.
bool bulletNearShip (float range)
{
    for (const Thing &thing : gThings)
        if (alive (thing) && thing.tdef->enemyBullet
            && std::hypot (thing.x + thing.halfWidth - gPlayerX - 12, thing.y + thing.halfHeight - gPlayerY - 16) < range)
            return true;
    return false;
}

const Thing *warden ()
{
    for (const Thing &thing : gThings)
        if (alive (thing) && thing.type == WARDEN)
            return &thing;
    return nullptr;
}

// What the step before left, for the looks at what the step changed.
struct Before
{
    int step;
    int lives;
    int armour;
    uint32_t score;
    int playerState;
};

class SamplePlayTest : public SampleGameTest
{
protected:
    void SetUp () override
    {
        mSavedTally = gLevelTallyHook;
        gLevelTallyHook = countTally;
        setUpArcadeNewGame ();
    }

    void TearDown () override
    {
        gLevelTallyHook = mSavedTally;
        releaseAllKeys ();
    }

    // A new game on `level` with `lives`, control (step) each step, look
    // after each step, to the tally, another screen, `steps` or a look that
    // says stop. Returns the steps run.
    int play (int level, int lives, int steps, const std::function<uint8_t (int)> &control,
              const std::function<bool (const Before &)> &look)
    {
        gTallies = 0;
        startHeadlessLevel (level);
        gLives = lives;
        // Marks the wreck's blast: the game rewrites its depth when it goes off on the terrain.
        gExpDefs[WRECK_BLAST].offsetZ = UNTOUCHED_DEPTH;
        for (int step = 0; step < steps; step++)
        {
            const Before before { step, gLives, gPlayerArmour, gScore, gPlayerState };
            const uint8_t byte = control (step);
            if (runHeadlessSteps (&byte, 1, 0, nullptr) != 1)
                return step;
            if (!look (before) || gTallies > 0 || gScreenRequest != SCREEN_NONE)
                return step + 1;
        }
        return steps;
    }

    ScreenRequest (*mSavedTally) () = nullptr;
};

uint8_t holdFire (int)
{
    return FIRE;
}

uint8_t noControls (int)
{
    return 0;
}

// The first enemy over the ship's start column, as a ship that does not fire
// sees it, comes within 10 seconds; a ship holding fire there scores on it.
TEST_F (SamplePlayTest, theOpeningWaveCrossesTheShipsColumnAndFireThereScores)
{
    const float shipLeft = 188;
    int crossing = -1;
    int crossingType = 0;
    play (LEVEL_A, ENDLESS_LIVES, 10 * STEPS_A_SECOND, noControls, [&] (const Before &before) {
        for (const Thing &thing : gThings)
            if (crossing < 0 && isEnemy (thing) && thing.y >= 0 && thing.x < shipLeft + SHIP_WIDTH
                && thing.x + 2 * thing.halfWidth > shipLeft)
            {
                crossing = before.step;
                crossingType = thing.type;
            }
        return crossing < 0;
    });
    int firstScore = -1;
    play (LEVEL_A, ENDLESS_LIVES, 10 * STEPS_A_SECOND, holdFire, [&] (const Before &before) {
        EXPECT_EQ (gPlayerX, shipLeft) << "the ship moved at step " << before.step;
        if (firstScore < 0 && gScore > before.score)
            firstScore = before.step;
        return true;
    });
    printf ("first crossing of the ship's column at step %d (type %d), first points at step %d\n", crossing,
            crossingType, firstScore);
    EXPECT_GE (crossing, 0) << "no enemy over the ship's column in 10 seconds";
    EXPECT_GE (firstScore, 0) << "holding fire scored nothing in 10 seconds";
    EXPECT_GT (gScore, 0u);
}

TEST_F (SamplePlayTest, aimedFireKillsAStillShipThreeTimesInAMinute)
{
    std::vector<int> deaths;
    play (LEVEL_A, COUNTED_LIVES, 70 * STEPS_A_SECOND, noControls, [&] (const Before &before) {
        if (gLives < before.lives)
        {
            EXPECT_TRUE (before.playerState != PLAYER_DESTROYED && gPlayerState == PLAYER_DESTROYED)
                << "a life lost without the ship destroyed at step " << before.step;
            deaths.push_back (before.step);
        }
        return true;
    });
    printf ("a still ship lost %zu lives in 70 seconds:", deaths.size ());
    for (int step : deaths)
        printf (" %d", step);
    printf ("\n");
    ASSERT_GE (deaths.size (), 3u);
    EXPECT_LE (deaths[2], 60 * STEPS_A_SECOND) << "the third loss came later than a minute in";
    EXPECT_GE (deaths[0], 3 * STEPS_A_SECOND) << "lost before the waves could fire";
}

TEST_F (SamplePlayTest, deathsDropEveryPickupKindAndTheCapsuleRunsTheInterlude)
{
    std::set<int> kinds;
    std::vector<int> kindSteps;
    int interludeStart = -1;
    int interludeEnd = -1;
    int enemiesAfterInterlude = 0;
    const int steps = play (LEVEL_A, ENDLESS_LIVES, MOST_STEPS, holdFire, [&] (const Before &before) {
        for (const Thing &thing : gThings)
            if (alive (thing) && thing.tdef->pickupEvent >= 1 && thing.tdef->pickupEvent <= PICKUP_KINDS
                && kinds.insert (thing.tdef->pickupEvent).second)
                kindSteps.push_back (before.step);
        if (interludeStart < 0 && gInterlude > 0)
        {
            interludeStart = before.step;
            EXPECT_TRUE (kinds.count (3)) << "an interlude with no stage capsule seen";
        }
        if (interludeStart >= 0 && interludeEnd < 0 && gInterlude == 0)
            interludeEnd = before.step;
        if (interludeEnd >= 0)
            for (const Thing &thing : gThings)
                enemiesAfterInterlude += isEnemy (thing) && thing.type != 78;
        return true;
    });
    printf ("pickup kinds seen: %zu, at steps", kinds.size ());
    for (int step : kindSteps)
        printf (" %d", step);
    printf ("; interlude from step %d to %d; tally after %d steps\n", interludeStart, interludeEnd, steps);
    EXPECT_EQ ((int) kinds.size (), PICKUP_KINDS);
    ASSERT_GE (interludeStart, 0) << "the stage capsule started no interlude";
    EXPECT_GT (interludeEnd, interludeStart) << "the interlude never ended";
    EXPECT_GT (enemiesAfterInterlude, 0) << "the stage did not go on after the interlude";
    EXPECT_EQ (gTallies, 1);
}

// The ship flies to the left post of the beams and waits there: each pass
// of a post through it costs armour with no bullet near.
TEST_F (SamplePlayTest, solidCellsAtTheShipsDepthCostArmourAndAWreckExplodesOnTheDeck)
{
    int terrainHits = 0;
    int firstHit = -1;
    const auto toThePost = [] (int) {
        const float centre = gPlayerX + 12;
        if (centre > POST_CENTRE_X + 2)
            return (uint8_t) (1 << CONTROL_LEFT);
        if (centre < POST_CENTRE_X - 2)
            return (uint8_t) (1 << CONTROL_RIGHT);
        return (uint8_t) 0;
    };
    play (LEVEL_A, ENDLESS_LIVES, 60 * STEPS_A_SECOND, toThePost, [&] (const Before &before) {
        if (gPlayerArmour == before.armour - TERRAIN_COST && !bulletNearShip (24))
        {
            terrainHits++;
            if (firstHit < 0)
                firstHit = before.step;
        }
        return true;
    });
    printf ("the post cost armour in %d steps, the first at step %d\n", terrainHits, firstHit);
    EXPECT_GT (terrainHits, 0) << "flying into a post cost no armour";

    int blasts = 0;
    int firstBlast = -1;
    play (LEVEL_A, ENDLESS_LIVES, MOST_STEPS, noControls, [&] (const Before &before) {
        if (gExpDefs[WRECK_BLAST].offsetZ != UNTOUCHED_DEPTH)
        {
            blasts++;
            if (firstBlast < 0)
                firstBlast = before.step;
            gExpDefs[WRECK_BLAST].offsetZ = UNTOUCHED_DEPTH;
        }
        return true;
    });
    printf ("wrecks exploding on the terrain: %d, the first at step %d\n", blasts, firstBlast);
    EXPECT_GT (blasts, 0) << "no wreck met an embedded cell";
}

struct WardenWatch
{
    std::set<int> shots;
    std::set<int> bulletTypes;
    float hitPointsBeforeDeath = -1;
    int deathStep = -1;
    int tallyStep = -1;
    int mostBullets = 0;
    int mostParts = 0;
    int partsAtTally = -1;

    // The warden's guns, tail segments, tail end and pods.
    static int parts ()
    {
        int count = 0;
        for (const Thing &thing : gThings)
            if (alive (thing) && thing.type >= 86 && thing.type <= 89)
                count++;
        return count;
    }

    void look (const Before &before)
    {
        const Thing *boss = warden ();
        if (boss && boss->state != STATE_DYING && deathStep < 0)
        {
            mostParts = std::max (mostParts, parts ());
            shots.insert (boss->shot);
            for (const Thing &thing : gThings)
                if (alive (thing) && thing.tdef->enemyBullet && thing.owner == (int) (boss - gThings))
                    bulletTypes.insert (thing.type);
            hitPointsBeforeDeath = boss->hitPoints;
            mostBullets = std::max (mostBullets, enemyBullets ());
        }
        if (boss && boss->state == STATE_DYING && deathStep < 0)
            deathStep = before.step;
        if (gTallies > 0)
        {
            tallyStep = before.step;
            partsAtTally = parts ();
        }
    }
};

// Holding fire under the warden shoots it down; its death row, not the
// script's fall-back, ends the stage. A ship that never fires sees the
// stage end all the same, the warden destroyed by the script.
TEST_F (SamplePlayTest, theWardenFiresItsChainAndIsShotDownItsDeathRowEndingTheStage)
{
    WardenWatch shotDown;
    play (LEVEL_A, ENDLESS_LIVES, MOST_STEPS, holdFire, [&] (const Before &before) {
        shotDown.look (before);
        return true;
    });
    printf ("warden: shot down at step %d (%.2f hit points before), tally at step %d, %d bullets at most\n",
            shotDown.deathStep, shotDown.hitPointsBeforeDeath, shotDown.tallyStep, shotDown.mostBullets);
    // Record 62 goes off in the same call as 61, so no step ends on it: its
    // needles show it fired.
    for (int shot : WARDEN_CHAIN_STOPS)
        EXPECT_TRUE (shotDown.shots.count (shot)) << "the warden's chain never stopped at record " << shot;
    for (int type : WARDEN_BULLETS)
        EXPECT_TRUE (shotDown.bulletTypes.count (type)) << "the warden never fired bullet type " << type;
    ASSERT_GE (shotDown.deathStep, 0) << "the warden never died";
    EXPECT_LT (shotDown.hitPointsBeforeDeath, WARDEN_HIT_POINTS / 10) << "the warden was not shot down";
    ASSERT_GE (shotDown.tallyStep, 0);
    // Two guns, four tail segments, the tail's end and a pod, with the damage
    // states' pods on top; all go with the warden.
    EXPECT_GE (shotDown.mostParts, 8);
    EXPECT_EQ (shotDown.partsAtTally, 0);

    WardenWatch unaimed;
    play (LEVEL_A, ENDLESS_LIVES, MOST_STEPS, noControls, [&] (const Before &before) {
        unaimed.look (before);
        return true;
    });
    printf ("warden unshot: destroyed at step %d (%.2f hit points), tally at step %d\n", unaimed.deathStep,
            unaimed.hitPointsBeforeDeath, unaimed.tallyStep);
    ASSERT_GE (unaimed.deathStep, 0) << "the script never destroyed the warden";
    EXPECT_GT (unaimed.hitPointsBeforeDeath, WARDEN_HIT_POINTS / 2);
    ASSERT_GE (unaimed.tallyStep, 0) << "the stage did not end without aiming";
    EXPECT_EQ (unaimed.partsAtTally, 0);
    // Both ends go through the death row: the same steps from the death to the tally.
    EXPECT_EQ (shotDown.tallyStep - shotDown.deathStep, unaimed.tallyStep - unaimed.deathStep);
    EXPECT_LT (shotDown.tallyStep, unaimed.tallyStep);
}

// Level B's two waves and its boss fire at a ship that shoots back, and the stage ends.
TEST_F (SamplePlayTest, levelBFiresTwoWavesAndEnds)
{
    std::set<int> firingTypes;
    const int steps = play (LEVEL_B, ENDLESS_LIVES, MOST_STEPS, holdFire, [&] (const Before &) {
        for (const Thing &thing : gThings)
            if (alive (thing) && thing.tdef->enemyBullet && thingSlotInRange (thing.owner) && isEnemy (gThings[thing.owner]))
                firingTypes.insert (gThings[thing.owner].type);
        return true;
    });
    printf ("level B: enemy types fired:");
    for (int type : firingTypes)
        printf (" %d", type);
    printf ("; tally after %d steps\n", steps);
    for (const std::set<int> &wave : LEVEL_B_WAVES)
        EXPECT_TRUE (std::any_of (wave.begin (), wave.end (), [&] (int type) { return firingTypes.count (type) > 0; }))
            << "a wave of " << *wave.begin () << " never fired";
    EXPECT_EQ (gTallies, 1) << "level B did not end";
}

// ---- A whole Arcade run through the real tallies ----

int gRealTallies;
std::vector<int> gStageSteps;
int gStageStart;
int gRunStep;

ScreenRequest skipRealTallyByFire ()
{
    gRealTallies++;
    gStageSteps.push_back (gRunStep - gStageStart);
    gStageStart = gRunStep + 1;
    return runTallySkippedByFire ();
}

TEST_F (SamplePlayTest, aWholeArcadeRunHoldingFireReachesTheEnding)
{
    const int savedControlType = gControlType;
    gControlType = CONTROL_TYPE_KEYBOARD;
    gLevelTallyHook = skipRealTallyByFire;
    gRealTallies = 0;
    gGameCompleted = 0;
    gStageSteps.clear ();
    gStageStart = 0;
    std::vector<int> levels;
    startHeadlessLevel (COURSE_STAGE_LEVELS[COURSE_ARCADE][0]);
    gLives = ENDLESS_LIVES;
    levels.push_back (gLevelId);
    for (gRunStep = 0; gRunStep < COURSE_LENGTH * MOST_STEPS; gRunStep++)
    {
        const uint8_t byte = FIRE;
        const int talliesBefore = gRealTallies;
        if (runHeadlessSteps (&byte, 1, 0, nullptr) != 1 || gScreenRequest != SCREEN_NONE)
            break;
        if (gRealTallies > talliesBefore)
            levels.push_back (gLevelId);
    }
    gControlType = savedControlType;
    printf ("Arcade run: %d tallies, steps per stage", gRealTallies);
    for (int steps : gStageSteps)
        printf (" %d", steps);
    printf (", ended at step %d\n", gRunStep);
    EXPECT_EQ (gRealTallies, COURSE_LENGTH);
    EXPECT_EQ (gScreenRequest, SCREEN_HIGH_SCORE_ENTRY) << "the run did not end as after the ending";
    EXPECT_EQ (gGameCompleted, 1) << "the ending ran";
    gGameCompleted = 0;
    EXPECT_EQ (gStageIndex, COURSE_LENGTH);
    EXPECT_EQ ((int) levels.size (), COURSE_LENGTH);
    for (int n = 0; n < COURSE_LENGTH && n < (int) levels.size (); n++)
        EXPECT_EQ (levels[n], COURSE_STAGE_LEVELS[COURSE_ARCADE][n]) << "stage " << n;
}

}
