// The draw-list sort against the quicksort's own steps on every shape of list
// up to a full table: lists without ties take a faster route, and its order
// must be the one the steps give.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "common/things.h"
#include "engine/thing_alloc.h"
#include "tests/engine/draw_list_model.h"

namespace {

enum Shape
{
    RANDOM_WIDE,          // keys over the whole int range: almost surely distinct
    RANDOM_NARROW,        // a handful of depths: ties everywhere
    SORTED_WITH_TIES,
    REVERSED_WITH_TIES,
    DISTINCT_ASCENDING,
    DISTINCT_DESCENDING,
    DISTINCT_SHUFFLED,
    ONE_TIE_FAR_APART,    // distinct but for one pair that no neighbour check sees
    ALL_EQUAL,
    SHAPES
};

const char *const SHAPE_NAMES[SHAPES] = { "random wide",       "random narrow",       "sorted with ties",
                                          "reversed with ties", "distinct ascending", "distinct descending",
                                          "distinct shuffled",  "one tie far apart",  "all equal" };

std::vector<DrawListEntry> makeList (Shape shape, int count, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> wide (INT_MIN, INT_MAX);
    std::uniform_int_distribution<int> narrow (-6, 6);
    std::vector<DrawListEntry> list (count);
    for (int k = 0; k < count; k++)
    {
        int key = 0;
        switch (shape)
        {
        case RANDOM_WIDE: key = wide (rng); break;
        case RANDOM_NARROW:
        case SORTED_WITH_TIES:
        case REVERSED_WITH_TIES: key = narrow (rng) * 3; break;
        case DISTINCT_ASCENDING:
        case DISTINCT_SHUFFLED:
        case ONE_TIE_FAR_APART: key = 2 * k - count; break;
        case DISTINCT_DESCENDING: key = count - 2 * k; break;
        default: break;
        }
        list[k] = { key, k };
    }
    auto byKey = [] (const DrawListEntry &a, const DrawListEntry &b) { return a.key < b.key; };
    if (shape == SORTED_WITH_TIES || shape == REVERSED_WITH_TIES)
        std::stable_sort (list.begin (), list.end (), byKey);
    if (shape == REVERSED_WITH_TIES)
        std::reverse (list.begin (), list.end ());
    if (shape == DISTINCT_SHUFFLED || shape == ONE_TIE_FAR_APART)
        std::shuffle (list.begin (), list.end (), rng);
    if (shape == ONE_TIE_FAR_APART && count >= 4)
    {
        // Half the list away from the largest key, an entry takes the same key.
        int largest = (int) (std::max_element (list.begin (), list.end (), byKey) - list.begin ());
        list[(largest + count / 2) % count].key = list[largest].key;
    }
    return list;
}

bool sameEntries (const std::vector<DrawListEntry> &a, const std::vector<DrawListEntry> &b)
{
    return std::equal (a.begin (), a.end (), b.begin (), b.end (),
                       [] (const DrawListEntry &x, const DrawListEntry &y) { return x.key == y.key && x.id == y.id; });
}

TEST (DrawListSort, leavesExactlyTheQuicksortsOrderOnEveryShapeUpToAFullTable)
{
    const int sizes[] = { 0, 1, 2, 3, 5, 17, 100, 1000, 4095, MAX_THINGS };
    std::mt19937 rng (4096);
    for (int shape = 0; shape < SHAPES; shape++)
        for (int count : sizes)
            for (int round = 0; round < 3; round++)
            {
                const std::vector<DrawListEntry> list = makeList ((Shape) shape, count, rng);
                std::vector<DrawListEntry> ours = list;
                sortDrawList (ours.data (), count);
                ASSERT_TRUE (sameEntries (ours, modelSorted (list)))
                    << SHAPE_NAMES[shape] << ", " << count << " entries, round " << round;
            }
}

} // namespace
