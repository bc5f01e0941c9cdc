#include "services/circles.h"

#include <cstdint>
#include <cstring>

#include <allegro.h>
#include <allegro/internal/aintern.h>

namespace {

// The midpoint walk of one octant, in 64 bits so that no radius overflows it.
struct MidpointWalk
{
    int64_t cx, cy;
    int64_t d, dE, dSE;
};

void startWalk (MidpointWalk *walk, int64_t radius)
{
    walk->cx = 0;
    walk->cy = radius;
    walk->d = 1 - radius;
    walk->dE = 3;
    walk->dSE = 5 - 2 * radius;
}

// The next step lowers cy exactly when d is not negative.
int walkLowersY (const MidpointWalk &walk)
{
    return walk.d >= 0;
}

void stepWalk (MidpointWalk *walk)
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

}

// Clipping is decided once per call from the clip rectangle; the bitmap's
// clip flag is left as it is, and a bitmap whose clipping is off is still
// never written outside its size.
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

    MidpointWalk walk;
    startWalk (&walk, r);
    do
    {
        fillSpan (bmp, y - walk.cx, x, walk.cy, clipped, colour);
        if (walk.cx)
            fillSpan (bmp, y + walk.cx, x, walk.cy, clipped, colour);
        // The rows of the other octant, each drawn once before cy moves on.
        if (walkLowersY (walk) && walk.cx != walk.cy)
        {
            fillSpan (bmp, y - walk.cy, x, walk.cx, clipped, colour);
            if (walk.cy)
                fillSpan (bmp, y + walk.cy, x, walk.cx, clipped, colour);
        }
        stepWalk (&walk);
    } while (walk.cx <= walk.cy);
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

    MidpointWalk walk;
    startWalk (&walk, r);
    do
    {
        int64_t cx = walk.cx;
        int64_t cy = walk.cy;
        // A point is left out where its sign would fall on a zero, so no
        // point is plotted twice.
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
        stepWalk (&walk);
    } while (walk.cx <= walk.cy);
}
