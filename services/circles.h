// The game's filled discs and circle outlines on 8-bit bitmaps. Both follow
// the drawing mode: DRAW_MODE_SOLID stores the colour, DRAW_MODE_TRANS stores
// color_map[colour][pixel]. Both walk the midpoint circle of the library's
// circle and circlefill.
#pragma once

#include <cstdint>

struct BITMAP;

// Each row of the disc is one pixel short on the right of circlefill's, and
// on a disc that is clipped the last column of the bitmap is never reached;
// the drawn pictures depend on it. A radius below 1 draws nothing; drawing
// modes other than solid and translucent draw nothing.
void fillCircle (BITMAP *bmp, int x, int y, int radius, int colour);

// The points of the library's circle, each plotted once (so a translucent
// outline blends no pixel twice). A radius below 1 draws nothing; modes other
// than solid blend through the colour map.
void drawCircleOutline (BITMAP *bmp, int x, int y, int radius, int colour);

// One step of the midpoint walk over the octant from (0, radius) towards the
// diagonal, in 64 bits so that no radius overflows it: the point (cx, cy)
// and the decision terms of the next step.
struct CircleWalk
{
    int64_t cx, cy;
    int64_t d, dE, dSE;
};

void startCircleWalk (CircleWalk *walk, int64_t radius);
void stepCircleWalk (CircleWalk *walk);

// The walk's state at step cx, worked out without walking there; for a
// radius of at least 1 and cx from 0 to findLastCircleStep (radius).
void jumpCircleWalk (CircleWalk *walk, int64_t radius, int64_t cx);

// The cx of the walk's last step (the walk goes on while cx <= cy), for a
// radius of at least 1.
int64_t findLastCircleStep (int64_t radius);
