// Setting screen modes through the mode-setter seam, the play frame, the
// palette, the side-panel picture and screenshots, on memory screens.
#include <allegro.h>
#include <gtest/gtest.h>
#include <loadpng.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "services/archive.h"
#include "services/presenter.h"
#include "services/screen_modes.h"
#include "services/screenshots.h"
#include "tests/support/child_process.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int SCREEN_MARK = 77;   // what a freshly set screen holds before the game draws

// Sizes asked for, in call order. A size goes in before the refusal check, so tests can follow a
// whole fallback chain, refused steps included.
std::vector<std::pair<int, int>> gRequested;
// Sizes the fake turns down. A test assigns this before calling setGraphicsMode; an empty set
// accepts everything.
std::set<std::pair<int, int>> gRefused;

// Stands in for set_gfx_mode: refuses the listed sizes, else puts a memory
// bitmap of the requested size in place of the screen.
int fakeSetGfxMode (int, int w, int h, int, int)
{
    gRequested.push_back ({ w, h });
    if (gRefused.count ({ w, h }))
    {
        // Allegro keeps its last error text in allegro_error. The fatal error test expects to find
        // this wording at the end of the printed message.
        ustrzcpy (allegro_error, ALLEGRO_ERROR_SIZE, "refused by test");
        return -1;
    }
    // The old screen is destroyed once a size is accepted, so a copy of the screen pointer taken
    // before a mode change must not be used after it. A refusal leaves the screen as it was.
    if (screen)
        destroy_bitmap (screen);
    screen = create_bitmap_ex (8, w, h);
    // The mark lets tests tell pixels the game left alone (77) from those it cleared (16 or 0).
    clear_to_color (screen, SCREEN_MARK);
    return 0;
}

// Allegro palette components run from 0 to 63, hence the remainders. Entry 10 becomes r 10, g 70 %
// 64 = 6, b 245 % 64 = 53, so a mix-up of entries or components shows.
void makeTestPalette (RGB *palette)
{
    for (int k = 0; k < 256; k++)
    {
        palette[k].r = k % 64;
        palette[k].g = (k * 7) % 64;
        palette[k].b = (255 - k) % 64;
    }
}

// Each test starts without a screen or double-size bitmaps, because TearDown destroys them and
// clears the pointers. Tests that need a screen must first set a mode through the fake.
class ScreenModesTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        // This has to be in place before any mode is set, or the request would go to Allegro's
        // real set_gfx_mode.
        gSetGfxModeHook = fakeSetGfxMode;
        gRequested.clear ();
        gRefused.clear ();
        makeTestPalette (gGamePalette);
        // Setting a mode clears the new screen with the mode and offsets that were current before
        // the call, so these must start from known values.
        gScreenMode = 0;
        gScreenOffsetX = 0;
        gScreenOffsetY = 0;
        gPaletteReady = 0;
    }

    void TearDown () override
    {
        // The loop runs over the addresses of the globals so that the globals themselves become
        // null. A dangling pointer here would be taken for an existing bitmap by the next test.
        for (BITMAP **bitmap : { &gBackBuffer2x, &gSidebar2x, &screen })
        {
            if (*bitmap)
                destroy_bitmap (*bitmap);
            *bitmap = nullptr;
        }
        gSetGfxModeHook = set_gfx_mode;
        gScreenMode = 0;
    }

    // Stops at the first pixel that differs. The bitmap must not be null, since its height is read
    // at once.
    static bool allPixelsAre (BITMAP *bitmap, int colour)
    {
        for (int y = 0; y < bitmap->h; y++)
            for (int x = 0; x < bitmap->w; x++)
                if (getpixel (bitmap, x, y) != colour)
                    return false;
        return true;
    }
};

// The four sizes in the order the automatic chain tries them. Their positions match modes 0 to 3:
// falling through to 400 x 300 gives mode 3.
const std::pair<int, int> SIZE_800 { 800, 600 };
const std::pair<int, int> SIZE_640 { 640, 480 };
const std::pair<int, int> SIZE_512 { 512, 384 };
const std::pair<int, int> SIZE_400 { 400, 300 };

}

TEST_F (ScreenModesTest, eachModeSetsItsSizeOriginAndDoubleSizeBitmaps)
{
    struct Case
    {
        int mode;
        int width, height;
        int originX, originY;
        bool doubleSize;
    };
    // The origins centre a 280 x 300 playfield, doubled at 800 x 600. Mode 1 gives (640 - 280) / 2
    // = 180 and (480 - 300) / 2 = 90; mode 0 gives (800 - 560) / 2 = 120 and 0. Modes 4 and 5
    // share the size and origin of mode 0.
    const Case cases[] = {
        { 0, 800, 600, 120, 0, true }, { 1, 640, 480, 180, 90, false }, { 2, 512, 384, 116, 42, false },
        { 3, 400, 300, 60, 0, false }, { 4, 800, 600, 120, 0, true }, { 5, 800, 600, 120, 0, true },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.mode);
        gRequested.clear ();
        // A fixed value that the call must leave alone; in the rows for other modes, a store of
        // the new mode would show.
        gScreenMode = 2;
        gPaletteReady = 0;
        EXPECT_EQ (setGraphicsMode (MODE_POLICY_EXACT, c.mode), c.mode);
        ASSERT_EQ (gRequested.size (), 1u);
        EXPECT_EQ (gRequested[0], std::make_pair (c.width, c.height));
        EXPECT_EQ (gScreenOffsetX, c.originX);
        EXPECT_EQ (gScreenOffsetY, c.originY);
        EXPECT_EQ (gScreenMode, 2) << "an explicit mode is stored by the caller";
        EXPECT_EQ (gPaletteReady, 1);
        // The rows run on from one another, so the step from mode 0 to mode 1 also checks that the
        // bitmaps are released, and the step from 3 to 4 that they are made again.
        EXPECT_EQ (gBackBuffer2x != nullptr, c.doubleSize);
        EXPECT_EQ (gSidebar2x != nullptr, c.doubleSize);
        if (c.doubleSize)
        {
            // Twice the 280 x 300 playfield, and below it twice the 60 x 300 side panel.
            EXPECT_EQ (gBackBuffer2x->w, 560);
            EXPECT_EQ (gBackBuffer2x->h, 600);
            EXPECT_EQ (gSidebar2x->w, 120);
            EXPECT_EQ (gSidebar2x->h, 600);
        }
        // Setting a mode also hands the game palette to Allegro; get_palette returns what Allegro
        // holds now.
        PALETTE hardware;
        get_palette (hardware);
        for (int k = 0; k < 256; k++)
            ASSERT_TRUE (hardware[k].r == gGamePalette[k].r && hardware[k].g == gGamePalette[k].g
                         && hardware[k].b == gGamePalette[k].b) << "entry " << k;
    }
}

TEST_F (ScreenModesTest, automaticChainTriesTheFourSizesInOrderAndStoresItsChoice)
{
    gRefused = { SIZE_800, SIZE_640, SIZE_512 };
    // Mode -1 names no mode, so there is no separate first attempt and exactly four requests are
    // expected.
    EXPECT_EQ (setGraphicsMode (MODE_POLICY_FALL_BACK, -1), 3);
    EXPECT_EQ (gRequested, (std::vector<std::pair<int, int>> { SIZE_800, SIZE_640, SIZE_512, SIZE_400 }));
    // Unlike an explicit mode, a mode picked by the chain is stored in gScreenMode by the call
    // itself.
    EXPECT_EQ (gScreenMode, 3);
    EXPECT_EQ (gScreenOffsetX, 60);
    EXPECT_EQ (gScreenOffsetY, 0);
}

TEST_F (ScreenModesTest, modesOutsideZeroToFiveAreAutomatic)
{
    for (int mode : { -1, -2, 6, 7, 1000 })
    {
        SCOPED_TRACE (mode);
        gRequested.clear ();
        gRefused = { SIZE_800 };
        gScreenMode = 3;
        // The exact policy has no say here: without a valid mode to insist on, the chain runs, is
        // refused 800 x 600 and settles on 640 x 480, which is mode 1.
        EXPECT_EQ (setGraphicsMode (MODE_POLICY_EXACT, mode), 1);
        EXPECT_EQ (gRequested, (std::vector<std::pair<int, int>> { SIZE_800, SIZE_640 }));
        EXPECT_EQ (gScreenMode, 1);
    }
}

TEST_F (ScreenModesTest, refusedModeWithPolicyOneReturnsMinusOneAndChangesNothing)
{
    // A successful mode 0 comes first, so that there are offsets, bitmaps and a stored mode for
    // the refused call to disturb.
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 0), 0);
    gScreenMode = 0;
    BITMAP *backBuffer2x = gBackBuffer2x;
    BITMAP *sidebar2x = gSidebar2x;
    gRequested.clear ();
    gRefused = { SIZE_512 };
    // Back to 0 after the first call set it to 1, so the last check can tell that a refused mode
    // does not mark the palette ready.
    gPaletteReady = 0;
    EXPECT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 2), -1);
    EXPECT_EQ (gRequested, (std::vector<std::pair<int, int>> { SIZE_512 }));
    EXPECT_EQ (gScreenMode, 0);
    EXPECT_EQ (gScreenOffsetX, 120);
    EXPECT_EQ (gScreenOffsetY, 0);
    // The same pointers must still be there: mode 2 would free these bitmaps, but not before its
    // size has been accepted.
    EXPECT_EQ (gBackBuffer2x, backBuffer2x);
    EXPECT_EQ (gSidebar2x, sidebar2x);
    EXPECT_EQ (gPaletteReady, 0);
}

TEST_F (ScreenModesTest, refusedModeWithAnyOtherPolicyFallsBackToTheChain)
{
    for (int policy : { int (MODE_POLICY_FALL_BACK), 2, -1, 99 })
    {
        SCOPED_TRACE (policy);
        gRequested.clear ();
        gRefused = { SIZE_800 };
        gScreenMode = 4;
        EXPECT_EQ (setGraphicsMode (policy, 4), 1);
        // 800 x 600 appears twice: once as the explicit try for mode 4, then again as the first
        // step of the chain, which does not skip a size that has just failed.
        EXPECT_EQ (gRequested, (std::vector<std::pair<int, int>> { SIZE_800, SIZE_800, SIZE_640 }));
        EXPECT_EQ (gScreenMode, 1);
        EXPECT_EQ (gBackBuffer2x, nullptr);
    }
}

TEST_F (ScreenModesTest, noModeAtAllIsFatalErrorEight)
{
    // The fatal error ends the process with status 1, so the call runs in a child and the test
    // reads its exit status and error output.
    const ChildResult result = runInChild ([] {
        gSetGfxModeHook = fakeSetGfxMode;
        gRefused = { SIZE_800, SIZE_640, SIZE_512, SIZE_400 };
        setGraphicsMode (MODE_POLICY_FALL_BACK, 0);
    });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_EQ (result.errors, "Ack!  Error 8: Unable to init graphics mode : refused by test\n\n");
}

TEST_F (ScreenModesTest, doubleSizeBitmapsAreFreedBySmallModesAndMadeAnewCleared)
{
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 0), 0);
    ASSERT_NE (gBackBuffer2x, nullptr);
    EXPECT_TRUE (allPixelsAre (gBackBuffer2x, 0));
    EXPECT_TRUE (allPixelsAre (gSidebar2x, 0));

    // Switching between the 800 x 600 modes keeps them as they are.
    clear_to_color (gBackBuffer2x, 9);
    // Colour 9 is neither the cleared value 0 nor the screen mark, so finding it later proves that
    // the bitmap was neither cleared nor made anew.
    clear_to_color (gSidebar2x, 9);
    BITMAP *kept = gBackBuffer2x;
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 5), 5);
    EXPECT_EQ (gBackBuffer2x, kept);
    EXPECT_TRUE (allPixelsAre (gBackBuffer2x, 9));

    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 3), 3);
    EXPECT_EQ (gBackBuffer2x, nullptr);
    EXPECT_EQ (gSidebar2x, nullptr);

    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 0), 0);
    ASSERT_NE (gBackBuffer2x, nullptr);
    ASSERT_NE (gSidebar2x, nullptr);
    EXPECT_TRUE (allPixelsAre (gBackBuffer2x, 0));
    EXPECT_TRUE (allPixelsAre (gSidebar2x, 0));

    // One missing is made; the other is kept.
    destroy_bitmap (gSidebar2x);
    // A null pointer is what marks the bitmap as missing; destroy_bitmap alone would leave the old
    // address in the global.
    gSidebar2x = nullptr;
    clear_to_color (gBackBuffer2x, 9);
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 4), 4);
    EXPECT_TRUE (allPixelsAre (gBackBuffer2x, 9));
    ASSERT_NE (gSidebar2x, nullptr);
    EXPECT_TRUE (allPixelsAre (gSidebar2x, 0));
}

TEST_F (ScreenModesTest, clearPlayFrameFillsThePlayfieldOfTheCurrentModeWithSixteen)
{
    struct Case
    {
        int mode;
        int x1, y1, x2, y2;   // the filled rectangle, corners inclusive; -1: whole screen to 0
    };
    // Corner plus size, with the far edge included: mode 1 fills x from 180 to 180 + 280 = 460,
    // which is 281 columns. In modes 0 and 3 the bottom edge, 600 or 300, lies one row below the
    // screen and is clipped.
    const Case cases[] = {
        { 0, 120, 0, 680, 600 }, { 1, 180, 90, 460, 390 }, { 2, 116, 42, 396, 342 },
        { 3, 60, 0, 340, 300 }, { 4, -1, 0, 0, 0 }, { 5, -1, 0, 0, 0 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.mode);
        ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, c.mode), c.mode);
        // clearPlayFrame goes by gScreenMode, which an explicit mode change leaves to its caller.
        gScreenMode = c.mode;
        // setGraphicsMode has already cleared part of the screen by the previous mode's rules, so
        // the mark is painted again to show the effect of clearPlayFrame alone.
        clear_to_color (screen, SCREEN_MARK);
        clearPlayFrame ();
        for (int y = 0; y < screen->h; y++)
            for (int x = 0; x < screen->w; x++)
            {
                int expected = SCREEN_MARK;
                if (c.x1 < 0)
                    expected = 0;
                else if (x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2)
                    expected = 16;
                ASSERT_EQ (getpixel (screen, x, y), expected) << x << ", " << y;
            }
    }
}

TEST_F (ScreenModesTest, settingAModeClearsWithThePreviousModeAndOffsets)
{
    // From mode 0 at (120, 0) to mode 1: the new 640 x 480 screen is cleared as mode 0 was.
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 0), 0);
    gScreenMode = 0;
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 1), 1);
    // Mode 0 fills (120, 0) to (680, 600). On a 640 x 480 screen that reaches past the right and
    // bottom edges, so only the columns left of 120 keep the mark.
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ (getpixel (screen, x, y), x >= 120 ? 16 : SCREEN_MARK) << x << ", " << y;

    // The chain sets the new mode first but still clears with the old offsets (180, 90).
    gScreenMode = 1;
    gRefused = { SIZE_800, SIZE_640, SIZE_512 };
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_FALL_BACK, -1), 3);
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 400; x++)
        {
            // The size is that of mode 3 but the corner is still that of mode 1. The rectangle
            // would run to (460, 390); the 400 x 300 screen cuts it off at (399, 299).
            const bool inside = x >= 180 && x <= 180 + 280 && y >= 90 && y <= 90 + 300;
            ASSERT_EQ (getpixel (screen, x, y), inside ? 16 : SCREEN_MARK) << x << ", " << y;
        }

    // Into a turned mode from mode 4: the whole new screen goes to 0.
    gScreenMode = 4;
    // 512 x 384 is still on the refused list from the step before, and mode 2 needs it.
    gRefused.clear ();
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 2), 2);
    EXPECT_TRUE (allPixelsAre (screen, 0));
}

TEST_F (ScreenModesTest, clearPlayFrameWithoutAScreenDoesNothing)
{
    // The case depends on no mode having been set in this test. There is nothing to compare
    // afterwards: the call passes by returning.
    ASSERT_EQ (screen, nullptr);
    clearPlayFrame ();
}

namespace {

// Holds F12 down until `fileName` appears in the current folder, as a player
// would press and release it; gives up after a long while so a broken
// screenshot fails the test instead of hanging it.
class HeldF12
{
public:
    // The key goes down before the thread starts, so takeScreenshot sees it pressed even if the
    // thread is slow to run.
    explicit HeldF12 (const std::string &fileName)
    {
        key[KEY_F12] = 1;
        // The name is captured by copy, because the string passed in may be a temporary that is
        // gone while the thread still runs.
        mReleaser = std::thread ([fileName] {
            // Up to 10000 waits of at least a millisecond each, so roughly ten seconds or more.
            // The name is relative, so the current folder must not change while the object lives.
            for (int turn = 0; turn < 10000 && access (fileName.c_str (), F_OK) != 0; turn++)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            key[KEY_F12] = 0;
        });
    }
    ~HeldF12 ()
    {
        // Waits until the file has appeared or the limit is reached. A std::thread destroyed
        // without being joined would end the program.
        mReleaser.join ();
        key[KEY_F12] = 0;
    }

private:
    std::thread mReleaser;
};

// The value depends on both coordinates in different ways, so a turned or mirrored copy does not
// match. At (10, 20) it is 30 + 100 + 200 % 7 = 134; the mask keeps it within 8 bits.
void fillPattern (BITMAP *bitmap)
{
    for (int y = 0; y < bitmap->h; y++)
        for (int x = 0; x < bitmap->w; x++)
            putpixel (bitmap, x, y, (x * 3 + y * 5 + (x * y) % 7) & 255);
}

// Depth 8 without conversion keeps the colour indices as stored, so they can be compared with the
// screen's. The caller owns the returned bitmap; a null return means the file could not be loaded.
BITMAP *loadSavedPng (const std::string &path, RGB *palette)
{
    set_color_depth (8);
    set_color_conversion (COLORCONV_NONE);
    return load_png (path.c_str (), palette);
}

}

TEST_F (ScreenModesTest, screenshotDoesNothingWhileF12IsUp)
{
    ScratchDir dir;
    ScopedCurrentDir inDir (dir.path ());
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 1), 1);
    gScreenshotNumber = 0;
    key[KEY_F12] = 0;
    takeScreenshot ();
    EXPECT_FALSE (dir.exists ("qiv0.png"));
    EXPECT_EQ (gScreenshotNumber, 0);
}

TEST_F (ScreenModesTest, screenshotTakesTheFirstFreeNumberOnceAndSavesScreenAndPalette)
{
    ScratchDir dir;
    ScopedCurrentDir inDir (dir.path ());
    // Numbers 0 and 1 are occupied, so the search that starts at 0 must end at 2 and leave 3 as
    // the next number to try.
    dir.write ("qiv0.png", "taken");
    dir.write ("qiv1.png", "taken");
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 1), 1);
    gScreenMode = 1;
    fillPattern (screen);
    gScreenshotNumber = 0;
    gPaused = 0;
    {
        // The inner block makes the releasing thread finish before the checks below. The key is
        // released only after the file appears, so the picture must be written before
        // takeScreenshot waits for the key.
        HeldF12 held ("qiv2.png");
        takeScreenshot ();
        EXPECT_EQ (key[KEY_F12], 0) << "returns only once F12 is up";
    }
    EXPECT_EQ (gPaused, 0);
    EXPECT_EQ (gScreenshotNumber, 3);
    EXPECT_EQ (dir.read ("qiv0.png"), "taken");
    // One press gives one picture, however long the key is held.
    EXPECT_FALSE (dir.exists ("qiv3.png"));

    PALETTE saved;
    BITMAP *shot = loadSavedPng (dir.file ("qiv2.png"), saved);
    ASSERT_NE (shot, nullptr);
    EXPECT_EQ (bitmap_color_depth (shot), 8);
    ASSERT_EQ (shot->w, 640);
    ASSERT_EQ (shot->h, 480);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ (getpixel (shot, x, y), getpixel (screen, x, y)) << x << ", " << y;
    for (int k = 0; k < 256; k++)
        ASSERT_TRUE (saved[k].r == gGamePalette[k].r && saved[k].g == gGamePalette[k].g
                     && saved[k].b == gGamePalette[k].b) << "entry " << k;
    destroy_bitmap (shot);

    // The next press takes the next number.
    {
        HeldF12 held ("qiv3.png");
        takeScreenshot ();
    }
    EXPECT_TRUE (dir.exists ("qiv3.png"));
    EXPECT_EQ (gScreenshotNumber, 4);
}

TEST_F (ScreenModesTest, screenshotOfATurnedModeIsUpright)
{
    for (int mode : { 4, 5 })
    {
        SCOPED_TRACE (mode);
        // A new folder for each mode makes qiv0.png free again.
        ScratchDir dir;
        ScopedCurrentDir inDir (dir.path ());
        ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, mode), mode);
        gScreenMode = mode;
        fillPattern (screen);
        gScreenshotNumber = 0;
        {
            HeldF12 held ("qiv0.png");
            takeScreenshot ();
        }
        PALETTE saved;
        BITMAP *shot = loadSavedPng (dir.file ("qiv0.png"), saved);
        ASSERT_NE (shot, nullptr);
        // Width and height change places: the 800 x 600 screen becomes a picture 600 wide and 800
        // high.
        ASSERT_EQ (shot->w, 600);
        ASSERT_EQ (shot->h, 800);
        // Mode 4 shows the frame turned clockwise, so the picture is turned back anticlockwise.
        for (int y = 0; y < 800; y++)
            for (int x = 0; x < 600; x++)
            {
                // The picture's top left pixel comes from the screen's top right corner (799, 0)
                // in mode 4, and from the bottom left corner (0, 599) in mode 5.
                const int expected = mode == 4 ? getpixel (screen, 799 - y, x) : getpixel (screen, y, 599 - x);
                ASSERT_EQ (getpixel (shot, x, y), expected) << x << ", " << y;
            }
        destroy_bitmap (shot);
    }
}

namespace {

// An archive with a palette picture, a side-panel picture and a picture that
// does not decode, written by the library's PNG writer and the real packer.
class PictureArchive
{
public:
    PictureArchive ()
    {
        PALETTE palette;
        for (int k = 0; k < 256; k++)
        {
            // Entry 0 comes out as (1, 2, 40), not black, which the palette test needs to show
            // that loading blackens it.
            palette[k].r = (k * 5 + 1) % 64;
            palette[k].g = (k * 3 + 2) % 64;
            palette[k].b = (k + 40) % 64;
        }
        BITMAP *swatch = create_bitmap_ex (8, 16, 16);
        clear_to_color (swatch, 1);
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_EQ (savePngInto (mSource, "png/system/pal01.png", swatch, palette), 0);
        destroy_bitmap (swatch);

        BITMAP *panel = create_bitmap_ex (8, 60, 300);
        for (int y = 0; y < 300; y++)
            for (int x = 0; x < 60; x++)
                putpixel (panel, x, y, (x + y) % 256);
        EXPECT_EQ (savePngInto (mSource, "png/sidebar/sidebar_test.png", panel, palette), 0);
        destroy_bitmap (panel);

        mSource.write ("png/system/bad.png", "not a picture at all");
        // The archive goes into a folder of its own, so it does not become part of the tree being
        // packed.
        mArchive = mOutput.file ("qivdrosk.dat");
        EXPECT_EQ (packArchive (mArchive, mSource.path ()), 0);
    }

    const std::string &path () const { return mArchive; }
    std::string sourceFile (const std::string &name) const { return mSource.file (name); }

private:
    ScratchDir mSource;
    ScratchDir mOutput;
    std::string mArchive;
};

}

TEST_F (ScreenModesTest, gamePaletteComesFromThePicturesPaletteWithEntryZeroBlack)
{
    PictureArchive archive;
    PALETTE stored;
    // The expected colours are read from the unpacked picture, so whatever the PNG format does to
    // the components affects both sides alike.
    BITMAP *reference = loadSavedPng (archive.sourceFile ("png/system/pal01.png"), stored);
    ASSERT_NE (reference, nullptr);
    destroy_bitmap (reference);
    ASSERT_NE (stored[0].r + stored[0].g + stored[0].b, 0) << "the fixture's entry 0 is not black";

    openMainDataFile (archive.path ().c_str ());
    // A mark in the filler bytes, which would be overwritten if whole palette entries were copied.
    for (int k = 0; k < 256; k++)
        gGamePalette[k].filler = 7;
    loadGamePalette ();
    closeMainDataFile ();

    EXPECT_EQ (gGamePalette[0].r, 0);
    EXPECT_EQ (gGamePalette[0].g, 0);
    EXPECT_EQ (gGamePalette[0].b, 0);
    for (int k = 1; k < 256; k++)
        ASSERT_TRUE (gGamePalette[k].r == stored[k].r && gGamePalette[k].g == stored[k].g
                     && gGamePalette[k].b == stored[k].b) << "entry " << k;
    for (int k = 0; k < 256; k++)
        ASSERT_EQ (gGamePalette[k].filler, 7) << "the filler bytes are not copied";
    PALETTE hardware;
    get_palette (hardware);
    for (int k = 0; k < 256; k++)
        ASSERT_TRUE (hardware[k].r == gGamePalette[k].r && hardware[k].g == gGamePalette[k].g
                     && hardware[k].b == gGamePalette[k].b) << "entry " << k;
}

TEST_F (ScreenModesTest, resetPaletteAndFrameLoadsThePaletteAndClearsThePlayfield)
{
    PictureArchive archive;
    ASSERT_EQ (setGraphicsMode (MODE_POLICY_EXACT, 3), 3);
    gScreenMode = 3;
    clear_to_color (screen, SCREEN_MARK);
    openMainDataFile (archive.path ().c_str ());
    resetPaletteAndFrame ();
    closeMainDataFile ();
    EXPECT_EQ (gGamePalette[0].r + gGamePalette[0].g + gGamePalette[0].b, 0);
    // The fixture's formula for entry 5 gives 26, which shows that the colours came from the
    // archive; makeTestPalette had put 5 there.
    EXPECT_EQ (gGamePalette[5].r, (5 * 5 + 1) % 64);
    // The first and last filled columns of mode 3, 60 and 60 + 280 = 340, and then column 59 just
    // outside.
    EXPECT_EQ (getpixel (screen, 60, 0), 16);
    EXPECT_EQ (getpixel (screen, 340, 299), 16);
    EXPECT_EQ (getpixel (screen, 59, 0), SCREEN_MARK);
}

TEST_F (ScreenModesTest, sidebarImageReplacesSlot25AndStartsTheFadeIn)
{
    PictureArchive archive;
    openMainDataFile (archive.path ().c_str ());
    // A 4 x 4 picture already in the slot, so the size checks below can tell the new picture from
    // the old.
    gPictures[25] = create_bitmap_ex (8, 4, 4);
    gSidebarTimer = 0;
    gSidebarFrameCount = 10;
    loadSidebarImage ("png/sidebar/sidebar_test.png");
    closeMainDataFile ();
    ASSERT_NE (gPictures[25], nullptr);
    EXPECT_EQ (gPictures[25]->w, 60);
    EXPECT_EQ (gPictures[25]->h, 300);
    // The fixture drew each pixel as (x + y) % 256, so 7 + 9 = 16.
    EXPECT_EQ (getpixel (gPictures[25], 7, 9), 16);
    EXPECT_EQ (gSidebarTimer, 450);
    EXPECT_EQ (gSidebarFrameCount, 3);
    // TearDown does not look after gPictures, so the test frees the slot itself and clears it for
    // later tests.
    destroy_bitmap (gPictures[25]);
    gPictures[25] = nullptr;
}

TEST_F (ScreenModesTest, sidebarImageThatDoesNotDecodeIsFileErrorTwoHundredWithThePath)
{
    PictureArchive archive;
    const std::string path = archive.path ();
    // The archive is opened inside the child, where the fatal error will end the process, so the
    // parent's data file state is not involved.
    const ChildResult bad = runInChild ([&] {
        openMainDataFile (path.c_str ());
        loadSidebarImage ("png/system/bad.png");
    });
    EXPECT_EQ (bad.exitStatus, 1);
    EXPECT_EQ (bad.errors, "Ack!  Error 200: Couldn't find file png/system/bad.png\n\n");

    const ChildResult missing = runInChild ([&] {
        openMainDataFile (path.c_str ());
        loadSidebarImage ("png/system/nothere.png");
    });
    EXPECT_EQ (missing.exitStatus, 1);
    // Both failures use code 200, but the texts differ: an entry that does not decode is named
    // with its full path, one that is absent only by its last part.
    EXPECT_EQ (missing.errors, "Ack!  Error 200: Couldn't find file nothere.png\n\n");
}
