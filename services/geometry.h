// Overlap tests, point rotation and the two qsort comparators.
#pragma once

#include <cstdint>

// Results of the latest rotatePoint call; copy both before calling it again.
extern float gRotatedX;
extern float gRotatedY;

int boxesOverlap3d (int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                    int32_t w1, int32_t h1, int32_t t1, int32_t w2, int32_t h2, int32_t t2);
// Touching edges count as overlap: a span from 0 to 8 meets one starting at 8.
int rectsOverlap (int x1, int y1, int x2, int y2, int w1, int h1, int w2, int h2);
// 256 angle units make a full turn.
void rotatePoint (float x, float y, float angle);
int compareIntsAscending (const void *a, const void *b);
int compareEntriesDescending (const void *a, const void *b);
