/*
 * Prints strings by copying 8 x 8 cells from gFontSheet, picked by character code. The public
 * printers return at once on a null sheet, target or text, then use a masked or an opaque loop
 * that steps right per character and returns to the starting column on a line end. The screen mode
 * decides which loop drawText takes.
 */
#include "services/font.h"

#include <allegro.h>

#include <cstring>

#include "common/pictures.h"
#include "common/settings.h"

namespace {

constexpr int CELLS_PER_ROW = 16;
constexpr int FIRST_UNDRAWN_CODE = 128;   // the sheet holds codes 0 to 127
constexpr int OPAQUE_FILL_COLOUR = 16;

int cellX (unsigned char code)
{
    return FONT_CELL * (code % CELLS_PER_ROW);
}

int cellY (unsigned char code, int row)
{
    return row + FONT_CELL * (code / CELLS_PER_ROW);
}

void printMasked (BITMAP *target, const unsigned char *text, int x, int y, int row)
{
    const int startX = x;
    for (; *text; text++)
    {
        const unsigned char code = *text;
        // Code 128 would land 64 pixels down, in the next colour variant's block, so such codes
        // only advance.
        if (code == ' ' || code >= FIRST_UNDRAWN_CODE)
        {
            x += FONT_CELL;
            continue;
        }
        masked_blit (gFontSheet, target, cellX (code), cellY (code, row), x, y, FONT_CELL, FONT_CELL);
        if (code == '\n')
        {
            x = startX;
            y += FONT_CELL;
        }
        else
            x += FONT_CELL;
    }
}

void printOpaque (BITMAP *target, const unsigned char *text, int x, int y, int row)
{
    const int startX = x;
    for (; *text; text++)
    {
        const unsigned char code = *text;
        // Spaces are copied here too, so their cells cover what was behind them.
        if (code < FIRST_UNDRAWN_CODE)
            blit (gFontSheet, target, cellX (code), cellY (code, row), x, y, FONT_CELL, FONT_CELL);
        if (code == '\n')
        {
            x = startX;
            y += FONT_CELL;
        }
        else
            x += FONT_CELL;
    }
}

// Plain char may be signed; unsigned codes keep the table arithmetic from going negative.
const unsigned char *asCodes (const char *text)
{
    return reinterpret_cast<const unsigned char *> (text);
}

}

void drawText (BITMAP *target, const char *text, int x, int y, int row)
{
    if (!gFontSheet || !target || !text)
        return;
    if (gScreenMode == 4 || gScreenMode == 5)
    {
        const int length = (int) strlen (text);
        // Allegro fills up to and including the right edge, hence the - 1: 3 characters at x 10
        // cover 10 to 33.
        rectfill (target, x, y, x + FONT_CELL * length - 1, y + FONT_CELL, OPAQUE_FILL_COLOUR);
        printMasked (target, asCodes (text), x, y, row);
        return;
    }
    printOpaque (target, asCodes (text), x, y, row);
}

void drawTextMasked (BITMAP *target, const char *text, int x, int y, int row)
{
    if (!gFontSheet || !target || !text)
        return;
    printMasked (target, asCodes (text), x, y, row);
}

void drawTextCentred (BITMAP *target, const char *text, int y, int row)
{
    if (!gFontSheet || !target || !text)
        return;
    const int length = (int) strlen (text);
    // 4 is half a cell: 10 characters on a target 320 wide start at 120.
    drawTextMasked (target, text, target->w / 2 - 4 * length, y, row);
}
