#include "services/circles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <allegro.h>
#include <allegro/internal/aintern.h>

void startCircleWalk (CircleWalk *walk, int64_t radius)
{
    walk->cx = 0;
    walk->cy = radius;
    walk->d = 1 - radius;
    walk->dE = 3;
    walk->dSE = 5 - 2 * radius;
}

void stepCircleWalk (CircleWalk *walk)
{
    if (walk->d < 0)
    {
        walk->d += walk->dE;
        walk->dE += 2;
        walk->dSE += 2;
    }
    else
    {
        walk->d += walk->dSE;
        walk->dE += 2;
        walk->dSE += 4;
        walk->cy--;
    }
    walk->cx++;
}

namespace {

// The largest s with s * s <= n, for 0 <= n < 2^62.
int64_t squareRootFloor (int64_t n)
{
    int64_t s = (int64_t) std::sqrt ((double) n);
    while (s * s > n)
        s--;
    while ((s + 1) * (s + 1) <= n)
        s++;
    return s;
}

// Along the walk d = (cx + 1)^2 + cy (cy - 1) - r^2, so cy at step cx is the
// largest value with cx^2 + cy (cy - 1) < r^2; -1 where there is none.
int64_t walkHeightAt (int64_t radius, int64_t cx)
{
    int64_t room = radius * radius - cx * cx - 1;
    if (room < 0)
        return -1;
    int64_t s = squareRootFloor (room);
    return s * s + s <= room ? s + 1 : s;
}

// The last step at which cy is still `height`: the step that lowers it.
int64_t lastStepAtHeight (int64_t radius, int64_t height)
{
    return squareRootFloor (radius * radius - height * (height - 1) - 1);
}

}

void jumpCircleWalk (CircleWalk *walk, int64_t radius, int64_t cx)
{
    int64_t cy = walkHeightAt (radius, cx);
    walk->cx = cx;
    walk->cy = cy;
    walk->d = (cx + 1) * (cx + 1) - radius * radius + cy * (cy - 1);
    walk->dE = 2 * cx + 3;
    walk->dSE = 2 * (cx - cy) + 5;
}

int64_t findLastCircleStep (int64_t radius)
{
    // cx - cy grows at every step, so the steps taken are those with cx <= cy.
    int64_t low = 0;
    int64_t high = radius;
    while (low < high)
    {
        int64_t middle = low + (high - low + 1) / 2;
        if (middle <= walkHeightAt (radius, middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

namespace {

// A run of steps, or of distances from the centre, from first to last.
struct StepRange
{
    int64_t first, last;
};

// The distances v at which centre - v or centre + v lies in 0 to size - 1.
int addDistancesOnBitmap (StepRange *ranges, int count, int64_t centre, int64_t size)
{
    ranges[count++] = { centre - size + 1, centre };
    ranges[count++] = { -centre, size - 1 - centre };
    return count;
}

// Clamps the ranges to low .. high and merges them, so that no step is
// visited twice; gives how many are left.
int mergeRanges (StepRange *ranges, int count, int64_t low, int64_t high)
{
    int kept = 0;
    for (int i = 0; i < count; i++)
    {
        StepRange range = { std::max (ranges[i].first, low), std::min (ranges[i].last, high) };
        if (range.first <= range.last)
            ranges[kept++] = range;
    }
    std::sort (ranges, ranges + kept, [] (const StepRange &a, const StepRange &b) { return a.first < b.first; });
    int merged = 0;
    for (int i = 0; i < kept; i++)
    {
        if (merged && ranges[i].first <= ranges[merged - 1].last + 1)
            ranges[merged - 1].last = std::max (ranges[merged - 1].last, ranges[i].last);
        else
            ranges[merged++] = ranges[i];
    }
    return merged;
}

// Colour values index the colour map by their low byte, as the stored byte does.
unsigned char *blendRow (int colour)
{
    return color_map->data[colour & 0xFF];
}

// One row of a disc: the pixels centreX - half to centreX + half - 1.
void fillSpan (BITMAP *bmp, int64_t row, int64_t centreX, int64_t half, int clipped, int colour)
{
    int64_t start = centreX - half;
    int64_t end = centreX + half;
    if (clipped)
    {
        if (row < 0 || row >= bmp->h)
            return;
        if (start < 0)
            start = 0;
        // On purpose, a clipped span stops short of the last column.
        if (end >= bmp->w)
            end = bmp->w - 1;
    }
    if (start >= end)
        return;
    unsigned char *dst = bmp->line[row] + start;
    int count = (int) (end - start);
    if (_drawing_mode == DRAW_MODE_SOLID)
    {
        memset (dst, colour, count);
        return;
    }
    const unsigned char *blend = blendRow (colour);
#pragma GCC unroll 4
    for (int i = 0; i < count; i++)
        dst[i] = blend[dst[i]];
}

// The rows y - cx and y + cx of a step, cy to either side.
inline void fillRowsAcross (BITMAP *bmp, int64_t x, int64_t y, const CircleWalk &walk, int clipped, int colour)
{
    fillSpan (bmp, y - walk.cx, x, walk.cy, clipped, colour);
    if (walk.cx)
        fillSpan (bmp, y + walk.cx, x, walk.cy, clipped, colour);
}

// The rows y - cy and y + cy of the other octant, drawn once, at the step
// that lowers cy.
inline void fillRowsOfOtherOctant (BITMAP *bmp, int64_t x, int64_t y, const CircleWalk &walk, int clipped, int colour)
{
    if (walk.d < 0 || walk.cx == walk.cy)
        return;
    fillSpan (bmp, y - walk.cy, x, walk.cx, clipped, colour);
    if (walk.cy)
        fillSpan (bmp, y + walk.cy, x, walk.cx, clipped, colour);
}

// A circle on the bitmap, or not much larger than it, takes fewer steps
// than the jumps would cost.
int walksWhole (const BITMAP *bmp, int64_t radius, int clipped)
{
    return !clipped || radius <= (int64_t) bmp->w + bmp->h;
}

void plotOutlinePoint (BITMAP *bmp, int64_t px, int64_t py, int clipped, int colour)
{
    if (clipped && (px < 0 || px >= bmp->w || py < 0 || py >= bmp->h))
        return;
    unsigned char *dst = bmp->line[py] + px;
    if (_drawing_mode == DRAW_MODE_SOLID)
        *dst = (unsigned char) colour;
    else
        *dst = blendRow (colour)[*dst];
}

inline void plotOutlineStep (BITMAP *bmp, int64_t x, int64_t y, const CircleWalk &walk, int clipped, int colour)
{
    int64_t cx = walk.cx;
    int64_t cy = walk.cy;
    // A point is left out where its sign would fall on a zero, so no point
    // is plotted twice.
    plotOutlinePoint (bmp, x + cx, y + cy, clipped, colour);
    if (cx)
        plotOutlinePoint (bmp, x - cx, y + cy, clipped, colour);
    if (cy)
        plotOutlinePoint (bmp, x + cx, y - cy, clipped, colour);
    if (cx && cy)
        plotOutlinePoint (bmp, x - cx, y - cy, clipped, colour);
    if (cx != cy)
    {
        plotOutlinePoint (bmp, x + cy, y + cx, clipped, colour);
        if (cx)
            plotOutlinePoint (bmp, x + cy, y - cx, clipped, colour);
        if (cy)
            plotOutlinePoint (bmp, x - cy, y + cx, clipped, colour);
        if (cx && cy)
            plotOutlinePoint (bmp, x - cy, y - cx, clipped, colour);
    }
}

}

// Clipping is decided once per call from the clip rectangle; the bitmap's
// clip flag is left as it is, and a bitmap whose clipping is off is still
// never written outside its size.
//
// A clipped circle may be far larger than the bitmap, so only the steps that
// can draw on the bitmap are visited, each run of them entered by a jump.
void fillCircle (BITMAP *bmp, int x, int y, int radius, int colour)
{
    if (radius < 1)
        return;
    if (_drawing_mode != DRAW_MODE_SOLID && _drawing_mode != DRAW_MODE_TRANS)
        return;
    int64_t r = radius;
    int clipped = !(bmp->cl < x - r && bmp->ct < y - r && x + r + 1 < bmp->cr && y + r + 1 < bmp->cb);
    if (clipped && (x - r - 1 >= bmp->cr || y - r - 1 >= bmp->cb || x + r + 1 < bmp->cl || y + r + 1 < bmp->ct))
        return;

    CircleWalk walk;
    if (walksWhole (bmp, r, clipped))
    {
        startCircleWalk (&walk, r);
        do
        {
            fillRowsAcross (bmp, x, y, walk, clipped, colour);
            fillRowsOfOtherOctant (bmp, x, y, walk, clipped, colour);
            stepCircleWalk (&walk);
        } while (walk.cx <= walk.cy);
        return;
    }

    // Steps whose cx is the distance of a bitmap row from the centre row.
    int64_t lastStep = findLastCircleStep (r);
    StepRange rows[2];
    int count = mergeRanges (rows, addDistancesOnBitmap (rows, 0, y, bmp->h), 0, lastStep);
    for (int i = 0; i < count; i++)
    {
        jumpCircleWalk (&walk, r, rows[i].first);
        for (;;)
        {
            fillRowsAcross (bmp, x, y, walk, clipped, colour);
            if (walk.cx == rows[i].last)
                break;
            stepCircleWalk (&walk);
        }
    }

    // Heights cy that are the distance of a bitmap row, each at the one step
    // that can draw it: the last step before cy drops below it.
    count = mergeRanges (rows, addDistancesOnBitmap (rows, 0, y, bmp->h), 0, r);
    for (int i = 0; i < count; i++)
        for (int64_t height = rows[i].first; height <= rows[i].last; height++)
        {
            int64_t step = lastStepAtHeight (r, height);
            if (step > lastStep)
                continue;
            jumpCircleWalk (&walk, r, step);
            if (walk.cy == height)
                fillRowsOfOtherOctant (bmp, x, y, walk, clipped, colour);
        }
}

void drawCircleOutline (BITMAP *bmp, int x, int y, int radius, int colour)
{
    if (radius < 1)
        return;
    int64_t r = radius;
    int64_t left = x - r - 1;
    int64_t top = y - r - 1;
    int64_t right = x + r + 1;
    int64_t bottom = y + r + 1;
    if (left >= bmp->cr || top >= bmp->cb || right < bmp->cl || bottom < bmp->ct)
        return;
    int clipped = !(left >= bmp->cl && top >= bmp->ct && right < bmp->cr && bottom < bmp->cb);

    CircleWalk walk;
    if (walksWhole (bmp, r, clipped))
    {
        startCircleWalk (&walk, r);
        do
        {
            plotOutlineStep (bmp, x, y, walk, clipped, colour);
            stepCircleWalk (&walk);
        } while (walk.cx <= walk.cy);
        return;
    }

    // Steps whose cx is the distance of a bitmap row or column from the
    // centre: every point of the other steps lies off the bitmap.
    StepRange steps[4];
    int count = addDistancesOnBitmap (steps, 0, y, bmp->h);
    count = addDistancesOnBitmap (steps, count, x, bmp->w);
    count = mergeRanges (steps, count, 0, findLastCircleStep (r));
    for (int i = 0; i < count; i++)
    {
        jumpCircleWalk (&walk, r, steps[i].first);
        for (;;)
        {
            plotOutlineStep (bmp, x, y, walk, clipped, colour);
            if (walk.cx == steps[i].last)
                break;
            stepCircleWalk (&walk);
        }
    }
}
