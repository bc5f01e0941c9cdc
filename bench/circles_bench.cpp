// The game's discs and outlines beside the library's circlefill and circle,
// timed in the same iteration. The reported time is the game's; the "ratio"
// counter is game time / library time (below 1: the game is faster).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "services/circles.h"

namespace {

constexpr int DISCS = 512;

struct Disc
{
    int x, y, radius, colour;
};

// Discs the size of thing circles and shrapnel, some crossing the edges.
std::vector<Disc> makeDiscs (int maxRadius, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> px (-30, 310);
    std::uniform_int_distribution<int> py (-30, 330);
    std::uniform_int_distribution<int> radius (1, maxRadius);
    std::uniform_int_distribution<int> colour (1, 255);
    std::vector<Disc> discs (DISCS);
    for (Disc &d : discs)
        d = { px (rng), py (rng), radius (rng), colour (rng) };
    return discs;
}

// state.range (0): the largest radius; state.range (1): 1 for translucent.
void discsVsCircleFill (benchmark::State &state)
{
    ensureAllegro ();
    std::mt19937 rng (512);
    std::vector<Disc> discs = makeDiscs ((int) state.range (0), rng);
    BITMAP *target = makePlayAreaTarget ();
    color_map = meanColourMap ();
    drawing_mode (state.range (1) ? DRAW_MODE_TRANS : DRAW_MODE_SOLID, nullptr, 0, 0);
    timePair (
        state,
        [&] {
            for (const Disc &d : discs)
                fillCircle (target, d.x, d.y, d.radius, d.colour);
            benchmark::DoNotOptimize (target->line[0][0]);
        },
        [&] {
            for (const Disc &d : discs)
                circlefill (target, d.x, d.y, d.radius, d.colour);
            benchmark::DoNotOptimize (target->line[0][0]);
        });
    solid_mode ();
    destroy_bitmap (target);
}
BENCHMARK (discsVsCircleFill)
    ->ArgNames ({ "maxRadius", "translucent" })
    ->Args ({ 40, 1 })
    ->Args ({ 8, 1 })
    ->Args ({ 40, 0 })
    ->UseManualTime ()
    ->Unit (benchmark::kMicrosecond);

void outlinesVsCircle (benchmark::State &state)
{
    ensureAllegro ();
    std::mt19937 rng (513);
    std::vector<Disc> discs = makeDiscs (40, rng);
    BITMAP *target = makePlayAreaTarget ();
    color_map = meanColourMap ();
    drawing_mode (state.range (0) ? DRAW_MODE_TRANS : DRAW_MODE_SOLID, nullptr, 0, 0);
    timePair (
        state,
        [&] {
            for (const Disc &d : discs)
                drawCircleOutline (target, d.x, d.y, d.radius, d.colour);
            benchmark::DoNotOptimize (target->line[0][0]);
        },
        [&] {
            for (const Disc &d : discs)
                circle (target, d.x, d.y, d.radius, d.colour);
            benchmark::DoNotOptimize (target->line[0][0]);
        });
    solid_mode ();
    destroy_bitmap (target);
}
BENCHMARK (outlinesVsCircle)->ArgName ("translucent")->Arg (1)->Arg (0)->UseManualTime ()->Unit (benchmark::kMicrosecond);

}
