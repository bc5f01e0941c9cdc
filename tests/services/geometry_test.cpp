/*
 * Checks the overlap tests, the point rotation and the two qsort comparators against tables of
 * worked cases and against the C and C++ libraries. The overlap functions return 1 or 0 and count
 * touching edges as overlap. rotatePoint leaves its answer in gRotatedX and gRotatedY, so the
 * tests read both before the next call. The comparators are run through qsort itself, with plain
 * integers and with a struct.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "services/geometry.h"

namespace {

TEST (RectsOverlap, touchingEdgesOverlapAndAGapDoesNot)
{
    struct Case
    {
        // Both positions come first, then both sizes, in the order rectsOverlap takes them.
        int x1, y1, x2, y2, w1, h1, w2, h2;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 10, 0, 10, 10, 5, 5, 1},     // shared edge on the right
        {0, 0, 11, 0, 10, 10, 5, 5, 0},     // one pixel apart
        {10, 0, 0, 0, 5, 5, 10, 10, 1},     // the same, boxes swapped
        {11, 0, 0, 0, 5, 5, 10, 10, 0},
        {0, 0, 0, 10, 10, 10, 5, 5, 1},     // shared edge below
        {0, 0, 0, 11, 10, 10, 5, 5, 0},
        {0, 0, 0, -5, 10, 10, 5, 5, 1},     // shared edge above
        {0, 0, 0, -6, 10, 10, 5, 5, 0},
        {0, 0, 2, 2, 10, 10, 3, 3, 1},      // inside
        {0, 0, 20, 20, 10, 10, 3, 3, 0},    // diagonal, apart
        {5, 5, 5, 5, 0, 0, 0, 0, 1},        // two points on the same spot
    };
    for (const Case &c : cases)
        EXPECT_EQ (rectsOverlap (c.x1, c.y1, c.x2, c.y2, c.w1, c.h1, c.w2, c.h2), c.expected)
            << c.x1 << "," << c.y1 << " / " << c.x2 << "," << c.y2;
}

TEST (RectsOverlap, farOffCoordinatesGiveTheMathematicalAnswer)
{
    EXPECT_EQ (rectsOverlap (INT_MIN, 0, INT_MAX - 5, 0, 10, 10, 10, 10), 0);
    // The first box would end at INT_MAX + 5. A sum that wrapped to a negative number would report
    // a gap, though the boxes share several columns.
    EXPECT_EQ (rectsOverlap (INT_MAX - 5, 0, INT_MAX - 10, 0, 10, 10, 10, 10), 1);
}

TEST (BoxesOverlap3d, zeroSizedBoxAtEveryCornerOfTheOtherBoxOverlaps)
{
    for (int corner = 0; corner < 8; corner++)
    {
        // Each bit of `corner` picks the near or far edge on one axis: corner 5 is binary 101, the
        // point (10, 0, 30).
        int32_t x = (corner & 1) ? 10 : 0;
        int32_t y = (corner & 2) ? 20 : 0;
        int32_t z = (corner & 4) ? 30 : 0;
        EXPECT_EQ (boxesOverlap3d (0, 0, 0, x, y, z, 10, 20, 30, 0, 0, 0), 1) << corner;
        // The same pair with the boxes swapped, since the answer must not depend on their order.
        EXPECT_EQ (boxesOverlap3d (x, y, z, 0, 0, 0, 0, 0, 0, 10, 20, 30), 1) << corner;
    }
}

TEST (BoxesOverlap3d, aGapOnAnyOneAxisSeparatesTheBoxes)
{
    struct Case
    {
        int32_t x2, y2, z2;
        int expected;
    };
    // Each row moves the second box along one axis and leaves the others overlapping. With size 5,
    // position -5 ends exactly at 0 and touches, while -6 ends at -1 and does not.
    const Case cases[] = {
        {10, 0, 0, 1}, {11, 0, 0, 0}, {-6, 0, 0, 0}, {-5, 0, 0, 1},
        {0, 10, 0, 1}, {0, 11, 0, 0}, {0, -6, 0, 0}, {0, -5, 0, 1},
        {0, 0, 10, 1}, {0, 0, 11, 0}, {0, 0, -6, 0}, {0, 0, -5, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ (boxesOverlap3d (0, 0, 0, c.x2, c.y2, c.z2, 10, 10, 10, 5, 5, 5), c.expected)
            << c.x2 << "," << c.y2 << "," << c.z2;
}

// A 256th of a turn, rotated in double precision by the C library: the float
// results may differ from it by the rounding of the inputs' magnitude only.
TEST (RotatePoint, matchesAnIndependentDoublePrecisionRotation)
{
    struct Case
    {
        float x, y, angle;
    };
    // The angles include a full turn, a negative one, one of several turns and fractions, so no
    // range reduction by the caller is assumed.
    const Case cases[] = {
        {1, 0, 0}, {1, 0, 64}, {1, 0, 128}, {1, 0, 192}, {1, 0, 256},
        {0, 1, 64}, {3.5f, -2.25f, 17}, {-100, 40, 200.5f}, {0.001f, 0.002f, 1},
        {250, 300, -33}, {12, 7, 1000}, {5, 5, 32}, {-7, 3, 255.75f},
    };
    for (const Case &c : cases)
    {
        rotatePoint (c.x, c.y, c.angle);
        double radians = (double) c.angle * 0.02454368985415403;
        double expectedX = (double) c.x * std::cos (radians) - (double) c.y * std::sin (radians);
        double expectedY = (double) c.x * std::sin (radians) + (double) c.y * std::cos (radians);
        // Scaled to the input, because float rounding grows with it: (250, 300) is allowed about
        // 6.6e-5, but (1, 0) only about 1.2e-7.
        double tolerance = (std::fabs (c.x) + std::fabs (c.y)) * FLT_EPSILON;
        EXPECT_NEAR (gRotatedX, expectedX, tolerance) << c.x << "," << c.y << " by " << c.angle;
        EXPECT_NEAR (gRotatedY, expectedY, tolerance) << c.x << "," << c.y << " by " << c.angle;
    }
}

// The stored constant is a little short of a 256th of a turn (by about 1e-9
// radians), so a quarter turn leaves a trace of about 2e-7 on the other axis.
TEST (RotatePoint, quarterTurnTurnsClockwiseOnTheScreenAndHalfTurnReverses)
{
    // About 4.8e-7, enough for the trace on the zero axis. EXPECT_FLOAT_EQ is relative and would
    // be far too strict next to 0, so it serves only for the results of size 1.
    const float tolerance = 4 * FLT_EPSILON;
    rotatePoint (1, 0, 64);
    // (1, 0) goes to (0, 1), which is downwards on a screen whose y grows down.
    EXPECT_NEAR (gRotatedX, 0.0f, tolerance);
    EXPECT_FLOAT_EQ (gRotatedY, 1.0f);
    rotatePoint (0, 1, 64);
    EXPECT_FLOAT_EQ (gRotatedX, -1.0f);
    EXPECT_NEAR (gRotatedY, 0.0f, tolerance);
    rotatePoint (1, 0, 128);
    EXPECT_FLOAT_EQ (gRotatedX, -1.0f);
    EXPECT_NEAR (gRotatedY, 0.0f, tolerance);
}

TEST (Comparators, qsortWithThemOrdersLikeTheStandardSort)
{
    // The repeated 7 is harmless although qsort need not keep equal elements in order, as equal
    // integers cannot be told apart.
    std::vector<int32_t> keys = {40, -3, 7, 1000, 0, -250, 7, 12};
    std::vector<int32_t> expected = keys;
    std::sort (expected.begin (), expected.end ());
    qsort (keys.data (), keys.size (), sizeof (int32_t), compareIntsAscending);
    EXPECT_EQ (keys, expected);

    struct Entry
    {
        // The score has to be the first field: the comparator gets a pointer to the element, and
        // the next test gives it bare scores.
        int32_t score;
        char initials[4];
    };
    Entry entries[] = {{500, "AAA"}, {90000, "BBB"}, {0, "CCC"}, {1250, "DDD"}};
    qsort (entries, 4, sizeof (Entry), compareEntriesDescending);
    const int32_t descending[] = {90000, 1250, 500, 0};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ (entries[i].score, descending[i]);
    // Shows that whole entries were moved, not just their scores.
    EXPECT_STREQ (entries[0].initials, "BBB");
}

TEST (Comparators, highScoresAboveTheSignedRangeStillSortHighestFirst)
{
    // 3,000,000,000 - 5 overflows a signed subtraction; the order must hold.
    uint32_t scores[] = {5, 3000000000u, 4294967295u, 0, 2147483648u};
    qsort (scores, 5, sizeof (uint32_t), compareEntriesDescending);
    const uint32_t descending[] = {4294967295u, 3000000000u, 2147483648u, 5, 0};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ (scores[i], descending[i]);
}

}
