// The game's filled discs and circle outlines on 8-bit bitmaps. Both follow
// the drawing mode: DRAW_MODE_SOLID stores the colour, DRAW_MODE_TRANS stores
// color_map[colour][pixel]. Both walk the midpoint circle of the library's
// circle and circlefill.
#pragma once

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
