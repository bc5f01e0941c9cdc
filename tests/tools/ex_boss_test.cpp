// Course EX's first boss, level E's relay serpent, played headless at Medium
// on the sample archive: its parts as they spawn and follow the head, the five
// patterns they fire, the drones its shot launches, its damage states, its
// death in chained bursts and the stage's end.
#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "common/controls.h"
#include "common/definitions.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "session/headless_runner.h"
#include "session/level_upkeep.h"
#include "tests/session/sample_game.h"

namespace {

constexpr int LEVEL_E = 4;
constexpr int MOST_STEPS = 20000;
constexpr int ENDLESS_LIVES = 100;
constexpr uint8_t FIRE = 1 << CONTROL_FIRE;

constexpr int HEAD = 90;
constexpr int SEGMENT = 91;
constexpr int STING = 92;
constexpr int ARM = 93;
constexpr int DRONE = 94;
constexpr int LINK = 95;   // the unseen links between the segments, and the neck
constexpr int NODE = 96;
constexpr int DRONE_SHOT = 93;          // the head's shot whose shrapnel code launches the drones
constexpr int DRONES_A_LAUNCH = 4;
constexpr int SMALL_BULLET = 60;
constexpr int BIG_BULLET = 61;
constexpr int DEBRIS_ACT = 35;          // 963 puts its fan into it
constexpr int STEPS_PER_LINK = 10;      // a segment and the nine links after it
constexpr int SELF_DESTRUCT = 4600;     // steps from the spawn to the script's kill
constexpr int DEATH_TO_TALLY = 411;     // the death row's 240 steps, then the stage end's transition
constexpr int NECK_LINK_MODE = 9;
constexpr int EXPLOSIONS_NORMAL = 2;    // the option that makes each burst's count less a tenth

// The parts the birth link makes, by type.
const std::map<int, int> PARTS = { { SEGMENT, 6 }, { STING, 1 }, { ARM, 2 }, { LINK, 64 }, { NODE, 4 } };

// The colours of the head's chained bursts (shrapnel records 6, 7, 8) and of
// the parts' sparks (record 2, moved to the neighbours by the loader).
const int BURST_COLOURS[][4] = { { 116, 120, 124, 127 }, { 228, 232, 236, 239 }, { 15, 120, 232, 15 } };
const int PART_SPARK_COLOURS[4] = { 6, 42, 42, 114 };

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

int headSlot ()
{
    for (int slot = 0; slot < MAX_THINGS; slot++)
        if (alive (gThings[slot]) && gThings[slot].type == HEAD)
            return slot;
    return -1;
}

std::map<int, int> partCounts ()
{
    std::map<int, int> counts;
    for (const Thing &thing : gThings)
        if (alive (thing) && thing.type > HEAD && thing.type <= NODE && thing.type != DRONE)
            counts[thing.type]++;
    return counts;
}

int countOf (int type)
{
    int n = 0;
    for (const Thing &thing : gThings)
        n += alive (thing) && thing.type == type;
    return n;
}

int particlesColoured (const int (&colours)[4])
{
    int n = 0;
    // The whole pool: the upkeep raises the walk's mark only after the step.
    for (int k = 0; k < MAX_SHRAPNEL; k++)
        n += gShrapnel[k].shape >= 0 && std::equal (colours, colours + 4, gShrapnel[k].colours);
    return n;
}

float centreX (const Thing &thing)
{
    return thing.x + thing.halfWidth;
}

float centreY (const Thing &thing)
{
    return thing.y + thing.halfHeight;
}

// The patterns, told from the bullets a shooter made in one step.
enum Pattern
{
    CLOSING_RING,     // 911: twelve on a ring
    SWIRL,            // 912: six big bullets
    TURNING_CROSS,    // 955: two mirrored pairs
    SINKING_FAN,      // 963: nine in the debris act beside one
    RECOIL_PAIRS,     // 997: one of each pair thrown back
    PATTERN_COUNT
};
const char *const PATTERN_NAMES[] = { "911 ring", "912 swirl", "955 cross", "963 fan", "997 pairs" };

bool onARing (const std::vector<const Thing *> &bullets)
{
    float mx = 0, my = 0;
    for (const Thing *b : bullets)
    {
        mx += centreX (*b) / bullets.size ();
        my += centreY (*b) / bullets.size ();
    }
    float low = 1e9f, high = 0;
    for (const Thing *b : bullets)
    {
        float r = std::hypot (centreX (*b) - mx, centreY (*b) - my);
        low = std::min (low, r);
        high = std::max (high, r);
    }
    return low > 10 && high - low < 1;
}

// Two pairs, each of mirrored x speeds and one y speed.
bool mirroredPairs (const std::vector<const Thing *> &bullets)
{
    int paired = 0;
    for (const Thing *a : bullets)
        for (const Thing *b : bullets)
            paired += a != b && a->dx != 0 && std::fabs (a->dx + b->dx) < 1e-4f && std::fabs (a->dy - b->dy) < 1e-4f;
    return paired == 4;
}

int classify (int shooterType, const std::vector<const Thing *> &bullets)
{
    const size_t n = bullets.size ();
    const auto all = [&] (auto test) { return std::all_of (bullets.begin (), bullets.end (), test); };
    const auto count = [&] (auto test) { return (int) std::count_if (bullets.begin (), bullets.end (), test); };
    if (shooterType == HEAD && n == 12 && all ([] (const Thing *b) { return b->type == SMALL_BULLET; })
        && onARing (bullets))
        return CLOSING_RING;
    if (shooterType == HEAD && n == 6 && all ([] (const Thing *b) { return b->type == BIG_BULLET; }))
        return SWIRL;
    if (shooterType == HEAD && n == 4 && mirroredPairs (bullets))
        return TURNING_CROSS;
    if (shooterType == STING && n == 10 && count ([] (const Thing *b) { return b->act == DEBRIS_ACT; }) == 9)
        return SINKING_FAN;
    // Three aimed pairs; the thrown-back bullet of each leaves against its pull.
    if (shooterType == ARM && n == 6 && count ([] (const Thing *b) { return b->ddy * b->dy < 0; }) == 3)
        return RECOIL_PAIRS;
    return -1;
}

struct SerpentWatch
{
    int spawnStep = -1;
    int deathStep = -1;
    int tallyStep = -1;
    float hitPointsBeforeDeath = -1;
    float maxHitPoints = 0;
    std::map<int, int> mostParts;
    int partsAtTally = -1;
    int patternVolleys[PATTERN_COUNT] = {};
    int launchesByTheShot = 0;   // before the damage states, whose link launches drones too
    int lastShot = 0;
    int lastDrones = 0;
    int firstDamageState[3] = { -1, -1, -1 };
    int burstParticles[3] = {};
    int partSparks = 0;
    int dronesAtStateChange[3] = {};
    int stepsUnderTheBar = 0;     // the script's bar names the head
    bool bossGrade = false;
    int shipLossesInTheFight = 0;
    int lastPlayerState = 0;
    std::vector<int> lastOwner = std::vector<int> (MAX_THINGS, -2);

    void look (int step)
    {
        const int head = headSlot ();
        const Thing *boss = head >= 0 ? &gThings[head] : nullptr;
        if (boss && spawnStep < 0)
        {
            spawnStep = step;
            maxHitPoints = boss->maxHitPoints;
        }
        // The bullets new in this step, by their shooter.
        std::map<int, std::vector<const Thing *>> volleys;
        for (int slot = 0; slot < MAX_THINGS; slot++)
        {
            const Thing &thing = gThings[slot];
            const int owner = alive (thing) && thing.tdef->enemyBullet ? thing.owner : -2;
            if (owner >= 0 && owner != lastOwner[slot])
                volleys[owner].push_back (&thing);
            lastOwner[slot] = owner;
        }
        for (const auto &[owner, bullets] : volleys)
            if (thingSlotInRange (owner) && alive (gThings[owner]))
            {
                const int pattern = classify (gThings[owner].type, bullets);
                if (pattern >= 0)
                    patternVolleys[pattern]++;
            }
        if (boss && boss->state != STATE_DYING && deathStep < 0)
        {
            stepsUnderTheBar += gBossThing == head;
            bossGrade = boss->tdef->bossClass != 0;
            shipLossesInTheFight += lastPlayerState != PLAYER_DESTROYED && gPlayerState == PLAYER_DESTROYED;
            for (const auto &[type, n] : partCounts ())
                mostParts[type] = std::max (mostParts[type], n);
            hitPointsBeforeDeath = boss->hitPoints;
            const int drones = countOf (DRONE);
            launchesByTheShot += boss->damageState == 0 && lastShot == DRONE_SHOT && boss->shot != DRONE_SHOT
                                 && drones == lastDrones + DRONES_A_LAUNCH;
            lastShot = boss->shot;
            lastDrones = drones;
            for (int state = 1; state <= 2; state++)
                if (boss->damageState == state && firstDamageState[state] < 0)
                {
                    firstDamageState[state] = step;
                    dronesAtStateChange[state] = countOf (DRONE);
                }
        }
        if (boss && boss->state == STATE_DYING && deathStep < 0)
        {
            deathStep = step;
            for (int k = 0; k < 3; k++)
                burstParticles[k] = particlesColoured (BURST_COLOURS[k]);
            partSparks = particlesColoured (PART_SPARK_COLOURS);
        }
        lastPlayerState = gPlayerState;
        if (gTallies > 0 && tallyStep < 0)
        {
            tallyStep = step;
            partsAtTally = 0;
            for (const auto &[type, n] : partCounts ())
                partsAtTally += n;
        }
    }
};

class ExBossTest : public SampleGameTest
{
protected:
    void SetUp () override
    {
        mSavedTally = gLevelTallyHook;
        gLevelTallyHook = countTally;
        setUpArcadeNewGame ();
        // Particles are made only with the Explosions option above 0; they never reach the logic.
        mSavedExplosions = gExplosions;
        gExplosions = EXPLOSIONS_NORMAL;
    }

    void TearDown () override
    {
        gExplosions = mSavedExplosions;
        gLevelTallyHook = mSavedTally;
        releaseAllKeys ();
    }

    // Level E from its start, control (step) each step, before (step) ahead
    // of it and the watch after it, to the tally or `steps`.
    void play (SerpentWatch &watch, const std::function<uint8_t (int)> &control,
               const std::function<void (int)> &before = nullptr, int steps = MOST_STEPS)
    {
        gTallies = 0;
        startHeadlessLevel (LEVEL_E);
        gLives = ENDLESS_LIVES;
        for (int step = 0; step < steps; step++)
        {
            if (before)
                before (step);
            const uint8_t byte = control (step);
            if (runHeadlessSteps (&byte, 1, 0, nullptr) != 1)
                return;
            watch.look (step);
            if (gTallies > 0 || gScreenRequest != SCREEN_NONE)
                return;
        }
    }

    ScreenRequest (*mSavedTally) () = nullptr;
    int mSavedExplosions = 0;
};

uint8_t holdFire (int)
{
    return FIRE;
}

uint8_t noControls (int)
{
    return 0;
}

// A ship that holds fire where it starts meets the serpent with all its
// parts, sees every part fire its pattern and the head launch drones, and
// shoots it down before the script would; its death row ends the stage.
TEST_F (ExBossTest, theSerpentBringsItsPartsFiresItsPatternsAndIsShotDownByHeldFire)
{
    SerpentWatch watch;
    play (watch, holdFire);
    printf ("relay serpent: spawned at step %d (%.1f hit points), shot down at step %d (%.2f before), tally at "
            "step %d; states 1 and 2 at steps %d and %d\n",
            watch.spawnStep, watch.maxHitPoints, watch.deathStep, watch.hitPointsBeforeDeath, watch.tallyStep,
            watch.firstDamageState[1], watch.firstDamageState[2]);
    printf ("volleys:");
    for (int p = 0; p < PATTERN_COUNT; p++)
        printf (" %s %d", PATTERN_NAMES[p], watch.patternVolleys[p]);
    printf ("; ship losses in the fight %d; launches by shot 93 before the damage states %d; bursts %d %d %d, part sparks %d\n", watch.shipLossesInTheFight, watch.launchesByTheShot,
            watch.burstParticles[0], watch.burstParticles[1], watch.burstParticles[2], watch.partSparks);

    ASSERT_GE (watch.spawnStep, 0) << "no serpent on level E";
    EXPECT_TRUE (watch.bossGrade);
    EXPECT_GT (watch.stepsUnderTheBar, 0.9 * (watch.deathStep - watch.spawnStep)) << "the bar did not name the head";
    for (const auto &[type, n] : PARTS)
        EXPECT_EQ (watch.mostParts[type], n) << "parts of type " << type;
    for (int p = 0; p < PATTERN_COUNT; p++)
        EXPECT_GE (watch.patternVolleys[p], 2) << PATTERN_NAMES[p] << " was not fired";
    EXPECT_GE (watch.launchesByTheShot, 2) << "shot 93 launched no drones";
    ASSERT_GE (watch.deathStep, 0) << "the serpent never died";
    EXPECT_LT (watch.deathStep - watch.spawnStep, SELF_DESTRUCT) << "the script, not the ship, ended it";
    EXPECT_LT (watch.hitPointsBeforeDeath, watch.maxHitPoints / 10) << "it was not shot down";
    EXPECT_GT (watch.firstDamageState[1], watch.spawnStep);
    EXPECT_GT (watch.firstDamageState[2], watch.firstDamageState[1]);
    ASSERT_GE (watch.tallyStep, 0) << "the stage did not end";
    EXPECT_EQ (watch.partsAtTally, 0) << "parts outlived the serpent";
}

// Without being hit, the serpent's body trails the neck by ten steps a
// segment (mode 5 through the unseen links), its arms keep their distance
// from the turning head and face as it does, the tether's first node sits on
// the head; the script destroys it after its time and the stage still ends
// through its death row.
TEST_F (ExBossTest, itsBodyTrailsTheNeckItsArmsTurnWithTheHeadAndTheScriptEndsItUnshot)
{
    SerpentWatch watch;
    std::vector<std::pair<float, float>> neckTrail;
    int checkedSteps = 0;
    float leastArmDistance = 1e9f, mostArmDistance = 0;
    std::set<int> headAngles;
    int trailMismatches = 0;
    int tetherStrays = 0;
    int chainLength = 0;
    play (watch, noControls, [&] (int step) {
        const int head = headSlot ();
        if (head < 0 || watch.spawnStep < 0 || step - watch.spawnStep > 1200 || gThings[head].state == STATE_DYING)
            return;
        const Thing &boss = gThings[head];
        // The chain from the sting through the links' anchors to the neck.
        int sting = -1;
        for (int slot = head; slot < MAX_THINGS && sting < 0; slot++)
            if (alive (gThings[slot]) && gThings[slot].type == STING)
                sting = slot;
        ASSERT_GE (sting, 0);
        std::vector<int> chain { sting };
        while (chain.size () < 200 && gThings[chain.back ()].linkMode != NECK_LINK_MODE)
            chain.push_back (gThings[chain.back ()].chainEnd);
        chainLength = (int) chain.size ();
        const Thing &neck = gThings[chain.back ()];
        neckTrail.push_back ({ neck.x, neck.y });
        checkedSteps++;
        // Each segment stands where the neck stood 10, 20, ... steps before.
        const int segments = (int) chain.size () / STEPS_PER_LINK;
        for (int k = 1; k <= segments; k++)
        {
            const Thing &part = gThings[chain[chain.size () - 1 - k * STEPS_PER_LINK]];
            const int ago = k * STEPS_PER_LINK;
            if ((int) neckTrail.size () > ago + 1)
            {
                const auto [x, y] = neckTrail[neckTrail.size () - 2 - ago + 1];
                trailMismatches += part.x != x || part.y != y;
            }
        }
        for (int slot = head; slot < MAX_THINGS; slot++)
        {
            const Thing &part = gThings[slot];
            if (alive (part) && part.type == ARM && part.parent == head)
            {
                EXPECT_EQ (part.angle, boss.angle) << "an arm does not face as the head at step " << step;
                const float d = std::hypot (centreX (part) - centreX (boss), centreY (part) - centreY (boss));
                leastArmDistance = std::min (leastArmDistance, d);
                mostArmDistance = std::max (mostArmDistance, d);
            }
            if (alive (part) && part.type == NODE && part.linkIndex == 0 && part.parent == head)
                EXPECT_TRUE (part.x == boss.x && part.y == boss.y) << "the first node left the head at step " << step;
            // The others hang between the head's centre and the sting's.
            const Thing &end = gThings[sting];
            if (alive (part) && part.type == NODE && part.linkIndex > 0 && part.parent == head)
                tetherStrays += centreX (part) < std::min (centreX (boss), centreX (end)) - 16
                                || centreX (part) > std::max (centreX (boss), centreX (end)) + 16
                                || centreY (part) < std::min (centreY (boss), centreY (end)) - 16
                                || centreY (part) > std::max (centreY (boss), centreY (end)) + 16;
        }
        headAngles.insert ((int) std::lround (boss.angle));
    });
    printf ("unshot serpent: spawned at step %d, destroyed at step %d, tally at step %d; chain of %d things; arms "
            "%.2f to %.2f from the head over %zu head angles\n",
            watch.spawnStep, watch.deathStep, watch.tallyStep, chainLength, leastArmDistance, mostArmDistance,
            headAngles.size ());
    ASSERT_GT (checkedSteps, 1000);
    // The sting, six segments and nine links after each.
    EXPECT_EQ (chainLength, 7 * STEPS_PER_LINK + 1);
    EXPECT_EQ (trailMismatches, 0);
    EXPECT_EQ (tetherStrays, 0) << "tether nodes strayed from between the head and the sting";
    EXPECT_GT (headAngles.size (), 20u) << "the head hardly turned";
    EXPECT_LT (mostArmDistance - leastArmDistance, 0.5f) << "the arms do not keep their distance";
    ASSERT_GE (watch.deathStep, 0);
    // The kill's row is queued behind the bar and the scroll's stop: a step either way is the queue's.
    EXPECT_NEAR (watch.deathStep - watch.spawnStep, SELF_DESTRUCT, 2);
    EXPECT_GT (watch.hitPointsBeforeDeath, watch.maxHitPoints / 2) << "the unaimed ship shot it down";
    ASSERT_GE (watch.tallyStep, 0) << "the stage did not end without aiming";
    EXPECT_EQ (watch.tallyStep - watch.deathStep, DEATH_TO_TALLY);
    EXPECT_EQ (watch.partsAtTally, 0);
}

// Hit points lowered to 45 % and then 20 % take the serpent through both
// damage states (each throwing drones, the second its lunge at the ship);
// left at one hit point, the ship's fire kills it in its chained bursts, and
// every part throws sparks as it goes.
TEST_F (ExBossTest, loweredHitPointsPassBothDamageStatesAndItDiesInChainedBursts)
{
    SerpentWatch watch;
    constexpr int HALF_AT = 300, QUARTER_AT = 600, LAST_AT = 900;
    float lowestAfterLunge = 0;
    play (
        watch, [&] (int step) { return watch.spawnStep >= 0 && step - watch.spawnStep >= LAST_AT ? FIRE : 0; },
        [&] (int step) {
            const int head = headSlot ();
            if (head < 0 || watch.spawnStep < 0)
                return;
            Thing &boss = gThings[head];
            const int since = step - watch.spawnStep;
            if (since == HALF_AT)
                boss.hitPoints = 0.45f * boss.maxHitPoints;
            if (since == QUARTER_AT)
                boss.hitPoints = 0.2f * boss.maxHitPoints;
            if (since == LAST_AT)
                boss.hitPoints = 1;
            if (since > QUARTER_AT && since < QUARTER_AT + 120)
                lowestAfterLunge = std::max (lowestAfterLunge, boss.y);
        });
    printf ("lowered serpent: spawned at step %d, states at %d and %d (drones then %d and %d), lowest %.1f after "
            "the second, died at step %d; bursts %d %d %d, part sparks %d, tally at step %d\n",
            watch.spawnStep, watch.firstDamageState[1], watch.firstDamageState[2], watch.dronesAtStateChange[1],
            watch.dronesAtStateChange[2], lowestAfterLunge, watch.deathStep, watch.burstParticles[0],
            watch.burstParticles[1], watch.burstParticles[2], watch.partSparks, watch.tallyStep);
    ASSERT_GE (watch.spawnStep, 0);
    // The checks come every sixth step.
    for (const auto [state, at] : { std::pair { 1, HALF_AT }, std::pair { 2, QUARTER_AT } })
    {
        EXPECT_GE (watch.firstDamageState[state] - watch.spawnStep, at) << "state " << state;
        EXPECT_LE (watch.firstDamageState[state] - watch.spawnStep, at + 6) << "state " << state;
        EXPECT_GE (watch.dronesAtStateChange[state], DRONES_A_LAUNCH) << "no drones at state " << state;
    }
    EXPECT_GT (lowestAfterLunge, 140) << "the second state's move did not lunge";
    ASSERT_GE (watch.deathStep, 0) << "held fire did not finish it";
    for (int k = 0; k < 3; k++)
        EXPECT_GT (watch.burstParticles[k], 0) << "no particles of chained burst " << k + 6;
    // The sting, six segments, two arms and four nodes throw eight sparks each
    // (a burst of 8 less a tenth still makes 8).
    EXPECT_GE (watch.partSparks, 13 * 8);
    ASSERT_GE (watch.tallyStep, 0);
    EXPECT_EQ (watch.tallyStep - watch.deathStep, DEATH_TO_TALLY);
    EXPECT_EQ (watch.partsAtTally, 0);
}

}
