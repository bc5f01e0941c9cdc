// The frame presenter on memory screens, its magnifier, the side panels and
// the shake offset, against models written from the rules.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "common/pictures.h"
#include "common/random_table.h"
#include "common/screen.h"
#include "common/settings.h"
#include "services/colour_tables.h"
#include "services/font.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/screen_modes.h"
#include "tests/support/colour_maps.h"
#include "tests/support/memory_screen.h"
#include "tests/support/pictures.h"

namespace {

constexpr int SCREEN_MARK = 5;   // what the screen held before the frame
constexpr int WORK_MARK = 200;   // what the double-size bitmaps held before the frame

// The copy belongs to the caller, who must destroy it. The tests take such copies just before a
// call, because the call draws into the originals.
BITMAP *copyOf (BITMAP *bitmap)
{
    BITMAP *copy = create_bitmap_ex (8, bitmap->w, bitmap->h);
    blit (bitmap, copy, 0, 0, 0, 0, bitmap->w, bitmap->h);
    return copy;
}

// Takes and returns palette indices, not colour values, so averaging averages again depends on the
// order in which the pairs are taken.
int average (int p, int q)
{
    return gColourAverage[p][q];
}

int darken (int p)
{
    return gDarkenTable[p];
}

// The magnifier pixel by pixel; `target` keeps what it held where nothing is written.
void modelMagnify (BITMAP *source, BITMAP *target, int effect)
{
    // Nothing here is clipped, so `target` must be at least 2w by 2h.
    const int w = source->w;
    const int h = source->h;
    auto s = [&] (int x, int y) { return (int) source->line[y][x]; };
    auto d = [&] (int x, int y, int c) { target->line[y][x] = (unsigned char) c; };
    // Effects 1 and 3 blend each row with the row below, so this loop stops one source row early.
    // With h = 300 it fills target rows 0 to 597, and the loop after it fills row 598.
    if (effect == 1 || effect == 3)
    {
        for (int y = 0; y < h - 1; y++)
            for (int x = 0; x < w; x++)
            {
                const int p = s (x, y);
                const int m = average (p, s (x, y + 1));
                d (2 * x, 2 * y, p);
                d (2 * x, 2 * y + 1, m);
                if (effect == 1)
                {
                    // Effect 1 darkens each odd column, and the blended row gets the darkened form
                    // of its own blend rather than of the plain pixel.
                    d (2 * x + 1, 2 * y, darken (p));
                    d (2 * x + 1, 2 * y + 1, darken (m));
                }
                else if (x == w - 1)
                {
                    // The last column has no right neighbour to average with, so its pixel is
                    // repeated. Reading x + 1 here would run past the source row.
                    d (2 * x + 1, 2 * y, p);
                    d (2 * x + 1, 2 * y + 1, m);
                }
                else
                {
                    d (2 * x + 1, 2 * y, average (p, s (x + 1, y)));
                    // The two vertical averages are taken first and then averaged with each other.
                    // The table yields one palette index per pair, so another nesting could give a
                    // different pixel.
                    d (2 * x + 1, 2 * y + 1, average (m, average (s (x + 1, y), s (x + 1, y + 1))));
                }
            }
        // The last source row is drawn once, with darkened odd columns even under effect 3. Target
        // row 2h - 1 is never written, which is why the callers start from a copy of what the
        // target held.
        for (int x = 0; x < w; x++)
        {
            d (2 * x, 2 * h - 2, s (x, h - 1));
            d (2 * x + 1, 2 * h - 2, darken (s (x, h - 1)));
        }
        return;
    }
    // Any other effect value ends up here. Each source row gives a row blended to the right and a
    // darkened copy of it below, so the whole target is written and nothing old remains.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const int p = s (x, y);
            const int right = x == w - 1 ? p : average (p, s (x + 1, y));
            d (2 * x, 2 * y, p);
            d (2 * x + 1, 2 * y, right);
            d (2 * x, 2 * y + 1, darken (p));
            d (2 * x + 1, 2 * y + 1, darken (right));
        }
}

void modelDouble (BITMAP *source, BITMAP *target)
{
    // The target's size drives the loops, and halving the coordinates turns each source pixel into
    // a 2 by 2 block. The source must be at least half as large as the target.
    for (int y = 0; y < target->h; y++)
        for (int x = 0; x < target->w; x++)
            target->line[y][x] = source->line[y / 2][x / 2];
}

void paste (BITMAP *expected, BITMAP *picture, int left, int top)
{
    // Clips by hand because the position may be negative, as for a panel at x = -20 or a picture
    // shaken upwards. Colour 0 is copied like any other colour.
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++)
            if (left + x >= 0 && left + x < expected->w && top + y >= 0 && top + y < expected->h)
                expected->line[top + y][left + x] = picture->line[y][x];
}

int countDifferences (BITMAP *a, BITMAP *b, int *firstX, int *firstY)
{
    // Walks the size of `a`, so `b` must be no smaller. The post-increment runs only on a
    // mismatch, so the position is stored for the first one alone; when the bitmaps are equal it
    // stays as the caller set it.
    int count = 0;
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            if (a->line[y][x] != b->line[y][x] && count++ == 0)
            {
                *firstX = x;
                *firstY = y;
            }
    return count;
}

class PresenterTest : public ::testing::Test
{
protected:
    // The colour maps are shared globals, so they are saved before this suite builds its own, and
    // TearDownTestSuite puts them back for whatever runs next.
    static void SetUpTestSuite ()
    {
        saveColourMaps ();
        makeRandomPalette (gGamePalette, 77u);
        buildStartupColourMaps ();
    }

    static void TearDownTestSuite () { restoreColourMaps (); }

    void SetUp () override
    {
        // Mode changes go to a memory screen until TearDown restores set_gfx_mode, so no test
        // needs a real display.
        gSetGfxModeHook = setMemoryScreen;
        gBackBuffer = create_bitmap_ex (8, 280, 300);
        gSidebar = create_bitmap_ex (8, 60, 300);
        // Cleared as the game clears them when it makes them.
        clear_bitmap (gBackBuffer);
        clear_bitmap (gSidebar);
        gPlayfieldWidth = 280;
        gShowMusicInfo = 0;
        gMusicInfoTimer = 0;
        gShake = 0;
        gShakeOffset = 0;
        gSidebarScroll = 0;
        gSidebarOverlayScroll = 300;
        gSidebarBorderColour = 24;
        gSidebarBorderFalling = 0;
        gSidebarFrameCount = 0;
        gSidebarTimer = 0;
        // The cursor moves on before a value is read: from 0 the next value is gRandomTable[1].
        // The tests below plant their random values by this rule.
        gRandCursorA = 0;
    }

    void TearDown () override
    {
        // The list holds the addresses of the globals so that the loop can null them as well as
        // free them. Otherwise the next test would find a stale pointer. The font sheet is not
        // listed, so the tests that make one free it themselves.
        for (BITMAP **bitmap : { &gBackBuffer, &gSidebar, &gBackBuffer2x, &gSidebar2x, &screen,
                                 &gPictures[15], &gPictures[25] })
        {
            if (*bitmap)
                destroy_bitmap (*bitmap);
            *bitmap = nullptr;
        }
        gSetGfxModeHook = set_gfx_mode;
        gScreenMode = 0;
        gShake = 0;
        gShakeOffset = 0;
    }
};

// A screen mode and the screen position that its playfield offset should have.
struct ModeLayout
{
    int mode;
    int originX, originY;
};

// Modes 1 to 3 show the 280 by 300 picture at its own size; modes 0, 4 and 5 show it doubled, with
// 4 and 5 also turned on their side. In mode 3 the left panel, 60 wide, starts exactly at x = 0.
const ModeLayout MODE_LAYOUTS[] = {
    { 0, 120, 0 }, { 1, 180, 90 }, { 2, 116, 42 }, { 3, 60, 0 }, { 4, 120, 0 }, { 5, 120, 0 },
};

// The screen that one presented frame should leave, built from the rules of
// each mode; `panel` is what gSidebar holds once a panel is redrawn.
BITMAP *expectedScreen (const ModeLayout &layout, int effect, int strength, int s, BITMAP *before,
                        BITMAP *workBefore, BITMAP *panelWorkBefore, BITMAP *panel, bool panelsDrawn)
{
    // Starts from the old screen, so pixels that no rule touches must keep their value. The caller
    // destroys the result. In modes 1 to 3 the work copies are not read and may be null.
    BITMAP *expected = copyOf (before);
    const int ox = layout.originX;
    const int oy = layout.originY;
    if (layout.mode >= 1 && layout.mode <= 3)
    {
        // A shaking frame lays a band of colour 16 behind the picture. In mode 1 with s = -1 it
        // covers rows 59 to 449, and the picture then covers rows 89 to 388, leaving 30 rows above
        // and 61 below. It must come before the paste.
        if (strength >= 1)
            for (int y = oy + s - 30; y <= oy + s + 360; y++)
                for (int x = ox; x <= ox + 279; x++)
                    if (y >= 0 && y < expected->h)
                        expected->line[y][x] = 16;
        paste (expected, gBackBuffer, ox, oy + s);
        if (panelsDrawn)
        {
            // The panels take no shake: only the picture moves by s.
            paste (expected, panel, ox - 60, oy);
            paste (expected, panel, ox + 280, oy);
        }
        return expected;
    }

    // Built on the old work bitmap because effects 1 and 3 leave its last row alone, and that row
    // reaches the screen. gBackBuffer is read as it stands after the frame was presented.
    BITMAP *playfield = copyOf (workBefore);
    if (effect == 2)
        modelDouble (gBackBuffer, playfield);
    else
        modelMagnify (gBackBuffer, playfield, effect);
    // In the turned modes the panels use a different effect from the picture: 0 becomes 1, while 1
    // and 3 become 0. Effect 2 stays plain doubling for both, and in mode 0 both share one effect.
    int panelEffect = effect;
    if (layout.mode != 0 && effect != 2)
        panelEffect = effect == 0 ? 1 : 0;
    BITMAP *panel2x = copyOf (panelWorkBefore);
    if (panelEffect == 2)
        modelDouble (panel, panel2x);
    else
        modelMagnify (panel, panel2x, panelEffect);

    if (layout.mode == 0)
    {
        paste (expected, playfield, 120, s);
        if (panelsDrawn)
        {
            paste (expected, panel2x, 0, 0);
            paste (expected, panel2x, 680, 0);
        }
    }
    else
    {
        // A quarter turn about the picture's centre at (400 + s, 300); colour 0 is not drawn.
        for (int y = 0; y < 600; y++)
            for (int x = 0; x < 560; x++)
            {
                const int c = playfield->line[y][x];
                // The picture's top left pixel lands at (699 + s, 20) in mode 4 and at (100 + s,
                // 579) in mode 5. The shake thus moves the turned picture sideways on the screen,
                // which is vertical in the picture itself.
                const int sx = layout.mode == 4 ? 699 + s - y : 100 + s + y;
                const int sy = layout.mode == 4 ? 20 + x : 579 - x;
                // Only sx can leave the screen, through the shake; sy always lies between 20 and
                // 579.
                if (c != 0 && sx >= 0 && sx < 800)
                    expected->line[sy][sx] = c;
            }
        if (panelsDrawn)
        {
            // The panels are not turned. Each is 120 wide but only 100 columns fit beside the
            // picture, so the left one loses its first 20 columns and the right one its last 20.
            // They go on last and cover any part of the picture shaken into their margin.
            paste (expected, panel2x, -20, 0);
            paste (expected, panel2x, 700, 0);
        }
    }
    destroy_bitmap (playfield);
    destroy_bitmap (panel2x);
    return expected;
}

}

TEST_F (PresenterTest, magnifierEqualsThePixelModelForEveryEffect)
{
    std::mt19937 rng (4242u);
    for (int width : { 280, 60, 4, 8 })
        for (int effect : { 0, 1, 3, 7, -1 })
        {
            SCOPED_TRACE (::testing::Message () << "width " << width << " effect " << effect);
            BITMAP *source = create_bitmap_ex (8, width, 300);
            fillRandom (source, rng);
            BITMAP *target = create_bitmap_ex (8, 2 * width, 600);
            clear_to_color (target, WORK_MARK);
            BITMAP *expected = copyOf (target);
            magnify2x (source, target, effect);
            // Effects other than 1 and 3, here 7 and -1, must behave as effect 0.
            modelMagnify (source, expected, effect == 1 || effect == 3 ? effect : 0);
            int x = 0, y = 0;
            EXPECT_EQ (countDifferences (target, expected, &x, &y), 0) << "first at " << x << ", " << y;
            if (effect == 1 || effect == 3)
            {
                for (int column = 0; column < 2 * width; column++)
                    ASSERT_EQ (target->line[599][column], WORK_MARK) << "the last row keeps what it held";
            }
            destroy_bitmap (source);
            destroy_bitmap (target);
            destroy_bitmap (expected);
        }
}

TEST_F (PresenterTest, magnifierLeavesAWrongSizedTargetAlone)
{
    BITMAP *source = create_bitmap_ex (8, 280, 300);
    clear_to_color (source, 9);
    // One column short of the 560 that a source 280 wide needs. The null target that follows has
    // nothing to compare, so that call only has to return.
    BITMAP *small = create_bitmap_ex (8, 559, 600);
    clear_to_color (small, WORK_MARK);
    magnify2x (source, small, 0);
    EXPECT_EQ (getpixel (small, 0, 0), WORK_MARK);
    magnify2x (source, nullptr, 0);
    destroy_bitmap (source);
    destroy_bitmap (small);
}

TEST_F (PresenterTest, presentedFrameEqualsTheCompositionForEveryModeEffectAndShake)
{
    std::mt19937 rng (99u);
    // Truncation gives strengths 0, 0, 1 and 5: 0.9 must count as no shake at all, while 1.0 is
    // the weakest that shakes.
    const float shakes[] = { 0.0f, 0.9f, 1.0f, 5.0f };
    gRandomTable[1] = 9;   // 9 rem 5 is 4: offset 2 x 4 - 5 = 3
    for (const ModeLayout &layout : MODE_LAYOUTS)
        for (int effect = 0; effect < 4; effect++)
            for (float shake : shakes)
            {
                SCOPED_TRACE (::testing::Message () << "mode " << layout.mode << " effect " << effect << " shake " << shake);
                ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, layout.mode), layout.mode);
                gScreenMode = layout.mode;
                gEffect = effect;
                ASSERT_EQ (gScreenOffsetX, layout.originX);
                ASSERT_EQ (gScreenOffsetY, layout.originY);
                clear_to_color (screen, SCREEN_MARK);
                // The double-size bitmaps exist only in some modes. Where they do, a known mark
                // shows which of their pixels the frame leaves unwritten.
                if (gBackBuffer2x)
                {
                    clear_to_color (gBackBuffer2x, WORK_MARK);
                    clear_to_color (gSidebar2x, WORK_MARK);
                }
                fillRandom (gBackBuffer, rng);
                fillRandom (gSidebar, rng);
                // The left panel's update raises the count to 4, which makes this a frame that
                // redraws both panels.
                gSidebarFrameCount = 3;
                gSidebarBorderColour = 27.5f;
                gSidebarBorderFalling = 0;

                gShake = shake;
                gRandCursorA = 0;
                // Must follow the setting of gScreenMode, since the offset is doubled by mode, and
                // come before presentFrame, which only uses the stored offset.
                updateShakeOffset ();
                const int strength = (int) shake;
                EXPECT_EQ (gRandCursorA, strength >= 1 ? 1 : 0) << "one value per shaking step";
                // The offset is worked out here by hand rather than read back from gShakeOffset,
                // so the expected screen does not depend on the value being tested.
                int s = 0;
                if (strength == 1)
                    s = -1;
                else if (strength == 5)
                    s = 3;
                if (layout.mode == 0 || layout.mode >= 4)
                    s *= 2;
                EXPECT_EQ (gShakeOffset, s);

                BITMAP *before = copyOf (screen);
                BITMAP *workBefore = gBackBuffer2x ? copyOf (gBackBuffer2x) : nullptr;
                BITMAP *panelWorkBefore = gSidebar2x ? copyOf (gSidebar2x) : nullptr;
                // With no panel picture or overlay loaded, a redraw only adds the border (27 both times).
                BITMAP *panel = copyOf (gSidebar);
                rect (panel, 0, 0, 59, 299, 27);

                presentFrame ();
                EXPECT_EQ (gRandCursorA, strength >= 1 ? 1 : 0) << "presenting takes no random value";

                BITMAP *expected = expectedScreen (layout, effect, strength, s, before, workBefore,
                                                   panelWorkBefore, panel, true);
                int x = 0, y = 0;
                const int differences = countDifferences (screen, expected, &x, &y);
                EXPECT_EQ (differences, 0) << "first at " << x << ", " << y << ": " << getpixel (screen, x, y)
                                           << " instead of " << getpixel (expected, x, y);
                for (BITMAP *bitmap : { before, workBefore, panelWorkBefore, panel, expected })
                    if (bitmap)
                        destroy_bitmap (bitmap);
                // The first wrong picture ends the test, since the other combinations, 96 in all,
                // would mostly repeat the same message. The bitmaps are already freed at this
                // point.
                if (differences)
                    return;
            }
}

TEST_F (PresenterTest, panelsStayOffTheScreenOnFramesWithoutARedraw)
{
    std::mt19937 rng (5u);
    for (const ModeLayout &layout : MODE_LAYOUTS)
    {
        SCOPED_TRACE (layout.mode);
        ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, layout.mode), layout.mode);
        gScreenMode = layout.mode;
        gEffect = 0;
        clear_to_color (screen, SCREEN_MARK);
        if (gBackBuffer2x)
        {
            clear_to_color (gBackBuffer2x, WORK_MARK);
            clear_to_color (gSidebar2x, WORK_MARK);
        }
        fillRandom (gBackBuffer, rng);
        fillRandom (gSidebar, rng);
        // From 0 the count only reaches 1, which is not a redraw frame, so the old screen must
        // still show where the panels would go.
        gSidebarFrameCount = 0;
        BITMAP *before = copyOf (screen);
        BITMAP *workBefore = gBackBuffer2x ? copyOf (gBackBuffer2x) : nullptr;
        BITMAP *panelWorkBefore = gSidebar2x ? copyOf (gSidebar2x) : nullptr;
        presentFrame ();
        EXPECT_EQ (gSidebarFrameCount, 1);
        BITMAP *expected = expectedScreen (layout, 0, 0, 0, before, workBefore, panelWorkBefore, gSidebar, false);
        int x = 0, y = 0;
        EXPECT_EQ (countDifferences (screen, expected, &x, &y), 0) << "first at " << x << ", " << y;
        for (BITMAP *bitmap : { before, workBefore, panelWorkBefore, expected })
            if (bitmap)
                destroy_bitmap (bitmap);
    }
}

TEST_F (PresenterTest, shakeOffsetIsTwiceTheRemainderLessTheStrengthDoubledInTheLargeModes)
{
    // One input with its expected offset. `takesValue` tells whether the step should use up a
    // random value, which must not happen when the strength is below 1.
    struct Case
    {
        float shake;
        int mode;
        int random;
        int offset;
        bool takesValue;
    };
    // With 5.0 in mode 4 and random value 12, the remainder is 2, 2 x 2 - 5 is -1, and doubling
    // gives -2. With -7 in mode 5 the remainder is -2, so -9 is doubled to -18.
    const Case cases[] = {
        { 0.9f, 1, 123, 0, false },
        { 1.0f, 1, 123, -1, true },      // r rem 1 is 0
        { 1.99f, 2, 8, -1, true },
        { 1.0f, 0, 123, -2, true },
        { 5.0f, 0, 0, -10, true },
        { 5.0f, 0, 4, 6, true },
        { 5.0f, 3, 4, 3, true },
        { 5.0f, 4, 12, -2, true },
        { 5.0f, 5, -7, -18, true },      // the remainder of truncating division keeps the sign
        { -3.0f, 0, 5, 0, false },
        { std::numeric_limits<float>::quiet_NaN (), 0, 5, 0, false },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (::testing::Message () << "shake " << c.shake << " mode " << c.mode);
        gShake = c.shake;
        gScreenMode = c.mode;
        gRandCursorA = 10;
        gRandomTable[11] = c.random;
        // A value that no case expects, so an offset of 0 must really have been written and not
        // just left over.
        gShakeOffset = 99;
        updateShakeOffset ();
        EXPECT_EQ (gShakeOffset, c.offset);
        EXPECT_EQ (gRandCursorA, c.takesValue ? 11 : 10);
    }
}

TEST_F (PresenterTest, strengthFiveInModeZeroGivesOnlyTheFiveDoubledOffsets)
{
    gShake = 5;
    gScreenMode = 0;
    std::set<int> seen;
    // 37 leaves 2 when divided by 5, so the multiples run through all five remainders. Each
    // remainder k gives 2 x (2k - 5), from -10 to 6, so the range is not symmetric about 0.
    for (int r = 0; r < 50; r++)
    {
        gRandCursorA = 0;
        gRandomTable[1] = r * 37;
        updateShakeOffset ();
        seen.insert (gShakeOffset);
    }
    EXPECT_EQ (seen, (std::set<int> { -10, -6, -2, 2, 6 }));
}

TEST_F (PresenterTest, hugeShakeIsSaturatedAndDrawsWithoutFault)
{
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 4), 4);
    gScreenMode = 4;
    gEffect = 3;
    // None of these fits an int, and converting such a float directly is undefined in C++, so the
    // strength has to be limited first. The random value close to the int maximum also strains the
    // doubling that follows.
    for (float shake : { 3.0e9f, 1.0e30f, std::numeric_limits<float>::infinity () })
    {
        gShake = shake;
        gRandCursorA = 0;
        gRandomTable[1] = 2147483600;
        updateShakeOffset ();
        EXPECT_LE (std::abs (gShakeOffset), 4096);
        presentFrame ();
    }
    // The offset from the infinite shake in mode 4 is kept on purpose: mode 1 must also cope with
    // one that was not computed for it.
    gScreenMode = 1;
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 1), 1);
    presentFrame ();
}

TEST_F (PresenterTest, shakeOffsetIsUsedOnlyWhileTheScreenStillShakes)
{
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 1), 1);
    gScreenMode = 1;
    std::mt19937 rng (8u);
    fillRandom (gBackBuffer, rng);
    // Strength is now 0, so this leftover offset must be ignored. If it were applied, the picture
    // would start at row 94 instead of 90.
    gShakeOffset = 4;
    gShake = 0.5f;   // the shake decayed after the offset was taken
    clear_to_color (screen, SCREEN_MARK);
    presentFrame ();
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
            ASSERT_EQ (getpixel (screen, 180 + x, 90 + y), gBackBuffer->line[y][x]);
}

TEST_F (PresenterTest, musicInformationCountsPresentedFramesAndDrawsAtTheFoot)
{
    gFontSheet = create_bitmap_ex (8, 128, 256);
    clear_to_color (gFontSheet, 0);
    // Cell 'A' of the variant at row 192 holds a single pixel of colour 44 at its corner.
    putpixel (gFontSheet, 8 * ('A' % 16), 192 + 8 * ('A' / 16), 44);
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 1), 1);
    gScreenMode = 1;
    clear_to_color (gBackBuffer, 1);
    // Two lines, of which only the first fits: it starts at row 292, eight rows above the bottom
    // of the 300-row frame.
    snprintf (gMusicInfoText, sizeof gMusicInfoText, "AA\nA");
    gShowMusicInfo = 1;
    gMusicInfoTimer = 2;
    presentFrame ();
    EXPECT_EQ (gMusicInfoTimer, 1);
    EXPECT_EQ (getpixel (gBackBuffer, 0, 292), 44);
    EXPECT_EQ (getpixel (gBackBuffer, 8, 292), 44);
    EXPECT_EQ (getpixel (gBackBuffer, 0, 300), -1) << "the second line lies below the frame";
    // The text goes into the back buffer before that is copied, so it also shows on the screen at
    // the playfield's origin.
    EXPECT_EQ (getpixel (screen, 180 + 8, 90 + 292), 44);

    // Wipes the text of the previous frame, which would otherwise still be there and hide whether
    // the switch works.
    clear_to_color (gBackBuffer, 1);
    gShowMusicInfo = 0;
    presentFrame ();
    EXPECT_EQ (gMusicInfoTimer, 1) << "the switch off keeps the timer";
    EXPECT_EQ (getpixel (gBackBuffer, 0, 292), 1);
    gShowMusicInfo = 1;
    // The first frame brings the timer from 1 to 0, and the second shows that it does not go below
    // 0.
    presentFrame ();
    presentFrame ();
    EXPECT_EQ (gMusicInfoTimer, 0);
    destroy_bitmap (gFontSheet);
    gFontSheet = nullptr;
}

namespace {

// A panel model: the picture drawn masked at its two tiling places, the veil,
// the overlay as light levels, then the border, as a redraw should leave it.
void drawMaskedModel (BITMAP *target, BITMAP *picture, int top, bool mirrored)
{
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++)
        {
            // Mirroring reads the row from its right end: with a width of 60, target column 0
            // takes picture column 59.
            const int c = picture->line[y][mirrored ? picture->w - 1 - x : x];
            if (c != 0 && top + y >= 0 && top + y < target->h && x < target->w)
                target->line[top + y][x] = c;
        }
}

void lightModel (BITMAP *target, BITMAP *overlay, int top)
{
    for (int y = 0; y < overlay->h; y++)
        for (int x = 0; x < overlay->w; x++)
        {
            // The overlay pixel is a light level, not a colour. It is looked up together with what
            // the target holds now, so a row covered by two tiles is lit twice, the second time
            // from the already lit colour.
            const int level = overlay->line[y][x];
            if (level != 0 && top + y >= 0 && top + y < target->h)
                target->line[top + y][x] = gLightMap.data[level][target->line[top + y][x]];
        }
}

}

TEST_F (PresenterTest, panelsAreRedrawnTogetherOnEveryFourthFrame)
{
    std::vector<int> results;
    for (int frame = 0; frame < 9; frame++)
    {
        // The result is 0 when the panel was redrawn and 1 when it was not. The left call must
        // come first: it raises the count, and the right call follows the same count, so redraws
        // fall where it reaches 4 and 8.
        results.push_back (updateSidebar (0));
        results.push_back (updateSidebar (1));
    }
    EXPECT_EQ (results, (std::vector<int> { 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1 }));
    EXPECT_EQ (gSidebarFrameCount, 9) << "only the left panel counts";
}

TEST_F (PresenterTest, firstFrameAfterALoadRedrawsBothPanelsThroughTheLightestVeil)
{
    // Each call takes 1 off the timer before using it, so the left panel sees 449 and the right
    // one 448, both in the same veil step.
    gSidebarTimer = SIDEBAR_FADE_START;
    gSidebarFrameCount = 3;
    clear_to_color (gSidebar, 100);
    EXPECT_EQ (updateSidebar (0), 0);
    EXPECT_EQ (gSidebarTimer, 449);
    EXPECT_EQ (getpixel (gSidebar, 30, 150), gTransMap218.data[16][100]);
    // Both panels are drawn in the one gSidebar bitmap, so it is reset to keep the right panel's
    // veil from going over the left one's.
    clear_to_color (gSidebar, 100);
    EXPECT_EQ (updateSidebar (1), 0);
    EXPECT_EQ (gSidebarTimer, 448);
    EXPECT_EQ (getpixel (gSidebar, 30, 150), gTransMap218.data[16][100]);
}

TEST_F (PresenterTest, veilOverANewPanelFadesByTheTimer)
{
    struct Case
    {
        int timerSeen;        // the timer after its decrement
        COLOR_MAP *map;       // nullptr: no veil
        bool solid;
    };
    // The veil changes every 50 steps, and the cases stand at both ends of each step: 450 and 401
    // use one map, 400 the next. Above 450 the panel is solid colour 16, and from 50 down there is
    // no veil.
    const Case cases[] = {
        { 451, nullptr, true }, { 450, &gTransMap218, false }, { 401, &gTransMap218, false },
        { 400, &gTransMap192, false }, { 351, &gTransMap192, false }, { 350, &gTransMap166, false },
        { 301, &gTransMap166, false }, { 300, &gTransMap141, false }, { 251, &gTransMap141, false },
        { 250, &gTransMap115, false }, { 201, &gTransMap115, false }, { 200, &gTransMap90, false },
        { 151, &gTransMap90, false }, { 150, &gTransMap64, false }, { 101, &gTransMap64, false },
        { 100, &gTransMap38, false }, { 51, &gTransMap38, false }, { 50, nullptr, false },
        { 1, nullptr, false },
    };
    std::mt19937 rng (31u);
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.timerSeen);
        // One more than the value under test, because the timer is lowered before the veil is
        // chosen.
        gSidebarTimer = c.timerSeen + 1;
        gSidebarFrameCount = 3;
        fillRandom (gSidebar, rng);
        BITMAP *before = copyOf (gSidebar);
        ASSERT_EQ (updateSidebar (0), 0);
        ASSERT_EQ (gSidebarTimer, c.timerSeen);
        // Leaves out the outermost pixels, which the border overwrites after the veil.
        for (int y = 1; y < 299; y++)
            for (int x = 1; x < 59; x++)
            {
                const int old = before->line[y][x];
                const int expected = c.solid ? 16 : c.map ? c.map->data[16][old] : old;
                ASSERT_EQ (gSidebar->line[y][x], expected) << x << ", " << y;
            }
        destroy_bitmap (before);
        // color_map is a global of Allegro that its translucent drawing reads, so a veil map left
        // in it would change later drawing elsewhere.
        EXPECT_EQ (color_map, &gTransMap128) << "the default colour map is put back";
    }
    gSidebarTimer = 0;
    updateSidebar (0);
    EXPECT_EQ (gSidebarTimer, 0) << "the timer stops at 0";
}

TEST_F (PresenterTest, borderPulsesBetween24And31AndNeverShows32)
{
    std::set<int> seen;
    int turns = 0;
    int lastFalling = gSidebarBorderFalling;
    for (int call = 0; call < 1000; call++)
    {
        // Forces a redraw on each call, so the border moves every time instead of every fourth
        // frame.
        gSidebarFrameCount = 3;
        updateSidebar (0);
        const int colour = (int) gSidebarBorderColour;
        seen.insert (colour);
        ASSERT_EQ (getpixel (gSidebar, 0, 0), colour);
        ASSERT_EQ (getpixel (gSidebar, 59, 299), colour);
        if (gSidebarBorderFalling != lastFalling)
        {
            turns++;
            // When the direction flips, the old direction tells which end was reached: 24 after
            // falling, 31 after rising.
            EXPECT_EQ (colour, lastFalling ? 24 : 31);
            lastFalling = gSidebarBorderFalling;
        }
    }
    EXPECT_EQ (seen, (std::set<int> { 24, 25, 26, 27, 28, 29, 30, 31 }));
    EXPECT_GE (turns, 8);
}

TEST_F (PresenterTest, panelPictureTilesDownAndIsMirroredOnTheRight)
{
    std::mt19937 rng (12u);
    gPictures[25] = create_bitmap_ex (8, 60, 300);
    fillRandom (gPictures[25], rng);
    fillRandom (gSidebar, rng);
    BITMAP *initial = copyOf (gSidebar);
    gSidebarScroll = 100.5f;
    gSidebarFrameCount = 3;

    for (int side : { 0, 1 })
    {
        SCOPED_TRACE (side);
        // The left panel's result is still in gSidebar, so the right one starts from the same
        // initial pixels again.
        blit (initial, gSidebar, 0, 0, 0, 0, 60, 300);
        ASSERT_EQ (updateSidebar (side), 0);
        // 100.574 and 100.648: drawn at 100 and at -199 (truncated toward zero).
        BITMAP *expected = copyOf (initial);
        drawMaskedModel (expected, gPictures[25], 100, side == 1);
        // The tiles cover rows 100 to 399 and -199 to 100, so they share row 100. The upper tile
        // must be drawn second, as it wins there wherever it is not 0.
        drawMaskedModel (expected, gPictures[25], -199, side == 1);
        rect (expected, 0, 0, 59, 299, (int) gSidebarBorderColour);
        int x = 0, y = 0;
        EXPECT_EQ (countDifferences (gSidebar, expected, &x, &y), 0) << "first at " << x << ", " << y;
        destroy_bitmap (expected);
    }
    destroy_bitmap (initial);
}

TEST_F (PresenterTest, overlayLightsThePanelAndLeavesItWhereTheOverlayIsZero)
{
    std::mt19937 rng (13u);
    gPictures[15] = create_bitmap_ex (8, 60, 300);
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 60; x++)
            gPictures[15]->line[y][x] = rng () % 3 == 0 ? 1 + rng () % 255 : 0;
    fillRandom (gSidebar, rng);
    BITMAP *expected = copyOf (gSidebar);
    gSidebarOverlayScroll = 150.5f;
    gSidebarFrameCount = 3;
    ASSERT_EQ (updateSidebar (0), 0);
    // 150.456: drawn at 150 and at -149; row 150 is lit twice.
    lightModel (expected, gPictures[15], 150);
    lightModel (expected, gPictures[15], -149);
    rect (expected, 0, 0, 59, 299, (int) gSidebarBorderColour);
    int x = 0, y = 0;
    EXPECT_EQ (countDifferences (gSidebar, expected, &x, &y), 0) << "first at " << x << ", " << y;
    destroy_bitmap (expected);
}

TEST_F (PresenterTest, scrollPositionsWrapAround300)
{
    // One call adds 0.074 here, so 299.95 wraps to about 0.024, and takes 0.044 from the overlay,
    // so 0.03 wraps to about 299.986. The count starts at 0, so the scrolling must also go on in
    // frames without a redraw.
    gSidebarScroll = 299.95f;
    gSidebarOverlayScroll = 0.03f;
    updateSidebar (0);
    EXPECT_GE (gSidebarScroll, 0.0f);
    EXPECT_LT (gSidebarScroll, 0.03f);
    EXPECT_GT (gSidebarOverlayScroll, 299.9f);
    EXPECT_LE (gSidebarOverlayScroll, 300.0f);
    // Per frame the two calls move the picture by 0.148 and the overlay by 0.088.
    gSidebarScroll = 10;
    gSidebarOverlayScroll = 10;
    updateSidebar (0);
    updateSidebar (1);
    EXPECT_NEAR (gSidebarScroll, 10.148, 1e-4);
    EXPECT_NEAR (gSidebarOverlayScroll, 9.912, 1e-4);
}

TEST_F (PresenterTest, progressTextIsDoubledInTheLargeModesAndDrawnStraightInTheOthers)
{
    gFontSheet = create_bitmap_ex (8, 128, 256);
    std::mt19937 rng (21u);
    fillRandom (gFontSheet, rng);
    for (const ModeLayout &layout : MODE_LAYOUTS)
    {
        SCOPED_TRACE (layout.mode);
        ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, layout.mode), layout.mode);
        gScreenMode = layout.mode;
        clear_to_color (screen, SCREEN_MARK);
        clear_to_color (gBackBuffer, 1);
        BITMAP *expected = copyOf (screen);
        showProgressText ("Loading sprites ... ");
        if (layout.mode == 0 || layout.mode >= 4)
        {
            BITMAP *text = create_bitmap_ex (8, 280, 300);
            clear_to_color (text, 1);
            drawText (text, "Loading sprites ... ", 0, 0, 64);
            // A block of 200 by 16 back buffer pixels is doubled to 400 by 32 and placed 4 pixels
            // in from the origin. It brings the buffer's background of 1 along, so the screen mark
            // does not show between the letters.
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 400; x++)
                    expected->line[layout.originY + 4 + y][layout.originX + 4 + x] = text->line[y / 2][x / 2];
            for (int y = 0; y < 300; y++)
                for (int x = 0; x < 280; x++)
                    ASSERT_EQ (gBackBuffer->line[y][x], text->line[y][x]) << "drawn at (0, 0) of the back buffer";
            destroy_bitmap (text);
        }
        else
            drawText (expected, "Loading sprites ... ", layout.originX + 2, layout.originY + 2, 64);
        int x = 0, y = 0;
        EXPECT_EQ (countDifferences (screen, expected, &x, &y), 0) << "first at " << x << ", " << y;
        destroy_bitmap (expected);
    }
    // TearDown does not free the font sheet, so it is freed and nulled here.
    destroy_bitmap (gFontSheet);
    gFontSheet = nullptr;
}
