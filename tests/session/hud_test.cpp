// The status bar read back from the back buffer with the font, its blended
// bar against Allegro's own translucent fill, and the closing wipe's steps.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/timing.h"
#include "session/hud.h"
#include "tests/session/render_world.h"
#include "tests/support/picture_text.h"
#include "tests/support/pictures.h"

namespace {

// The two icon colours differ, so iconsAt cannot take an icon of one row for one of the other.
constexpr int LIFE_ICON_COLOUR = 201;
constexpr int SHIELD_ICON_COLOUR = 202;

// Draws the status bar into gBackBuffer and reads it back as text and icon counts, so a test
// states what a player would see rather than which calls were made.
class HudTest : public ::testing::Test, protected RenderWorld
{
protected:
    void SetUp () override
    {
        mSavedSheet = gFontSheet;
        gFontSheet = sampleFontSheet ();
        // A fatal failure in SetUp keeps the test body from running, so no test reads glyphs
        // through a null sheet.
        ASSERT_NE (gFontSheet, nullptr);
        // Slot 10 holds the life icon and slot 11 the shield icon. The bitmaps stay in gPictures,
        // so a test that destroys one must also clear its slot.
        setPicture (10, iconOf (LIFE_ICON_COLOUR));
        setPicture (11, iconOf (SHIELD_ICON_COLOUR));
        gLives = 3;
        gShieldStock = 0;
        gScore = 0;
        gGameMode = GAME_MODE_ORIGINAL;
        gCombo = 0;
        gChainTimer = 0;
        gGrazeGauge = 0;
        gGrazeGaugeMax = 180;
        gOverdriveTimer = 0;
        gScreenMode = 0;
    }

    void TearDown () override
    {
        gFontSheet = mSavedSheet;
    }

    static BITMAP *iconOf (int colour)
    {
        BITMAP *icon = create_bitmap_ex (8, 9, 9);
        clear_to_color (icon, colour);
        // Colour 0 is Allegro's mask colour in 8-bit bitmaps, so this corner is transparent when
        // the icon is drawn masked.
        putpixel (icon, 0, 0, 0);
        return icon;
    }

    // A frame cleared to 0, so the bar's blend is one colour no glyph has.
    static void drawOnClearFrame ()
    {
        clear_to_color (gBackBuffer, 0);
        drawHud ();
    }

    // Reads cells of 8 pixels from x on. The row picks the part of the font sheet to match
    // against: 0 for the labels, 64 for the figures on the right. Trailing spaces are cut, so an
    // empty area reads as "".
    static std::string text (int x, int y, int cells, int row = 0)
    {
        return withoutTrailingSpaces (readMaskedText (gBackBuffer, gFontSheet, x, y, cells, row));
    }

    // Icons shown in a row from x 74 at y, by their colour.
    static int iconsAt (int y, int colour)
    {
        // Looks at the centre of each 9-pixel place and stops at the first miss. The limit of 8
        // lies above the five icons allowed, so a sixth would be counted and fail the test.
        int n = 0;
        while (n < 8 && getpixel (gBackBuffer, 74 + 9 * n + 4, y + 4) == colour)
            n++;
        return n;
    }

    BITMAP *mSavedSheet = nullptr;
};

TEST_F (HudTest, livesInReserveAndShieldsShowAsIconsUpToFiveThenOneIconAndACount)
{
    struct Case
    {
        int lives, shields;
        int lifeIcons, shieldIcons;
        const char *livesCount, *shieldsCount;
    };
    // Lives are shown less the one in play, shields as they are: 6 lives give five icons, 7 give
    // one icon and "x6", while 5 shields give five icons. 0 lives and -2 shields must show
    // nothing, not a negative count.
    const Case cases[] = {
        { 1, 0, 0, 0, "", "" },     { 2, 1, 1, 1, "", "" },     { 6, 5, 5, 5, "", "" },
        { 7, 6, 1, 1, "x6", "x6" }, { 0, -2, 0, 0, "", "" },    { 101, 12, 1, 1, "x100", "x12" },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.lives << " lives " << c.shields << " shields");
        gLives = c.lives;
        gShieldStock = c.shields;
        drawOnClearFrame ();
        EXPECT_EQ (text (1, 1, 6), "LIVES:");
        EXPECT_EQ (text (1, 9, 9), "R.SHIELD:");
        EXPECT_EQ (iconsAt (0, LIFE_ICON_COLOUR), c.lifeIcons);
        EXPECT_EQ (iconsAt (9, SHIELD_ICON_COLOUR), c.shieldIcons);
        EXPECT_EQ (text (84, 1, 4), c.livesCount);
        EXPECT_EQ (text (84, 9, 4), c.shieldsCount);
    }
}

TEST_F (HudTest, theScoreIsUnsignedAndOriginalModeShowsTheOverdriveLine)
{
    struct Case
    {
        int mode;
        uint32_t score;
        int gauge, gaugeMax;
        float overdrive;
        const char *scoreText, *overdriveText;
    };
    // 4000000000 does not fit a signed 32-bit number and would print as negative. Percentages are
    // cut, not rounded: 179 of 180 is 99.4 and shows 99%. A maximum of 0 shows 0% instead of
    // dividing by it. A timer of 599 shows 9 seconds, as 599 / 60 is cut too, and one of 0.5 still
    // shows the gauge.
    const Case cases[] = {
        { GAME_MODE_ORIGINAL, 4000000000u, 90, 180, 0, "SCORE:4000000000", "OVERDRIVE:50%" },
        { GAME_MODE_ORIGINAL, 0, 90, 180, 599, "SCORE:0", "OVERDRIVE:9 sec." },
        { GAME_MODE_ORIGINAL, 12, 179, 180, 0.5f, "SCORE:12", "OVERDRIVE:99%" },
        { GAME_MODE_ORIGINAL, 12, 180, 180, 0, "SCORE:12", "OVERDRIVE:100%" },
        { GAME_MODE_ORIGINAL, 12, 0, 0, 0, "SCORE:12", "OVERDRIVE:0%" },
        { GAME_MODE_MANIAC, 3999999990u, 90, 180, 0, "SCORE:3999999990", "" },
        { GAME_MODE_DOOM, 7, 90, 180, 599, "SCORE:7", "" },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.scoreText);
        gGameMode = c.mode;
        gScore = c.score;
        gGrazeGauge = c.gauge;
        gGrazeGaugeMax = c.gaugeMax;
        gOverdriveTimer = c.overdrive;
        drawOnClearFrame ();
        EXPECT_EQ (text (120, 1, 16), c.scoreText);
        EXPECT_EQ (text (120, 9, 17), c.overdriveText);
    }
}

TEST_F (HudTest, theRightHandFiguresEndAtTheRightEdgeByMode)
{
    struct Case
    {
        int mode;
        int combo, chain;
        const char *first, *second;   // right-aligned, font row 64
    };
    // The second figure is not the plain chain timer: in Rank 7 gives "14", in Cancel 60 gives
    // "600", and in Maniac 120 gives "0". Doom leaves the first line empty and puts its combo on
    // the second.
    const Case cases[] = {
        { GAME_MODE_ORIGINAL, 12345, 0, "12345", "0" }, { GAME_MODE_MANIAC, 199, 120, "199", "0" },
        { GAME_MODE_RANK, 450, 7, "450", "14" },         { GAME_MODE_CANCEL, 2000, 60, "2000", "600" },
        { GAME_MODE_DOOM, 321, 50, "", "321" },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.mode << " " << c.combo);
        gGameMode = c.mode;
        gCombo = c.combo;
        gChainTimer = c.chain;
        drawOnClearFrame ();
        for (int line = 0; line < 2; line++)
        {
            const std::string expected = line == 0 ? c.first : c.second;
            const int y = line == 0 ? 1 : 9;
            // Eight pixels to a digit, ending at x 279: "450" starts at 279 - 24 = 255.
            const int start = 279 - 8 * (int) expected.size ();
            EXPECT_EQ (text (start, y, (int) expected.size (), 64), expected) << line;
            // The cell to the left has to be blank, or a longer number ending in the same digits
            // would pass. For Doom's empty first line this is the only real check.
            EXPECT_EQ (readMaskedCell (gBackBuffer, gFontSheet, start - 8, y, 64), ' ') << line;
        }
    }
    gGameMode = GAME_MODE_ORIGINAL;
    gCombo = 12345;
    drawOnClearFrame ();
    // Pins the position as a plain number, apart from the formula used above.
    EXPECT_EQ (text (239, 1, 5, 64), "12345") << "a five-digit combo starts at x 239";
}

// The chain gauge is Massacre's: up to 40 pixels for its 120 steps.
TEST_F (HudTest, massacreShowsTheChainBarInPlaceOfTheChainFigure)
{
    gGameMode = GAME_MODE_MASSACRE;
    gCombo = 800;
    struct Case
    {
        int chain;
        int lastColumn;   // of colour 41, rows 11 to 16
    };
    // The last column is 240 + chain / 3, held at 279: 30 gives 250, 119 gives 279, and 120 would
    // give 280, one past the frame. Both ends are drawn, so a chain of 0 still shows one column.
    for (const Case c : { Case { 0, 240 }, Case { 30, 250 }, Case { 119, 279 }, Case { 120, 279 } })
    {
        SCOPED_TRACE (c.chain);
        gChainTimer = c.chain;
        drawOnClearFrame ();
        // The area is wider than the bar by one row above and below and by eight columns to the
        // left, so a bar that spills over is caught.
        for (int y = 10; y <= 17; y++)
            for (int x = 232; x < 280; x++)
                EXPECT_EQ (getpixel (gBackBuffer, x, y) == 41, y >= 11 && y <= 16 && x >= 240 && x <= c.lastColumn)
                    << x << ", " << y;
        EXPECT_EQ (text (279 - 24, 1, 3, 64), "800");
    }
}

// Without a font sheet or icons only the blended bar is drawn; it must be
// what the library's own translucent fill and line make.
TEST_F (HudTest, theBarIsAllegrosTranslucentFillAndLineWithTheDefaultMap)
{
    gFontSheet = nullptr;
    gLives = 9;
    gShieldStock = 9;
    gGameMode = GAME_MODE_SLUDGE;
    BITMAP *reference = create_bitmap_ex (8, 280, 300);
    // Taken before drawHud, so both bitmaps start from the same picture and differ only by what is
    // drawn on them.
    blit (gBackBuffer, reference, 0, 0, 0, 0, 280, 300);
    for (int slot : { 10, 11 })
    {
        destroy_bitmap (gPictures[slot]);
        // Cleared so that nothing uses or frees the destroyed bitmap through the slot.
        gPictures[slot] = nullptr;
    }
    // A different map on purpose: drawHud has to choose gTransMap128 itself and not rely on the
    // one it finds.
    color_map = &gTransMap51;
    drawHud ();
    EXPECT_EQ (color_map, &gTransMap128);
    EXPECT_EQ (_drawing_mode, DRAW_MODE_SOLID);

    color_map = &gTransMap128;
    drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
    // Allegro includes both corners, so the fill covers rows 0 to 17 and the line takes row 18
    // without blending any row twice. Column 280 lies outside the bitmap and is clipped.
    rectfill (reference, 0, 0, 280, 17, 16);
    line (reference, 0, 18, 280, 18, 15);
    drawing_mode (DRAW_MODE_SOLID, nullptr, 0, 0);
    // The whole frame is compared, so this also shows that nothing below the bar was touched.
    EXPECT_EQ (firstDifference (reference, gBackBuffer), "");
    destroy_bitmap (reference);
}

int gWipeWaits;
std::vector<std::string> gColumnAtWait;   // 'x' closed, '.' open, row by row

// Samples a single column, as the wipe closes whole rows. A row counts as open only if the picture
// below it is not colour 0 at x 100.
std::string wipeColumn ()
{
    std::string column;
    for (int y = 0; y < 300; y++)
        column += getpixel (gBackBuffer, 100, y) == 0 ? 'x' : '.';
    return column;
}

// After `steps` steps of six rows: rows 0 to 6 x steps and from 300 - 6 x steps down.
std::string modelColumn (int steps)
{
    std::string column;
    // Both bounds belong to the closed part: after one step rows 0 to 6 and 294 to 299 are closed,
    // seven at the top and six at the bottom.
    for (int y = 0; y < 300; y++)
        column += y <= 6 * steps || y >= 300 - 6 * steps ? 'x' : '.';
    return column;
}

// Installed as gWipeWaitHook, it takes a picture of the column at each wait.
void recordWipeWait ()
{
    gWipeWaits++;
    EXPECT_EQ (gDrawPending, 0) << "the frame was presented before the wait";
    gColumnAtWait.push_back (wipeColumn ());
    // The one tick the wipe is waiting for. Without it the wait would not end.
    gTimerTicks = gTimerTicks + 1;
}

class WipeTest : public ::testing::Test, protected RenderWorld
{
protected:
    void TearDown () override
    {
        // The hook and the playfield width are globals, so they go back to their plain values for
        // whichever test runs next.
        gWipeWaitHook = nullptr;
        gTimerTicks = 0;
        gDrawPending = 0;
        gPlayfieldWidth = 280;
    }
};

TEST_F (WipeTest, sixRowsAStepCloseTheFrameInTheTwentySeventhStepOnOneTickAtATime)
{
    gWipeWaitHook = recordWipeWait;
    gWipeWaits = 0;
    gColumnAtWait.clear ();
    // The tick for the first step. Each of the 26 waits adds one and each step but the last takes
    // one: 1 + 26 - 26 leaves 1.
    gTimerTicks = 1;
    drawScreenEffect (SCREEN_EFFECT_WIPE, WIPE_CLOSING_ROWS);
    EXPECT_EQ (gWipeWaits, 26);
    ASSERT_EQ (gColumnAtWait.size (), 26u);
    for (int step = 1; step <= 26; step++)
        EXPECT_EQ (gColumnAtWait[step - 1], modelColumn (step)) << step;
    EXPECT_EQ (gTimerTicks, 1) << "the last step's tick is left pending";
    EXPECT_EQ (gDrawPending, 0) << "the closed frame is not presented";
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
            ASSERT_EQ (getpixel (gBackBuffer, x, y), 0) << x << ", " << y;
}

TEST_F (WipeTest, pendingTicksRunTheWipeWithoutWaitingAndTheRowsSetTheStepCount)
{
    struct Case
    {
        int rows, playfieldWidth;
        int ticksTaken;   // steps - 1: the last step's tick stays
        bool drawn;
    };
    // The steps are 160 / rows, rounded up: 6 rows need 27, 7 need 23, and 160 or more need one.
    // Zero and negative rows draw nothing and take no tick.
    const Case cases[] = {
        { 6, 280, 26, true }, { 7, 280, 22, true }, { 1, 280, 159, true }, { 160, 280, 0, true },
        { 200, 200, 0, true }, { 0, 280, 0, false }, { -6, 280, 0, false },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.rows << " rows");
        // Painted anew for each case, because the wipe before has left the frame black.
        paintPattern (gBackBuffer);
        BITMAP *before = create_bitmap_ex (8, 280, 300);
        blit (gBackBuffer, before, 0, 0, 0, 0, 280, 300);
        gPlayfieldWidth = c.playfieldWidth;
        // More than the 159 ticks the longest case takes, so the wipe never has to wait and no
        // hook is needed.
        gTimerTicks = 500;
        gDrawPending = 0;
        drawScreenEffect (SCREEN_EFFECT_WIPE, c.rows);
        EXPECT_EQ (gTimerTicks, 500 - c.ticksTaken);
        for (int y = 0; y < 300; y++)
            for (int x = 0; x < 280; x++)
            {
                // The column at playfieldWidth is closed too: a width of 200 blackens columns 0 to
                // 200 and leaves the rest of the picture alone.
                const bool closed = c.drawn && x <= c.playfieldWidth;
                ASSERT_EQ (getpixel (gBackBuffer, x, y), closed ? 0 : getpixel (before, x, y)) << x << ", " << y;
            }
        destroy_bitmap (before);
    }
}

TEST_F (WipeTest, otherEffectTypesDrawNothing)
{
    BITMAP *before = create_bitmap_ex (8, 280, 300);
    blit (gBackBuffer, before, 0, 0, 0, 0, 280, 300);
    gTimerTicks = 100;
    for (int type : { 0, 1, 3, -2 })
        drawScreenEffect (type, WIPE_CLOSING_ROWS);
    // The ticks are checked as well as the picture, since a wipe that ran without drawing would
    // still have used some up.
    EXPECT_EQ (gTimerTicks, 100);
    EXPECT_EQ (firstDifference (before, gBackBuffer), "");
    destroy_bitmap (before);
}

}
