#include "services/geometry.h"

#include <cmath>

float gRotatedX;
float gRotatedY;

// Sums are taken in 64 bits so that far-off coordinates cannot overflow; for
// every coordinate the game uses the result is the same as in 32 bits.
static int spansOverlap (int32_t start1, int32_t length1, int32_t start2, int32_t length2)
{
    return (int64_t) start2 + length2 >= start1 && (int64_t) start1 + length1 >= start2;
}

int boxesOverlap3d (int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                    int32_t w1, int32_t h1, int32_t t1, int32_t w2, int32_t h2, int32_t t2)
{
    return spansOverlap (x1, w1, x2, w2) && spansOverlap (y1, h1, y2, h2) && spansOverlap (z1, t1, z2, t2);
}

int rectsOverlap (int x1, int y1, int x2, int y2, int w1, int h1, int w2, int h2)
{
    return spansOverlap (x1, w1, x2, w2) && spansOverlap (y1, h1, y2, h2);
}

// Extended precision from one combined sine and cosine, rounded to float only
// when stored: recorded demos depend on these exact bits.
void rotatePoint (float x, float y, float angle)
{
    long double radians = (long double) angle * (long double) 0.02454368985415403;
    long double sine;
    long double cosine;
    sincosl (radians, &sine, &cosine);
    gRotatedX = (float) ((long double) x * cosine - (long double) y * sine);
    gRotatedY = (float) ((long double) x * sine + (long double) y * cosine);
}

// Layer depth keys stay far from the limits, so plain subtraction orders them
// as the game always has.
int compareIntsAscending (const void *a, const void *b)
{
    return *(const int32_t *) a - *(const int32_t *) b;
}

// High scores are unsigned and can reach the top of their range, where a
// subtraction would wrap and misorder them: compare three-way instead.
int compareEntriesDescending (const void *a, const void *b)
{
    uint32_t first = *(const uint32_t *) a;
    uint32_t second = *(const uint32_t *) b;
    return (second > first) - (second < first);
}
