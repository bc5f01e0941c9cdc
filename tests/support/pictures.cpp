/*
 * Makes, fills, compares and saves the bitmaps that the drawing tests use. The noise and both
 * comparisons go through the row pointers with one byte a pixel, so they are for 8-bit bitmaps
 * only.
 */
#include "tests/support/pictures.h"

#include <loadpng.h>

#include <cstring>
#include <sstream>

#include "tests/support/scratch_dir.h"

BitmapPtr makeBitmap (int w, int h, int colour, int depth)
{
    BitmapPtr bitmap (create_bitmap_ex (depth, w, h));
    clear_to_color (bitmap.get (), colour);
    return bitmap;
}

BitmapPtr cloneBitmap (BITMAP *source)
{
    // The copy is 8 bits deep whatever the source is, since no depth is passed on.
    BitmapPtr copy = makeBitmap (source->w, source->h);
    blit (source, copy.get (), 0, 0, 0, 0, source->w, source->h);
    return copy;
}

void fillNoise (BITMAP *bitmap, std::mt19937 &rng, int zeroPercent)
{
    // The draw runs from 0 to 99, so a zeroPercent of 10 clears on 0 to 9. Colours start at 1,
    // which leaves this draw as the only source of zeros.
    std::uniform_int_distribution<int> percent (0, 99);
    std::uniform_int_distribution<int> colour (1, 255);
    for (int y = 0; y < bitmap->h; y++)
        for (int x = 0; x < bitmap->w; x++)
            bitmap->line[y][x] = percent (rng) < zeroPercent ? 0 : colour (rng);
}

bool samePixels (BITMAP *a, BITMAP *b)
{
    if (a->w != b->w || a->h != b->h)
        return false;
    for (int y = 0; y < a->h; y++)
        if (memcmp (a->line[y], b->line[y], a->w) != 0)
            return false;
    return true;
}

std::string firstDifference (const BITMAP *a, const BITMAP *b)
{
    // b must be at least as large as a, because the sizes are not compared here.
    for (int j = 0; j < a->h; j++)
        if (memcmp (a->line[j], b->line[j], a->w) != 0)
            for (int i = 0; i < a->w; i++)
                if (a->line[j][i] != b->line[j][i])
                {
                    std::ostringstream out;
                    out << "pixel (" << i << ", " << j << "): " << (int) a->line[j][i] << " against "
                        << (int) b->line[j][i];
                    return out.str ();
                }
    return "";
}

void makeRandomPalette (RGB *palette, unsigned seed)
{
    std::mt19937 rng (seed);
    for (int k = 1; k < 256; k++)
    {
        // Allegro's palette components run from 0 to 63.
        palette[k].r = rng () % 64;
        palette[k].g = rng () % 64;
        palette[k].b = rng () % 64;
    }
    palette[0].r = palette[0].g = palette[0].b = 0;
}

int savePngInto (const ScratchDir &dir, const std::string &name, BITMAP *picture, const RGB *palette)
{
    // Writing an empty file first creates the folders in `name`, which save_png does not do.
    dir.write (name, "");
    return save_png (dir.file (name).c_str (), picture, palette);
}
