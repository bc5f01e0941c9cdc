// The game's discs and outlines beside the library's circlefill and circle,
// timed in the same iteration. The reported time is the game's; the "ratio"
// counter is game time / library time (below 1: the game is faster).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "services/circles.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DISCS = 512;

void ensureAllegro ()
{
    if (!system_driver)
        install_allegro (SYSTEM_NONE, &errno, atexit);
}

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

COLOR_MAP *benchColourMap ()
{
    static COLOR_MAP map;
    for (int s = 0; s < PAL_SIZE; s++)
        for (int t = 0; t < PAL_SIZE; t++)
            map.data[s][t] = (unsigned char) ((s + t) / 2);
    return &map;
}

template <typename Ours, typename Theirs>
void timePair (benchmark::State &state, Ours ours, Theirs theirs)
{
    double oursTotal = 0;
    double theirsTotal = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now ();
        ours ();
        auto t1 = Clock::now ();
        theirs ();
        auto t2 = Clock::now ();
        double oursSeconds = std::chrono::duration<double> (t1 - t0).count ();
        oursTotal += oursSeconds;
        theirsTotal += std::chrono::duration<double> (t2 - t1).count ();
        state.SetIterationTime (oursSeconds);
    }
    state.counters["allegro_us"] = theirsTotal * 1e6 / (double) state.iterations ();
    state.counters["ratio"] = theirsTotal > 0 ? oursTotal / theirsTotal : 0;
}

// state.range (0): the largest radius; state.range (1): 1 for translucent.
void discsVsCircleFill (benchmark::State &state)
{
    ensureAllegro ();
    std::mt19937 rng (512);
    std::vector<Disc> discs = makeDiscs ((int) state.range (0), rng);
    BITMAP *target = create_bitmap_ex (8, 280, 300);
    clear_to_color (target, 16);
    color_map = benchColourMap ();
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
    BITMAP *target = create_bitmap_ex (8, 280, 300);
    clear_to_color (target, 16);
    color_map = benchColourMap ();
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
