// The main menu's logic steps and drawn frame, driven without the timer.
#include <gtest/gtest.h>

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/random_table.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/stage.h"
#include "common/settings.h"
#include "common/timing.h"
#include "frontend/main_menu.h"
#include "frontend/screen_pictures.h"
#include "services/demo_file.h"
#include "services/input.h"
#include "services/screen_modes.h"
#include "tests/frontend/front_end_fixture.h"
#include "tests/support/memory_screen.h"

namespace {

// The closing wipe needs 27 ticks to close the frame; it leaves its last pending.
constexpr int WIPE_TICKS = 27;

bool frameClosed ()
{
    for (int y = 0; y < gBackBuffer->h; y++)
        for (int x = 0; x < gBackBuffer->w; x++)
            if (getpixel (gBackBuffer, x, y) != 0)
                return false;
    return true;
}

class MainMenuTest : public FrontEndTest
{
protected:
    // Entering places the pointer by itself, as the first test shows. The count is zeroed
    // afterwards so that sPlacements holds just the placements made by the step under test.
    void enter ()
    {
        enterMainMenu ();
        sPlacements = 0;
    }
};

struct Keys
{
    int up, down, left, right;
};

void holdKeys (const Keys &keys)
{
    key[KEY_UP] = keys.up;
    key[KEY_DOWN] = keys.down;
    key[KEY_LEFT] = keys.left;
    key[KEY_RIGHT] = keys.right;
}

TEST_F (MainMenuTest, firstVisitPutsThePointerOverTheStartItemAndASavedSpotComesBackOnce)
{
    enterMainMenu ();
    EXPECT_EQ (sPlacedX, 60 + 77);
    EXPECT_EQ (sPlacedY, 144);

    // The saved spot is where the hot spot was, and the pointer's corner lies 15 pixels left of
    // and above it: 120 gives 105 and 200 gives 185. Entry then zeroes the spot, so it serves one
    // visit.
    gMenuPointerX = 120;
    gMenuPointerY = 200;
    enterMainMenu ();
    EXPECT_EQ (sPlacedX, 60 + 105);
    EXPECT_EQ (sPlacedY, 185);
    EXPECT_EQ (gMenuPointerX, 0);
    EXPECT_EQ (gMenuPointerY, 0);

    // With no saved spot the pointer goes to the cursor's item. Items are 21 rows apart, so item 2
    // lies 42 below the 144 of item 0.
    gMenuCursor = 2;
    enterMainMenu ();
    EXPECT_EQ (sPlacedX, 60 + 77);
    EXPECT_EQ (sPlacedY, 144 + 42);
}

TEST_F (MainMenuTest, directionsMoveTheCursorOncePerPressAndChangeTheCourseOnItsRow)
{
    // One row is a fresh entry followed by one step. Cursor -1 is the course row and 0 to 6 are
    // the items. The pointer lands at 144 + 21 * cursor for an item, so 6 gives 270, while the
    // course row has its own 128.
    struct Case
    {
        int cursor;
        int latch;
        Keys keys;
        int cursorAfter;
        int placedY;   // the pointer's corner, -1 when it is not placed
        int latchAfter;
        int courseAfter;
    };
    // A set latch blocks both moving and changing the course until a step sees no direction held.
    // Left and right come before up and down: on the course row right with down changes the course
    // and leaves the cursor alone, and at item 2 left with down merely sets the latch.
    const Case cases[] = {
        {0, 0, {0, 1, 0, 0}, 1, 165, 1, 0},
        {5, 0, {0, 1, 0, 0}, 6, 270, 1, 0},
        {6, 0, {0, 1, 0, 0}, -1, 128, 1, 0},     // down from quit: the course row
        {-1, 0, {1, 0, 0, 0}, 6, 270, 1, 0},     // up from the course row: quit
        {0, 0, {1, 0, 0, 0}, -1, 128, 1, 0},
        {3, 0, {1, 1, 0, 0}, 3, 207, 1, 0},      // both: no move, but placed and heard
        {6, 0, {1, 1, 0, 0}, 6, 270, 1, 0},
        {2, 1, {0, 1, 0, 0}, 2, -1, 1, 0},       // held since the last move
        {2, 1, {0, 0, 0, 0}, 2, -1, 0, 0},       // all released: the latch clears
        {-1, 0, {0, 0, 0, 1}, -1, -1, 1, 1},
        {-1, 0, {0, 0, 1, 1}, -1, -1, 1, 1},     // right wins
        {-1, 0, {0, 1, 0, 1}, -1, -1, 1, 1},     // the course changed: down moves nothing
        {2, 0, {0, 0, 0, 1}, 2, -1, 1, 0},       // left and right act only on the course row
        {2, 0, {0, 1, 1, 0}, 2, -1, 1, 0},
        {-1, 1, {0, 0, 0, 1}, -1, -1, 1, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "cursor " << c.cursor << " keys " << c.keys.up << c.keys.down
                                          << c.keys.left << c.keys.right << " latch " << c.latch);
        gCourse = 0;
        enter ();
        gMenuCursor = c.cursor;
        gMainMenu.latch = c.latch;
        holdKeys (c.keys);
        EXPECT_EQ (stepMainMenu (), SCREEN_NONE);
        EXPECT_EQ (gMenuCursor, c.cursorAfter);
        EXPECT_EQ (gMainMenu.latch, c.latchAfter);
        EXPECT_EQ (gCourse, c.courseAfter);
        if (c.placedY < 0)
            EXPECT_EQ (sPlacements, 0);
        else
        {
            EXPECT_EQ (sPlacements, 1);
            EXPECT_EQ (sPlacedX, 60 + 77);
            EXPECT_EQ (sPlacedY, c.placedY);
        }
        releaseEverything ();
    }
}

// An item's band is 104 columns by 17 rows: x 89 to 192 and y 151 + 21 * item to 167 + 21 * item,
// ends included, so item 3 starts at 214. The four rows between two bands, such as 168 to 171,
// hover nothing.
TEST_F (MainMenuTest, theHoverBandsOfTheItemsFollowTheHotSpot)
{
    struct Case
    {
        int hx, hy, hover;
    };
    const Case cases[] = {
        {100, 150, -1}, {100, 151, 0},  {100, 167, 0},  {100, 168, -1}, {100, 171, -1}, {100, 172, 1},
        {100, 276, -1}, {100, 277, 6},  {100, 293, 6},  {100, 294, -1}, {88, 160, -1},  {89, 160, 0},
        {192, 160, 0},  {193, 160, -1}, {140, 235, 4},  {140, 214, 3},  {140, 213, -1},
    };
    enter ();
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.hx << ", " << c.hy);
        pointHotSpotAt (c.hx, c.hy);
        EXPECT_EQ (stepMainMenu (), SCREEN_NONE);
        EXPECT_EQ (gMainMenu.hover, c.hover);
    }
}

TEST_F (MainMenuTest, enteringTheMenuClosesADemoLeftOpenByTheGame)
{
    gDemoFile = std::fopen ("left.dmo", "wb");
    ASSERT_NE (gDemoFile, nullptr);
    // The byte may still sit in the stream's buffer; the read below finds it because closing the
    // stream flushes it.
    std::fputc (5, gDemoFile);
    enter ();
    EXPECT_EQ (gDemoFile, nullptr);
    FILE *written = std::fopen ("left.dmo", "rb");
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (std::fgetc (written), 5) << "closed, so its bytes reached the file";
    std::fclose (written);
    enter ();
    EXPECT_EQ (gDemoFile, nullptr);
}

TEST_F (MainMenuTest, anItemIsChosenByButtonOrFireUnderThePointerAndEscQuitsAnywhere)
{
    struct Case
    {
        int item;
        int byFire;
        ScreenRequest request;
        int pointerAway;   // fire on extras and options puts the pointer off the items
    };
    const Case cases[] = {
        {1, 0, SCREEN_LEVEL_SELECT, 0}, {2, 0, SCREEN_EXTRAS, 0}, {2, 1, SCREEN_EXTRAS, 1},
        {3, 0, SCREEN_OPTIONS, 0},      {3, 1, SCREEN_OPTIONS, 1}, {4, 1, SCREEN_HIGH_SCORES, 0},
        {5, 0, SCREEN_CREDITS, 0},      {6, 0, SCREEN_EXIT, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "item " << c.item << " fire " << c.byFire);
        gMenuPointerX = gMenuPointerY = 0;
        enter ();
        const int hy = 160 + 21 * c.item;
        pointHotSpotAt (120, hy);
        if (c.byFire)
            key[KEY_ENTER] = 1;
        else
            mouse_b = 1;
        // The timer is not running, so the ticks the wipe uses up are supplied in advance.
        // Quitting leaves 1 of the 27; any other choice must leave them untouched.
        gTimerTicks = WIPE_TICKS;
        EXPECT_EQ (stepMainMenu (), c.request);
        EXPECT_EQ (gMenuCursor, c.item);
        const int quit = c.item == 6;
        EXPECT_EQ (gTimerTicks, quit ? 1 : WIPE_TICKS) << "quitting closes the screen with the wipe";
        EXPECT_EQ (frameClosed (), quit);
        EXPECT_EQ (gMenuPointerX, quit ? 0 : 120);
        EXPECT_EQ (gMenuPointerY, quit ? 0 : hy);
        // The count is 1 just for fire on extras and options. The corner at -8 puts the hot spot
        // at 7, 7, left of the bands' first column 89 and above their first row 151.
        EXPECT_EQ (sPlacements, c.pointerAway);
        if (c.pointerAway)
        {
            EXPECT_EQ (sPlacedX, 60 - 8);
            EXPECT_EQ (sPlacedY, -8);
        }
        releaseEverything ();
    }

    enter ();
    pointHotSpotAt (10, 10);
    key[KEY_ESC] = 1;
    gTimerTicks = WIPE_TICKS;
    EXPECT_EQ (stepMainMenu (), SCREEN_EXIT);
    EXPECT_TRUE (frameClosed ());
    EXPECT_EQ (gMenuPointerX, 0);
}

TEST_F (MainMenuTest, theCourseRowTakesButtonOneOnItsTwoWords)
{
    // The first word spans x 89 to 135 and selects course 0, the second x 139 to 161 and selects
    // course 1; the click counts on rows 139 to 147. Where a word is hit, courseBefore is the
    // other course, so that the change shows.
    struct Case
    {
        int hx, hy, button, fire, courseBefore, courseAfter;
    };
    const Case cases[] = {
        {89, 139, 1, 0, 1, 0},  {135, 147, 1, 0, 1, 0}, {88, 140, 1, 0, 1, 1},  {136, 140, 1, 0, 1, 1},
        {138, 140, 1, 0, 0, 0}, {139, 140, 1, 0, 0, 1}, {161, 140, 1, 0, 0, 1}, {162, 140, 1, 0, 0, 0},
        {139, 138, 1, 0, 0, 0}, {139, 148, 1, 0, 0, 0}, {139, 140, 0, 1, 0, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.hx << ", " << c.hy);
        gCourse = c.courseBefore;
        enter ();
        pointHotSpotAt (c.hx, c.hy);
        mouse_b = c.button;
        key[KEY_ENTER] = c.fire;
        EXPECT_EQ (stepMainMenu (), SCREEN_NONE);
        EXPECT_EQ (gCourse, c.courseAfter);
        releaseEverything ();
    }
}

// Each step sets what is held in it; idle steps count toward the intro.
TEST_F (MainMenuTest, theIntroFollowsExactly51SecondsOfStepsWithoutInputAndMovingTheMouseDoesNotCount)
{
    enum Input
    {
        NOTHING,
        MOUSE_MOVED,
        UP,
        LEFT,
        FIRE,
        BUTTON
    };
    struct Case
    {
        Input input;
        int inputStep;   // the input is held in this step only (1-based)
        int introStep;
    };
    // 60 steps make a second, so 51 seconds are 3060 steps. An input in step 100 restarts the
    // count, which puts the intro at step 3160.
    const int idleSteps = 51 * 60;
    const Case cases[] = {
        {NOTHING, 0, idleSteps},       {MOUSE_MOVED, 0, idleSteps},   {UP, 100, 100 + idleSteps},
        {LEFT, 100, 100 + idleSteps},  {FIRE, 100, 100 + idleSteps},  {BUTTON, 2000, 2000 + idleSteps},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.input);
        enter ();
        int introAt = 0;
        // Runs one step past the expected one: an intro late by one is recorded as such, a later
        // one leaves introAt at 0, and both fail the comparison.
        for (int step = 1; step <= c.introStep + 1 && !introAt; step++)
        {
            releaseEverything ();
            if (c.input == MOUSE_MOVED)
                mouse_x = step % 2 ? 0 : 30;
            if (step == c.inputStep)
            {
                key[KEY_UP] = c.input == UP;
                key[KEY_LEFT] = c.input == LEFT;
                key[KEY_ENTER] = c.input == FIRE;
                mouse_b = c.input == BUTTON;
            }
            const int request = stepMainMenu ();
            if (request == SCREEN_INTRO)
                introAt = step;
            else
                ASSERT_EQ (request, SCREEN_NONE) << step;
        }
        EXPECT_EQ (introAt, c.introStep);
    }
}

// The model of the static: the same random table, the same C generator.
TEST_F (MainMenuTest, theStaticFillsOnlyColourZeroPixelsOfEvenWindowColumnsFromNoiseOf7872CursorValues)
{
    // The values spread from -300 to 699. A negative value has a remainder of 0 or below in C++,
    // -300 % 8 being -4, so it passes the < 4 test in the model.
    for (int i = 0; i < RANDOM_TABLE_SIZE; i++)
        gRandomTable[i] = (i * 7919) % 1000 - 300;   // negatives too
    // A colour map that plots the colour as it is.
    static COLOR_MAP plain;
    // Allegro looks a translucent pixel up as data[source][destination], so filling row c with c
    // gives the source colour whatever lies under it. The map is static because color_map still
    // points at it when the test body ends.
    for (int c = 0; c < PAL_SIZE; c++)
        for (int p = 0; p < PAL_SIZE; p++)
            plain.data[c][p] = (unsigned char) c;
    color_map = &plain;
    BITMAP *picture = gPictures[MENU_PICTURE_SLOT];
    const int colours[12] = {218, 226, 111, 184, 185, 237, 191, 112, 224, 225, 4, 252};

    // The second frame starts from the noise the first one left, so positions that the random
    // table skips are seen to keep their old colour.
    for (int frame = 0; frame < 2; frame++)
    {
        SCOPED_TRACE (frame);
        blit (picture, gBackBuffer, 0, 0, 0, 0, 280, 300);
        // drawMenuStatic writes into gLayerTemp, so the model needs a copy of the noise as it was
        // before the call.
        BITMAP *noiseBefore = create_bitmap_ex (8, 280, 300);
        blit (gLayerTemp, noiseBefore, 0, 0, 0, 0, 280, 300);
        const int cursorBefore = gRandCursorA;
        srand (55 + frame);
        std::vector<int> expectedNoise (280 * 300);
        for (int y = 0; y < 300; y++)
            for (int x = 0; x < 280; x++)
                expectedNoise[y * 280 + x] = noiseBefore->line[y][x];
        int cursor = cursorBefore;
        // 164 rows of 48 even columns make the 7872 cursor moves. rand () is called just for
        // positions that pass, so the scan must go in this order, row by row from the left, to use
        // the generator's numbers as the menu does.
        for (int y = 0; y < 164; y++)
            for (int x = 0; x <= 94; x += 2)
            {
                cursor = (cursor + 1) % RANDOM_TABLE_SIZE;
                if (gRandomTable[cursor] % 8 < 4)
                    expectedNoise[y * 280 + x] = colours[rand () % 12];
            }
        // Seeding again with the same number gives drawMenuStatic the sequence the model has just
        // used up.
        srand (55 + frame);

        drawMenuStatic ();

        EXPECT_EQ (gRandCursorA, (cursorBefore + 7872) % RANDOM_TABLE_SIZE);
        int noiseWrong = 0;
        for (int y = 0; y < 300; y++)
            for (int x = 0; x < 280; x++)
                noiseWrong += gLayerTemp->line[y][x] != expectedNoise[y * 280 + x];
        EXPECT_EQ (noiseWrong, 0);
        int frameWrong = 0;
        int filled = 0;
        for (int y = 0; y < 300; y++)
            for (int x = 0; x < 280; x++)
            {
                const int original = picture->line[y][x];
                int expected = original;
                // The model of the two windows. Frame row 183 shows noise row 42, and the right
                // window's columns 222 to 278 show noise columns 22 to 78. A picture pixel that is
                // not 0 stays as it is.
                const bool window = y >= 183 && x % 2 == 0 && (x <= 64 || (x >= 222 && x <= 278));
                if (window && original == 0)
                {
                    expected = expectedNoise[(y - 141) * 280 + (x <= 64 ? x : x - 200)];
                    filled += expected != 0;
                }
                frameWrong += gBackBuffer->line[y][x] != expected;
            }
        EXPECT_EQ (frameWrong, 0);
        // Without colour 0 pixels in the windows the frame comparison would pass with no static
        // drawn at all; this rules that out.
        EXPECT_GT (filled, 500);
        destroy_bitmap (noiseBefore);
    }
    // Allegro's drawing mode is global, so the static has to put it back to solid or later drawing
    // would be affected.
    EXPECT_EQ (_drawing_mode, DRAW_MODE_SOLID);
}

TEST_F (MainMenuTest, aFrameShowsTheHoveredItemsOutlineBlinkingWithTheStepCount)
{
    BITMAP *picture = gPictures[MENU_PICTURE_SLOT];
    clear_to_color (picture, 5);
    // No pixel of colour 0: the static stays out of the picture.
    enter ();
    struct Case
    {
        int hover;
        unsigned counter;
        int colour;
    };
    // The outline is 15 on an even step count and 30 on an odd one. Hover -1 outlines no item.
    const Case cases[] = {{2, 4, 15}, {2, 5, 30}, {0, 1, 30}, {6, 0, 15}, {-1, 0, -1}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.hover);
        gMainMenu.hover = c.hover;
        gFrameCounter = c.counter;
        gMainMenu.mouseX = gScreenOffsetX - 100;   // the pointer off the frame
        drawMainMenuFrame ();
        for (int item = 0; item < MENU_ITEMS; item++)
        {
            const int expected = item == c.hover ? c.colour : 5;
            // The sides: the top and bottom rows are shared with the next item's.
            EXPECT_EQ (gBackBuffer->line[150 + 21 * item][86], expected) << item;
            EXPECT_EQ (gBackBuffer->line[167 + 21 * item][195], expected) << item;
        }
        // The course row's two outlines.
        EXPECT_EQ (gBackBuffer->line[138][88], 15);
        EXPECT_EQ (gBackBuffer->line[148][170], c.hover == 0 ? c.colour : 5);
        EXPECT_EQ (gBackBuffer->line[143][158], 15);
    }
}

}

namespace {

int gModeRequests;
int gModeWidth;
int gF1TurnsLeft;

int recordModeOnMemoryScreen (int card, int w, int h, int vw, int vh)
{
    gModeRequests++;
    gModeWidth = w;
    return setMemoryScreen (card, w, h, vw, vh);
}

// F1 stays held for a few turns of the wait.
void releaseF1Later ()
{
    // Starting from 3, the third call lets go of F1. A fourth would take the count to -1, so the
    // test's check for 0 proves exactly three turns.
    if (--gF1TurnsLeft <= 0)
        key[KEY_F1] = 0;
}

TEST_F (MainMenuTest, f1SetsTheDoubleSizeModeAndWaitsTurnsForItsRelease)
{
    enter ();
    int (*oldMode) (int, int, int, int, int) = gSetGfxModeHook;
    void (*oldTurn) () = gWaitTurnHook;
    gSetGfxModeHook = recordModeOnMemoryScreen;
    gWaitTurnHook = releaseF1Later;
    gModeRequests = 0;
    gF1TurnsLeft = 3;
    gScreenMode = 2;
    pointHotSpotAt (10, 10);
    key[KEY_F1] = 1;
    EXPECT_EQ (stepMainMenu (), SCREEN_NONE);
    EXPECT_EQ (gScreenMode, 0);
    EXPECT_EQ (gModeRequests, 1);
    EXPECT_EQ (gModeWidth, 800);
    EXPECT_EQ (gF1TurnsLeft, 0);
    EXPECT_EQ (key[KEY_F1], 0);
    gSetGfxModeHook = oldMode;
    gWaitTurnHook = oldTurn;
    gPaletteReady = 0;
    // Any of these bitmaps that exist are destroyed and nulled, so nothing after this test draws
    // on one or frees it a second time.
    for (BITMAP **bitmap : {&gBackBuffer2x, &gSidebar2x, &screen})
        if (*bitmap)
        {
            destroy_bitmap (*bitmap);
            *bitmap = nullptr;
        }
}

}
