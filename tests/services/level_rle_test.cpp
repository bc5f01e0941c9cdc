// The RLE sprite builder against Allegro's get_rle_sprite, and the per-stage
// artwork corrections it applies first.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "common/run_state.h"
#include "common/screen.h"
#include "services/blitters.h"
#include "services/colour_tables.h"
#include "tests/support/pictures.h"

namespace {

using RlePtr = std::unique_ptr<RLE_SPRITE, void (*) (RLE_SPRITE *)>;

// Fills a row with alternating opaque and transparent runs of the given lengths.
void fillRuns (BITMAP *bmp, int y, const std::vector<int> &lengths, int startOpaque)
{
    int x = 0;
    int opaque = startOpaque;
    // The lengths repeat in a cycle and the last run is cut at the right edge. A length of 0 draws
    // nothing but still flips the colour: with w = 1, lengths { 0, 1 } and an opaque start, the
    // only pixel is transparent. At least one length must be above 0, or x would never reach the
    // edge.
    for (size_t i = 0; x < bmp->w; i++, opaque = !opaque)
        for (int n = lengths[i % lengths.size ()]; n > 0 && x < bmp->w; n--, x++)
            bmp->line[y][x] = opaque ? 1 + (x * 37 + y) % 255 : 0;
}

// The sprite's header fields and `size` bytes of data equal those of the library's encoding.
void expectSameAsLibrary (const RLE_SPRITE *ours, BITMAP *reference)
{
    // The library's own encoder gives the reference, so the test needs no second description of
    // the format.
    RlePtr library (get_rle_sprite (reference), destroy_rle_sprite);
    ASSERT_NE (ours, nullptr);
    ASSERT_NE (library, nullptr);
    EXPECT_EQ (ours->w, library->w);
    EXPECT_EQ (ours->h, library->h);
    EXPECT_EQ (ours->color_depth, library->color_depth);
    // This must stop the function on a mismatch, since the memcmp below reads that many bytes from
    // both sprites.
    ASSERT_EQ (ours->size, library->size);
    EXPECT_EQ (memcmp (ours->dat, library->dat, library->size), 0);
}

// A count byte holds at most 127 opaque or 128 transparent pixels. Widths up to 400 therefore
// cover rows that need up to three full runs and a remainder, as 3 * 127 = 381 and 3 * 128 = 384.
TEST (LevelRle, withoutCorrectionsEncodesLikeGetRleSpriteForWidthsOneTo400)
{
    std::mt19937 rng (128);
    // These lengths lie on and next to one and two full runs, where an encoder that splits one
    // pixel early or late would differ.
    const std::vector<int> aroundFullRuns = { 127, 128, 126, 129, 1, 255, 256, 257, 2, 254 };
    const std::vector<int> fullRuns = { 127, 128 };
    const std::vector<int> overFullRuns = { 128, 129 };
    for (int w = 1; w <= 400; w++)
    {
        BitmapPtr bmp = makeBitmap (w, 9);
        BitmapPtr noisy = makeBitmap (w, 2);
        clear_to_color (bmp.get (), 0);
        for (int x = 0; x < w; x++)
            bmp->line[0][x] = 1 + x % 255;   // one opaque row, row 1 stays transparent
        fillRuns (bmp.get (), 2, aroundFullRuns, 1);
        fillRuns (bmp.get (), 3, aroundFullRuns, 0);
        fillRuns (bmp.get (), 4, fullRuns, 1);
        fillRuns (bmp.get (), 5, overFullRuns, 0);
        // A change at every pixel gives the greatest number of runs for the width.
        fillRuns (bmp.get (), 6, { 1 }, 1);
        // The colour flips at the last pixel, so the row ends in a run of one. The next row does
        // the same with the colours exchanged.
        fillRuns (bmp.get (), 7, { w - 1, 1 }, 1);
        fillRuns (bmp.get (), 8, { w - 1, 1 }, 0);
        fillNoise (noisy.get (), rng, 50);

        RlePtr ours (makeLevelRle (bmp.get (), 0), destroy_rle_sprite);
        expectSameAsLibrary (ours.get (), bmp.get ());
        RlePtr oursNoisy (makeLevelRle (noisy.get (), 0), destroy_rle_sprite);
        expectSameAsLibrary (oursNoisy.get (), noisy.get ());
        // The ASSERTs in expectSameAsLibrary leave only that helper, so the failure is looked up
        // here to stop at the first bad width and name it.
        if (HasFailure ())
            FAIL () << "width " << w;
    }
}

// A negative byte skips that many pixels and 0 ends the row: 300 = 128 + 128 + 44.
TEST (LevelRle, transparentRowOf300EncodesAsTwoFullRunsAndFortyFour)
{
    BitmapPtr bmp = makeBitmap (300, 1);
    RlePtr sprite (makeLevelRle (bmp.get (), 0), destroy_rle_sprite);
    ASSERT_NE (sprite, nullptr);
    const signed char expected[] = { -128, -128, -44, 0 };
    ASSERT_EQ (sprite->size, 4);
    EXPECT_EQ (memcmp (sprite->dat, expected, 4), 0);
}

TEST (LevelRle, opaqueRowOf130EncodesAsRunsOf127AndThree)
{
    BitmapPtr bmp = makeBitmap (130, 1);
    // The values 1 to 130 are all different and none is the transparent 0, so a shifted or lost
    // pixel shows.
    for (int x = 0; x < 130; x++)
        bmp->line[0][x] = 1 + x;
    RlePtr sprite (makeLevelRle (bmp.get (), 0), destroy_rle_sprite);
    ASSERT_NE (sprite, nullptr);
    // Count byte, 127 pixels, count byte, 3 pixels and the end of the row: 133 bytes.
    ASSERT_EQ (sprite->size, 1 + 127 + 1 + 3 + 1);
    EXPECT_EQ (sprite->w, 130);
    EXPECT_EQ (sprite->h, 1);
    EXPECT_EQ (sprite->color_depth, 8);
    EXPECT_EQ (sprite->dat[0], 127);
    for (int x = 0; x < 127; x++)
        EXPECT_EQ ((unsigned char) sprite->dat[1 + x], 1 + x);
    // The second count follows the first count and its 127 pixels, at 1 + 127 = 128. Its pixels
    // are at 129 to 131 and the end mark at 132.
    EXPECT_EQ (sprite->dat[128], 3);
    for (int x = 0; x < 3; x++)
        EXPECT_EQ ((unsigned char) sprite->dat[129 + x], 128 + x);
    EXPECT_EQ (sprite->dat[132], 0);
}

TEST (LevelRle, pictureOfAnotherDepthGivesAnAllTransparentSpriteTheLibraryDraws)
{
    const int depths[] = { 15, 16, 24, 32 };
    std::mt19937 rng (4);
    for (int depth : depths)
    {
        BitmapPtr source = makeBitmap (300, 7, 0, depth);
        // The source is filled with colour, so an all-transparent result cannot come from an empty
        // picture. The flag is 1 below, so asking for corrections must not change this either.
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 300; x++)
                putpixel (source.get (), x, y, makecol_depth (depth, x % 256, y * 30, 200));
        RlePtr sprite (makeLevelRle (source.get (), 1), destroy_rle_sprite);
        BitmapPtr clear = makeBitmap (300, 7);
        expectSameAsLibrary (sprite.get (), clear.get ());

        BitmapPtr target = makeBitmap (320, 20);
        fillNoise (target.get (), rng, 0);
        BitmapPtr before = cloneBitmap (target.get ());
        // The first position lies wholly inside the target; the second is clipped at the left and
        // top, so the library also has to step through skipped rows and columns.
        draw_rle_sprite (target.get (), sprite.get (), 5, 5);
        draw_rle_sprite (target.get (), sprite.get (), -100, -3);
        EXPECT_TRUE (samePixels (target.get (), before.get ())) << "depth " << depth;
    }
}

// --- corrections --------------------------------------------------------------

enum class Correction
{
    NONE,
    DARKEN,
    // The order matters: with the fixture tables colour 1 becomes 10 and then 135, while grey
    // first would give 18 and then 129.
    DARKEN_THEN_GREY,
    MIRROR,
    DARK_COLOURS_CLEAR,
};

// Fixture colour tables and palette, with the real ones put back afterwards.
class LevelCorrectionTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        memcpy (savedDarken, gDarkenTable, sizeof savedDarken);
        memcpy (savedGrey, gGreyTable, sizeof savedGrey);
        memcpy (savedPalette, gGamePalette, sizeof savedPalette);
        savedStage = gStageIndex;
        for (int p = 0; p < 256; p++)
        {
            // Simple formulas that move nearly every colour, so a table that is not applied, or
            // applied twice, changes the picture.
            gDarkenTable[p] = (p * 7 + 3) & 0xFF;
            gGreyTable[p] = (p * 13 + 5) & 0xFF;
            gGamePalette[p].r = (p * 5) % 64;
            gGamePalette[p].g = p % 64;
            gGamePalette[p].b = 63 - p % 64;
        }
        // The formulas would give 3 and 5 here. Colour 0 has to map to itself, or transparent
        // pixels would turn opaque.
        gDarkenTable[0] = 0;
        gGreyTable[0] = 0;
    }

    void TearDown () override
    {
        memcpy (gDarkenTable, savedDarken, sizeof savedDarken);
        memcpy (gGreyTable, savedGrey, sizeof savedGrey);
        memcpy (gGamePalette, savedPalette, sizeof savedPalette);
        gStageIndex = savedStage;
    }

    // Taking the type from the table keeps the sizeof in both memcpy calls equal to its full size.
    decltype (gDarkenTable) savedDarken;
    decltype (gGreyTable) savedGrey;
    PALETTE savedPalette;
    int savedStage = 0;
};

// What the corrected picture must look like, worked out from the rules.
void applyExpected (BITMAP *bmp, Correction correction)
{
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++)
        {
            // A reference, so the picture is changed in place. Each pixel depends only on its own
            // old value here, so the order of the loops does not matter.
            unsigned char &p = bmp->line[y][x];
            if (correction == Correction::DARKEN)
                p = gDarkenTable[p];
            else if (correction == Correction::DARKEN_THEN_GREY)
                p = gGreyTable[(unsigned char) gDarkenTable[p]];
            else if (correction == Correction::DARK_COLOURS_CLEAR && (x < 166 || x > 235)
                     && gGamePalette[p].r <= 25)
                p = 0;
        }
    // The streaks are cleared before the copy, so the gaps appear on the right too: column 71 goes
    // to 400 - 71 = 329 and column 65 to 335.
    if (correction == Correction::MIRROR)
    {
        for (int y = 152; y <= 182; y++)
            bmp->line[y][71] = 0;
        for (int y = 156; y <= 189; y++)
            bmp->line[y][65] = 0;
        // Column 399 takes column 1 and column 200 takes itself, so the columns read and written
        // overlap only there. Column 0 has no partner. The fixed numbers need a picture 400 wide.
        for (int y = 0; y < bmp->h; y++)
            for (int x = 200; x < 400; x++)
                bmp->line[y][x] = bmp->line[y][400 - x];
    }
}

TEST_F (LevelCorrectionTest, stageAndPictureSizeChooseTheCorrection)
{
    struct Case
    {
        int stage;
        int w;
        int h;
        int flag;
        Correction correction;
    };
    // The lower rows each break one condition: the flag is 0, the height is off by one, the sides
    // are exchanged, the size belongs to another stage, or the stage has no correction at all,
    // including -1.
    const Case cases[] = {
        { 1, 400, 600, 1, Correction::DARKEN },
        { 8, 400, 600, 1, Correction::DARKEN },
        { 3, 362, 1800, 1, Correction::DARKEN },
        { 3, 400, 312, 1, Correction::DARKEN },
        { 4, 400, 400, 1, Correction::DARKEN },
        { 10, 400, 400, 1, Correction::DARKEN },
        { 7, 356, 1400, 1, Correction::DARKEN },
        { 5, 362, 2700, 1, Correction::DARKEN_THEN_GREY },
        { 6, 400, 300, 1, Correction::MIRROR },
        { 6, 400, 600, 1, Correction::DARK_COLOURS_CLEAR },
        { 1, 400, 600, 0, Correction::NONE },
        { 6, 400, 600, 0, Correction::NONE },
        { 5, 362, 2700, 0, Correction::NONE },
        { 2, 400, 600, 1, Correction::NONE },
        { 0, 400, 600, 1, Correction::NONE },
        { 1, 400, 601, 1, Correction::NONE },
        { 1, 600, 400, 1, Correction::NONE },
        { 3, 400, 600, 1, Correction::NONE },
        { 4, 400, 600, 1, Correction::NONE },
        { 7, 400, 400, 1, Correction::NONE },
        { 8, 362, 1800, 1, Correction::NONE },
        { 5, 362, 1800, 1, Correction::NONE },
        { 6, 356, 1400, 1, Correction::NONE },
        { 9, 400, 600, 1, Correction::NONE },
        { 11, 400, 400, 1, Correction::NONE },
        { -1, 400, 600, 1, Correction::NONE },
    };
    // One generator runs through the cases, so each gets different noise, yet a run can be
    // repeated because the seed is fixed.
    std::mt19937 rng (61);
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "stage " << c.stage << ", " << c.w << " x " << c.h
                                          << ", flag " << c.flag);
        gStageIndex = c.stage;
        BitmapPtr source = makeBitmap (c.w, c.h);
        fillNoise (source.get (), rng, 20);
        // Copied before the call, because makeLevelRle writes its corrections into the source.
        BitmapPtr expected = cloneBitmap (source.get ());
        applyExpected (expected.get (), c.correction);

        RlePtr sprite (makeLevelRle (source.get (), c.flag), destroy_rle_sprite);
        EXPECT_TRUE (samePixels (source.get (), expected.get ())) << "the source is corrected in place";
        expectSameAsLibrary (sprite.get (), expected.get ());
    }
}

// Rows 151 and 183 for column 71, and 155 and 190 for column 65, lie just outside the cleared
// ranges, so a streak one row too long or too short fails.
TEST_F (LevelCorrectionTest, mirroredPictureLosesItsTwoColumnStreaksOnBothSides)
{
    gStageIndex = 6;
    BitmapPtr source = makeBitmap (400, 300);
    clear_to_color (source.get (), 77);
    RlePtr sprite (makeLevelRle (source.get (), 1), destroy_rle_sprite);
    EXPECT_EQ (source->line[151][71], 77);
    EXPECT_EQ (source->line[152][71], 0);
    EXPECT_EQ (source->line[182][71], 0);
    EXPECT_EQ (source->line[183][71], 77);
    EXPECT_EQ (source->line[152][329], 0);   // 400 - 71
    EXPECT_EQ (source->line[155][65], 77);
    EXPECT_EQ (source->line[156][65], 0);
    EXPECT_EQ (source->line[189][65], 0);
    EXPECT_EQ (source->line[190][65], 77);
    EXPECT_EQ (source->line[189][335], 0);   // 400 - 65
    // The centre column is its own mirror image, 400 - 200, and keeps its colour.
    EXPECT_EQ (source->line[160][200], 77);
}

TEST_F (LevelCorrectionTest, darkColoursClearOnlyOutsideTheMiddleStrip)
{
    // Stage 6 mirrors a picture 300 high but clears dark colours in one 600 high, so the height
    // used below selects the rule.
    gStageIndex = 6;
    // Colour 5 has red 25 in the fixture palette, colour 6 red 30.
    ASSERT_EQ (gGamePalette[5].r, 25);
    // Red 25 is the highest value that is cleared and 30 is above it. The test rests on these two,
    // so it stops if the fixture palette changes.
    ASSERT_EQ (gGamePalette[6].r, 30);
    BitmapPtr source = makeBitmap (400, 600);
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 400; x++)
            source->line[y][x] = y % 2 ? 5 : 6;
    RlePtr sprite (makeLevelRle (source.get (), 1), destroy_rle_sprite);
    // Columns 165 and 236 are the nearest ones outside the strip, 166 and 235 its first and last.
    // Odd rows hold colour 5 and even rows colour 6, so row 1 shows the clearing and row 0 must
    // stay as it was.
    const int columns[][2] = { { 0, 0 }, { 165, 0 }, { 166, 5 }, { 235, 5 }, { 236, 0 }, { 399, 0 } };
    for (const auto &column : columns)
    {
        EXPECT_EQ (source->line[1][column[0]], column[1]) << "column " << column[0];
        EXPECT_EQ (source->line[0][column[0]], 6) << "column " << column[0];
    }
}

}
