// A memory bitmap in place of the screen, for the presenter's tests and
// benchmarks, and random frame contents to present. Header-only: the
// benchmarks use it too.
#pragma once

#include <allegro.h>

#include <random>

// Stands in for set_gfx_mode: the screen becomes an 8-bit memory bitmap of
// the requested size.
inline int setMemoryScreen (int, int w, int h, int, int)
{
    if (screen)
        destroy_bitmap (screen);
    screen = create_bitmap_ex (8, w, h);
    return 0;
}

// Random colours with about one pixel in eight transparent.
inline void fillRandom (BITMAP *bitmap, std::mt19937 &rng)
{
    for (int y = 0; y < bitmap->h; y++)
        for (int x = 0; x < bitmap->w; x++)
            bitmap->line[y][x] = rng () % 8 == 0 ? 0 : 1 + rng () % 255;
}
