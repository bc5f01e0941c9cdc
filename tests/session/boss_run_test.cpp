// Each course's boss fought headless on its stage of the sample archive: one
// control byte held all along, lives enough to reach the end, and the boss's
// hit points written down at fixed steps so it passes both damage states and
// falls to the ship's next shot. One logic hash a step, the same in two runs
// and under another seed of the standard generator (the shrapnel's random
// numbers never reach the logic), step for step as the committed trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/controls.h"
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
#include "tests/session/traces.h"

namespace {

constexpr int MOST_STEPS = 20000;         // every stage ends well before
constexpr unsigned FIRST_SEED = 1;
constexpr unsigned OTHER_SEED = 987654;
constexpr int SHRAPNEL_PRINT_STEPS = 1200;   // the first waves' deaths throw shrapnel by then
constexpr int ENDLESS_LIVES = 100;
constexpr int MOST_EXPLOSIONS = 5;        // the Explosions option: the most shrapnel a death throws
constexpr int DAMAGE_STATES = 2;          // below a half, below a quarter
constexpr int DAMAGE_CHECK_STEPS = 6;     // hit points are looked at every sixth step
constexpr int MOST_PARENT_LINKS = 16;     // deeper than any part nests
constexpr int SLIVER_SHOT_STEPS = 120;    // held fire meets the boss well within two seconds

enum Lowering
{
    TO_HALF,
    TO_QUARTER,
    TO_SLIVER,   // the next hit kills
    LOWERINGS
};

// The hit points each lowering leaves at most; the sliver is less than any
// shot of the ship takes.
float loweredHitPoints (int lowering, float maxHitPoints)
{
    constexpr float SHARES[LOWERINGS] = { 0.5f, 0.25f };
    constexpr float SLIVER = 0.01f;
    return lowering == TO_SLIVER ? SLIVER : SHARES[lowering] * maxHitPoints;
}

struct BossRun
{
    int level;
    int bossType;
    int lowerAt[LOWERINGS];   // steps of the stage, after which the test writes the hit points
    int damageLinkParts;      // parts its damage link adds at each damage state
    const char *trace;
};

// Fire held from the stage's start: the ship's shots meet the boss where it
// settles above the ship's starting column.
constexpr uint8_t CONTROL = 1 << CONTROL_FIRE;

const BossRun BOSS_RUNS[] = {
    // The warden rides in at step 4,229.
    { 0, 75, { 4400, 4600, 4800 }, 4, "bossA.trace" },
    { 4, 90, { 2500, 2700, 2900 }, 4, "bossE.trace" },
    // The strangler bloom drops in at step 2,012.
    { 1, 98, { 2200, 2400, 2600 }, 4, "bossB.trace" },
};

std::string PrintToString (const BossRun &run)
{
    return run.trace;
}

int gTallies;

ScreenRequest countTally ()
{
    gTallies++;
    return SCREEN_MAIN_MENU;
}

bool alive (const Thing &thing)
{
    return thing.state != STATE_FREE && thing.state != STATE_DYING;
}

// The live, not dying thing of the type, or -1.
int findBoss (int type)
{
    for (int slot = 0; slot < MAX_THINGS; slot++)
        if (alive (gThings[slot]) && gThings[slot].type == type)
            return slot;
    return -1;
}

// A thing whose parents lead to the boss, or that hangs between it as an anchor.
bool isPartOf (int slot, int boss)
{
    const Thing &thing = gThings[slot];
    if (thing.state == STATE_FREE || slot == boss)
        return false;
    if (thing.chainEnd == boss || thing.chainEnd2 == boss)
        return true;
    int parent = thing.parent;
    for (int link = 0; link < MOST_PARENT_LINKS && thingSlotInRange (parent); link++)
    {
        if (parent == boss)
            return true;
        if (gThings[parent].state == STATE_FREE)
            return false;
        parent = gThings[parent].parent;
    }
    return false;
}

// Folds the particles in flight into an FNV-1a print.
uint64_t foldShrapnel (uint64_t print)
{
    constexpr uint64_t PRIME = 1099511628211ull;
    for (int n = 0; n < std::min (gShrapnelHighWater, MAX_SHRAPNEL); n++)
    {
        const ShrapnelParticle &particle = gShrapnel[n];
        if (particle.shape == SHRAPNEL_FREE)
            continue;
        for (int32_t word : { particle.x, particle.y, particle.dx, particle.dy, particle.life })
            print = (print ^ (uint32_t) word) * PRIME;
    }
    return print;
}

std::set<int> partsOf (int boss)
{
    std::set<int> parts;
    for (int slot = 0; slot < MAX_THINGS; slot++)
        if (isPartOf (slot, boss))
            parts.insert (slot);
    return parts;
}

struct Fight
{
    LogicTrace hashes;
    int appearStep = -1;
    int bossSlot = -1;
    float maxHitPoints = 0;
    int bossAtLowering[LOWERINGS] = { -1, -1, -1 };
    int damageStep[DAMAGE_STATES + 1] = { -1, -1, -1 };   // first step in each state, alive
    size_t partsBefore[DAMAGE_STATES + 1] = {};           // parts on the step before each state
    size_t partsAfter[DAMAGE_STATES + 1] = {};            // and on its step
    int deathStep = -1;
    std::set<int> partsAtDeath;   // on the step before it died
    int lastPartGoneStep = -1;
    int stageEndStep = -1;   // first step of the stage-end transition
    int tallyStep = -1;
    int lives = 0;
    uint64_t shrapnelPrint = 14695981039346656037ull;   // over the first SHRAPNEL_PRINT_STEPS
    int shrapnelSteps = 0;                              // steps of those with a particle in flight
};

class BossRunTest : public SampleGameTest, public ::testing::WithParamInterface<BossRun>
{
protected:
    void SetUp () override
    {
        mSavedTally = gLevelTallyHook;
        mSavedExplosions = gExplosions;
        gLevelTallyHook = countTally;
        setUpArcadeNewGame ();
        gExplosions = MOST_EXPLOSIONS;
    }

    void TearDown () override
    {
        gLevelTallyHook = mSavedTally;
        gExplosions = mSavedExplosions;
        releaseAllKeys ();
    }

    // The stage to its tally or `steps`, `framesPerStep` frames drawn after
    // each step, the standard generator seeded with `seed` once the new game
    // has seeded it from the clock.
    static Fight fight (const BossRun &run, int framesPerStep, unsigned seed = FIRST_SEED, int steps = MOST_STEPS)
    {
        Fight fight;
        gTallies = 0;
        startHeadlessLevel (run.level);
        srand (seed);
        gLives = ENDLESS_LIVES;
        int boss = -1;
        int lowering = 0;
        std::set<int> partsLeft;
        std::set<int> partsLastStep;   // while the boss is alive
        for (int step = 0; step < steps; step++)
        {
            LogicHash hash {};
            const int ran = runHeadlessSteps (&CONTROL, 1, framesPerStep, &hash);
            fight.hashes.push_back (hash);
            if (step < SHRAPNEL_PRINT_STEPS)
            {
                const uint64_t print = fight.shrapnelPrint;
                fight.shrapnelPrint = foldShrapnel (print);
                fight.shrapnelSteps += fight.shrapnelPrint != print;
            }
            if (boss < 0 && fight.appearStep < 0)
            {
                boss = findBoss (run.bossType);
                if (boss >= 0)
                {
                    fight.appearStep = step;
                    fight.bossSlot = boss;
                    fight.maxHitPoints = gThings[boss].maxHitPoints;
                }
            }
            if (boss >= 0 && fight.deathStep < 0)
            {
                const Thing &thing = gThings[boss];
                std::set<int> parts = partsOf (boss);
                if (thing.state == STATE_DYING)
                {
                    fight.deathStep = step;
                    partsLeft = fight.partsAtDeath = partsLastStep;
                }
                else if (alive (thing) && thing.damageState >= 1 && thing.damageState <= DAMAGE_STATES
                         && fight.damageStep[thing.damageState] < 0)
                {
                    fight.damageStep[thing.damageState] = step;
                    fight.partsBefore[thing.damageState] = partsLastStep.size ();
                    fight.partsAfter[thing.damageState] = parts.size ();
                }
                partsLastStep.swap (parts);
            }
            if (fight.deathStep >= 0 && !partsLeft.empty ())
            {
                // A part's slot freed, or taken over by another thing, counts as gone.
                for (auto part = partsLeft.begin (); part != partsLeft.end ();)
                    part = isPartOf (*part, boss) ? std::next (part) : partsLeft.erase (part);
                if (partsLeft.empty ())
                    fight.lastPartGoneStep = step;
            }
            if (fight.stageEndStep < 0 && gTransition >= TRANSITION_END && gTransitionType == TRANSITION_STAGE_END)
                fight.stageEndStep = step;
            if (gTallies > 0)
                fight.tallyStep = step;
            if (ran != 1 || gTallies > 0)
                break;
            if (lowering < LOWERINGS && step == run.lowerAt[lowering])
            {
                // The same slot, the same thing: the test writes the field between steps.
                const int found = findBoss (run.bossType);
                fight.bossAtLowering[lowering] = found;
                if (found == boss && boss >= 0)
                {
                    Thing &thing = gThings[boss];
                    thing.hitPoints = std::min (thing.hitPoints, loweredHitPoints (lowering, thing.maxHitPoints));
                }
                lowering++;
            }
        }
        fight.lives = gLives;
        return fight;
    }

    ScreenRequest (*mSavedTally) () = nullptr;
    int mSavedExplosions = 0;
};

TEST_P (BossRunTest, theBossPassesBothDamageStatesDiesWithItsPartsAndTheStageEnds)
{
    const BossRun &run = GetParam ();
    const Fight fight = BossRunTest::fight (run, 1);
    printf ("%s: boss in slot %d from step %d (%.0f hit points), damage states at steps %d and %d, "
            "death at %d, its %zu parts gone by %d, stage end from %d, tally at %d\n",
            run.trace, fight.bossSlot, fight.appearStep, fight.maxHitPoints, fight.damageStep[1], fight.damageStep[2],
            fight.deathStep, fight.partsAtDeath.size (), fight.lastPartGoneStep, fight.stageEndStep, fight.tallyStep);
    ASSERT_GE (fight.appearStep, 0) << "no thing of type " << run.bossType;
    ASSERT_LT (fight.appearStep, run.lowerAt[TO_HALF]);
    EXPECT_GT (fight.maxHitPoints, 0);
    for (int lowering = 0; lowering < LOWERINGS; lowering++)
        EXPECT_EQ (fight.bossAtLowering[lowering], fight.bossSlot) << "the boss was gone at lowering " << lowering;

    // Each state within the damage check's period of its lowering, before the
    // next, with the damage link's parts spawned on its step.
    for (int state = 1; state <= DAMAGE_STATES; state++)
    {
        const int lowered = run.lowerAt[state - 1];
        EXPECT_GT (fight.damageStep[state], lowered) << "damage state " << state;
        EXPECT_LE (fight.damageStep[state], lowered + DAMAGE_CHECK_STEPS) << "damage state " << state;
        EXPECT_EQ (fight.partsAfter[state], fight.partsBefore[state] + run.damageLinkParts)
            << "damage state " << state;
    }
    // The sliver falls to a shot, not to the script's end of the fight.
    EXPECT_GT (fight.deathStep, run.lowerAt[TO_SLIVER]);
    EXPECT_LT (fight.deathStep, run.lowerAt[TO_SLIVER] + SLIVER_SHOT_STEPS);

    ASSERT_FALSE (fight.partsAtDeath.empty ()) << "no parts when the boss died";
    EXPECT_GE (fight.lastPartGoneStep, fight.deathStep) << "parts stayed after the boss died";
    EXPECT_GT (fight.stageEndStep, fight.deathStep);
    EXPECT_GE (fight.stageEndStep, fight.lastPartGoneStep);
    EXPECT_EQ (gTallies, 1) << "the stage never asked for its tally";
    EXPECT_EQ ((int) fight.hashes.size (), fight.tallyStep + 1);
    EXPECT_GT (fight.lives, 0);

    keepTrace (run.trace, fight.hashes);
    expectTraced (run.trace, fight.hashes, true);
}

// The runs below are undrawn (drawn or not, the committed trace holds), so
// that each test stays short in the sanitizer build.
TEST_P (BossRunTest, twoRunsGiveOneTrace)
{
    const BossRun &run = GetParam ();
    const Fight first = fight (run, 0);
    const Fight again = fight (run, 0);
    EXPECT_EQ (again.hashes.size (), first.hashes.size ());
    const auto differ = std::mismatch (first.hashes.begin (), first.hashes.end (), again.hashes.begin (), again.hashes.end ());
    EXPECT_TRUE (differ.first == first.hashes.end () && differ.second == again.hashes.end ())
        << "the second run differs first at step " << differ.first - first.hashes.begin ();
    EXPECT_EQ (again.shrapnelPrint, first.shrapnelPrint);
    expectTraced (run.trace, first.hashes, true);
}

// The seeds move the shrapnel, and nothing the logic hashes.
TEST_P (BossRunTest, otherSeedsMoveOnlyTheShrapnel)
{
    const BossRun &run = GetParam ();
    const Fight opening = fight (run, 0, FIRST_SEED, SHRAPNEL_PRINT_STEPS);
    const Fight reseeded = fight (run, 0, OTHER_SEED);
    EXPECT_GT (opening.shrapnelSteps, 0) << "no shrapnel flew";
    EXPECT_NE (reseeded.shrapnelPrint, opening.shrapnelPrint);
    expectTraced (run.trace, opening.hashes, false);
    expectTraced (run.trace, reseeded.hashes, true);
}

INSTANTIATE_TEST_SUITE_P (Bosses, BossRunTest, ::testing::ValuesIn (BOSS_RUNS),
                          [] (const ::testing::TestParamInfo<BossRun> &info) {
                              std::string name = info.param.trace;
                              return name.substr (0, name.find ('.'));
                          });

}
