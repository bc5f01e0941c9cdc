// The picture text reader against the game's own printers and the sample
// data's font sheet.
#include <allegro.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/pictures.h"
#include "services/font.h"
#include "tests/support/picture_text.h"
#include "tests/support/pictures.h"

namespace {

// Each text is drawn by both printers over fresh noise, with a fixed seed so that every run sees
// the same pixels.
TEST (PictureText, readsWhatEitherPrinterDrewOverNoiseInEitherVariant)
{
    BITMAP *sheet = sampleFontSheet ();
    ASSERT_NE (sheet, nullptr);
    BITMAP *savedSheet = gFontSheet;
    // The printers take no sheet argument, so the global points at the sample sheet during the
    // loop. The checks inside are EXPECTs, which carry on after a mismatch and so still reach the
    // line that puts it back.
    gFontSheet = sheet;
    std::mt19937 rng (11);
    const struct
    {
        const char *text;
        int row;
    } cases[] = {
        {"SCORE:0", 0},         {"SCORE:4000000000", 0}, {"LIVES:", 0},  {"R.SHIELD:", 0},
        {"OVERDRIVE:50%", 0},   {"OVERDRIVE:9 sec.", 0}, {"x6", 0},      {"12345", 64},
        {"!\"#$&'()*+,-./", 0}, {"EFFIL1l|:;", 64},
    };
    for (const auto &c : cases)
        for (auto print : { drawTextMasked, drawText })
        {
            BitmapPtr frame = makeBitmap (280, 20);
            fillNoise (frame.get (), rng, 10);
            print (frame.get (), c.text, 3, 5, c.row);
            const std::string expected = c.text;
            // Two cells past the text are read as well and must come back as spaces, which shows
            // that bare noise is not taken for a glyph. The longest text has 16 characters, so
            // reading ends at 3 + 18 * 8 = 147, well inside 280.
            EXPECT_EQ (readMaskedText (frame.get (), sheet, 3, 5, (int) expected.size () + 2, c.row),
                       expected + "  ")
                << c.text << (print == drawText ? " opaque" : " masked");
        }
    gFontSheet = savedSheet;
}

TEST (PictureText, cellsOutsideThePictureReadAsQuestionMarksAndNumbersFollowTheirLabel)
{
    BITMAP *sheet = sampleFontSheet ();
    ASSERT_NE (sheet, nullptr);
    BitmapPtr frame = makeBitmap (20, 8);
    // The cells start at 4, 12 and 20; the second ends exactly at the edge, 20, and the third lies
    // outside.
    EXPECT_EQ (readMaskedText (frame.get (), sheet, 4, 0, 3, 0), "  ?");
    EXPECT_EQ (readMaskedText (frame.get (), sheet, 0, 1, 1, 0), "?");
    EXPECT_EQ (readMaskedCell (frame.get (), sheet, -1, 0, 0), '?');
    EXPECT_EQ (withoutTrailingSpaces (readMaskedText (frame.get (), sheet, 0, 0, 2, 0)), "");
    EXPECT_EQ (withoutTrailingSpaces ("x6  "), "x6");
    EXPECT_EQ (withoutTrailingSpaces (" x 6"), " x 6");

    EXPECT_EQ (numberAfter ("SCORE:4000000000  ", "SCORE:"), 4000000000LL);
    EXPECT_EQ (numberAfter ("LIVES: SCORE:0", "SCORE:"), 0);
    EXPECT_EQ (numberAfter ("SCORE: 12", "SCORE:"), -1);
    EXPECT_EQ (numberAfter ("SCORE:", "SCORE:"), -1);
    EXPECT_EQ (numberAfter ("LIVES:", "SCORE:"), -1);
}

}
