// The three text printers and the start-up progress line, with a fixture sheet.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/pictures.h"
#include "common/settings.h"
#include "services/font.h"

namespace {

constexpr int MARK = 3;   // what the target holds before the text

// Every cell of every variant is told apart by its pixels; a third of them are 0.
int sheetPixel (int x, int y)
{
    if ((x + 2 * y) % 3 == 0)
        return 0;
    // Nonzero pixels run from 1 to 250, so a masked copy that skips 0 loses none of them. Pixel
    // (1, 0) gives 1 + 11 = 12, while (0, 0) and (3, 0) are holes.
    return 1 + (x * 11 + y * 7) % 250;
}

// Each test draws into `target` with a printer, builds the same picture in `expected` by hand and
// compares the two. The sheet, both bitmaps and gScreenMode are renewed per test, because the
// printers take the sheet and the mode from globals.
class FontTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        // 16 cells of 8 pixels across and 32 down: four variants of 64 rows, each holding codes 0
        // to 127.
        gFontSheet = create_bitmap_ex (8, 128, 256);
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 128; x++)
                putpixel (gFontSheet, x, y, sheetPixel (x, y));
        target = create_bitmap_ex (8, 280, 300);
        clear_to_color (target, MARK);
        expected = create_bitmap_ex (8, 280, 300);
        clear_to_color (expected, MARK);
        savedMode = gScreenMode;
    }

    void TearDown () override
    {
        destroy_bitmap (gFontSheet);
        // Cleared so that nothing later can reach the freed sheet through the global.
        gFontSheet = nullptr;
        destroy_bitmap (target);
        destroy_bitmap (expected);
        gScreenMode = savedMode;
    }

    // The glyph of `code` in variant `row` copied to (x, y) of `expected`, by hand.
    void expectGlyph (unsigned char code, int x, int y, int row, bool opaque)
    {
        // putpixel clips to the bitmap, so a glyph partly or wholly outside needs no bounds check
        // here.
        for (int dy = 0; dy < 8; dy++)
            for (int dx = 0; dx < 8; dx++)
            {
                const int pixel = sheetPixel (8 * (code % 16) + dx, row + 8 * (code / 16) + dy);
                if (opaque || pixel != 0)
                    putpixel (expected, x + dx, y + dy, pixel);
            }
    }

    // ASSERT_EQ leaves only this helper at the first differing pixel, so a loop over modes in the
    // calling test still tries the rest. Comparing the whole bitmap also catches pixels drawn
    // where nothing belongs.
    void expectSameAsDrawn ()
    {
        for (int y = 0; y < 300; y++)
            for (int x = 0; x < 280; x++)
                ASSERT_EQ (getpixel (target, x, y), getpixel (expected, x, y)) << x << ", " << y;
    }

    BITMAP *target = nullptr;
    BITMAP *expected = nullptr;
    int savedMode = 0;
};

}

TEST_F (FontTest, maskedTextSkipsSpacesAndZerosAndNewlineReturnsToTheStart)
{
    // The space only advances, which puts 'c' at 20 + 3 x 8 = 44. The fixture's space cell has
    // nonzero pixels, so drawing it would show up.
    drawTextMasked (target, "Ab c\nZ!", 20, 30, 64);
    expectGlyph ('A', 20, 30, 64, false);
    expectGlyph ('b', 28, 30, 64, false);
    expectGlyph ('c', 44, 30, 64, false);
    expectGlyph ('\n', 52, 30, 64, false);   // the newline's own cell is drawn too
    expectGlyph ('Z', 20, 38, 64, false);
    expectGlyph ('!', 28, 38, 64, false);
    expectSameAsDrawn ();
}

TEST_F (FontTest, rowPicksTheColourVariant)
{
    for (int row : { 0, 64, 192 })
    {
        SCOPED_TRACE (row);
        clear_to_color (target, MARK);
        clear_to_color (expected, MARK);
        drawTextMasked (target, "Q~", 100, 100, row);
        expectGlyph ('Q', 100, 100, row, false);
        expectGlyph ('~', 108, 100, row, false);
        expectSameAsDrawn ();
    }
}

TEST_F (FontTest, opaqueTextCopiesWholeCellsSpacesIncludedInTheUnturnedModes)
{
    for (int mode : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (mode);
        gScreenMode = mode;
        clear_to_color (target, MARK);
        clear_to_color (expected, MARK);
        drawText (target, "a b\ncd", 8, 16, 0);
        expectGlyph ('a', 8, 16, 0, true);
        expectGlyph (' ', 16, 16, 0, true);
        expectGlyph ('b', 24, 16, 0, true);
        expectGlyph ('\n', 32, 16, 0, true);
        expectGlyph ('c', 8, 24, 0, true);
        expectGlyph ('d', 16, 24, 0, true);
        expectSameAsDrawn ();
    }
}

TEST_F (FontTest, opaqueTextInTheTurnedModesIsABoxOfSixteenThenMaskedGlyphs)
{
    for (int mode : { 4, 5 })
    {
        SCOPED_TRACE (mode);
        gScreenMode = mode;
        clear_to_color (target, MARK);
        clear_to_color (expected, MARK);
        drawText (target, "x y", 40, 50, 192);
        // (x, y) to (x + 8 x length - 1, y + 8), corners inclusive: nine rows.
        rectfill (expected, 40, 50, 40 + 24 - 1, 58, 16);
        // The glyphs go over the box, so their zero pixels must show 16 rather than 0, and the
        // space between them stays bare box.
        expectGlyph ('x', 40, 50, 192, false);
        expectGlyph ('y', 56, 50, 192, false);
        expectSameAsDrawn ();
    }
}

TEST_F (FontTest, centredTextOfElevenCharactersStartsAtNinetySix)
{
    const char *text = "HELLO WORLD";
    ASSERT_EQ (strlen (text), 11u);
    // Half the width of 280 less half the text: 140 - 4 x 11 = 96.
    drawTextCentred (target, text, 40, 64);
    for (int i = 0; i < 11; i++)
        if (text[i] != ' ')
            expectGlyph (text[i], 96 + 8 * i, 40, 64, false);
    expectSameAsDrawn ();
}

TEST_F (FontTest, centredTextStartsEveryLineAtTheSameX)
{
    // Centred on the whole text's length (7), not on each line.
    drawTextCentred (target, "ab\ncdef", 10, 0);
    // The newline counts as a character, 2 + 1 + 4 = 7, so x is 112. Centring each line alone
    // would give 132 and 124.
    const int x = 140 - 4 * 7;
    expectGlyph ('a', x, 10, 0, false);
    expectGlyph ('b', x + 8, 10, 0, false);
    expectGlyph ('\n', x + 16, 10, 0, false);
    for (int i = 0; i < 4; i++)
        expectGlyph ("cdef"[i], x + 8 * i, 18, 0, false);
    expectSameAsDrawn ();
}

TEST_F (FontTest, codesFrom128UpAreBlanksThatOnlyAdvance)
{
    const std::string text = std::string ("A") + char (0xC8) + char (0x80) + "B" + char (0xFF);
    for (int mode : { 1, 4 })
    {
        SCOPED_TRACE (mode);
        gScreenMode = mode;
        clear_to_color (target, MARK);
        clear_to_color (expected, MARK);
        drawText (target, text.c_str (), 0, 0, 0);
        if (mode == 4)
            rectfill (expected, 0, 0, 8 * 5 - 1, 8, 16);
        // Looked up like other codes, 0xC8 in variant 0 would hit the 'H' of variant 64, and in
        // variant 192 a row below the sheet. Nothing is expected at x 8 and 16, yet 'B' still
        // lands at 3 x 8 = 24.
        expectGlyph ('A', 0, 0, 0, mode != 4);
        expectGlyph ('B', 24, 0, 0, mode != 4);
        expectSameAsDrawn ();
    }
    clear_to_color (target, MARK);
    clear_to_color (expected, MARK);
    drawTextMasked (target, text.c_str (), 100, 200, 192);
    expectGlyph ('A', 100, 200, 192, false);
    expectGlyph ('B', 124, 200, 192, false);
    expectSameAsDrawn ();
}

TEST_F (FontTest, textPastTheEdgesIsClipped)
{
    gScreenMode = 1;
    drawTextMasked (target, "edge", 270, 296, 0);
    // 'l' ends at x -5 and is wholly off the bitmap; 'e' shows only its right four columns, and y
    // -4 leaves the bottom four rows of the line.
    drawText (target, "left", -12, -4, 64);
    expectGlyph ('e', 270, 296, 0, false);
    expectGlyph ('d', 278, 296, 0, false);
    for (int i = 0; i < 4; i++)
        expectGlyph ("left"[i], -12 + 8 * i, -4, 64, true);
    expectSameAsDrawn ();
}
