// The shrapnel pool at its fullest: one tick of 2,048 flying particles
// beside a plain loop that moves the same records without the colour cycle
// or the wrapping sums, and a burst that fills the empty pool beside a plain
// fill drawing as many random numbers. Counters: "ratio" game / plain,
// "step_share" the part of one 60 Hz step the game's call takes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/bench_support.h"
#include "common/definitions.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/things.h"
#include "engine/shrapnel.h"

namespace {

constexpr double STEP_SECONDS = 1.0 / 60.0;
constexpr int BURST_RECORD = 1;

ShrapnelParticle gPlain[MAX_SHRAPNEL];

void fillFlyingPool ()
{
    for (int i = 0; i < MAX_SHRAPNEL; i++)
    {
        ShrapnelParticle &p = gShrapnel[i];
        p = ShrapnelParticle {};
        p.x = (i % 280) << 16;
        p.y = (i % 300) << 16;
        p.dx = (i % 7 - 3) << 14;
        p.dy = (i % 5 - 2) << 14;
        p.dz = 1 << 15;
        p.gravity = 600;
        p.colourPeriod = 4 + i % 16;
        p.shape = i % 5;
        p.life = 1 << 30;   // none ends while timed
    }
    gShrapnelHighWater = MAX_SHRAPNEL;
    std::memcpy (gPlain, gShrapnel, sizeof gPlain);
}

void reportStepShare (benchmark::State &state, double seconds)
{
    state.counters["step_share"] = seconds / (double) state.iterations () / STEP_SECONDS;
}

void updateOfAFullPool (benchmark::State &state)
{
    fillFlyingPool ();
    double seconds = timePair (
        state, [] { updateShrapnel (); },
        []
        {
            for (ShrapnelParticle &p : gPlain)
            {
                p.x += p.dx;
                p.y += p.dy;
                p.z += p.dz;
                p.dz -= p.gravity;
                p.life--;
            }
            benchmark::DoNotOptimize (gPlain);
        },
        "plain_us");
    reportStepShare (state, seconds);
}
BENCHMARK (updateOfAFullPool)->UseManualTime ();

void freePool ()
{
    for (ShrapnelParticle &p : gShrapnel)
        p.shape = SHRAPNEL_FREE;
}

// A record with every drawn field in use, turned at random, asking for more
// particles than the pool holds.
void writeBurstRecord ()
{
    ShrapDef &def = gShrapDefs[BURST_RECORD];
    def = ShrapDef {};
    def.dxRange = 30, def.dxBase = 15, def.dyRange = 30, def.dyBase = 15, def.dzRange = 10, def.dzBase = 5;
    def.gravity = 10;
    def.shapeRange = 5, def.lifeRange = 20, def.lifeBase = 10;
    def.count = 3000, def.colourPeriod = 888, def.rotate = 888, def.glowRange = 12;
}

void burstFillingThePool (benchmark::State &state)
{
    writeBurstRecord ();
    gExplosions = 5;
    gExplosionExtra = 6;
    std::srand (1);
    double seconds = timePair (
        state,
        []
        {
            freePool ();
            spawnShrapnel (140, 150, 0, BURST_RECORD, 0);
        },
        []
        {
            freePool ();
            for (ShrapnelParticle &p : gShrapnel)
            {
                // As many draws as a particle of the record takes.
                p.shape = std::rand () % 5;
                p.life = 10 + std::rand () % 20;
                p.dx = (std::rand () % 2 + std::rand () % 30 - 15) << 12;
                p.dy = (std::rand () % 30 - 15) << 12;
                p.dz = (std::rand () % 10 - 5) << 12;
                p.glow = std::rand () % 12 + (std::rand () & 255);
                p.colourIndex = std::rand () % 4;
                p.colourPeriod = std::rand () % 16 + 4;
            }
            benchmark::DoNotOptimize (gShrapnel);
        },
        "plain_us");
    reportStepShare (state, seconds);
    gExplosions = 0;
    gExplosionExtra = 0;
    freePool ();
}
BENCHMARK (burstFillingThePool)->UseManualTime ();

}
