// Slot searches of formation fire. In one step 50 shooters each fire 4
// bullet indices of ring 913 (17 bullets each, 3,400 in all), beside the
// same shooters firing as many plain bullets (68 each), over a table whose
// low 1,500 slots hold the shooters and other things (it fills on the
// way), low 650 (all fit), and over a full table where every search
// fails. Then the searches alone: the shot search beside the plain passes
// over the whole table, for the same 3,400 takes.
// Counters: "step_share" the part of one 60 Hz step (16.7 ms), "ratio" the
// time over the reference's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "bench/bench_support.h"
#include "common/definitions.h"
#include "common/player.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/firing.h"
#include "engine/nesting_bound.h"
#include "engine/thing_alloc.h"
#include "engine/thing_update.h"

namespace {

constexpr double LOGIC_STEP_SECONDS = 1.0 / 60.0;

constexpr int SHOOTERS = 50;
constexpr int BULLET_INDICES = 4;
constexpr int RING_BULLETS = 17;   // 913: the template, copy 1 and 15 more
constexpr int LOW_THINGS = 1500;   // shooters included: the table fills after 2,579 bullets
constexpr int FITTING_LOW_THINGS = 650;   // all 3,400 bullets fit below the reserve
constexpr int LAST_ORDINARY = FIRST_RESERVED_THING - 1;

constexpr int SHOOTER = 1;
constexpr int BULLET = 2;
constexpr int OTHER = 3;   // kept by every shot search
constexpr int SHOOTER_ACT = 1;
constexpr int BULLET_ACT = 2;
constexpr int RING_RECORD = 1;
constexpr int PLAIN_RECORD = 2;

Thing gSavedThings[MAX_THINGS];
int gSavedHighWater;

void clearTables ()
{
    emptyThingTables ();
    gSoundDisabled = 1;
    gBossThing = -1;
    gSkill = 3;
    gEngineNesting = 0;
    gPlayerX = 140.0f;
    gPlayerY = 250.0f;
}

// Both records aim at the ship and name no move, sound or circle; the ring
// record makes 4 bullet indices, the plain one 68.
void defineShots ()
{
    gActs[SHOOTER_ACT] = { 3, 666, 0, 0, 0, 16, 16, 0, 16, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 0 };
    gActs[BULLET_ACT] = { 1, 666, 0, 2, 2, 6, 6, 2, 6, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 0 };
    gTdefs[SHOOTER].defaultAct = SHOOTER_ACT;
    gTdefs[OTHER].defaultAct = BULLET_ACT;
    gTdefs[BULLET].defaultAct = BULLET_ACT;
    gTacts[BULLET].spawnAct = BULLET_ACT;
    gTdefs[BULLET].enemyBullet = 1;
    for (int record : { RING_RECORD, PLAIN_RECORD })
    {
        ShotDef &shot = gShotDefs[record];
        shot = ShotDef {};
        shot.thingType = BULLET;
        shot.fireDelay = 10;
        shot.nextShot = -999;
        shot.anchorX = 104;
        shot.anchorY = 500;
        shot.speedCode = 100;
        shot.angleStep = 3;
    }
    gShotDefs[RING_RECORD].formation = 913;
    gShotDefs[RING_RECORD].count = BULLET_INDICES;
    gShotDefs[PLAIN_RECORD].count = BULLET_INDICES * RING_BULLETS;
}

// Shooters in slots 1 to 50, then things no shot search may take up to
// `lastFilled`.
void fillTable (int lastFilled)
{
    clearTables ();
    defineShots ();
    for (int slot = 1; slot <= lastFilled; slot++)
    {
        int type = slot <= SHOOTERS ? SHOOTER : OTHER;
        createThing (slot, (float) (slot % 280), (float) (slot % 100), 0.0f, 0.0f, 0.0f, 0.0f, 0, type, 0,
                     type == SHOOTER ? SHOOTER_ACT : BULLET_ACT, 2);
    }
    gThingHighWater = MAX_THINGS;
    std::memcpy (gSavedThings, gThings, sizeof gThings);
    gSavedHighWater = gThingHighWater;
}

void restoreTable ()
{
    std::memcpy (gThings, gSavedThings, sizeof gThings);
    std::memset (gThingBusy, 0, sizeof gThingBusy);
    gThingHighWater = gSavedHighWater;
}

void fireAll (int record)
{
    for (int shooter = 1; shooter <= SHOOTERS; shooter++)
        fireShot (shooter, record);
}

int countBullets ()
{
    int bullets = 0;
    for (const Thing &thing : gThings)
        bullets += thing.state != STATE_FREE && thing.type == BULLET && thing.owner >= 1 && thing.owner <= SHOOTERS;
    return bullets;
}

// Times `run` after `prepare` for ours and the reference alike; returns
// ours' mean seconds.
template <typename Prepare, typename Ours, typename Reference>
double timePrepared (benchmark::State &state, Prepare prepare, Ours ours, Reference reference)
{
    using Clock = std::chrono::steady_clock;
    double oursTotal = 0;
    double referenceTotal = 0;
    for (auto _ : state)
    {
        prepare ();
        auto t0 = Clock::now ();
        ours ();
        auto t1 = Clock::now ();
        benchmark::DoNotOptimize (gThings[1].x);
        prepare ();
        auto t2 = Clock::now ();
        reference ();
        auto t3 = Clock::now ();
        benchmark::DoNotOptimize (gThings[1].x);
        double oursSeconds = std::chrono::duration<double> (t1 - t0).count ();
        oursTotal += oursSeconds;
        referenceTotal += std::chrono::duration<double> (t3 - t2).count ();
        state.SetIterationTime (oursSeconds);
    }
    const double iterations = (double) state.iterations ();
    state.counters["reference_us"] = referenceTotal * 1e6 / iterations;
    state.counters["ratio"] = referenceTotal > 0 ? oursTotal / referenceTotal : 0;
    return oursTotal / iterations;
}

void ringsVsPlainBullets (benchmark::State &state, int lastFilled)
{
    ensureAllegro ();
    fillTable (lastFilled);
    const double mean = timePrepared (
        state, restoreTable, [] { fireAll (RING_RECORD); }, [] { fireAll (PLAIN_RECORD); });
    state.counters["step_share"] = mean / LOGIC_STEP_SECONDS;
    restoreTable ();
    fireAll (RING_RECORD);
    state.counters["bullets"] = countBullets ();
}

void ringsVsPlainBulletsLowThings (benchmark::State &state)
{
    ringsVsPlainBullets (state, LOW_THINGS);
}
BENCHMARK (ringsVsPlainBulletsLowThings)->UseManualTime ()->Unit (benchmark::kMicrosecond);

void ringsVsPlainBulletsFitting (benchmark::State &state)
{
    ringsVsPlainBullets (state, FITTING_LOW_THINGS);
}
BENCHMARK (ringsVsPlainBulletsFitting)->UseManualTime ()->Unit (benchmark::kMicrosecond);

void ringsVsPlainBulletsFullTable (benchmark::State &state)
{
    ringsVsPlainBullets (state, LAST_ORDINARY);
}
BENCHMARK (ringsVsPlainBulletsFullTable)->UseManualTime ()->Unit (benchmark::kMicrosecond);

// The 3,400 takes of the ring step as searches alone, each slot filled
// before the next search as the firing code does, in one engine run as in
// a shot; in a full table all fail.
template <typename Search>
void takeRingSlots (Search search)
{
    enterEngineNesting ();
    for (int k = 0; k < SHOOTERS * BULLET_INDICES * RING_BULLETS; k++)
    {
        int slot = search ();
        if (slot >= 0)
            createShotThing (slot, BULLET, BULLET_ACT, 0.0f, 0.0f, 0.0f, 1.0f, 1);
    }
    leaveEngineNesting ();
}

void shotSearchVsPlainPasses (benchmark::State &state, int lastFilled)
{
    ensureAllegro ();
    fillTable (lastFilled);
    const double mean = timePrepared (
        state, restoreTable, [] { takeRingSlots (allocShotThing); }, [] { takeRingSlots (allocShotThingPlain); });
    state.counters["step_share"] = mean / LOGIC_STEP_SECONDS;
}

void shotSearchVsPlainPassesLowThings (benchmark::State &state)
{
    shotSearchVsPlainPasses (state, LOW_THINGS);
}
BENCHMARK (shotSearchVsPlainPassesLowThings)->UseManualTime ()->Unit (benchmark::kMicrosecond);

void shotSearchVsPlainPassesFullTable (benchmark::State &state)
{
    shotSearchVsPlainPasses (state, LAST_ORDINARY);
}
BENCHMARK (shotSearchVsPlainPassesFullTable)->UseManualTime ()->Unit (benchmark::kMicrosecond);

} // namespace
