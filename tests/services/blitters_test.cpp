// The game's blitters and pixel operations, checked against Allegro's own
// drawing of the same thing on 8-bit memory bitmaps.
#include <allegro.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "common/pictures.h"
#include "services/blitters.h"
#include "tests/support/pictures.h"

namespace {

// The right and bottom edges given to set_clip_rect are inclusive, hence the - 1.
void setWholeClip (BITMAP *bmp)
{
    set_clip_rect (bmp, 0, 0, bmp->w - 1, bmp->h - 1);
    set_clip_state (bmp, 1);
}

// Palette components run from 0 to 63. The same seed gives the same palette on each run, and entry
// 0 is set to black after the random fill.
void makeFixturePalette (PALETTE pal, unsigned seed)
{
    std::mt19937 rng (seed);
    for (int i = 0; i < PAL_SIZE; i++)
    {
        pal[i].r = rng () % 64;
        pal[i].g = rng () % 64;
        pal[i].b = rng () % 64;
        pal[i].filler = 0;
    }
    pal[0].r = pal[0].g = pal[0].b = 0;
}

// Colour maps made by the library from a fixture palette, with `color_map`
// and `rgb_map` put back afterwards.
class BlitterMapsTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        savedColourMap = color_map;
        savedRgbMap = rgb_map;
        makeFixturePalette (palette, 1234);
        create_rgb_table (&rgbTable, palette, nullptr);
        // Set before the tables are made, because the library's table builders look colours up
        // through rgb_map when there is one.
        rgb_map = &rgbTable;
        create_trans_table (&trans38, palette, 38, 38, 38, nullptr);
        create_trans_table (&trans128, palette, 128, 128, 128, nullptr);
        create_trans_table (&trans218, palette, 218, 218, 218, nullptr);
        create_light_table (&light, palette, 0, 0, 0, nullptr);
    }

    // Both globals may point at members of this fixture, which are about to be destroyed, so the
    // saved pointers go back in. The drawing mode is global too and is reset to solid.
    void TearDown () override
    {
        drawing_mode (DRAW_MODE_SOLID, nullptr, 0, 0);
        color_map = savedColourMap;
        rgb_map = savedRgbMap;
    }

    PALETTE palette;
    RGB_MAP rgbTable;
    COLOR_MAP trans38, trans128, trans218, light;
    COLOR_MAP *savedColourMap = nullptr;
    RGB_MAP *savedRgbMap = nullptr;
};

// --- drawMaskedSprite --------------------------------------------------------

TEST (DrawMaskedSprite, matchesDrawSpriteOverRandomPlacementsAndClipRectangles)
{
    // The seed is fixed, so a failing placement number can be reproduced. The sprites pile up on
    // the same two bitmaps, and the first difference stops the test.
    std::mt19937 rng (20240601);
    BitmapPtr ours = makeBitmap (280, 300);
    fillNoise (ours.get (), rng, 10);
    BitmapPtr theirs = cloneBitmap (ours.get ());
    std::uniform_int_distribution<int> size (1, 48);
    std::uniform_int_distribution<int> wide (1, 320);
    std::uniform_int_distribution<int> posX (-60, 300);
    std::uniform_int_distribution<int> posY (-60, 320);
    std::uniform_int_distribution<int> coin (0, 3);

    for (int n = 0; n < 1000; n++)
    {
        // About one side in four is drawn from the wide range, which reaches past both the width
        // and the height of the target, so some sprites overhang opposite edges at once.
        int w = coin (rng) == 0 ? wide (rng) : size (rng);
        int h = coin (rng) == 0 ? wide (rng) : size (rng);
        BitmapPtr sprite = makeBitmap (w, h);
        fillNoise (sprite.get (), rng, 40);
        // About one round in four clips to a random rectangle, whose corners may be in the wrong
        // order or outside the bitmap. The other rounds reset the clip, so that no rectangle is
        // carried over.
        if (coin (rng) == 0)
        {
            std::uniform_int_distribution<int> cx (-10, 290);
            std::uniform_int_distribution<int> cy (-10, 310);
            int x1 = cx (rng), y1 = cy (rng), x2 = cx (rng), y2 = cy (rng);
            set_clip_rect (ours.get (), x1, y1, x2, y2);
            set_clip_rect (theirs.get (), x1, y1, x2, y2);
        }
        else
        {
            setWholeClip (ours.get ());
            setWholeClip (theirs.get ());
        }
        int x = posX (rng);
        int y = posY (rng);
        drawMaskedSprite (ours.get (), sprite.get (), x, y);
        draw_sprite (theirs.get (), sprite.get (), x, y);
        ASSERT_EQ (firstDifference (ours.get (), theirs.get ()), "")
            << "placement " << n << ": " << w << " x " << h << " at " << x << ", " << y;
    }
}

TEST (DrawMaskedSprite, clipsToTheClipRectangleEvenWhenTheClipFlagIsOff)
{
    std::mt19937 rng (7);
    BitmapPtr ours = makeBitmap (64, 48);
    BitmapPtr theirs = makeBitmap (64, 48);
    BitmapPtr sprite = makeBitmap (40, 40);
    fillNoise (sprite.get (), rng, 30);
    set_clip_rect (ours.get (), 10, 8, 50, 30);
    set_clip_rect (theirs.get (), 10, 8, 50, 30);
    // Only our bitmap has its clip flag turned off. The library's copy keeps clipping, so the two
    // agree only if our blitter uses the rectangle regardless of the flag.
    set_clip_state (ours.get (), 0);

    // The sprite overhangs different edges of the rectangle, and at 60, 40 it starts beyond the
    // last clipped pixel at 50, 30 and must draw nothing.
    const int placements[][2] = { { -20, -20 }, { 30, 20 }, { 0, 0 }, { 60, 40 } };
    for (const auto &at : placements)
    {
        drawMaskedSprite (ours.get (), sprite.get (), at[0], at[1]);
        draw_sprite (theirs.get (), sprite.get (), at[0], at[1]);
    }
    EXPECT_EQ (firstDifference (ours.get (), theirs.get ()), "");
}

// Source column i holds i + 1. At x = -5 the first five columns are cut, so target column 0 shows
// value 6 and column 14 shows 20; column 15 lies past the sprite and stays 0.
TEST (DrawMaskedSprite, leftOverhangOfFivePixelsDrawsSourceColumnsFiveToNineteen)
{
    BitmapPtr target = makeBitmap (40, 4);
    BitmapPtr sprite = makeBitmap (20, 1);
    for (int i = 0; i < 20; i++)
        sprite->line[0][i] = i + 1;
    drawMaskedSprite (target.get (), sprite.get (), -5, 2);
    for (int x = 0; x < 15; x++)
        EXPECT_EQ (target->line[2][x], x + 6) << "column " << x;
    EXPECT_EQ (target->line[2][15], 0);
}

TEST (DrawMaskedSprite, placementsFarOutsideTheTargetDrawNothing)
{
    BitmapPtr target = makeBitmap (16, 16);
    BitmapPtr sprite = makeBitmap (8, 8);
    clear_to_color (sprite.get (), 9);
    // The extreme positions would overflow an int if a width were simply added to or subtracted
    // from them. The others only just miss: an 8-pixel sprite at -8 ends in column -1, and 16 is
    // the first column past the target.
    const int placements[][2] = { { INT_MIN, 0 }, { INT_MAX, 0 }, { 0, INT_MIN }, { 0, INT_MAX },
                                  { INT_MIN, INT_MIN }, { -8, 0 }, { 16, 0 }, { 0, -8 }, { 0, 16 } };
    for (const auto &at : placements)
    {
        drawMaskedSprite (target.get (), sprite.get (), at[0], at[1]);
        drawBlendedSprite (target.get (), sprite.get (), at[0], at[1]);
    }
    BitmapPtr blank = makeBitmap (16, 16);
    EXPECT_EQ (firstDifference (target.get (), blank.get ()), "");
}

// --- drawBlendedSprite -------------------------------------------------------

TEST_F (BlitterMapsTest, drawBlendedSpriteMatchesDrawTransSpriteWhereTheSpriteIsNotZero)
{
    std::mt19937 rng (99);
    std::uniform_int_distribution<int> size (1, 40);
    std::uniform_int_distribution<int> posX (-45, 130);
    std::uniform_int_distribution<int> posY (-45, 110);
    COLOR_MAP *maps[] = { &trans38, &trans128, &trans218, &light };
    for (COLOR_MAP *map : maps)
    {
        color_map = map;
        for (int n = 0; n < 200; n++)
        {
            // Fresh bitmaps in each round keep `covered` a mask of this sprite alone. Where it is
            // non-zero the library's blend is expected; elsewhere the pixel must be as it was
            // before.
            BitmapPtr ours = makeBitmap (120, 100);
            fillNoise (ours.get (), rng, 5);
            BitmapPtr before = cloneBitmap (ours.get ());
            BitmapPtr theirs = cloneBitmap (ours.get ());
            BitmapPtr covered = makeBitmap (120, 100);
            BitmapPtr sprite = makeBitmap (size (rng), size (rng));
            fillNoise (sprite.get (), rng, 40);
            int x = posX (rng);
            int y = posY (rng);

            drawBlendedSprite (ours.get (), sprite.get (), x, y);
            draw_trans_sprite (theirs.get (), sprite.get (), x, y);
            draw_sprite (covered.get (), sprite.get (), x, y);   // non-zero where the sprite is

            for (int py = 0; py < 100; py++)
                for (int px = 0; px < 120; px++)
                {
                    int expected = covered->line[py][px] ? theirs->line[py][px] : before->line[py][px];
                    ASSERT_EQ (ours->line[py][px], expected)
                        << "map " << (map - maps[0]) << " placement " << n << " pixel " << px << "," << py;
                }
        }
    }
}

TEST_F (BlitterMapsTest, drawBlendedSpriteLeavesTheTargetAloneWhereTheSpriteIsZero)
{
    std::mt19937 rng (5);
    BitmapPtr ours = makeBitmap (50, 50);
    fillNoise (ours.get (), rng, 0);
    BitmapPtr before = cloneBitmap (ours.get ());
    BitmapPtr theirs = cloneBitmap (ours.get ());
    // The sprite lies wholly inside the target, so sprite pixel x, y is target pixel 10 + x, 10 +
    // y and no clipping comes into play.
    BitmapPtr sprite = makeBitmap (30, 30);   // all transparent but a cross
    for (int i = 0; i < 30; i++)
        sprite->line[15][i] = sprite->line[i][15] = 200;

    color_map = &light;
    drawBlendedSprite (ours.get (), sprite.get (), 10, 10);
    draw_trans_sprite (theirs.get (), sprite.get (), 10, 10);

    int libraryPaintedZeros = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 30; x++)
            if (sprite->line[y][x] == 0)
            {
                EXPECT_EQ (ours->line[10 + y][10 + x], before->line[10 + y][10 + x]);
                // Counts the pixels that the library changed under colour 0. Were there none, this
                // map could not tell the two drawers apart and the check on ours would prove
                // little.
                libraryPaintedZeros += theirs->line[10 + y][10 + x] != before->line[10 + y][10 + x];
            }
    // The library's 8-bit drawer blends colour 0 as well; the game's must not.
    EXPECT_GT (libraryPaintedZeros, 0);
}

// --- drawRotationFrame -------------------------------------------------------

// Sixteen frames of one slot, frame k filled with colour k + 1, put back to
// empty afterwards.
class RotationFrameTest : public ::testing::Test
{
protected:
    static constexpr int SLOT = 37;

    void TearDown () override
    {
        for (int k = 0; k < ROTATION_FRAMES_PER_SLOT; k++)
        {
            // A reference into the table, so setting it to null below clears the entry itself.
            // That allows this to run again, in mid-test or where no frames were made.
            BITMAP *&frame = gRotationFrames[SLOT * ROTATION_FRAMES_PER_SLOT + k];
            if (frame)
                destroy_bitmap (frame);
            frame = nullptr;
        }
    }

    // Overwrites the table entries without freeing what they held, so existing frames must go
    // through TearDown first. The depth of 8 is given outright, so the current colour depth has no
    // influence. Colours start at 1 because 0 is transparent.
    void makeFrames (int w, int h)
    {
        for (int k = 0; k < ROTATION_FRAMES_PER_SLOT; k++)
        {
            BITMAP *frame = create_bitmap_ex (8, w, h);
            clear_to_color (frame, k + 1);
            gRotationFrames[SLOT * ROTATION_FRAMES_PER_SLOT + k] = frame;
        }
    }

    // The frame drawn at (x, y) read from the corner pixel, -1 if none was drawn.
    int frameDrawnAt (int angle, int x, int y, int cornerX, int cornerY)
    {
        // A new target each time, so an untouched corner reads 0 and the result is -1. The caller
        // passes the corner that fits the frame size, as the frame is drawn an eighth of its size
        // up and left of x, y.
        BitmapPtr target = makeBitmap (200, 200);
        drawRotationFrame (target.get (), SLOT, x, y, angle);
        int pixel = target->line[cornerY][cornerX];
        return pixel - 1;
    }
};

// The folding of the rules, step by step.
int frameByRepeatedSteps (long long angle)
{
    while (angle > 256)
        angle -= 256;
    while (angle < 0)
        angle += 256;
    int frame = (int) (angle / 16);
    return frame == 16 ? 15 : frame;
}

TEST_F (RotationFrameTest, angleSelectsTheFrameAsTheFoldingRulesSay)
{
    makeFrames (12, 12);   // corner at (x - 1, y - 1)
    struct Case
    {
        int angle;
        int frame;
    };
    const Case cases[] = {
        { 0, 0 }, { 15, 0 }, { 16, 1 }, { 255, 15 }, { 256, 15 }, { 257, 0 }, { 272, 1 },
        { 512, 15 }, { -1, 15 }, { -16, 15 }, { -17, 14 }, { -256, 0 }, { -257, 15 },
        { INT_MAX, 15 }, { INT_MIN, 0 }, { INT_MIN + 1, 0 }, { 256 * 1000, 15 }, { 256 * 1000 + 16, 1 },
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ (frameDrawnAt (c.angle, 100, 100, 99, 99), c.frame) << "angle " << c.angle;
        EXPECT_EQ (frameByRepeatedSteps (c.angle), c.frame) << "angle " << c.angle;
    }
    // The table above pins both the drawing and the step-by-step helper to fixed numbers, so the
    // helper can serve as the reference for this whole range.
    for (int angle = -3000; angle <= 3000; angle++)
        ASSERT_EQ (frameDrawnAt (angle, 100, 100, 99, 99), frameByRepeatedSteps (angle)) << "angle " << angle;
}

TEST_F (RotationFrameTest, tenPixelFrameAtFiftySixtyHasItsCornerAtFortyNineFiftyNine)
{
    makeFrames (10, 10);
    BitmapPtr target = makeBitmap (100, 100);
    drawRotationFrame (target.get (), SLOT, 50, 60, 0);
    // 10 / 8 is 1, so the frame covers columns 49 to 58 and rows 59 to 68. Two opposite corners
    // are painted, and the pixels just outside them stay 0.
    EXPECT_EQ (target->line[59][49], 1);
    EXPECT_EQ (target->line[68][58], 1);
    EXPECT_EQ (target->line[58][49], 0);
    EXPECT_EQ (target->line[59][48], 0);
    EXPECT_EQ (target->line[69][58], 0);
    EXPECT_EQ (target->line[68][59], 0);
}

TEST_F (RotationFrameTest, smallAndLargeFramesDrawTheirPixelsLikeDrawSprite)
{
    std::mt19937 rng (3);
    // The sizes lie on both sides of the steps of the integer division by 8: 1 gives a shift of 0,
    // 8 and 9 give 1, 30 gives 3 and 40 gives 5.
    const int sizes[][2] = { { 1, 1 }, { 8, 8 }, { 8, 30 }, { 30, 8 }, { 9, 9 }, { 25, 40 } };
    for (const auto &size : sizes)
    {
        // Frees the frames of the previous size before makeFrames overwrites their pointers.
        TearDown ();
        makeFrames (size[0], size[1]);
        for (int k = 0; k < ROTATION_FRAMES_PER_SLOT; k++)
            fillNoise (gRotationFrames[SLOT * ROTATION_FRAMES_PER_SLOT + k], rng, 40);
        const int placements[][3] = { { 30, 30, 0 }, { -3, 2, 100 }, { 58, 57, 200 }, { 2, -4, 256 } };
        for (const auto &at : placements)
        {
            BitmapPtr ours = makeBitmap (60, 60);
            fillNoise (ours.get (), rng, 0);
            BitmapPtr theirs = cloneBitmap (ours.get ());
            BITMAP *frame = gRotationFrames[SLOT * ROTATION_FRAMES_PER_SLOT + frameByRepeatedSteps (at[2])];
            drawRotationFrame (ours.get (), SLOT, at[0], at[1], at[2]);
            draw_sprite (theirs.get (), frame, at[0] - size[0] / 8, at[1] - size[1] / 8);
            EXPECT_EQ (firstDifference (ours.get (), theirs.get ()), "")
                << size[0] << " x " << size[1] << " at " << at[0] << ", " << at[1];
        }
    }
}

TEST_F (RotationFrameTest, slotsOutsideTheTableOrWithoutFramesDrawNothing)
{
    BitmapPtr target = makeBitmap (40, 40);
    // The table entries of this slot are null at this point. ROTATION_SLOTS is the first number
    // past the table, and INT_MAX would overflow if it were multiplied by the frames per slot
    // before being checked.
    drawRotationFrame (target.get (), SLOT, 20, 20, 0);   // no frames made
    drawRotationFrame (target.get (), -1, 20, 20, 0);
    drawRotationFrame (target.get (), ROTATION_SLOTS, 20, 20, 0);
    drawRotationFrame (target.get (), INT_MAX, 20, 20, 0);
    BitmapPtr blank = makeBitmap (40, 40);
    EXPECT_EQ (firstDifference (target.get (), blank.get ()), "");
}

TEST_F (RotationFrameTest, extremePositionsDoNotOverflow)
{
    makeFrames (12, 12);
    BitmapPtr target = makeBitmap (40, 40);
    // 12 / 8 shifts the corner by 1, and INT_MIN - 1 does not fit in an int.
    drawRotationFrame (target.get (), SLOT, INT_MIN, INT_MIN, 0);
    drawRotationFrame (target.get (), SLOT, INT_MAX, INT_MAX, 0);
    BitmapPtr blank = makeBitmap (40, 40);
    EXPECT_EQ (firstDifference (target.get (), blank.get ()), "");
}

// --- pixel operations --------------------------------------------------------

const int PIXEL_POINTS[][2] = {
    { 0, 0 }, { 15, 11 }, { 7, 5 }, { 15, 0 }, { 0, 11 },
    { -1, 0 }, { 16, 0 }, { 0, -1 }, { 0, 12 }, { -1, -1 }, { 16, 12 }, { INT_MIN, 3 }, { 3, INT_MAX },
};

bool insideSixteenByTwelve (int x, int y)
{
    return x >= 0 && y >= 0 && x < 16 && y < 12;
}

using PixelOperation = void (*) (BITMAP *, int, int, int);

// Applies `ours` and Allegro's putpixel in `mode` to every point and colour,
// on 16 x 12 windows into larger bitmaps so that a stray write shows.
void expectSameAsPutpixel (PixelOperation ours, int mode, bool insideOnly)
{
    std::mt19937 rng (11);
    BitmapPtr mineParent = makeBitmap (20, 16);
    fillNoise (mineParent.get (), rng, 20);
    BitmapPtr libraryParent = cloneBitmap (mineParent.get ());
    // The windows share the pixels of their parents with a margin of two or more around them, so a
    // write at column -1 or 16 lands in the parent and is found by comparing the parents. They are
    // declared after the parents and so destroyed before them.
    BitmapPtr mine (create_sub_bitmap (mineParent.get (), 2, 2, 16, 12));
    BitmapPtr library (create_sub_bitmap (libraryParent.get (), 2, 2, 16, 12));
    // 300 and -1 do not fit in 8 bits; their low bytes are 44 and 255, and both sides must treat
    // them alike.
    const int colours[] = { 0, 1, 128, 255, 300, -1 };
    for (int colour : colours)
        for (const auto &at : PIXEL_POINTS)
        {
            // For operations that do not test their coordinates, which may be called with points
            // inside the bitmap only.
            if (insideOnly && !insideSixteenByTwelve (at[0], at[1]))
                continue;
            // Set anew for each point, because the mode is global and goes back to solid before
            // the comparison. It governs putpixel and also the operation that follows the current
            // mode.
            drawing_mode (mode, nullptr, 0, 0);
            ours (mine.get (), at[0], at[1], colour);
            putpixel (library.get (), at[0], at[1], colour);
            drawing_mode (DRAW_MODE_SOLID, nullptr, 0, 0);
            ASSERT_EQ (firstDifference (mineParent.get (), libraryParent.get ()), "")
                << "colour " << colour << " at " << at[0] << ", " << at[1];
        }
}

TEST_F (BlitterMapsTest, pixelOperationsMatchPutpixelInTheirDrawingMode)
{
    color_map = &trans128;
    expectSameAsPutpixel (putPixelChecked, DRAW_MODE_SOLID, false);
    expectSameAsPutpixel (putPixelMode, DRAW_MODE_SOLID, false);
    expectSameAsPutpixel (putPixelMode, DRAW_MODE_TRANS, false);
    expectSameAsPutpixel (blendPixelChecked, DRAW_MODE_TRANS, false);
    // blendPixel is the one run with inside points only. The checked operations get the outside
    // points too and must leave the margin alone.
    expectSameAsPutpixel (blendPixel, DRAW_MODE_TRANS, true);
    color_map = &light;
    expectSameAsPutpixel (putPixelMode, DRAW_MODE_TRANS, false);
    expectSameAsPutpixel (blendPixelChecked, DRAW_MODE_TRANS, false);
}

TEST_F (BlitterMapsTest, checkedPixelOperationsTestTheBitmapSizeNotTheClipRectangle)
{
    color_map = &trans128;
    BitmapPtr target = makeBitmap (16, 12);
    // The three points lie inside the bitmap but outside this rectangle, so putpixel would skip
    // them and the game's operations must not.
    set_clip_rect (target.get (), 4, 4, 8, 8);
    putPixelChecked (target.get (), 1, 1, 5);
    putPixelMode (target.get (), 2, 2, 6);
    blendPixelChecked (target.get (), 3, 3, 7);
    EXPECT_EQ (target->line[1][1], 5);
    EXPECT_EQ (target->line[2][2], 6);
    // The first index of a colour map is the colour being drawn and the second the pixel already
    // there, which is 0 in the new bitmap.
    EXPECT_EQ (target->line[3][3], trans128.data[7][0]);

    // The checked operations keep testing the size with the clip flag off too.
    set_clip_state (target.get (), 0);
    BitmapPtr before = cloneBitmap (target.get ());
    putPixelChecked (target.get (), 16, 0, 5);
    blendPixelChecked (target.get (), -1, 0, 7);
    EXPECT_EQ (firstDifference (target.get (), before.get ()), "");
}

TEST (PixelOperations, putPixelModeAndPutPixelCheckedDrawNothingJustOutside)
{
    BitmapPtr target = makeBitmap (10, 10);
    BitmapPtr blank = makeBitmap (10, 10);
    putPixelMode (target.get (), -1, 0, 9);
    // Column 10 is one past the end of row 0. Rows of a memory bitmap follow one another, so an
    // unchecked write would show up at the start of row 1.
    putPixelMode (target.get (), 10, 0, 9);
    putPixelChecked (target.get (), -1, 0, 9);
    putPixelChecked (target.get (), 10, 0, 9);
    EXPECT_EQ (firstDifference (target.get (), blank.get ()), "");
}

}
