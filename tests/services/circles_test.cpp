// Discs and outlines against the library's circlefill and circle, solid and
// through a colour map, with centres on, across and off the bitmap.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "services/circles.h"
#include "tests/support/pictures.h"

namespace {

constexpr int WIDTH = 280;
constexpr int HEIGHT = 300;
constexpr int COLOUR = 77;

// A patterned background, painted once and copied for every case.
void paintBackground (BITMAP *bmp)
{
    static BITMAP *pattern = nullptr;
    if (!pattern)
    {
        pattern = create_bitmap_ex (8, WIDTH, HEIGHT);
        for (int j = 0; j < HEIGHT; j++)
            for (int i = 0; i < WIDTH; i++)
                pattern->line[j][i] = (i * 7 + j * 3) & 0xFF;
    }
    blit (pattern, bmp, 0, 0, 0, 0, bmp->w, bmp->h);
}

// A map whose entries tell the drawn colour and the old pixel apart.
COLOR_MAP gMixMap;
// A map that counts: every blend adds one to the pixel.
COLOR_MAP gCountMap;

// Centres inside, near every edge, across every edge and off the bitmap.
const int kCentres[][2] = {
    { 140, 150 }, { 0, 0 }, { 279, 299 }, { 5, 150 }, { 274, 150 }, { 140, 3 }, { 140, 296 },
    { -30, 150 }, { 310, 150 }, { 140, -40 }, { 140, 340 }, { -100, -100 }, { 400, 500 }, { 278, 20 },
};

class Circles : public ::testing::Test
{
protected:
    void SetUp () override
    {
        for (int s = 0; s < PAL_SIZE; s++)
            for (int t = 0; t < PAL_SIZE; t++)
            {
                gMixMap.data[s][t] = (unsigned char) ((s * 5 + t * 3 + 7) & 0xFF);
                gCountMap.data[s][t] = (unsigned char) (t + 1);
            }
        mOldMap = color_map;
        color_map = &gMixMap;
    }
    void TearDown () override
    {
        solid_mode ();
        color_map = mOldMap;
    }

    static void setMode (int mode) { drawing_mode (mode, nullptr, 0, 0); }

private:
    COLOR_MAP *mOldMap;
};

const int kModes[] = { DRAW_MODE_SOLID, DRAW_MODE_TRANS };

TEST_F (Circles, outlineEqualsTheLibraryCircleForRadiiUpTo150)
{
    BitmapPtr expected = makeBitmap (WIDTH, HEIGHT, 0);
    BitmapPtr actual = makeBitmap (WIDTH, HEIGHT, 0);
    for (int mode : kModes)
        for (const auto &centre : kCentres)
            for (int radius = 1; radius <= 150; radius++)
            {
                SCOPED_TRACE ("mode " + std::to_string (mode) + " centre (" + std::to_string (centre[0]) + ", "
                              + std::to_string (centre[1]) + ") radius " + std::to_string (radius));
                paintBackground (expected.get ());
                paintBackground (actual.get ());
                setMode (mode);
                circle (expected.get (), centre[0], centre[1], radius, COLOUR);
                drawCircleOutline (actual.get (), centre[0], centre[1], radius, COLOUR);
                solid_mode ();
                ASSERT_EQ (firstDifference (actual.get (), expected.get ()), "");
                ASSERT_TRUE (actual->clip);
            }
}

// circlefill with the rightmost pixel of every row it draws put back.
void libraryDiscLessLastPixels (BITMAP *bmp, int x, int y, int radius, int mode)
{
    BitmapPtr mask = makeBitmap (bmp->w, bmp->h, 0);
    circlefill (mask.get (), x, y, radius, 1);
    BitmapPtr before = makeBitmap (bmp->w, bmp->h, 0);
    blit (bmp, before.get (), 0, 0, 0, 0, bmp->w, bmp->h);
    drawing_mode (mode, nullptr, 0, 0);
    circlefill (bmp, x, y, radius, COLOUR);
    solid_mode ();
    for (int j = std::max (0, y - radius); j <= std::min (bmp->h - 1, y + radius); j++)
        for (int i = bmp->w - 1; i >= 0; i--)
            if (mask->line[j][i])
            {
                bmp->line[j][i] = before->line[j][i];
                break;
            }
}

TEST_F (Circles, discEqualsTheLibraryDiscLessTheLastPixelOfEachRow)
{
    BitmapPtr expected = makeBitmap (WIDTH, HEIGHT, 0);
    BitmapPtr actual = makeBitmap (WIDTH, HEIGHT, 0);
    for (int mode : kModes)
        for (const auto &centre : kCentres)
            for (int radius = 0; radius <= 150; radius++)
            {
                SCOPED_TRACE ("mode " + std::to_string (mode) + " centre (" + std::to_string (centre[0]) + ", "
                              + std::to_string (centre[1]) + ") radius " + std::to_string (radius));
                paintBackground (expected.get ());
                paintBackground (actual.get ());
                libraryDiscLessLastPixels (expected.get (), centre[0], centre[1], radius, mode);
                setMode (mode);
                fillCircle (actual.get (), centre[0], centre[1], radius, COLOUR);
                solid_mode ();
                ASSERT_EQ (firstDifference (actual.get (), expected.get ()), "");
                ASSERT_TRUE (actual->clip);
            }
}

std::string drawnPixels (const BITMAP *bmp)
{
    std::string points;
    for (int j = 0; j < bmp->h; j++)
        for (int i = 0; i < bmp->w; i++)
            if (bmp->line[j][i])
                points += "(" + std::to_string (i) + ", " + std::to_string (j) + ") ";
    return points;
}

TEST_F (Circles, discOfRadiusOneIsTwoPixelsLeftOfAndAtTheCentre)
{
    BitmapPtr bmp = makeBitmap (30, 30, 0);
    fillCircle (bmp.get (), 10, 10, 1, COLOUR);
    EXPECT_EQ (drawnPixels (bmp.get ()), "(9, 10) (10, 10) ");
}

TEST_F (Circles, discOfRadiusThreeHasASixPixelMiddleRow)
{
    BitmapPtr bmp = makeBitmap (30, 30, 0);
    fillCircle (bmp.get (), 10, 10, 3, COLOUR);
    std::string row;
    for (int i = 5; i <= 15; i++)
        row += bmp->line[10][i] ? '#' : '.';
    EXPECT_EQ (row, "..######...");
}

TEST_F (Circles, outlineOfRadiusOneIsTheFourNeighbours)
{
    BitmapPtr bmp = makeBitmap (30, 30, 0);
    drawCircleOutline (bmp.get (), 10, 10, 1, COLOUR);
    EXPECT_EQ (drawnPixels (bmp.get ()), "(10, 9) (9, 10) (11, 10) (10, 11) ");
}

TEST_F (Circles, radiusZeroOrBelowDrawsNothing)
{
    for (int mode : kModes)
        for (int radius : { 0, -1, -150, INT_MIN })
        {
            BitmapPtr bmp = makeBitmap (30, 30, 0);
            setMode (mode);
            fillCircle (bmp.get (), 10, 10, radius, COLOUR);
            drawCircleOutline (bmp.get (), 10, 10, radius, COLOUR);
            solid_mode ();
            EXPECT_EQ (drawnPixels (bmp.get ()), "") << "radius " << radius;
        }
}

TEST_F (Circles, translucentShapesBlendNoPixelTwice)
{
    color_map = &gCountMap;
    for (int radius = 1; radius <= 150; radius++)
        for (int shape = 0; shape < 2; shape++)
        {
            BitmapPtr bmp = makeBitmap (WIDTH, HEIGHT, 0);
            setMode (DRAW_MODE_TRANS);
            if (shape == 0)
                drawCircleOutline (bmp.get (), 140, 150, radius, COLOUR);
            else
                fillCircle (bmp.get (), 140, 150, radius, COLOUR);
            solid_mode ();
            int most = 0;
            for (int j = 0; j < HEIGHT; j++)
                for (int i = 0; i < WIDTH; i++)
                    most = std::max (most, (int) bmp->line[j][i]);
            EXPECT_EQ (most, 1) << (shape ? "disc" : "outline") << " radius " << radius;
        }
}

TEST_F (Circles, discCrossingTheRightEdgeLeavesTheLastColumnUntouched)
{
    for (int x : { 270, 279, 285, 300 })
        for (int mode : kModes)
        {
            BitmapPtr bmp = makeBitmap (WIDTH, HEIGHT, 0);
            setMode (mode);
            fillCircle (bmp.get (), x, 150, 40, COLOUR);
            solid_mode ();
            int touched = 0;
            for (int j = 0; j < HEIGHT; j++)
                touched += bmp->line[j][WIDTH - 1] != 0;
            EXPECT_EQ (touched, 0) << "centre x " << x;
            EXPECT_NE (bmp->line[150][WIDTH - 2], 0) << "centre x " << x;
        }
}

TEST_F (Circles, otherDrawingModesDrawNoDiscAndBlendOutlines)
{
    color_map = &gCountMap;
    BitmapPtr bmp = makeBitmap (60, 60, 0);
    setMode (DRAW_MODE_XOR);
    fillCircle (bmp.get (), 30, 30, 10, COLOUR);
    solid_mode ();
    EXPECT_EQ (drawnPixels (bmp.get ()), "");

    BitmapPtr expected = makeBitmap (60, 60, 0);
    setMode (DRAW_MODE_TRANS);
    circle (expected.get (), 30, 30, 10, COLOUR);
    setMode (DRAW_MODE_XOR);
    drawCircleOutline (bmp.get (), 30, 30, 10, COLOUR);
    solid_mode ();
    EXPECT_EQ (firstDifference (bmp.get (), expected.get ()), "");
}

TEST_F (Circles, farCentresAndHugeRadiiDrawNothingAndKeepTheClipFlag)
{
    const int centres[][2] = { { INT_MIN, 0 }, { INT_MAX, 0 }, { 0, INT_MIN }, { 0, INT_MAX }, { INT_MIN, INT_MAX } };
    for (int mode : kModes)
        for (const auto &centre : centres)
            for (int radius : { 1, 1000, INT_MAX / 4 })
            {
                BitmapPtr bmp = makeBitmap (WIDTH, HEIGHT, 0);
                setMode (mode);
                fillCircle (bmp.get (), centre[0], centre[1], radius, COLOUR);
                drawCircleOutline (bmp.get (), centre[0], centre[1], radius, COLOUR);
                solid_mode ();
                EXPECT_EQ (drawnPixels (bmp.get ()), "") << centre[0] << ", " << centre[1] << " radius " << radius;
                EXPECT_TRUE (bmp->clip);
            }
}

TEST_F (Circles, aLargeDiscCoveringTheBitmapFillsAllButTheLastColumn)
{
    BitmapPtr bmp = makeBitmap (WIDTH, HEIGHT, 0);
    fillCircle (bmp.get (), 140, 150, 100000, COLOUR);
    for (int j = 0; j < HEIGHT; j++)
        for (int i = 0; i < WIDTH; i++)
            ASSERT_EQ (bmp->line[j][i], i == WIDTH - 1 ? 0 : COLOUR) << i << ", " << j;
}

}
