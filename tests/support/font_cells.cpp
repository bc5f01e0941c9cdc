/*
 * Reads text out of a bitmap by comparing its cells with the glyphs of a font sheet. readFontText
 * steps along a line, readFontCell tries the codes 33 to 127 on one cell, and glyphMatch decides a
 * single code. The callers hand in the sheet, which sampleFontSheet can supply.
 */
#include "tests/support/font_cells.h"

#include <cstdio>

#include "services/font.h"
#include "services/png_decoder.h"

namespace {

constexpr int CELLS_PER_ROW = 16;
constexpr int FIRST_GLYPH = 33;
constexpr int LAST_GLYPH = 127;

int pixelAt (BITMAP *bitmap, int x, int y)
{
    // Outside points give -1, which equals no glyph pixel, so a glyph that sticks out of the
    // bitmap never matches in part.
    if (x < 0 || y < 0 || x >= bitmap->w || y >= bitmap->h)
        return -1;
    return getpixel (bitmap, x, y);
}

// The glyph's pixel count when all of them match, else -1.
int glyphMatch (BITMAP *bitmap, int x, int y, int code, int row, BITMAP *sheet)
{
    const int sheetX = FONT_CELL * (code % CELLS_PER_ROW);
    const int sheetY = row + FONT_CELL * (code / CELLS_PER_ROW);
    int pixels = 0;
    for (int dy = 0; dy < FONT_CELL; dy++)
        for (int dx = 0; dx < FONT_CELL; dx++)
        {
            const int glyph = pixelAt (sheet, sheetX + dx, sheetY + dy);
            if (glyph <= 0)
                continue;
            if (pixelAt (bitmap, x + dx, y + dy) != glyph)
                return -1;
            pixels++;
        }
    return pixels;
}

}

BITMAP *sampleFontSheet ()
{
    static BITMAP *sheet;
    if (!sheet)
    {
        // The staged file the sample archive is packed from: no archive is touched.
        FILE *file = fopen (QIV_BUILD_DIR "/sample_data/png/system/qivfont.png", "rb");
        if (file)
        {
            sheet = loadPngFromStream (file, nullptr);
            fclose (file);
        }
    }
    return sheet;
}

char readFontCell (BITMAP *bitmap, int x, int y, int row, BITMAP *sheet)
{
    char best = ' ';
    int bestPixels = 0;
    for (int code = FIRST_GLYPH; code <= LAST_GLYPH; code++)
    {
        const int pixels = glyphMatch (bitmap, x, y, code, row, sheet);
        // Asking for strictly more than 0 drops failed and blank glyphs; on equal counts the
        // lowest code stays.
        if (pixels > bestPixels)
        {
            bestPixels = pixels;
            best = (char) code;
        }
    }
    return best;
}

std::string readFontText (BITMAP *bitmap, int x, int y, int length, int row, BITMAP *sheet)
{
    std::string text;
    for (int k = 0; k < length; k++)
        text += readFontCell (bitmap, x + FONT_CELL * k, y, row, sheet);
    while (!text.empty () && text.back () == ' ')
        text.pop_back ();
    return text;
}
