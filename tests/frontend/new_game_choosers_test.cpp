// The three new-game choosers: stepping, the latch, storing on fire and
// leaving with ESC.
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <vector>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/stage.h"
#include "common/settings.h"
#include "common/timing.h"
#include "frontend/new_game_choosers.h"
#include "frontend/screen_pictures.h"
#include "tests/frontend/front_end_fixture.h"

namespace {

using NewGameChoosersTest = FrontEndTest;

// Runs without the fixture, since kind, value and direction are passed in. Speed runs over 0 to 2
// and skill over 3 to 6, both wrapping; the modes go 0, 2, 3, 4, 5, 6 and around. Mode 1 can be
// stepped out of, up to 2 or down to 0, but not into.
TEST (ChooserValues, stepWrapsSpeedAndSkillAndSkipsSludgeInTheModeOrder)
{
    struct Case
    {
        int kind;
        int value;
        int up;
        int down;
    };
    const Case cases[] = {
        {CHOOSER_SHIP_SPEED, 0, 1, 2}, {CHOOSER_SHIP_SPEED, 1, 2, 0}, {CHOOSER_SHIP_SPEED, 2, 0, 1},
        {CHOOSER_SKILL, 3, 4, 6},      {CHOOSER_SKILL, 5, 6, 4},      {CHOOSER_SKILL, 6, 3, 5},
        {CHOOSER_GAME_MODE, 0, 2, 6},  {CHOOSER_GAME_MODE, 1, 2, 0},  {CHOOSER_GAME_MODE, 2, 3, 0},
        {CHOOSER_GAME_MODE, 5, 6, 4},  {CHOOSER_GAME_MODE, 6, 0, 5},
        // Values no stepping gives (a damaged options file) step back into the range.
        {CHOOSER_SHIP_SPEED, 7, 0, 2}, {CHOOSER_SKILL, 0, 3, 6},      {CHOOSER_GAME_MODE, 9, 2, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "kind " << c.kind << " value " << c.value);
        EXPECT_EQ (stepChooserValue (c.kind, c.value, 1), c.up);
        EXPECT_EQ (stepChooserValue (c.kind, c.value, 0), c.down);
    }
}

TEST_F (NewGameChoosersTest, aHeldDirectionStepsOnceAndFireStoresTheWorkingValue)
{
    gSkill = 4;
    enterChooser (CHOOSER_SKILL);
    struct Step
    {
        int left, right, fire;
        int value;
        int result;
    };
    // From 4, right gives 5 once however long it is held, and after a release 6. Left joining the
    // held right changes nothing, as the latch is still set. Released again, right wraps 6 to 3
    // and left takes 3 back to 6, which fire then stores.
    const Step steps[] = {
        {0, 1, 0, 5, 0}, {0, 1, 0, 5, 0}, {0, 0, 0, 5, 0}, {0, 1, 0, 6, 0},
        {1, 1, 0, 6, 0}, {0, 0, 0, 6, 0}, {0, 1, 0, 3, 0}, {0, 0, 0, 3, 0},
        {1, 0, 0, 6, 0}, {0, 0, 1, 6, CHOOSER_STORED},
    };
    int index = 0;
    for (const Step &s : steps)
    {
        SCOPED_TRACE (index++);
        key[KEY_LEFT] = s.left;
        key[KEY_RIGHT] = s.right;
        key[KEY_ENTER] = s.fire;
        EXPECT_EQ (stepChooser (), s.result);
        EXPECT_EQ (gChooser.value, s.value);
        EXPECT_EQ (gSkill, s.result == CHOOSER_STORED ? 6 : 4);
    }
}

TEST_F (NewGameChoosersTest, escLeavesWithNothingStoredAndTheMouseStepsInMouseControl)
{
    // Mode 1 is taken over as it stands on entry, though stepping does not arrive at it. Right
    // moves the working value on, and ESC drops that value, so gGameMode is still 1.
    gGameMode = 1;
    enterChooser (CHOOSER_GAME_MODE);
    EXPECT_EQ (gChooser.value, 1);
    key[KEY_RIGHT] = 1;
    EXPECT_EQ (stepChooser (), 0);
    key[KEY_RIGHT] = 0;
    key[KEY_ESC] = 1;
    EXPECT_EQ (stepChooser (), CHOOSER_LEFT);
    EXPECT_EQ (gGameMode, 1);
    releaseEverything ();

    static std::vector<int> moves;
    moves = {-3, -1, 0, 5, 0};
    void (*oldMickeys) (int *, int *) = gMouseMickeysHook;
    gMouseMickeysHook = [] (int *x, int *y) {
        *x = moves.front ();
        *y = 0;
        // Each call uses up one movement, and front on an empty vector is undefined: five entries
        // serve five steps, and the hook is replaced before the sixth.
        moves.erase (moves.begin ());
    };
    gControlType = CONTROL_TYPE_MOUSE;
    gShipSpeed = 1;
    enterChooser (CHOOSER_SHIP_SPEED);
    // From 1, the move of -3 steps down to 0; -1 is the same direction still held, and 0 releases
    // the latch. Then 5 steps up to 1, a single step whatever the distance.
    const int values[] = {0, 0, 0, 1, 1};
    for (int value : values)
    {
        EXPECT_EQ (stepChooser (), 0);
        EXPECT_EQ (gChooser.value, value);
    }
    mouse_b = 1;
    gMouseMickeysHook = [] (int *x, int *y) { *x = *y = 0; };
    EXPECT_EQ (stepChooser (), CHOOSER_STORED);
    EXPECT_EQ (gShipSpeed, 1);
    gMouseMickeysHook = oldMickeys;
    gControlType = CONTROL_TYPE_KEYBOARD;
}

// The whole choice under the loop, one scripted input per step.
TEST_F (NewGameChoosersTest, threeChoicesAreStoredAndEscAfterAChooserReturnsToTheMenu)
{
    gPictures[CHOOSER_BACKGROUND_SLOT] = makeMenuTestPicture (21);
    struct Case
    {
        std::vector<int> keys;   // one key per step: 0 nothing
        int speed, skill, mode;
        ScreenRequest request;
        int wiped;   // the closing wipe closed the frame
    };
    // In the first case right makes speed 1, left wraps skill from 3 to 6, and two presses of
    // right take the mode from 0 over 2 to 3. In the second, speed 0 is stored, then ESC drops the
    // working skill of 4, so gSkill stays 3.
    const Case cases[] = {
        {{KEY_RIGHT, 0, KEY_ENTER, KEY_LEFT, KEY_ENTER, KEY_RIGHT, 0, KEY_RIGHT, KEY_ENTER}, 1, 6, 3, SCREEN_NONE, 1},
        {{KEY_ENTER, KEY_RIGHT, KEY_ESC}, 0, 3, 0, SCREEN_MAIN_MENU, 0},
        {{KEY_ESC}, 0, 3, 0, SCREEN_MAIN_MENU, 0},
    };
    // The wipe takes 27 ticks without waiting for more; it leaves its last pending.
    constexpr int WIPE_TICKS = 27;
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.keys.size ());
        gShipSpeed = 0;
        gSkill = 3;
        gGameMode = 0;
        // 4 is neither expected result, so 0 and 1 afterwards prove that both are written, even
        // when ESC is the first key.
        gWeaponSetA = 4;
        gWeaponSetB = 4;
        gScreenRequest = SCREEN_NONE;
        sIdleTurns = 0;
        const std::vector<int> keys = c.keys;
        sIdleScript = [&keys] (int turn) {
            releaseEverything ();
            if (turn < (int) keys.size () && keys[turn])
                key[keys[turn]] = 1;
            // The ticks for the closing wipe arrive with the last key, so earlier turns cannot use
            // them up. After ESC there is no wipe and all 27 remain.
            if (turn == (int) keys.size () - 1)
                gTimerTicks = WIPE_TICKS;
        };
        chooseGameSettings ();
        EXPECT_EQ (gTimerTicks, c.wiped ? 1 : WIPE_TICKS);
        int open = 0;
        for (int y = 0; y < gBackBuffer->h; y++)
            for (int x = 0; x < gBackBuffer->w; x++)
                open += getpixel (gBackBuffer, x, y) != 0;
        EXPECT_EQ (open == 0, c.wiped == 1);
        EXPECT_EQ (gShipSpeed, c.speed);
        EXPECT_EQ (gSkill, c.skill);
        EXPECT_EQ (gGameMode, c.mode);
        EXPECT_EQ (gScreenRequest, c.request);
        EXPECT_EQ (gWeaponSetA, 0);
        EXPECT_EQ (gWeaponSetB, 1);
    }
}

}

namespace {

// A font sheet whose row-64 cell of code c is filled with colour c, so the
// text drawn can be read back from the frame.
std::string readTextAt (int x, int y, int length)
{
    std::string text;
    for (int k = 0; k < length; k++)
    {
        // Samples one pixel inside each 8 pixel cell. Its colour is the character code, since the
        // sheet is filled that way, and 0 reads as a space; trailing spaces are cut so that a
        // longer read still compares equal.
        const int colour = getpixel (gBackBuffer, x + 8 * k + 3, y + 3);
        text += colour ? (char) colour : ' ';
    }
    while (!text.empty () && text.back () == ' ')
        text.pop_back ();
    return text;
}

TEST_F (NewGameChoosersTest, theSettingsTextNamesModeSkillAndOnRequestTheCourse)
{
    for (int code = 33; code < 128; code++)
        rectfill (gFontSheet, 8 * (code % 16), 64 + 8 * (code / 16), 8 * (code % 16) + 7, 64 + 8 * (code / 16) + 7,
                  code);
    struct Case
    {
        int mode, skill, course, withCourse;
        const char *lines[3];
    };
    // Of the withCourse values, 1 gives the course line while 0 and 2 leave it out. Outside the
    // named ranges, modes 7 and -1, skill 7 and course 2 draw nothing, whereas skill 1 reads as
    // dots.
    const Case cases[] = {
        {0, 3, 0, 1, {"Mode  : Original", "Skill : Medium", "Course: Arcade"}},
        {1, 6, 1, 1, {"Mode  : Sludge", "Skill : Master", "Course: EX"}},
        {6, 4, 1, 0, {"Mode  : Doom", "Skill : Advanced", ""}},
        {3, 5, 0, 2, {"Mode  : Massacre", "Skill : Expert", ""}},
        {7, 1, 2, 1, {"", "Skill : ...", ""}},
        {-1, 7, 0, 1, {"", "", "Course: Arcade"}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.mode << " " << c.skill << " " << c.course);
        clear_to_color (gBackBuffer, 0);
        gGameMode = c.mode;
        gSkill = c.skill;
        gCourse = c.course;
        drawGameSettingsText (24, 40, c.withCourse);
        for (int line = 0; line < 3; line++)
            EXPECT_EQ (readTextAt (24, 40 + 16 * line, 20), c.lines[line]) << line;
    }
}

}

namespace {

// The skill strip at (40, 96): the bar from x 94 of the strip, its outline to 154.
TEST_F (NewGameChoosersTest, theSkillBarGrowsWithTheSkillAndMastersBlinksAtExpertsLength)
{
    struct Case
    {
        int skill;
        unsigned counter;
        int colour;     // inside the bar
        int lastFill;   // the last column of the fill, in the strip
    };
    // The fill's end moves 12 columns per skill, 130, 142, 154, and stops there, so 6 is as long
    // as 5. Skill 6 is told apart by its colour, 15 on odd steps and 41 on even ones.
    const Case cases[] = {{3, 0, 41, 130}, {4, 1, 41, 142}, {5, 0, 41, 154}, {6, 1, 15, 154}, {6, 2, 41, 154}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.skill << " at " << c.counter);
        gSkill = c.skill;
        enterChooser (CHOOSER_SKILL);
        gFrameCounter = c.counter;
        drawChooserFrame ();
        const int y = 96 + 16;
        EXPECT_EQ (getpixel (gBackBuffer, 40 + 100, y), c.colour);
        // One column short of the end, because at 154 the fill's last column is covered by the
        // outline.
        EXPECT_EQ (getpixel (gBackBuffer, 40 + c.lastFill - 1, y), c.colour);
        if (c.lastFill < 154)
        {
            EXPECT_EQ (getpixel (gBackBuffer, 40 + c.lastFill + 1, y), 16);
        }
        EXPECT_EQ (getpixel (gBackBuffer, 40 + 154, y), 15);
        EXPECT_EQ (getpixel (gBackBuffer, 40 + 120, 96 + 12), 15);
        // The strip's edge blinks the other way round: 26 on odd steps.
        EXPECT_EQ (getpixel (gBackBuffer, 40, 96 + 5), c.counter % 2 ? 26 : 30);
    }
}

}
