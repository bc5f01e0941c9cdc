// The rotated drawers: the precise one against the library's
// rotate_scaled_sprite, the table-driven ones by their properties, against a
// plain per-pixel model of their walk, and against frozen pictures.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "services/rotated_sprites.h"
#include "services/saturate.h"
#include "tests/support/pictures.h"

namespace {

// Angles are 16.16 fixed point with 256 units to a full turn, so a quarter turn is 64 << 16.
constexpr int TURN = 256 << 16;
constexpr int ONE = 0x10000;

// A sprite of varied colours; `holes` leaves every seventh pixel at 0.
BitmapPtr makeSprite (int w, int h, bool holes)
{
    BitmapPtr bmp = makeBitmap (w, h, 0);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
        {
            int index = i + j * w;
            // Solid pixels get 1 to 200, for example 8 at i = 5, j = 2 (185 + 22 = 207, 7 after
            // the modulo). The background uses 201 to 250 and 0 is transparent, so a pixel's value
            // alone tells where it came from. Several range checks below rely on this split.
            bmp->line[j][i] = (holes && index % 7 == 3) ? 0 : 1 + (i * 37 + j * 11) % 200;
        }
    return bmp;
}

// A background the drawers must leave alone where they do not draw.
void paintBackground (BITMAP *bmp)
{
    // Neighbouring pixels differ by 1 across and 3 down, so a pixel copied to the wrong place in
    // the background shows up as a difference.
    for (int j = 0; j < bmp->h; j++)
        for (int i = 0; i < bmp->w; i++)
            bmp->line[j][i] = 201 + (i + 3 * j) % 50;
}

int countNonZero (const BITMAP *bmp)
{
    int count = 0;
    for (int j = 0; j < bmp->h; j++)
        for (int i = 0; i < bmp->w; i++)
            count += bmp->line[j][i] != 0;
    return count;
}

// x and y give the top left corner the scaled sprite would have if it were not turned; the turn is
// about its centre. Both angle and scale are 16.16, so 0x18000 is a scale of 1.5.
struct RotationCase
{
    int w, h, x, y, angle, scale;
};

std::string describe (const RotationCase &c)
{
    std::ostringstream out;
    out << c.w << "x" << c.h << " at (" << c.x << ", " << c.y << ") angle 0x" << std::hex << c.angle
        << " scale 0x" << c.scale;
    return out.str ();
}

// Placements on a 280 x 300 target, many of them crossing an edge.
const RotationCase kLibraryCases[] = {
    { 20, 10, 100, 100, 0, ONE },
    { 20, 10, 100, 100, 64 << 16, ONE },
    { 20, 10, 100, 100, 128 << 16, ONE },
    { 20, 10, 100, 100, 192 << 16, ONE },
    { 20, 10, 100, 100, 255 << 16, ONE },
    { 20, 10, 100, 100, 1, ONE },
    { 20, 10, 100, 100, 0xFFFFFF, ONE },
    { 20, 10, 100, 100, 32 << 16, ONE * 2 },
    { 33, 17, 50, 60, (17 << 16) + 0x1234, 0x18000 },
    { 33, 17, 50, 60, (99 << 16) + 0x8000, 0x8000 },
    { 16, 16, 140, 150, 16 << 16, 0x4000 },
    { 16, 16, 140, 150, 48 << 16, 0x10001 },
    { 5, 5, 10, 10, 40 << 16, 3 * ONE },
    { 1, 1, 10, 10, 80 << 16, 5 * ONE },
    { 64, 48, -20, -15, 20 << 16, ONE },
    { 64, 48, 250, 280, 70 << 16, ONE },
    { 64, 48, 260, -30, 140 << 16, 0x14000 },
    { 64, 48, -50, 270, 210 << 16, 0xC000 },
    { 40, 40, -39, 100, 0, ONE },
    { 40, 40, 279, 100, 0, ONE },
    { 40, 40, 100, -39, 8 << 16, ONE },
    { 40, 40, 100, 299, 8 << 16, ONE },
    { 40, 40, -200, -200, 32 << 16, ONE },
    { 40, 40, 400, 500, 32 << 16, ONE },
    { 128, 96, 76, 102, 45 << 16, 7 * ONE },
    { 300, 20, -10, 140, 3 << 16, ONE },
};

TEST (RotatedSprite, equalsTheLibraryRotationForTheTableOfPlacements)
{
    for (const RotationCase &c : kLibraryCases)
    {
        SCOPED_TRACE (describe (c));
        // Holes are left in the sprite so that the comparison also covers transparent pixels,
        // where the painted background has to survive.
        BitmapPtr sprite = makeSprite (c.w, c.h, true);
        BitmapPtr expected = makeBitmap (280, 300, 0);
        BitmapPtr actual = makeBitmap (280, 300, 0);
        paintBackground (expected.get ());
        paintBackground (actual.get ());
        rotate_scaled_sprite (expected.get (), sprite.get (), c.x, c.y, c.angle, c.scale);
        drawRotatedSprite (actual.get (), sprite.get (), c.x, c.y, c.angle, c.scale);
        EXPECT_EQ (firstDifference (actual.get (), expected.get ()), "");
    }
}

TEST (RotatedSprite, equalsTheLibraryRotationForRandomPlacements)
{
    // A fixed seed repeats the same placements on each run with the same rand, so a failing case
    // can be reproduced.
    srand (1234);
    BitmapPtr expected = makeBitmap (120, 90, 0);
    BitmapPtr actual = makeBitmap (120, 90, 0);
    for (int n = 0; n < 3000; n++)
    {
        RotationCase c;
        c.w = 1 + rand () % 40;
        c.h = 1 + rand () % 40;
        // x runs from -60 to 139 and y from -60 to 109 on a 120 x 90 target, so placements fall
        // inside, across the edges and wholly outside.
        c.x = rand () % 200 - 60;
        c.y = rand () % 170 - 60;
        c.angle = rand () & 0xFFFFFF;
        // From 1/16 up to just under 4 1/16. The lower bound keeps the scale above zero.
        c.scale = 0x1000 + rand () % (4 * ONE);
        SCOPED_TRACE (describe (c));
        BitmapPtr sprite = makeSprite (c.w, c.h, n % 2);
        paintBackground (expected.get ());
        paintBackground (actual.get ());
        rotate_scaled_sprite (expected.get (), sprite.get (), c.x, c.y, c.angle, c.scale);
        drawRotatedSprite (actual.get (), sprite.get (), c.x, c.y, c.angle, c.scale);
        std::string difference = firstDifference (actual.get (), expected.get ());
        // ASSERT ends the test at the first mismatch instead of reporting up to 3000 of them.
        ASSERT_EQ (difference, "");
    }
}

TEST (RotatedSprite, anglesAreTakenByTheirLowTwentyFourBits)
{
    BitmapPtr sprite = makeSprite (20, 10, false);
    BitmapPtr reference = makeBitmap (80, 80, 0);
    drawRotatedSprite (reference.get (), sprite.get (), 30, 35, 40 << 16, ONE);
    // Whole turns change only bits 24 and up, also for the negative angles in two's complement, so
    // the low 24 bits stay 0x280000. The factors 100 and -120 stay within the range of an int.
    for (int angle : { (40 << 16) + TURN, (40 << 16) - TURN, (40 << 16) + 100 * TURN, (40 << 16) - 120 * TURN })
    {
        BitmapPtr actual = makeBitmap (80, 80, 0);
        drawRotatedSprite (actual.get (), sprite.get (), 30, 35, angle, ONE);
        EXPECT_EQ (firstDifference (actual.get (), reference.get ()), "") << "angle " << angle;
    }
}

// ---- the table-driven drawers ----

using Drawer = void (*) (BITMAP *, BITMAP *, int, int, int, int);

// blended tells the model and the footprint test which rules apply: mixing through color_map and
// half sizes cut to whole pixels, or plain masked copying with exact half sizes.
struct NamedDrawer
{
    const char *name;
    Drawer draw;
    bool blended;
};

// With this map a blended pixel shows the sprite pixel, so the blended
// drawer can be judged as a masked one.
COLOR_MAP gShowSpriteMap;
// A map that tells source and target apart: map[s][t] != map[t][s].
COLOR_MAP gMixMap;

// gMixMap gives 14 for source 1 on target 2 but 12 for source 2 on target 1, so swapped indices
// change the picture. The cast in gShowSpriteMap loses nothing, as s stays below 256.
void prepareMaps ()
{
    for (int s = 0; s < PAL_SIZE; s++)
        for (int t = 0; t < PAL_SIZE; t++)
        {
            gShowSpriteMap.data[s][t] = (unsigned char) s;
            gMixMap.data[s][t] = (unsigned char) ((s * 3 + t * 5 + 1) & 0xFF);
        }
}

// Some tests pick entries by index, so the masked drawer has to stay at 0 and the blended one at
// 1.
const NamedDrawer kTableDrawers[] = {
    { "small", drawRotatedSpriteSmall, false },
    { "blended", drawRotatedBlendedSprite, true },
};

// The walk written plainly from its rules: the whole unclipped box, every
// target pixel tested on its own, positions recomputed from the start.
void modelTableRotation (BITMAP *target, BITMAP *sprite, int x, int y, int angle, int scale, bool blended)
{
    // Has to come before the reciprocal, which divides by scale.
    if (scale <= 0)
        return;
    int w = sprite->w;
    int h = sprite->h;
    // The half sizes are the sprite's centre in source coordinates. For w = 5 the masked form
    // gives 2.5 (163840), while the blended form divides as integers first and gives 2.
    fixed hw = blended ? (w / 2) << 16 : w * 0x8000;
    fixed hh = blended ? (h / 2) << 16 : h * 0x8000;
    // da and db are the directions of the two half diagonals; the other two corners lie opposite
    // these.
    fixed da = fixatan2 (hh, hw);
    fixed db = fixatan2 (hh, -hw);
    // r is half the diagonal in 16.16. For 3 x 4, 25 * 64 = 1600 has a fixsqrt of about 10240, and
    // times 16 that is 163840, or 2.5. Scaling the squared sum by the full 65536 would overflow an
    // int once the diagonal reaches about 181 pixels, and one sprite in the table is 300 wide.
    fixed r = fixsqrt ((w * w + h * h) * 64) * 16;
    // The vector from the unturned top left corner to the centre, turned back into source space.
    // At angle 0 it cancels hw and hh in the masked form, so the walk starts near 0. For a blended
    // 5 x 5 sprite it is about 2.5 against a half size of 2, so the walk starts near -0.5.
    fixed c1x = fixmul (r, fixcos (da - angle));
    fixed c1y = fixmul (r, fixsin (da - angle));
    // 1 / scale in 16.16: a scale of 2 (0x20000) gives 0x8000. For the smallest scale, 1, it is
    // 2^32, hence the 64-bit type.
    long long reciprocal = (1LL << 32) / scale;
    // Source distance covered per target pixel, saturated to the int range. The limit is
    // 0x7FFFFFFF shifted up by 16, the largest product whose shifted result still fits. At scale 2
    // a step of 0x10000 becomes 0x8000, so each source pixel spans two target pixels.
    auto divideByScale = [reciprocal] (fixed step) {
        long long product = step * reciprocal;
        if (product > 0x7FFFFFFF0000LL)
            return (long long) INT_MAX;
        if (product < -0x7FFFFFFF0000LL)
            return (long long) INT_MIN;
        return product >> 16;
    };
    // One target column to the right moves the source position by (colX, colY), one row down by
    // (rowX, rowY). At a quarter turn the column step is (0, -1) over the scale: going right in
    // the target climbs the sprite, which puts its top on the right, a clockwise turn.
    long long colX = divideByScale (fixcos (angle));
    long long colY = divideByScale (-fixsin (angle));
    long long rowX = divideByScale (fixsin (angle));
    long long rowY = divideByScale (fixcos (angle));
    fixed rs = fixmul (r, scale);
    // The scaled size rounded to nearest: 15 at scale 1.5 is 22.5 and becomes 23. The product
    // needs 64 bits, as it can pass the int range at large scales.
    int ws = (int) (((long long) w * scale + 0x8000) >> 16);
    int hs = (int) (((long long) h * scale + 0x8000) >> 16);
    auto nearest = [] (fixed v) { return (v + 0x8000) >> 16; };
    // bx and by are the columns and rows the turned box gains on each side of the unturned one,
    // and can be negative. For 20 x 10 at a quarter turn, bx = 5 - 10 = -5 and by = 10 - 5 = 5, so
    // the loops below cover 10 columns and 20 rows.
    int bx = std::max (std::abs (nearest (fixmul (rs, fixcos (angle + da)))),
                       std::abs (nearest (fixmul (rs, fixcos (angle + db))))) - ws / 2;
    int by = std::max (std::abs (nearest (fixmul (rs, fixsin (angle + da)))),
                       std::abs (nearest (fixmul (rs, fixsin (angle + db))))) - hs / 2;
    // hw - c1x is the source position that belongs to (x, y); the other terms step back to the
    // corner of the grown box. bx and by are whole target pixels, so they count steps.
    long long startX = hw - c1x - bx * colX - by * rowX;
    long long startY = hh - c1y - bx * colY - by * rowY;
    for (int j = 0; j < hs + 2 * by; j++)
        for (int i = 0; i < ws + 2 * bx; i++)
        {
            int tx = x - bx + i;
            int ty = y - by + j;
            // Clipping follows the target's clip rectangle, whose right and bottom bounds are
            // exclusive. Skipped pixels do not disturb the walk, because positions come from i and
            // j.
            if (tx < target->cl || tx >= target->cr || ty < target->ct || ty >= target->cb)
                continue;
            long long sx = startX + i * colX + j * rowX;
            long long sy = startY + i * colY + j * rowY;
            // Keeps the sprite access below in bounds. The last column accepted is w - 1, reached
            // up to sx = (w << 16) - 1.
            if (sx < 0 || sy < 0 || (sx >> 16) >= w || (sy >> 16) >= h)
                continue;
            unsigned char c = sprite->line[sy >> 16][sx >> 16];
            // Colour 0 is transparent in the blended form too, so row 0 of the map is not
            // consulted.
            if (!c)
                continue;
            unsigned char &t = target->line[ty][tx];
            // The source colour picks the row and the target's old colour the column; t is read
            // before it is overwritten.
            t = blended ? color_map->data[c][t] : c;
        }
}

// color_map is a library global that the blended drawer reads. The fixture fills both maps and
// restores the old pointer afterwards, but each test has to point color_map at the map it wants
// before it draws.
class TableRotation : public ::testing::Test
{
protected:
    void SetUp () override
    {
        prepareMaps ();
        mOldMap = color_map;
    }
    void TearDown () override { color_map = mOldMap; }

private:
    COLOR_MAP *mOldMap;
};

TEST_F (TableRotation, drawersFollowThePlainWalkForTheTableOfPlacements)
{
    // The mixing map makes blended results depend on the background as well, so a wrong map index
    // or a pixel blended twice can be seen.
    color_map = &gMixMap;
    for (const NamedDrawer &drawer : kTableDrawers)
        for (const RotationCase &c : kLibraryCases)
        {
            SCOPED_TRACE (std::string (drawer.name) + " " + describe (c));
            BitmapPtr sprite = makeSprite (c.w, c.h, true);
            BitmapPtr expected = makeBitmap (280, 300, 0);
            BitmapPtr actual = makeBitmap (280, 300, 0);
            paintBackground (expected.get ());
            paintBackground (actual.get ());
            modelTableRotation (expected.get (), sprite.get (), c.x, c.y, c.angle, c.scale, drawer.blended);
            drawer.draw (actual.get (), sprite.get (), c.x, c.y, c.angle, c.scale);
            EXPECT_EQ (firstDifference (actual.get (), expected.get ()), "");
        }
}

TEST_F (TableRotation, drawersFollowThePlainWalkForRandomPlacements)
{
    color_map = &gMixMap;
    srand (99);
    BitmapPtr expected = makeBitmap (100, 80, 0);
    BitmapPtr actual = makeBitmap (100, 80, 0);
    for (int n = 0; n < 4000; n++)
    {
        const NamedDrawer &drawer = kTableDrawers[n % 2];
        RotationCase c;
        c.w = 1 + rand () % 32;
        c.h = 1 + rand () % 32;
        c.x = rand () % 160 - 50;
        c.y = rand () % 140 - 50;
        c.angle = rand () & 0xFFFFFF;
        c.scale = 0x800 + rand () % (3 * ONE);
        SCOPED_TRACE (std::string (drawer.name) + " " + describe (c));
        // The drawer alternates with n % 2 and holes come with n % 3 == 0, so both drawers meet
        // sprites with and without holes.
        BitmapPtr sprite = makeSprite (c.w, c.h, n % 3 == 0);
        // Both targets are reused from round to round and must be repainted, or an earlier drawing
        // would feed into the next blend.
        paintBackground (expected.get ());
        paintBackground (actual.get ());
        modelTableRotation (expected.get (), sprite.get (), c.x, c.y, c.angle, c.scale, drawer.blended);
        drawer.draw (actual.get (), sprite.get (), c.x, c.y, c.angle, c.scale);
        ASSERT_EQ (firstDifference (actual.get (), expected.get ()), "");
    }
}

// The footprints of an opaque sprite on a blank target.
struct Footprints
{
    BitmapPtr library;
    BitmapPtr drawn;
};

// Needs a sprite without 0 pixels, so that non-zero means covered, and gShowSpriteMap in place for
// the blended drawer. The 280 x 300 size matches the loops of the test that reads the result.
Footprints drawFootprints (const NamedDrawer &drawer, BITMAP *sprite, const RotationCase &c)
{
    Footprints f { makeBitmap (280, 300, 0), makeBitmap (280, 300, 0) };
    rotate_scaled_sprite (f.library.get (), sprite, c.x, c.y, c.angle, c.scale);
    drawer.draw (f.drawn.get (), sprite, c.x, c.y, c.angle, c.scale);
    return f;
}

// True if some covered pixel lies in the square around (x, y); margin 1 looks at 3 x 3 pixels.
// Neighbours off the bitmap are skipped.
bool nearFootprint (const BITMAP *footprint, int x, int y, int margin)
{
    for (int j = y - margin; j <= y + margin; j++)
        for (int i = x - margin; i <= x + margin; i++)
            if (i >= 0 && j >= 0 && i < footprint->w && j < footprint->h && footprint->line[j][i])
                return true;
    return false;
}

// The strict counterpart: one uncovered neighbour is enough to fail. Neighbours off the bitmap
// count as uncovered, so with a margin of 1 or more the bitmap's border pixels do not pass as
// interior.
bool insideFootprint (const BITMAP *footprint, int x, int y, int margin)
{
    for (int j = y - margin; j <= y + margin; j++)
        for (int i = x - margin; i <= x + margin; i++)
            if (i < 0 || j < 0 || i >= footprint->w || j >= footprint->h || !footprint->line[j][i])
                return false;
    return true;
}

const RotationCase kFootprintCases[] = {
    { 20, 10, 100, 100, 0, ONE },
    { 20, 10, 100, 100, 64 << 16, ONE },
    { 20, 10, 100, 100, 23 << 16, ONE },
    { 20, 10, 100, 100, 150 << 16, ONE },
    { 16, 16, 120, 140, 32 << 16, ONE },
    { 16, 16, 120, 140, 77 << 16, 0x18000 },
    { 31, 9, 60, 60, 201 << 16, 0x20000 },
    { 31, 9, 60, 60, 201 << 16, 0xC000 },
    { 5, 5, 30, 40, 96 << 16, 4 * ONE },
    { 48, 32, 200, 250, 11 << 16, ONE },
    { 48, 32, -10, 280, 111 << 16, ONE },
};

TEST_F (TableRotation, footprintLiesInsideTheLibrarysGrownByAPixelAndCoversItsInterior)
{
    color_map = &gShowSpriteMap;
    for (const NamedDrawer &drawer : kTableDrawers)
        for (const RotationCase &c : kFootprintCases)
        {
            SCOPED_TRACE (std::string (drawer.name) + " " + describe (c));
            BitmapPtr sprite = makeSprite (c.w, c.h, false);
            Footprints f = drawFootprints (drawer, sprite.get (), c);
            // The blended drawer's whole half sizes move an odd-sized sprite by
            // half a source pixel, which a scale above 1 widens.
            bool shifted = drawer.blended && (c.w % 2 || c.h % 2);
            // Half a source pixel is scale / 2 target pixels. For 31 x 9 at scale 2 the margin is
            // 1 + 1 = 2, for 5 x 5 at scale 4 it is 3, and below scale 2 the division gives 0 and
            // the margin stays 1.
            int margin = shifted ? 1 + c.scale / 0x20000 : 1;
            // A drawer that drew nothing would pass the stray pixel check below, so this is ruled
            // out first.
            ASSERT_GT (countNonZero (f.drawn.get ()), 0);
            for (int j = 0; j < 300; j++)
                for (int i = 0; i < 280; i++)
                {
                    if (f.drawn->line[j][i])
                    {
                        ASSERT_TRUE (nearFootprint (f.library.get (), i, j, margin)) << "stray pixel (" << i << ", " << j << ")";
                    }
                    if (insideFootprint (f.library.get (), i, j, margin))
                    {
                        ASSERT_NE (f.drawn->line[j][i], 0) << "gap at (" << i << ", " << j << ")";
                    }
                }
        }
}

TEST_F (TableRotation, drawnPixelsAreTheSpritesColoursInsideTheTurnedBox)
{
    color_map = &gShowSpriteMap;
    for (const NamedDrawer &drawer : kTableDrawers)
        for (const RotationCase &c : kFootprintCases)
        {
            SCOPED_TRACE (std::string (drawer.name) + " " + describe (c));
            BitmapPtr sprite = makeSprite (c.w, c.h, true);
            bool used[256] = {};
            for (int j = 0; j < c.h; j++)
                for (int i = 0; i < c.w; i++)
                    used[sprite->line[j][i]] = true;
            // 255 lies outside the sprite's colours, so a pixel still at 255 counts as untouched.
            BitmapPtr target = makeBitmap (280, 300, 255);
            drawer.draw (target.get (), sprite.get (), c.x, c.y, c.angle, c.scale);

            double radians = (c.angle / 65536.0) * 2 * M_PI / 256;
            double w = c.w * (c.scale / 65536.0);
            double h = c.h * (c.scale / 65536.0);
            double centreX = c.x + w / 2;
            double centreY = c.y + h / 2;
            // Half the extent of the turned box along each axis, plus 1.5 pixels for rounding. For
            // 20 x 10 at a quarter turn and scale 1, reachX is 10 / 2 + 1.5 = 6.5 and reachY is
            // 11.5.
            double reachX = (w * std::fabs (cos (radians)) + h * std::fabs (sin (radians))) / 2 + 1.5;
            double reachY = (w * std::fabs (sin (radians)) + h * std::fabs (cos (radians))) / 2 + 1.5;
            for (int j = 0; j < 300; j++)
                for (int i = 0; i < 280; i++)
                {
                    int p = target->line[j][i];
                    if (p == 255)
                        continue;
                    // The sprite has holes, so used[0] is set as well; the separate test for 0
                    // catches a hole that was drawn instead of skipped.
                    ASSERT_TRUE (used[p] && p != 0) << "colour " << p << " at (" << i << ", " << j << ")";
                    ASSERT_LE (std::fabs (i + 0.5 - centreX), reachX) << "outside the box at " << i;
                    ASSERT_LE (std::fabs (j + 0.5 - centreY), reachY) << "outside the box at " << j;
                }
        }
}

// The direction from the centre of a 20 x 20 sprite to a mark at its top,
// as drawn: 0 up, growing clockwise, in 256 units.
double markDirection (Drawer draw, int angle)
{
    BitmapPtr sprite = makeBitmap (20, 20, 10);
    // Columns 9 and 10 straddle the sprite's middle at 10, and rows 1 to 5 centre on 3.5.
    // Unturned, the mark therefore sits 6.5 pixels straight above the centre.
    rectfill (sprite.get (), 9, 1, 10, 5, 200);
    BitmapPtr target = makeBitmap (80, 80, 0);
    draw (target.get (), sprite.get (), 30, 30, angle, ONE);
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int j = 0; j < 80; j++)
        for (int i = 0; i < 80; i++)
            if (target->line[j][i] == 200)
            {
                sumX += i + 0.5;
                sumY += j + 0.5;
                count++;
            }
    if (count == 0)
        return -1000;
    // A 20 x 20 sprite at (30, 30) has its centre at (40, 40). The half pixels added above make
    // the sums refer to pixel centres.
    double dx = sumX / count - 40;
    double dy = sumY / count - 40;
    // The arguments are swapped and dy negated, because 0 is up and rows grow downwards. A mark
    // straight to the right has dy = 0 and gives a quarter circle, 64 units. atan2 is negative on
    // the left half, so -64 is returned as 192.
    double direction = atan2 (dx, -dy) * 256 / (2 * M_PI);
    return direction < 0 ? direction + 256 : direction;
}

TEST_F (TableRotation, aGrowingAngleTurnsTheSpriteClockwise)
{
    color_map = &gShowSpriteMap;
    const NamedDrawer drawers[] = { { "precise", drawRotatedSprite, false }, kTableDrawers[0], kTableDrawers[1] };
    for (const NamedDrawer &drawer : drawers)
        for (int units = 0; units < 256; units += 8)
        {
            SCOPED_TRACE (std::string (drawer.name) + " angle " + std::to_string (units));
            double direction = markDirection (drawer.draw, units << 16);
            double error = std::fabs (direction - units);
            // Directions wrap at 256: for units = 0 a measured 254 differs by 254, which folds to
            // an error of 2.
            if (error > 128)
                error = 256 - error;
            EXPECT_LT (error, 6.0) << "mark at " << direction;
        }
}

TEST_F (TableRotation, quarterTurnMakesA20By10SpriteStand10By20AboutItsCentre)
{
    color_map = &gShowSpriteMap;
    const NamedDrawer drawers[] = { { "precise", drawRotatedSprite, false }, kTableDrawers[0], kTableDrawers[1] };
    for (const NamedDrawer &drawer : drawers)
    {
        SCOPED_TRACE (drawer.name);
        BitmapPtr sprite = makeSprite (20, 10, false);
        BitmapPtr target = makeBitmap (100, 100, 0);
        drawer.draw (target.get (), sprite.get (), 40, 50, 64 << 16, ONE);
        // The bounds start inverted, so the first drawn pixel sets all four. With nothing drawn
        // the width would come out as -100 and the size check fails.
        int left = 100, right = -1, top = 100, bottom = -1;
        for (int j = 0; j < 100; j++)
            for (int i = 0; i < 100; i++)
                if (target->line[j][i])
                {
                    left = std::min (left, i);
                    right = std::max (right, i);
                    top = std::min (top, j);
                    bottom = std::max (bottom, j);
                }
        EXPECT_NEAR (right - left + 1, 10, 1);
        EXPECT_NEAR (bottom - top + 1, 20, 1);
        // The sprite's centre is (40 + 10, 50 + 5). An ideal result covers columns 45 to 54 and
        // rows 45 to 64, and (45 + 54 + 1) / 2 gives 50.
        EXPECT_NEAR ((left + right + 1) / 2.0, 50, 1);
        EXPECT_NEAR ((top + bottom + 1) / 2.0, 55, 1);
    }
}

TEST_F (TableRotation, oddSizesKeepTheirHalfPixelOnlyInTheMaskedDrawer)
{
    // A 5 x 5 sprite whose columns are coloured 1 to 5, doubled and unturned:
    // the blended drawer (half size 2, not 2.5) samples half a source pixel
    // further left, one target pixel at this scale, and its box ends before
    // the last column is reached.
    color_map = &gShowSpriteMap;
    BitmapPtr sprite = makeBitmap (5, 5, 0);
    for (int i = 0; i < 5; i++)
        vline (sprite.get (), i, 0, 4, i + 1);
    BitmapPtr small = makeBitmap (40, 40, 0);
    BitmapPtr blended = makeBitmap (40, 40, 0);
    drawRotatedSpriteSmall (small.get (), sprite.get (), 10, 10, 0, 2 * ONE);
    drawRotatedBlendedSprite (blended.get (), sprite.get (), 10, 10, 0, 2 * ONE);
    std::string smallRow, blendedRow;
    for (int i = 10; i <= 20; i++)
    {
        smallRow += std::to_string (small->line[15][i]) + " ";
        blendedRow += std::to_string (blended->line[15][i]) + " ";
    }
    // At scale 2 the source moves half a pixel per column. The walk starts a hair below 0, so
    // column 10 is blank, column 11 reads about 0.5, column 12 just under 1, and so on up to about
    // 4.5 in column 19. Column 20 lies past the box.
    EXPECT_EQ (smallRow, "0 1 1 2 2 3 3 4 4 5 0 ");
    // Starting near -0.5, the first two columns fall left of the sprite, and column 19 reads just
    // under 4, which is colour 4.
    EXPECT_EQ (blendedRow, "0 0 1 1 2 2 3 3 4 4 0 ");
}

TEST_F (TableRotation, positionsLeftOfOrAboveTheSpriteNeverWrapOntoIt)
{
    // Unturned, the blended drawer's first column and row sample just below
    // zero; read as a truncated quotient they would land on the sprite.
    color_map = &gShowSpriteMap;
    BitmapPtr sprite = makeSprite (5, 5, false);
    BitmapPtr target = makeBitmap (40, 40, 0);
    drawRotatedBlendedSprite (target.get (), sprite.get (), 10, 10, 0, ONE);
    for (int k = 0; k < 40; k++)
    {
        EXPECT_EQ (target->line[10][k], 0) << "row 10, column " << k;
        EXPECT_EQ (target->line[k][10], 0) << "column 10, row " << k;
    }
    // All 25 opaque pixels still appear, one row and column further on. In the model's terms the
    // half size 2.5 rounds to 3, less 5 / 2 = 2, so the box gains a pixel on each side and does
    // not cut the sprite off.
    EXPECT_EQ (countNonZero (target.get ()), 25);
}

TEST_F (TableRotation, aBoxWhollyOutsideTheBitmapDrawsNothing)
{
    color_map = &gShowSpriteMap;
    const NamedDrawer drawers[] = { { "precise", drawRotatedSprite, false }, kTableDrawers[0], kTableDrawers[1] };
    // The near placements stay clear at 45 degrees too: at x = -60 the centre is at -40 and the
    // half diagonal about 28, so the box ends near -12. The extreme ones reach positions where
    // adding a box size in int arithmetic would overflow and could land back on the bitmap.
    const int placements[][2] = { { -60, 50 }, { 300, 50 }, { 50, -60 }, { 50, 320 }, { -1000000, -1000000 },
                                  { 1000000, 1000000 }, { INT_MIN, 0 }, { 0, INT_MAX }, { INT_MAX, INT_MIN } };
    BitmapPtr sprite = makeSprite (40, 40, false);
    for (const NamedDrawer &drawer : drawers)
        for (const auto &p : placements)
            for (int angle : { 0, 32 << 16, 64 << 16 })
            {
                BitmapPtr target = makeBitmap (280, 300, 0);
                drawer.draw (target.get (), sprite.get (), p[0], p[1], angle, ONE);
                EXPECT_EQ (countNonZero (target.get ()), 0) << drawer.name << " at " << p[0] << ", " << p[1];
            }
}

// ---- scales and angles out of the usual range ----

TEST_F (TableRotation, aScaleOfZeroOrBelowDrawsNothing)
{
    color_map = &gShowSpriteMap;
    const NamedDrawer drawers[] = { { "precise", drawRotatedSprite, false }, kTableDrawers[0], kTableDrawers[1] };
    // The sprite would lie well inside the 100 x 100 target at a normal scale, so a blank result
    // is due to the scale and not to clipping.
    BitmapPtr sprite = makeSprite (20, 20, false);
    for (const NamedDrawer &drawer : drawers)
        for (int scale : { 0, -1, -ONE, -3 * ONE, INT_MIN })
        {
            BitmapPtr target = makeBitmap (100, 100, 0);
            drawer.draw (target.get (), sprite.get (), 40, 40, 30 << 16, scale);
            EXPECT_EQ (countNonZero (target.get ()), 0) << drawer.name << " scale " << scale;
        }
}

TEST_F (TableRotation, nonFiniteAndHugeAnglesAndScalesStayInsideTheBitmap)
{
    color_map = &gShowSpriteMap;
    const NamedDrawer drawers[] = { { "precise", drawRotatedSprite, false }, kTableDrawers[0], kTableDrawers[1] };
    // Besides the non-finite values, 123456.0 and 4.0e9 are finite but pass the int range once
    // multiplied by 65536. 1.0 / 65536 becomes 1, the smallest positive fixed scale, for which the
    // steps through the sprite are largest.
    const double values[] = { NAN, INFINITY, -INFINITY, 1e300, -1e300, 4.0e9, 123456.0, 1.0 / 65536 };
    BitmapPtr sprite = makeSprite (24, 12, true);
    for (const NamedDrawer &drawer : drawers)
        for (double angle : values)
            for (double scale : values)
                for (int x : { -20, 100, INT_MAX, INT_MIN })
                {
                    // The callers' conversion of their float angles and scales.
                    int fixedAngle = saturateToInt (angle * 65536.0) & 0xFFFFFF;
                    // Unlike the angle, the scale is not masked, so zero, negative and INT_MAX
                    // scales can reach the drawers here.
                    int fixedScale = saturateToInt (scale * 65536.0);
                    BitmapPtr target = makeBitmap (120, 90, 255);
                    drawer.draw (target.get (), sprite.get (), x, 40, fixedAngle, fixedScale);
                    for (int j = 0; j < 90; j++)
                        for (int i = 0; i < 120; i++)
                        {
                            int p = target->line[j][i];
                            // A drawn 0 would mean a hole was not skipped, and 201 to 254 can only
                            // come from outside the sprite's colours.
                            ASSERT_TRUE (p == 255 || (p >= 1 && p <= 200)) << drawer.name;
                        }
                }
}

// Scales up to the largest whose box sizes do not saturate.
TEST_F (TableRotation, hugeScalesFillTheBitmapWithSpriteColours)
{
    color_map = &gShowSpriteMap;
    const NamedDrawer drawers[] = { { "precise", drawRotatedSprite, false }, kTableDrawers[0], kTableDrawers[1] };
    BitmapPtr sprite = makeSprite (8, 8, false);
    // The 8 pixel sprite becomes 4000 and 24000 pixels wide, still below the 32768 where 16.16
    // sizes end.
    for (const NamedDrawer &drawer : drawers)
        for (int scale : { 500 * ONE, 3000 * ONE })
        {
            SCOPED_TRACE (std::string (drawer.name) + " scale " + std::to_string (scale));
            BitmapPtr target = makeBitmap (60, 50, 0);
            // Placed at (-30, -20), the box starts well outside the target and runs far past its
            // other edges, so a blank pixel anywhere is an error.
            drawer.draw (target.get (), sprite.get (), -30, -20, 0, scale);
            for (int j = 0; j < 50; j++)
                for (int i = 0; i < 60; i++)
                    ASSERT_TRUE (target->line[j][i] >= 1 && target->line[j][i] <= 200) << i << ", " << j;
        }
}

TEST_F (TableRotation, spritesTooWideForSixteenDotSixteenPositionsDrawNothing)
{
    color_map = &gShowSpriteMap;
    const NamedDrawer drawers[] = { { "precise", drawRotatedSprite, false }, kTableDrawers[0], kTableDrawers[1] };
    // 32768 << 16 is 2^31, one more than an int holds; 32767 is the largest size whose 16.16 value
    // fits. Width and height are tried separately, so a check of only one of them would be
    // noticed.
    BitmapPtr wide = makeBitmap (32768, 2, 9);
    BitmapPtr tall = makeBitmap (2, 32768, 9);
    for (const NamedDrawer &drawer : drawers)
        for (BITMAP *sprite : { wide.get (), tall.get () })
        {
            BitmapPtr target = makeBitmap (100, 100, 0);
            drawer.draw (target.get (), sprite, -16000, -16000, 32 << 16, ONE);
            EXPECT_EQ (countNonZero (target.get ()), 0) << drawer.name;
        }
}

// ---- frozen pictures ----

// Golden pictures are binary PGM files of palette indices. Setting
// QIV_WRITE_GOLDEN writes them afresh from the current drawers.
std::string goldenPath (const std::string &name)
{
    return std::string (QIV_SOURCE_DIR) + "/tests/fixtures/golden/" + name + ".pgm";
}

void writePgm (const std::string &path, const BITMAP *bmp)
{
    // Binary mode matters because a palette index can equal a line break, which text mode may
    // translate.
    std::ofstream out (path, std::ios::binary);
    out << "P5\n" << bmp->w << " " << bmp->h << "\n255\n";
    // Rows are written one by one at their visible width, through the line pointers, so the file
    // does not depend on how the bitmap lays out its rows in memory.
    for (int j = 0; j < bmp->h; j++)
        out.write (reinterpret_cast<const char *> (bmp->line[j]), bmp->w);
}

// Reads a PGM written by writePgm; an empty bitmap pointer when unreadable.
BitmapPtr readPgm (const std::string &path)
{
    std::ifstream in (path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, depth = 0;
    in >> magic >> w >> h >> depth;
    // Takes the single line break after 255, which the formatted read leaves behind. Left in place
    // it would become the first pixel and shift the picture by one.
    in.get ();
    // Checked before the bitmap is made, so a damaged header cannot ask for an absurd size.
    if (!in || magic != "P5" || depth != 255 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return BitmapPtr ();
    BitmapPtr bmp = makeBitmap (w, h, 0);
    for (int j = 0; j < h; j++)
        in.read (reinterpret_cast<char *> (bmp->line[j]), w);
    // A file that ends early leaves the stream failed and yields the empty pointer. The move has
    // to be spelled out, since a local is not moved implicitly inside a conditional expression.
    return in ? std::move (bmp) : BitmapPtr ();
}

// name is also the picture's file name without its extension. The picture depends on the other
// fields and on makeSprite, paintBackground and gMixMap, so a change to one of these calls for new
// files.
struct GoldenCase
{
    const char *name;
    bool blended;
    int w, h, x, y, angle, scale;
};

const GoldenCase kGoldenCases[] = {
    { "rotated_small_20x10_a40", false, 20, 10, 22, 22, 40 << 16, ONE },
    { "rotated_small_15x9_a100_s1_5", false, 15, 9, 20, 24, (100 << 16) + 0x4000, 0x18000 },
    { "rotated_small_12x12_a200_s0_75", false, 12, 12, 26, 26, 200 << 16, 0xC000 },
    { "rotated_blended_20x10_a40", true, 20, 10, 22, 22, 40 << 16, ONE },
    { "rotated_blended_7x5_a170_s2", true, 7, 5, 25, 27, 170 << 16, 2 * ONE },
};

TEST_F (TableRotation, drawersReproduceTheFrozenPictures)
{
    color_map = &gMixMap;
    // Only the variable's presence counts; an empty value also turns writing on.
    bool write = getenv ("QIV_WRITE_GOLDEN") != nullptr;
    for (const GoldenCase &g : kGoldenCases)
    {
        SCOPED_TRACE (g.name);
        BitmapPtr sprite = makeSprite (g.w, g.h, true);
        BitmapPtr target = makeBitmap (64, 64, 0);
        paintBackground (target.get ());
        (g.blended ? drawRotatedBlendedSprite : drawRotatedSpriteSmall) (target.get (), sprite.get (), g.x, g.y,
                                                                          g.angle, g.scale);
        if (write)
            writePgm (goldenPath (g.name), target.get ());
        // Read back in writing mode too, so a fresh picture goes through the same file check and
        // comparison.
        BitmapPtr golden = readPgm (goldenPath (g.name));
        // Has to stop the test here, because the lines below dereference golden.
        ASSERT_TRUE (golden) << "missing " << goldenPath (g.name);
        ASSERT_EQ (golden->w, 64);
        ASSERT_EQ (golden->h, 64);
        EXPECT_EQ (firstDifference (target.get (), golden.get ()), "");
    }
}

}
