// The ending's pages tick by tick, its lines read back from the frames, and
// the inputs that end it.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstring>
#include <string>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/timing.h"
#include "frontend/ending.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_pictures.h"
#include "tests/frontend/front_end_fixture.h"
#include "tests/support/picture_text.h"

namespace {

constexpr int TEXT_ROW = 192;

class EndingTest : public FrontEndTest
{
protected:
    void SetUp () override
    {
        mFixtureSheet = gFontSheet;
        gFontSheet = sampleFontSheet ();
        ASSERT_NE (gFontSheet, nullptr);
        gGameCompleted = 0;
    }

    void TearDown () override
    {
        if (mEntered)
            leaveEnding ();
        gFontSheet = mFixtureSheet;
        gGameCompleted = 0;
    }

    void enter ()
    {
        enterEnding ();
        mEntered = true;
    }

    static int tick ()
    {
        gTimerTicks = 1;
        return runPendingSteps (stepEnding);
    }

    // The text of line i of the page as drawn, read where the ending puts it.
    static std::string drawnLine (int line, int i)
    {
        const int length = (int) strlen (ENDING_TEXT[line]);
        const int y = 300 - gEnding.pageTick / 7 + 12 * i;
        std::string text = readMaskedText (gBackBuffer, gFontSheet, 140 - 4 * length, y, length, TEXT_ROW);
        // A space draws nothing: its cell shows the picture, which may read as any glyph.
        for (int k = 0; k < length && k < (int) text.size (); k++)
            if (ENDING_TEXT[line][k] == ' ')
                text[k] = ' ';
        return text;
    }

    bool mEntered = false;
    BITMAP *mFixtureSheet = nullptr;
};

TEST_F (EndingTest, theTextHasItsFixedLinesInFivePagesThatFitTheFrame)
{
    const struct
    {
        int line;
        const char *text;
    } fixed[] = {{0, "Code"},          {2, " "},          {3, "Design/Graphics"},     {8, "Game Design"},
                 {10, " "},            {11, "Level Design"}, {13, " "},               {14, "Music"},
                 {18, "And many others :)"}, {20, "Special Thanks to"}, {23, "And all fans!"},
                 {24, "Thanks for playing!"}, {25, " "}, {26, "The End"}};
    for (const auto &entry : fixed)
        EXPECT_STREQ (ENDING_TEXT[entry.line], entry.text) << entry.line;
    const int firstLines[ENDING_PAGES + 1] = {0, 8, 17, 20, 24, 27};
    for (int page = 0; page <= ENDING_PAGES; page++)
        EXPECT_EQ (ENDING_PAGE_FIRST_LINE[page], firstLines[page]);
    for (const char *line : ENDING_TEXT)
        EXPECT_LE (strlen (line), 35u) << line << ": wider than the frame";
}

// Left alone: page changes on steps 1,300, 2,604, 3,908 and 5,212, and the
// ending stops after 6,491 ticks, on the fifth page.
TEST_F (EndingTest, leftAloneItTurnsItsPagesAndStopsAfter6491Ticks)
{
    enter ();
    EXPECT_EQ (gGameCompleted, 1);
    int pageStarts[ENDING_PAGES] = {};
    int steps = 0;
    while (!tick ())
    {
        steps++;
        ASSERT_LE (steps, 6491);
        if (gEnding.page != 0 && !pageStarts[gEnding.page])
        {
            pageStarts[gEnding.page] = steps;
            EXPECT_EQ (gEnding.pageTick, 0);
            EXPECT_EQ (gEnding.tick, -4);
        }
    }
    EXPECT_EQ (steps, 6491);
    const int expected[ENDING_PAGES] = {0, 1300, 2604, 3908, 5212};
    for (int page = 1; page < ENDING_PAGES; page++)
        EXPECT_EQ (pageStarts[page], expected[page]) << page;
    EXPECT_EQ (gEnding.page, 4);
}

// Fire (also by ENTER or Z, the poll's fall-back) and ESC end it at once;
// mouse button 1 does not. The mouse and no-device control types read as
// the keyboard, so ENTER still ends it.
TEST_F (EndingTest, fireEnterZAndEscEndItAndMouseButtonOneDoesNot)
{
    struct Case
    {
        const char *name;
        int controlType;
        int code;   // a key, or -1 for mouse button 1
        bool ends;
    };
    const Case cases[] = {
        {"fire", CONTROL_TYPE_KEYBOARD, DEFAULT_KEY_BINDINGS[CONTROL_FIRE], true},
        {"ENTER", CONTROL_TYPE_KEYBOARD, KEY_ENTER, true},
        {"Z", CONTROL_TYPE_KEYBOARD, KEY_Z, true},
        {"ESC", CONTROL_TYPE_KEYBOARD, KEY_ESC, true},
        {"mouse button 1", CONTROL_TYPE_KEYBOARD, -1, false},
        {"ENTER, mouse control", CONTROL_TYPE_MOUSE, KEY_ENTER, true},
        {"ENTER, no device", CONTROL_TYPE_NONE, KEY_ENTER, true},
        {"mouse button 1, mouse control", CONTROL_TYPE_MOUSE, -1, false},
        {"down", CONTROL_TYPE_KEYBOARD, DEFAULT_KEY_BINDINGS[CONTROL_DOWN], false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.name);
        gControlType = c.controlType;
        enter ();
        for (int step = 0; step < 2000; step++)
            ASSERT_EQ (tick (), 0);
        if (c.code < 0)
            mouse_b = 1;
        else
            key[c.code] = 1;
        EXPECT_EQ (tick (), c.ends ? 1 : 0);
        EXPECT_EQ (gControlType, c.controlType) << "the control type is kept";
        releaseEverything ();
        gInputFire = 0;
        leaveEnding ();
        mEntered = false;
    }
}

// Each page shows its picture and its lines rising one pixel every seven ticks.
TEST_F (EndingTest, eachPageShowsItsLinesRisingFromTheBottom)
{
    enter ();
    for (int page = 0; page < ENDING_PAGES; page++)
    {
        SCOPED_TRACE (page);
        while (gEnding.page < page)
            ASSERT_EQ (tick (), 0);
        // Far enough up for the whole page to show.
        while (gEnding.pageTick < 7 * 150)
            ASSERT_EQ (tick (), 0);
        drawEndingFrame ();
        for (int line = ENDING_PAGE_FIRST_LINE[page]; line < ENDING_PAGE_FIRST_LINE[page + 1]; line++)
            EXPECT_EQ (drawnLine (line, line - ENDING_PAGE_FIRST_LINE[page]), ENDING_TEXT[line]);
    }
    // Seven more ticks, one pixel higher.
    const int before = gEnding.pageTick / 7;
    for (int step = 0; step < 7; step++)
        ASSERT_EQ (tick (), 0);
    EXPECT_EQ (gEnding.pageTick / 7, before + 1);
    drawEndingFrame ();
    EXPECT_EQ (drawnLine (26, 2), "The End");
}

TEST_F (EndingTest, thePagesPicturesLoadAndTheFrameStartsWithThePicture)
{
    enter ();
    drawEndingFrame ();
    // The first page's picture, before any line has risen into view.
    int differing = 0;
    BITMAP *page = loadScreenPicture ("png/system/endgame0.png");
    ASSERT_NE (page, nullptr);
    for (int y = 0; y < 290; y++)
        for (int x = 0; x < 280; x++)
            differing += getpixel (gBackBuffer, x, y) != getpixel (page, x, y);
    destroy_bitmap (page);
    EXPECT_EQ (differing, 0);
}

}
