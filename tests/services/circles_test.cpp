// Discs and outlines against the library's circlefill and circle, solid and
// through a colour map, with centres on, across and off the bitmap.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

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

// Circles far larger than the bitmap are drawn by other means than the ones
// that fit; they too agree with the library.
TEST_F (Circles, circlesLargerThanASmallBitmapEqualTheLibrary)
{
    // Some centres put the circle's diagonal points on the bitmap.
    const int centres[][2] = {
        { 15, 10 }, { 0, 0 }, { 29, 19 }, { -30, 10 }, { 60, 10 }, { 15, -40 }, { 15, 80 },
        { -100, -100 }, { 150, 150 }, { -60, 100 }, { 29, -120 }, { -30, -30 }, { -40, 60 }, { 70, 50 },
    };
    BitmapPtr expected = makeBitmap (30, 20, 0);
    BitmapPtr actual = makeBitmap (30, 20, 0);
    for (int mode : kModes)
        for (const auto &centre : centres)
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
                ASSERT_EQ (firstDifference (actual.get (), expected.get ()), "") << "outline";

                paintBackground (expected.get ());
                paintBackground (actual.get ());
                libraryDiscLessLastPixels (expected.get (), centre[0], centre[1], radius, mode);
                setMode (mode);
                fillCircle (actual.get (), centre[0], centre[1], radius, COLOUR);
                solid_mode ();
                ASSERT_EQ (firstDifference (actual.get (), expected.get ()), "") << "disc";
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


std::string describe (const CircleWalk &walk)
{
    return "cx " + std::to_string (walk.cx) + " cy " + std::to_string (walk.cy) + " d " + std::to_string (walk.d)
           + " dE " + std::to_string (walk.dE) + " dSE " + std::to_string (walk.dSE);
}

bool sameWalk (const CircleWalk &a, const CircleWalk &b)
{
    return a.cx == b.cx && a.cy == b.cy && a.d == b.d && a.dE == b.dE && a.dSE == b.dSE;
}

TEST (CircleWalks, jumpingToAStepGivesTheStateTheWalkReaches)
{
    std::vector<int64_t> radii;
    for (int64_t r = 1; r <= 2000; r++)
        radii.push_back (r);
    radii.push_back (100000);
    radii.push_back (2000000);
    for (int64_t r : radii)
    {
        CircleWalk walk;
        startCircleWalk (&walk, r);
        int64_t lastTaken;
        do
        {
            CircleWalk jumped;
            jumpCircleWalk (&jumped, r, walk.cx);
            ASSERT_TRUE (sameWalk (jumped, walk)) << "radius " << r << ": " << describe (jumped) << " walked "
                                                   << describe (walk);
            lastTaken = walk.cx;
            stepCircleWalk (&walk);
        } while (walk.cx <= walk.cy);
        ASSERT_EQ (findLastCircleStep (r), lastTaken) << "radius " << r;
    }
}

// Too long to walk: the jump to step 0 is the start, and a jumped state
// stepped once is the jumped state of the next step, up to the last step,
// after which the walk ends. Together they make the jump equal the walk.
TEST (CircleWalks, jumpedStatesStepIntoTheNextOneForHugeRadii)
{
    std::mt19937_64 rng (117);
    for (int64_t r : { (int64_t) 10000000, (int64_t) 1 << 30, (int64_t) INT_MAX - 1, (int64_t) INT_MAX })
    {
        SCOPED_TRACE ("radius " + std::to_string (r));
        CircleWalk start;
        CircleWalk jumped;
        startCircleWalk (&start, r);
        jumpCircleWalk (&jumped, r, 0);
        EXPECT_EQ (describe (jumped), describe (start));

        int64_t last = findLastCircleStep (r);
        std::vector<int64_t> steps;
        for (int64_t c = 0; c < 3000; c++)
            steps.push_back (c);
        for (int64_t c = last - 3000; c <= last; c++)
            steps.push_back (c);
        std::uniform_int_distribution<int64_t> anyStep (0, last);
        for (int i = 0; i < 20000; i++)
            steps.push_back (anyStep (rng));
        for (int64_t c : steps)
        {
            CircleWalk walk;
            jumpCircleWalk (&walk, r, c);
            ASSERT_LE (walk.cx, walk.cy) << "step " << c;
            stepCircleWalk (&walk);
            if (c == last)
            {
                EXPECT_GT (walk.cx, walk.cy);
                continue;
            }
            CircleWalk next;
            jumpCircleWalk (&next, r, c + 1);
            ASSERT_TRUE (sameWalk (walk, next)) << describe (walk) << " jumped " << describe (next);
        }
    }
}

constexpr int SMALL_WIDTH = 64;
constexpr int SMALL_HEIGHT = 48;

// Pixels first to last of a row.
struct PixelRun
{
    int64_t row, first, last;
};

bool overlap (int64_t low, int64_t high, int64_t otherLow, int64_t otherHigh)
{
    return std::max (low, otherLow) <= std::min (high, otherHigh);
}

// The plain walk from its first step, drawing as the routines do on a
// bitmap that clips: every span is cut to the bitmap and stops short of its
// last column, every point off the bitmap is dropped. The cx and cy of all
// later steps lie from cx to cy, so the walk stops once no row at such a
// distance from the centre is on the bitmap.
std::vector<PixelRun> walkedRuns (bool disc, int64_t r, int64_t x, int64_t y, int64_t w, int64_t h)
{
    std::vector<PixelRun> runs;
    auto span = [&] (int64_t row, int64_t half) {
        if (row < 0 || row >= h)
            return;
        int64_t first = std::max (x - half, (int64_t) 0);
        int64_t end = x + half >= w ? w - 1 : x + half;
        if (first < end)
            runs.push_back ({ row, first, end - 1 });
    };
    auto point = [&] (int64_t px, int64_t py) {
        if (px >= 0 && px < w && py >= 0 && py < h)
            runs.push_back ({ py, px, px });
    };
    int64_t cx = 0, cy = r, d = 1 - r, dE = 3, dSE = 5 - 2 * r;
    while (cx <= cy)
    {
        if (disc)
        {
            span (y - cx, cy);
            if (cx)
                span (y + cx, cy);
            if (d >= 0 && cx != cy)
            {
                span (y - cy, cx);
                if (cy)
                    span (y + cy, cx);
            }
        }
        else
        {
            point (x + cx, y + cy);
            if (cx)
                point (x - cx, y + cy);
            if (cy)
                point (x + cx, y - cy);
            if (cx && cy)
                point (x - cx, y - cy);
            if (cx != cy)
            {
                point (x + cy, y + cx);
                if (cx)
                    point (x + cy, y - cx);
                if (cy)
                    point (x - cy, y + cx);
                if (cx && cy)
                    point (x - cy, y - cx);
            }
        }
        if (d < 0)
        {
            d += dE;
            dE += 2;
            dSE += 2;
        }
        else
        {
            d += dSE;
            dE += 2;
            dSE += 4;
            cy--;
        }
        cx++;
        if (!overlap (cx, cy, y - h + 1, y) && !overlap (cx, cy, -y, h - 1 - y))
            break;
    }
    return runs;
}

using Wide = __int128;

// The walk holds cy at the largest value with cx^2 + cy (cy - 1) < r^2. So
// a pixel at offsets (u, t) from the centre, a the smaller and b the larger,
// is a point of the outline when a^2 + b (b - 1) < r^2 <= a^2 + b (b + 1);
// and a row t from the centre row of the disc spans the offsets u with
// a^2 + b (b - 1) < r^2, less the one on the right.
Wide walkMeasure (Wide u, Wide t)
{
    Wide a = std::min (u, t);
    Wide b = std::max (u, t);
    return a * a + b * (b - 1);
}

std::vector<PixelRun> runsByInequality (bool disc, int64_t r, int64_t x, int64_t y, int64_t w, int64_t h)
{
    Wide rr = (Wide) r * r;
    std::vector<PixelRun> runs;
    for (int64_t j = 0; j < h; j++)
        for (int64_t i = 0; i < w; i++)
        {
            Wide dx = (Wide) i - x;
            Wide t = (Wide) j - y < 0 ? (Wide) y - j : (Wide) j - y;
            int drawn;
            if (disc)
                // The last column is out of reach of a disc that is not
                // clipped and cut off from one that is.
                drawn = i < w - 1 && walkMeasure (dx >= 0 ? dx + 1 : -dx, t) < rr;
            else
            {
                Wide u = dx < 0 ? -dx : dx;
                Wide a = std::min (u, t);
                Wide b = std::max (u, t);
                drawn = walkMeasure (u, t) < rr && rr <= a * a + b * (b + 1);
            }
            if (drawn)
                runs.push_back ({ j, i, i });
        }
    return runs;
}

void paintRuns (BITMAP *bmp, const std::vector<PixelRun> &runs, int mode)
{
    for (const PixelRun &run : runs)
        for (int64_t i = run.first; i <= run.last; i++)
        {
            unsigned char *p = &bmp->line[run.row][i];
            *p = mode == DRAW_MODE_SOLID ? COLOUR : color_map->data[COLOUR][*p];
        }
}

// The routine over the patterned background against the expected runs
// painted by hand, solid and translucent.
void expectDrawnRuns (bool disc, int radius, int x, int y, int w, int h, const std::vector<PixelRun> &expected)
{
    BitmapPtr actual = makeBitmap (w, h, 0);
    BitmapPtr wanted = makeBitmap (w, h, 0);
    for (int mode : kModes)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        paintBackground (actual.get ());
        paintBackground (wanted.get ());
        drawing_mode (mode, nullptr, 0, 0);
        if (disc)
            fillCircle (actual.get (), x, y, radius, COLOUR);
        else
            drawCircleOutline (actual.get (), x, y, radius, COLOUR);
        solid_mode ();
        paintRuns (wanted.get (), expected, mode);
        EXPECT_EQ (firstDifference (actual.get (), wanted.get ()), "");
        EXPECT_TRUE (actual->clip);
    }
}

struct HugeCase
{
    const char *where;
    int64_t x, y;
    bool diagonal;
};

// Centres for a radius r around a 64x48 bitmap: inside, on its edges, and
// far off with the arc crossing it, touching it or passing it by.
std::vector<HugeCase> hugeCases (int64_t r)
{
    int64_t d = (int64_t) ((double) r / std::sqrt (2.0));
    std::vector<HugeCase> cases = {
        { "inside", 30, 20, false },
        { "on the top left corner", 0, 0, false },
        { "on the bottom right corner", 63, 47, false },
        { "just right of the bitmap", 64, 20, false },
        { "top of the circle across the bitmap", 30, r + 10, false },
        { "top of the circle on the last row", 30, r + 47, false },
        { "top of the circle below the bitmap", 30, r + 48, false },
        { "bottom of the circle across the bitmap", 20, -r + 30, false },
        { "right of the circle across the bitmap", -r + 20, 20, false },
        { "right of the circle on the first column", -r, 20, false },
        { "left of the circle across the bitmap", r + 40, 20, false },
        { "the circle crossing the bitmap at 45 degrees", -d + 30, -d + 30, true },
        { "the circle crossing the bitmap at 135 degrees", -d + 10, d + 37, true },
    };
    // Centres beyond the int range are not drawable.
    std::erase_if (cases, [] (const HugeCase &c) {
        return c.x < INT_MIN || c.x > INT_MAX || c.y < INT_MIN || c.y > INT_MAX;
    });
    return cases;
}

std::string describe (bool disc, int64_t r, const HugeCase &c)
{
    return std::string (disc ? "disc" : "outline") + " radius " + std::to_string (r) + " centre ("
           + std::to_string (c.x) + ", " + std::to_string (c.y) + ") " + c.where;
}

TEST_F (Circles, hugeDiscsAndOutlinesEqualThePlainWalk)
{
    const int64_t radii[] = { 100000, 2000000, 10000000, INT_MAX - 1, INT_MAX };
    for (int64_t r : radii)
        for (const HugeCase &c : hugeCases (r))
        {
            // The plain walk cannot stop early on the way to the diagonal;
            // huger radii there are left to the inequality test below.
            if (c.diagonal && r > 10000000)
                continue;
            for (bool disc : { true, false })
            {
                SCOPED_TRACE (describe (disc, r, c));
                std::vector<PixelRun> expected = walkedRuns (disc, r, c.x, c.y, SMALL_WIDTH, SMALL_HEIGHT);
                expectDrawnRuns (disc, (int) r, (int) c.x, (int) c.y, SMALL_WIDTH, SMALL_HEIGHT, expected);
            }
        }
}

TEST_F (Circles, discsAndOutlinesOfAnyRadiusFollowTheWalkInequalities)
{
    std::vector<int64_t> radii;
    for (int64_t r = 1; r <= 30; r++)
        radii.push_back (r);
    for (int64_t r = 100; r <= 200; r++)
        radii.push_back (r);
    // At these radii the last step lowers cy onto the diagonal.
    for (int64_t r : { 781, 2174, 26531, 73852 })
        radii.push_back (r);
    for (int64_t r : { 1000, 99999, 100000, 2000000, 10000000, 1 << 30, INT_MAX - 1, INT_MAX })
        radii.push_back (r);
    for (int64_t r : radii)
        for (const HugeCase &c : hugeCases (r))
            for (bool disc : { true, false })
            {
                SCOPED_TRACE (describe (disc, r, c));
                std::vector<PixelRun> expected = runsByInequality (disc, r, c.x, c.y, SMALL_WIDTH, SMALL_HEIGHT);
                expectDrawnRuns (disc, (int) r, (int) c.x, (int) c.y, SMALL_WIDTH, SMALL_HEIGHT, expected);
            }
}

// The radius a saturating conversion gives for a huge value: each call
// comes back (a walk over every step would take many seconds) with the
// right pixels on a bitmap of the play area's size.
TEST_F (Circles, aRadiusOfIntMaxIsDrawnWhereverTheCentreLies)
{
    const int centres[][2] = {
        { 140, 150 }, { 0, 0 }, { 279, 299 }, { INT_MIN, INT_MIN }, { INT_MAX, INT_MAX }, { INT_MIN, 150 },
        { 140, INT_MAX }, { -1518500000, -1518500000 }, { -INT_MAX + 100, 150 }, { -INT_MAX, 150 },
    };
    for (const auto &centre : centres)
        for (bool disc : { true, false })
        {
            SCOPED_TRACE (std::string (disc ? "disc" : "outline") + " centre (" + std::to_string (centre[0]) + ", "
                          + std::to_string (centre[1]) + ")");
            std::vector<PixelRun> expected = runsByInequality (disc, INT_MAX, centre[0], centre[1], WIDTH, HEIGHT);
            expectDrawnRuns (disc, INT_MAX, centre[0], centre[1], WIDTH, HEIGHT, expected);
        }
}

}
