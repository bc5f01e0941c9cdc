// 8-bit memory bitmaps and palettes for the drawing and picture tests.
#pragma once

#include <allegro.h>

#include <memory>
#include <random>
#include <string>

class ScratchDir;

struct BitmapDeleter
{
    void operator() (BITMAP *bitmap) const { destroy_bitmap (bitmap); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

// A bitmap cleared to `colour`, 8-bit unless `depth` says otherwise.
BitmapPtr makeBitmap (int w, int h, int colour = 0, int depth = 8);
BitmapPtr cloneBitmap (BITMAP *source);

// Random pixels, about `zeroPercent` of them transparent.
void fillNoise (BITMAP *bitmap, std::mt19937 &rng, int zeroPercent);

// Same size and the same pixels.
bool samePixels (BITMAP *a, BITMAP *b);

// The first pixel in which b differs from a, with both values, or "" when the
// bitmaps agree over a's size.
std::string firstDifference (const BITMAP *a, const BITMAP *b);

// Random colours from `seed` in entries 1 to 255; entry 0 black.
void makeRandomPalette (RGB *palette, unsigned seed);

// Writes the picture with the library's PNG writer as `name` inside the
// folder (making its folders); save_png's result.
int savePngInto (const ScratchDir &dir, const std::string &name, BITMAP *picture, const RGB *palette);
