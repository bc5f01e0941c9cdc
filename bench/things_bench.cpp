// One logic step of the thing table (updateThings) with 4,000 live things,
// beside a plain loop that touches the same records, timed in the same
// iteration. The reported time is the step's; "ratio" is step time /
// reference time, and "step_share" the step's part of a 60 Hz logic step.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_support.h"
#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/things.h"
#include "common/stage.h"
#include "engine/thing_update.h"

namespace {

constexpr int LIVE_THINGS = 4000;
constexpr double LOGIC_STEP_SECONDS = 1.0 / 60.0;

constexpr int ENEMY = 1;
constexpr int BULLET = 2;
constexpr int DECORATION = 3;

// Enemies blink between two acts and end a fire cycle every 30 ticks;
// bullets test terrain every tick, flying with a turned velocity when
// `turnedBullets` is set (each then costs a rotatePoint); decorations drift
// with the scroll and spin.
void fillTable (int turnedBullets)
{
    emptyThingTables ();

    gActs[1] = { 1, 6, 2, 2, 2, 14, 14, 2, 14, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 0 };
    gActs[2] = { 2, 6, 1, 2, 2, 14, 14, 2, 14, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 0 };
    gActs[3] = { 3, 666, 3, 2, 2, 6, 6, 2, 6, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 0 };
    gTdefs[ENEMY].collisionClass = 1;
    gTacts[ENEMY].spawnAct = 1;
    gTdefs[BULLET].collisionClass = 1;
    gTdefs[BULLET].enemyBullet = 1;
    gTdefs[DECORATION].scrollDrift = 1;
    gTdefs[DECORATION].boundsMode = 6;

    for (int slot = 1; slot <= LIVE_THINGS; slot++)
    {
        int kind = slot % 3;
        float x = (float) (slot % 280);
        float y = (float) (slot % 300);
        if (kind == 0)
        {
            createThing (slot, x, y, 0.0f, 0.5f, 0.25f, 0.0f, 0, ENEMY, 0, 1, 20);
            Thing &thing = gThings[slot];
            thing.fireDelay = 1 + slot % 30;
            thing.cyclePause = 30;
            thing.ddx = 0.9f;
            thing.targetX = 140.0f;
            thing.maxSpeed = 2.0f;
        }
        else if (kind == 1)
        {
            createShotThing (slot, BULLET, 3, x, y, 0.0f, 1.5f, 1);
            Thing &thing = gThings[slot];
            thing.rotatedVelocity = turnedBullets;
            thing.angle = (float) (slot % 256);
        }
        else
        {
            createThing (slot, x, y, 0.0f, 0.0f, 0.0f, 0.0f, 0, DECORATION, 0, 3, 1);
            gThings[slot].spin = 3.0f;
        }
    }
    gThingHighWater = LIVE_THINGS + 64;
    gTransitionType = 0;
    gScrollSpeed = 0.5f;
    gGameMode = GAME_MODE_ORIGINAL;
}

// The floor any walk over these records pays: one pass that reads and
// writes a few fields of every live record.
void touchRecords ()
{
    for (int slot = 0; slot < gThingHighWater && slot < MAX_THINGS; slot++)
    {
        Thing &thing = gThings[slot];
        if (thing.state == -1)
            continue;
        thing.x += thing.dx;
        thing.y += thing.dy;
        thing.actTicks++;
    }
}

// state.range (0): 1 when the bullets turn their velocity by their angle.
void updateThingsVsPlainLoop (benchmark::State &state)
{
    fillTable ((int) state.range (0));
    gFrameParity = 0;
    double stepTotal = timePair (
        state, [] { updateThings (); },
        [] {
            touchRecords ();
            benchmark::DoNotOptimize (gThings[LIVE_THINGS].x);
            gFrameParity ^= 1;   // steps alternate between even and odd ticks, as in play
        },
        "reference_us");
    state.counters["step_share"] = stepTotal / (double) state.iterations () / LOGIC_STEP_SECONDS;
}
BENCHMARK (updateThingsVsPlainLoop)
    ->ArgName ("turnedBullets")
    ->Arg (0)
    ->Arg (1)
    ->UseManualTime ()
    ->Unit (benchmark::kMicrosecond);

}
