// What the benchmarks share: the library under its SYSTEM_NONE driver, the
// paired timing of the game's code beside a reference, the drawing
// benchmarks' sprites, target and colour map, and empty thing tables.
#pragma once

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#include "common/definitions.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/thing_alloc.h"

inline void ensureAllegro ()
{
    if (!system_driver)
        install_allegro (SYSTEM_NONE, &errno, atexit);
}

// Times `ours` as the benchmark's manual time and `reference` right after it
// in the same iteration. The counter `referenceName` gets the reference's
// mean time in microseconds, "ratio" ours / reference (below 1: the game is
// faster). Returns the total seconds of `ours`.
template <typename Ours, typename Reference>
double timePair (benchmark::State &state, Ours ours, Reference reference, const char *referenceName = "allegro_us")
{
    using Clock = std::chrono::steady_clock;
    double oursTotal = 0;
    double referenceTotal = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now ();
        ours ();
        auto t1 = Clock::now ();
        reference ();
        auto t2 = Clock::now ();
        double oursSeconds = std::chrono::duration<double> (t1 - t0).count ();
        oursTotal += oursSeconds;
        referenceTotal += std::chrono::duration<double> (t2 - t1).count ();
        state.SetIterationTime (oursSeconds);
    }
    state.counters[referenceName] = referenceTotal * 1e6 / (double) state.iterations ();
    state.counters["ratio"] = referenceTotal > 0 ? oursTotal / referenceTotal : 0;
    return oursTotal;
}

// A sprite shaped like game artwork: a filled disc of noise, transparent corners.
inline BITMAP *makeDiscSprite (int w, int h, std::mt19937 &rng)
{
    BITMAP *bmp = create_bitmap_ex (8, w, h);
    std::uniform_int_distribution<int> colour (1, 255);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            int dx = 2 * x + 1 - w;
            int dy = 2 * y + 1 - h;
            bmp->line[y][x] = dx * dx + dy * dy <= w * h ? colour (rng) : 0;
        }
    return bmp;
}

// An 8-bit bitmap of the play area's size, filled with colour 16.
inline BITMAP *makePlayAreaTarget ()
{
    BITMAP *target = create_bitmap_ex (8, 280, 300);
    clear_to_color (target, 16);
    return target;
}

// A colour map that gives the mean of the two entries.
inline COLOR_MAP *meanColourMap ()
{
    static COLOR_MAP map;
    for (int s = 0; s < PAL_SIZE; s++)
        for (int t = 0; t < PAL_SIZE; t++)
            map.data[s][t] = (unsigned char) ((s + t) / 2);
    return &map;
}

// No thing, type or act: every slot free and every record zero.
inline void emptyThingTables ()
{
    std::memset (gThings, 0, sizeof gThings);
    std::memset (gThingBusy, 0, sizeof gThingBusy);
    std::memset (gSearchHeld, 0, sizeof gSearchHeld);
    std::memset (gTdefs, 0, sizeof gTdefs);
    std::memset (gTacts, 0, sizeof gTacts);
    std::memset (gActs, 0, sizeof gActs);
    for (Thing &thing : gThings)
    {
        thing.state = STATE_FREE;
        for (int32_t &circle : thing.circles)
            circle = -1;
    }
}
