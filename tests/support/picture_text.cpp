/*
 * Recovers characters from a picture by checking which glyph's pixels it shows in each cell, and
 * picks numbers out of the resulting text. readMaskedText calls readMaskedCell for each cell,
 * which keeps the best score glyphShown gives. withoutTrailingSpaces and numberAfter then work on
 * plain strings.
 */
#include "tests/support/picture_text.h"

#include <allegro.h>
#include <loadpng.h>

#include <cctype>

namespace {

constexpr int CELL = 8;
constexpr int CELLS_PER_ROW = 16;
constexpr int FIRST_GLYPH = 33;   // after the space
constexpr int LAST_GLYPH = 127;   // the sheet's last cell, which the printers draw too

// The glyph's pixel count when the picture shows all of them at (x, y), else 0.
int glyphShown (BITMAP *picture, BITMAP *sheet, int code, int x, int y, int row)
{
    const int sheetX = CELL * (code % CELLS_PER_ROW);
    const int sheetY = row + CELL * (code / CELLS_PER_ROW);
    // getpixel gives -1 off the sheet, which would pass for a glyph pixel, so a cell not wholly on
    // the sheet is refused first.
    if (sheetX + CELL > sheet->w || sheetY + CELL > sheet->h)
        return 0;
    int pixels = 0;
    for (int dy = 0; dy < CELL; dy++)
        for (int dx = 0; dx < CELL; dx++)
        {
            const int colour = getpixel (sheet, sheetX + dx, sheetY + dy);
            if (colour == 0)
                continue;
            if (getpixel (picture, x + dx, y + dy) != colour)
                return 0;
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
        const int savedConversion = get_color_conversion ();
        // Without conversion the pixels stay palette indices, which the test for 0 relies on; the
        // saved mode goes back right after the load.
        set_color_conversion (COLORCONV_NONE);
        PALETTE palette;
        sheet = load_png (QIV_BUILD_DIR "/sample_data/png/system/qivfont.png", palette);
        set_color_conversion (savedConversion);
    }
    return sheet;
}

char readMaskedCell (BITMAP *picture, BITMAP *sheet, int x, int y, int row)
{
    // The whole cell must fit: in a picture 20 wide, x can be at most 12.
    if (!picture || !sheet || x < 0 || y < 0 || x + CELL > picture->w || y + CELL > picture->h)
        return '?';
    char best = ' ';
    int bestPixels = 0;
    for (int code = FIRST_GLYPH; code <= LAST_GLYPH; code++)
    {
        const int pixels = glyphShown (picture, sheet, code, x, y, row);
        if (pixels > bestPixels)
        {
            bestPixels = pixels;
            best = (char) code;
        }
    }
    return best;
}

std::string readMaskedText (BITMAP *picture, BITMAP *sheet, int x, int y, int cells, int row)
{
    std::string text;
    // A missing bitmap gives an empty text here, not a row of question marks.
    if (!picture || !sheet)
        return text;
    for (int cell = 0; cell < cells; cell++)
        text += readMaskedCell (picture, sheet, x + CELL * cell, y, row);
    return text;
}

std::string withoutTrailingSpaces (std::string text)
{
    while (!text.empty () && text.back () == ' ')
        text.pop_back ();
    return text;
}

long long numberAfter (const std::string &text, const std::string &label)
{
    const size_t at = text.find (label);
    if (at == std::string::npos)
        return -1;
    // Only the label's first occurrence counts. In "LIVES: SCORE:0" the label "SCORE:" is found at
    // 7, so the digits start at 13.
    size_t digit = at + label.size ();
    if (digit >= text.size () || !isdigit ((unsigned char) text[digit]))
        return -1;
    long long number = 0;
    for (; digit < text.size () && isdigit ((unsigned char) text[digit]); digit++)
        number = number * 10 + (text[digit] - '0');
    return number;
}
