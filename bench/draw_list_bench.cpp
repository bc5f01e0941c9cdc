// The draw-list quicksort and the slot searches, each timed beside a
// reference in the same iteration. The reported time is the game's; "ratio"
// is game time / reference time, and for the sort "budget_pct" is the game's
// time as a share of one 60 Hz logic step (16.7 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "common/definitions.h"
#include "common/things.h"
#include "engine/thing_alloc.h"

namespace {

constexpr double STEP_SECONDS = 1.0 / 60.0;

enum KeyPattern
{
    RANDOM_KEYS,
    SORTED_KEYS,      // the random keys, sorted: a list rebuilt with nothing moved
    REVERSED_KEYS,
    DISTINCT_ASCENDING_KEYS,    // 0, 1, 2, ...: no ties at all
    EQUAL_KEYS,                 // everything at one depth
    DISTINCT_DESCENDING_KEYS,   // n - 1, n - 2, ..., 0
    DISTINCT_SHUFFLED_KEYS,     // 0 to n - 1 in random order
};

// Keys like a busy screen's: depths of -256 to 256, so many ties.
std::vector<DrawListEntry> makeEntries (int count, KeyPattern pattern)
{
    std::mt19937 rng (2103);
    std::uniform_int_distribution<int> depth (-256, 256);
    std::vector<DrawListEntry> entries (count);
    for (int k = 0; k < count; k++)
    {
        int key = depth (rng);
        if (pattern == DISTINCT_ASCENDING_KEYS || pattern == DISTINCT_SHUFFLED_KEYS)
            key = k;
        else if (pattern == DISTINCT_DESCENDING_KEYS)
            key = count - 1 - k;
        else if (pattern == EQUAL_KEYS)
            key = 0;
        entries[k] = { key, k };
    }
    if (pattern == DISTINCT_SHUFFLED_KEYS)
    {
        std::shuffle (entries.begin (), entries.end (), rng);
        for (int k = 0; k < count; k++)
            entries[k].id = k;
    }
    if (pattern == SORTED_KEYS || pattern == REVERSED_KEYS)
        std::stable_sort (entries.begin (), entries.end (),
                          [] (const DrawListEntry &a, const DrawListEntry &b) { return a.key < b.key; });
    if (pattern == REVERSED_KEYS)
        std::reverse (entries.begin (), entries.end ());
    return entries;
}

// state.range (0): entries; state.range (1): the key pattern.
void sortDrawListVsStdSort (benchmark::State &state)
{
    const std::vector<DrawListEntry> source
        = makeEntries ((int) state.range (0), (KeyPattern) state.range (1));
    std::vector<DrawListEntry> ours (source.size ());
    std::vector<DrawListEntry> reference (source.size ());
    double oursTotal = timePair (
        state,
        [&] {
            std::copy (source.begin (), source.end (), ours.begin ());
            sortDrawList (ours.data (), (int) ours.size ());
            benchmark::DoNotOptimize (ours.data ());
        },
        [&] {
            std::copy (source.begin (), source.end (), reference.begin ());
            std::sort (reference.begin (), reference.end (),
                       [] (const DrawListEntry &a, const DrawListEntry &b) { return a.key < b.key; });
            benchmark::DoNotOptimize (reference.data ());
        },
        "reference_us");
    state.counters["budget_pct"] = oursTotal / (double) state.iterations () / STEP_SECONDS * 100.0;
}

constexpr int ENEMY = 20;

void fillTable (int freeSlot)
{
    for (int slot = 0; slot < MAX_THINGS; slot++)
    {
        Thing &thing = gThings[slot];
        std::memset (&thing, 0, sizeof thing);
        thing.type = ENEMY;
        thing.maxHitPoints = 10.0f;
        for (int &circle : thing.circles)
            circle = -1;
    }
    std::memset (gThingBusy, 0, sizeof gThingBusy);
    std::memset (&gTdefs[ENEMY], 0, sizeof gTdefs[ENEMY]);
    gThings[0].state = -1;
    if (freeSlot > 0)
        gThings[freeSlot].state = -1;
}

// One plain scan for a free record over the ordinary range.
int referenceFreeScan ()
{
    for (int slot = 1; slot < FIRST_RESERVED_THING; slot++)
        if (gThings[slot].state == -1)
            return slot;
    return -1;
}

// state.range (0): the one free slot of the ordinary range, 0 for none
// (then every pass of the allocator scans the whole range).
void allocShotThingVsOneScan (benchmark::State &state)
{
    fillTable ((int) state.range (0));
    timePair (
        state, [] { benchmark::DoNotOptimize (allocShotThing ()); },
        [] { benchmark::DoNotOptimize (referenceFreeScan ()); }, "reference_us");
}

// A table full of strong enemies: ten passes, then the reserve.
void allocThingOnFullTableVsOneScan (benchmark::State &state)
{
    fillTable (0);
    timePair (
        state, [] { benchmark::DoNotOptimize (allocThing ()); },
        [] { benchmark::DoNotOptimize (referenceFreeScan ()); }, "reference_us");
}

} // namespace

BENCHMARK (sortDrawListVsStdSort)
    ->ArgNames ({ "entries", "pattern" })
    ->Args ({ 4096, RANDOM_KEYS })
    ->Args ({ 4096, SORTED_KEYS })
    ->Args ({ 4096, REVERSED_KEYS })
    ->Args ({ 4096, DISTINCT_ASCENDING_KEYS })
    ->Args ({ 4096, DISTINCT_DESCENDING_KEYS })
    ->Args ({ 4096, DISTINCT_SHUFFLED_KEYS })
    ->Args ({ 4096, EQUAL_KEYS })
    ->Args ({ 1000, RANDOM_KEYS })
    ->Args ({ 1000, SORTED_KEYS })
    ->UseManualTime ()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (allocShotThingVsOneScan)->ArgName ("freeSlot")->Arg (4079)->Arg (0)->UseManualTime ()->Unit (benchmark::kMicrosecond);
BENCHMARK (allocThingOnFullTableVsOneScan)->UseManualTime ()->Unit (benchmark::kMicrosecond);
