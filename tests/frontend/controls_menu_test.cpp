// The controls screen's logic steps, captures and drawn frame, driven
// without the timer; the pad's state scripted between the waits' turns.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstring>
#include <functional>
#include <string>

#include "common/controls.h"
#include "common/settings.h"
#include "common/startup_state.h"
#include "frontend/controls_menu.h"
#include "frontend/options_menu.h"
#include "services/input.h"
#include "services/music.h"
#include "services/settings_files.h"
#include "tests/frontend/settings_screen_fixture.h"

namespace {

// Runs at every turn of the blocking waits; `turn` counts from 0.
std::function<void (int turn)> gTurnScript;
// Turns counted since the last reset, by the fixture's constructor or by enter (). A test also
// reads it to tell whether a step blocked at all.
int gTurns;

// Hangs on gWaitTurnHook. The script gets the count before it is raised, so the first turn sees 0.
void scriptedTurn ()
{
    // The fixture's destructor empties the script, and calling an empty std::function throws.
    if (gTurnScript)
        gTurnScript (gTurns);
    gTurns++;
}

// The pad's driver: its polls only count.
int gPolls;

int countedPoll ()
{
    // The pad's state is left alone here, so what a script wrote into joy[] stands after the poll.
    gPolls++;
    return 0;
}

void releaseKeys ()
{
    for (int code = 0; code < KEY_MAX; code++)
        key[code] = 0;
    mouse_b = 0;
}

// Everything up at the first turn, `code` held at the second, up again after.
void typeAtSecondTurn (int code)
{
    // `code` is captured by value because the script runs long after this function has returned.
    // The empty turn 0 lets go of the Enter or click that opened the capture, so that it can't be
    // taken for the typed key.
    gTurnScript = [code] (int turn) {
        releaseKeys ();
        if (turn == 1)
            key[code] = 1;
    };
}

// Gives Allegro one made-up pad of two sticks and four buttons, and routes the waits' turns to
// gTurnScript. The library's own joystick state is saved in the constructor and put back in the
// destructor, so nothing of the pad reaches later tests.
class ControlsMenuTest : public SettingsScreenTest
{
protected:
    ControlsMenuTest ()
    {
        memcpy (mOldJoy, (const void *) joy, sizeof mOldJoy);
        mOldJoysticks = num_joysticks;
        mOldDriver = joystick_driver;
        // Zeroed first: of the driver's functions only poll is filled in, so the code under test
        // can use the pad only through poll and the joy[] state.
        mDriver = {};
        mDriver.name = "scripted";
        mDriver.poll = countedPoll;
        // The global now points into this object, so the destructor has to put the old driver back
        // before the object is gone.
        joystick_driver = &mDriver;
        // Must come before the fields below are set, as it wipes the whole array.
        memset ((void *) joy, 0, sizeof mOldJoy);
        num_joysticks = 1;
        joy[0].num_sticks = 2;
        joy[0].num_buttons = 4;
        for (int stick = 0; stick < 2; stick++)
            joy[0].stick[stick].num_axis = 2;
        gPolls = 0;
        // The standing script lets go of everything at each turn, so a wait for a release ends
        // after its first turn instead of hanging the test.
        gTurnScript = [] (int) { releaseKeys (); };
        gTurns = 0;
        gWaitTurnHook = scriptedTurn;
    }

    ~ControlsMenuTest () override
    {
        memcpy ((void *) joy, mOldJoy, sizeof mOldJoy);
        num_joysticks = mOldJoysticks;
        joystick_driver = mOldDriver;
        gTurnScript = nullptr;
    }

    // Opens the screen with `device` in use, which also becomes the viewed device. The bindings
    // and gTurnScript are not touched, so a test may set them before or after this call.
    void enter (int device = CONTROL_TYPE_KEYBOARD)
    {
        gControlType = device;
        enterControlsMenu ();
        // Cleared after the screen is entered, so that pointer placements and sounds made by
        // entering don't count in the test's figures.
        sPlacements = 0;
        sSounds.clear ();
        gTurns = 0;
    }

    static int press (int code)
    {
        return pressIn (stepControlsMenu, code);
    }

    // Puts the cursor straight on a row and holds Enter for one step. A capture or other wait runs
    // inside that step, so its turn script must be set before this call. The result is the screen
    // asked for, SCREEN_NONE to stay.
    static int choose (int row)
    {
        gControlsMenu.cursor = row;
        key[KEY_ENTER] = 1;
        const int request = stepControlsMenu ();
        // Without this Enter would still be down at the next step, and a held key counts only
        // once.
        releaseKeys ();
        return request;
    }

    static int click (int hx, int hy)
    {
        return clickIn (stepControlsMenu, hx, hy);
    }

    // The value text of a row (-1 the device) and its label, from a new frame.
    static std::string value (int row)
    {
        drawControlsMenuFrame ();
        // Rows are 16 apart and the device row is -1: row -1 is read at y 2, row 0 at 18 and row 7
        // at 130.
        return textAt (144, 18 + 16 * row, 17, 64);
    }
    static std::string label (int row)
    {
        drawControlsMenuFrame ();
        return textAt (12, 18 + 16 * row, 16, 0);
    }
    static std::string item (int row)
    {
        drawControlsMenuFrame ();
        // Reads further than label () does, because an entry such as "Change Speed Boost to Focus"
        // has 27 letters and would be cut at 16.
        return textAt (12, 18 + 16 * row, 33, 0);
    }

private:
    JOYSTICK_INFO mOldJoy[MAX_JOYSTICKS];
    int mOldJoysticks;
    JOYSTICK_DRIVER *mOldDriver;
    JOYSTICK_DRIVER mDriver;
};

TEST (KeyNames, everyNameBelongsToTheLibrarysKeyCodeAndOthersShowAQuestionMark)
{
    struct Case
    {
        int code;
        const char *name;
    };
    // The names follow no single rule: some keep the KEY_ prefix and some spell the key out, so
    // each is checked as it stands. The last four codes are no keys (zero, the end of the range, a
    // negative and one far beyond) and must give "?" rather than read outside the table.
    const Case cases[] = {
        {KEY_A, "A"}, {KEY_M, "M"}, {KEY_Z, "Z"}, {KEY_0, "0"}, {KEY_9, "9"}, {KEY_0_PAD, "0 KEYPAD"},
        {KEY_9_PAD, "9 KEYPAD"}, {KEY_F1, "F1"}, {KEY_F10, "F10"}, {KEY_F12, "F12"}, {KEY_ESC, "ESC"},
        {KEY_TILDE, "TILDE"}, {KEY_BACKSPACE, "BACKSPACE"}, {KEY_ENTER, "ENTER"}, {KEY_BACKSLASH2, "BACKSLASH2"},
        {KEY_STOP, "STOP"}, {KEY_SPACE, "SPACE BAR"}, {KEY_DEL, "DEL"}, {KEY_PGDN, "PGDN"}, {KEY_LEFT, "LEFT"},
        {KEY_DOWN, "DOWN"}, {KEY_SLASH_PAD, "KEY_SLASH_PAD"}, {KEY_ENTER_PAD, "KEY_ENTER_PAD"},
        {KEY_PAUSE, "KEY_PAUSE"}, {KEY_ABNT_C1, "ABNT_C1"}, {KEY_COLON2, "COLON 2"}, {KEY_EQUALS_PAD, "EQUALS_PAD"},
        {KEY_SEMICOLON, "SEMICOLON"}, {KEY_COMMAND, "COMMAND"}, {KEY_UNKNOWN1, "UNKNOWN1"},
        {KEY_UNKNOWN8, "UNKNOWN8"}, {KEY_LSHIFT, "LEFT SHIFT"}, {KEY_RCONTROL, "RIGHT CTRL"}, {KEY_ALT, "LEFT ALT"},
        {KEY_ALTGR, "RIGHT ALT"}, {KEY_RWIN, "RIGHT WINDOWS"}, {KEY_MENU, "MENU"}, {KEY_SCRLOCK, "SCROLL LOCK"},
        {KEY_NUMLOCK, "NUMLOCK"}, {KEY_CAPSLOCK, "CAPSLOCK"}, {0, "?"}, {KEY_MAX, "?"}, {-26, "?"}, {1000, "?"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ (keyName (c.code), c.name) << c.code;
}

TEST_F (ControlsMenuTest, theDefaultBindingsShowAsKeysOrAsTheJoysticksStickAndButtons)
{
    struct View
    {
        int device;
        const char *deviceName;
        const char *values[CONTROL_COUNT];
    };
    // Only the joystick has bindings of its own to show. The mouse and no device at all show the
    // keyboard's set, and no device has an empty name.
    const View views[] = {
        {CONTROL_TYPE_KEYBOARD, "Keyboard",
         {"UP KEY", "DOWN KEY", "LEFT KEY", "RIGHT KEY", "Z KEY", "X KEY", "C KEY", "V KEY"}},
        {CONTROL_TYPE_JOYSTICK, "Joystick",
         {"JOY UP 0", "JOY DOWN 0", "JOY LEFT 0", "JOY RIGHT 0", "BUTTON 0", "BUTTON 1", "BUTTON 2", "BUTTON 3"}},
        {CONTROL_TYPE_MOUSE, "Mouse",
         {"UP KEY", "DOWN KEY", "LEFT KEY", "RIGHT KEY", "Z KEY", "X KEY", "C KEY", "V KEY"}},
        {CONTROL_TYPE_NONE, "",
         {"UP KEY", "DOWN KEY", "LEFT KEY", "RIGHT KEY", "Z KEY", "X KEY", "C KEY", "V KEY"}},
    };
    const char *const labels[CONTROL_COUNT] = {"Up", "Down", "Left", "Right", "Fire", "Reflect Shield", "Autofire",
                                               "Speed Boost"};
    for (const View &view : views)
    {
        SCOPED_TRACE (view.device);
        enter (view.device);
        EXPECT_EQ (label (-1), "Control");
        EXPECT_EQ (value (-1), view.deviceName);
        for (int row = 0; row < CONTROL_COUNT; row++)
        {
            EXPECT_EQ (label (row), labels[row]);
            EXPECT_EQ (value (row), view.values[row]);
        }
        // The entries start at row 9, since row 8 is an empty stop between them and the eight
        // bindings.
        EXPECT_EQ (item (9), "Set Default");
        EXPECT_EQ (item (10), "Calibrate Joystick");
        EXPECT_EQ (item (11), "Change Speed Boost to Focus");
        EXPECT_EQ (item (12), "Back to Options");
    }
}

TEST_F (ControlsMenuTest, bindingValuesShowStickNumbersOnlyOnTheDirectionRowsAndOddKeysByName)
{
    struct Case
    {
        int device;
        int row;
        int binding;
        const char *text;
    };
    // On the direction rows 0 to 3 a negative binding is a stick, numbered -binding - 1: -2 gives
    // stick 1 and -1 gives stick 0. Zero or more is a button even there. Rows 4 to 6 print the
    // number with its sign, hence "BUTTON -2", while on row 7 the sign only marks Focus and is
    // dropped, so -3 shows "BUTTON 3" and -KEY_SPACE shows the space bar.
    const Case cases[] = {
        {CONTROL_TYPE_JOYSTICK, 0, -2, "JOY UP 1"},     {CONTROL_TYPE_JOYSTICK, 3, -1, "JOY RIGHT 0"},
        {CONTROL_TYPE_JOYSTICK, 2, 5, "BUTTON 5"},      {CONTROL_TYPE_JOYSTICK, 4, -2, "BUTTON -2"},
        {CONTROL_TYPE_JOYSTICK, 7, -3, "BUTTON 3"},     {CONTROL_TYPE_KEYBOARD, 0, KEY_ESC, "ESC KEY"},
        {CONTROL_TYPE_KEYBOARD, 4, 0, "? KEY"},         {CONTROL_TYPE_KEYBOARD, 5, 200, "? KEY"},
        {CONTROL_TYPE_KEYBOARD, 6, -5, "? KEY"},        {CONTROL_TYPE_KEYBOARD, 7, -KEY_SPACE, "SPACE BAR KEY"},
        {CONTROL_TYPE_MOUSE, 1, KEY_F12, "F12 KEY"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "device " << c.device << " row " << c.row);
        // Clears away the binding the case before this one changed.
        setDefaultControls ();
        (c.device == CONTROL_TYPE_JOYSTICK ? gJoyBindings : gKeyBindings)[c.row] = c.binding;
        enter (c.device);
        EXPECT_EQ (value (c.row), c.text);
    }
}

TEST_F (ControlsMenuTest, theFocusSwitchTurnsBothEighthBindingsAndOnlyTheViewedSetNamesTheRow)
{
    struct Case
    {
        int device;
        int keyBoost, joyBoost;
        const char *labelAfter;
        const char *itemAfter;
    };
    // A negative eighth binding means Focus, a positive one Speed Boost, and the switch negates
    // the key's and the button's together. With no device viewed the label still follows the key,
    // but the entry's text stays as it was.
    const Case cases[] = {
        {CONTROL_TYPE_KEYBOARD, KEY_V, 3, "Focus", "Change Focus to Speed Boost"},
        {CONTROL_TYPE_KEYBOARD, -KEY_V, -3, "Speed Boost", "Change Speed Boost to Focus"},
        {CONTROL_TYPE_MOUSE, KEY_V, 3, "Focus", "Change Focus to Speed Boost"},
        {CONTROL_TYPE_JOYSTICK, KEY_V, 3, "Focus", "Change Focus to Speed Boost"},
        // Button 0 has no sign to turn.
        {CONTROL_TYPE_JOYSTICK, KEY_V, 0, "Speed Boost", "Change Speed Boost to Focus"},
        {CONTROL_TYPE_NONE, KEY_V, 3, "Focus", "Change Speed Boost to Focus"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "device " << c.device << " boost " << c.keyBoost << ", " << c.joyBoost);
        enter (c.device);
        gKeyBindings[CONTROL_BOOST] = c.keyBoost;
        gJoyBindings[CONTROL_BOOST] = c.joyBoost;
        // Read before the switch, to show that turning the sign doesn't change the key or button
        // shown.
        const std::string valueBefore = value (7);
        EXPECT_EQ (choose (11), SCREEN_NONE);
        EXPECT_EQ (gKeyBindings[CONTROL_BOOST], -c.keyBoost);
        EXPECT_EQ (gJoyBindings[CONTROL_BOOST], -c.joyBoost);
        EXPECT_EQ (label (7), c.labelAfter);
        EXPECT_EQ (value (7), valueBefore) << "the same key or button";
        EXPECT_EQ (item (11), c.itemAfter);
        EXPECT_EQ (gControlType, c.device);
    }
}

TEST_F (ControlsMenuTest, aKeyCapturedOnItsRowBecomesTheBindingAndFocusBecomesSpeedBoostAgain)
{
    struct Case
    {
        int row;
        int before;
        int typed;
        int after;
    };
    // The boost row starts as Focus (-KEY_V) and the captured KEY_B is stored positive, which
    // makes it Speed Boost again. ESC is a key like the others here and gets bound; it doesn't
    // cancel a keyboard capture.
    const Case cases[] = {
        {CONTROL_FIRE, KEY_Z, KEY_A, KEY_A},
        {CONTROL_UP, KEY_UP, KEY_W, KEY_W},
        {CONTROL_BOOST, -KEY_V, KEY_B, KEY_B},
        {CONTROL_SHIELD, KEY_X, KEY_ESC, KEY_ESC},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.row);
        setDefaultControls ();
        gKeyBindings[c.row] = c.before;
        enter ();
        typeAtSecondTurn (c.typed);
        EXPECT_EQ (choose (c.row), SCREEN_NONE);
        EXPECT_EQ (gKeyBindings[c.row], c.after);
        // Read with textAt directly: value () or label () would draw a new frame first and wipe
        // the prompt.
        EXPECT_EQ (textAt (206, 18 + 16 * c.row, 9, 0), "PRESS KEY") << "over the last frame";
        EXPECT_EQ (sSounds, (std::vector<int> {6, 6}));
        EXPECT_EQ (gControlType, CONTROL_TYPE_KEYBOARD);
        for (int other = 0; other < CONTROL_COUNT; other++)
            if (other != c.row)
                EXPECT_EQ (gKeyBindings[other], DEFAULT_KEY_BINDINGS[other]) << other;
    }
}

TEST_F (ControlsMenuTest, theJoystickCaptureTakesTheButtonOrStickFirstUsedAndEscOrNoPadKeepsTheBinding)
{
    struct Case
    {
        const char *what;
        int joysticks;
        int button;   // held from the second turn to the fourth, -1 none
        int stick;    // pushed likewise, -1 none
        int esc;      // ESC held likewise
        int after;
    };
    // The shield's button is 1 by default, so an `after` of 1 means the binding was kept. Stick 1
    // is stored as -(1 + 1) = -2. In the last case button 2 is held, but with no pad counted it
    // must not be taken.
    const Case cases[] = {
        {"button 3", 1, 3, -1, 0, 3},
        {"button 0", 1, 0, -1, 0, 0},
        {"stick 1", 1, -1, 1, 0, -2},
        {"esc", 1, -1, -1, 1, 1},
        {"no pad", 0, 2, -1, 0, 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        setDefaultControls ();
        enter (CONTROL_TYPE_JOYSTICK);
        // Set after enter (), so the pad of the last case is missing only once the screen is
        // already open.
        num_joysticks = c.joysticks;
        // Copied into the script, which lives in a global until the fixture is destroyed and so
        // should hold no reference to this test's locals.
        const Case current = c;
        // The pad's state changes between the waits' turns; the driver's polls count.
        gTurnScript = [current] (int turn) {
            releaseKeys ();
            // Up at turn 0, so that nothing counts as already held when the capture opens, and up
            // again from turn 4, so that a wait for the release can end.
            const int held = turn >= 1 && turn <= 3;
            if (current.button >= 0)
                joy[0].button[current.button].b = held;
            // Allegro's axis 1 of a stick is the vertical one and d1 its up direction.
            if (current.stick >= 0)
                joy[0].stick[current.stick].axis[1].d1 = held;
            if (current.esc && held)
                key[KEY_ESC] = 1;
        };
        // Counted from here, so that polls made while entering the screen can't satisfy the check
        // below.
        gPolls = 0;
        EXPECT_EQ (choose (CONTROL_SHIELD), SCREEN_NONE);
        EXPECT_EQ (gJoyBindings[CONTROL_SHIELD], c.after);
        EXPECT_EQ (textAt (206, 18 + 16 * CONTROL_SHIELD, 9, 0), "PRESS BTN");
        EXPECT_EQ (gKeyBindings[CONTROL_SHIELD], KEY_X);
        EXPECT_EQ (gControlType, CONTROL_TYPE_JOYSTICK);
        if (c.joysticks)
            EXPECT_GT (gPolls, 0) << "read through the driver";
    }
}

TEST_F (ControlsMenuTest, clicksActOnTheRowUnderThePointerButBindingsCaptureOnlyForAViewedDevice)
{
    struct Case
    {
        int device;
        int hx, hy;
        int deviceAfter;
        int captured;   // a key typed at the second turn became the fire binding
        int sounds;
    };
    // A row takes clicks from x 2 to 202 and over nine lines from its text's top. The device row
    // is y 2 to 10, so 1 and 11 miss; the fire row starts at 18 + 16 * 4 = 82 and still takes 90.
    // With the mouse viewed a click on a binding makes the three sounds of a capture, yet the
    // typed key isn't bound; with no device viewed it does nothing.
    const Case cases[] = {
        {CONTROL_TYPE_KEYBOARD, 100, 2, CONTROL_TYPE_JOYSTICK, 0, 2},
        {CONTROL_TYPE_KEYBOARD, 100, 10, CONTROL_TYPE_JOYSTICK, 0, 2},
        {CONTROL_TYPE_KEYBOARD, 100, 11, CONTROL_TYPE_KEYBOARD, 0, 0},
        {CONTROL_TYPE_KEYBOARD, 100, 1, CONTROL_TYPE_KEYBOARD, 0, 0},
        {CONTROL_TYPE_KEYBOARD, 1, 5, CONTROL_TYPE_KEYBOARD, 0, 0},
        {CONTROL_TYPE_KEYBOARD, 203, 5, CONTROL_TYPE_KEYBOARD, 0, 0},
        {CONTROL_TYPE_KEYBOARD, 202, 5, CONTROL_TYPE_JOYSTICK, 0, 2},
        {CONTROL_TYPE_KEYBOARD, 2, 82, CONTROL_TYPE_KEYBOARD, 1, 3},
        {CONTROL_TYPE_KEYBOARD, 50, 90, CONTROL_TYPE_KEYBOARD, 1, 3},
        {CONTROL_TYPE_MOUSE, 50, 85, CONTROL_TYPE_MOUSE, 0, 3},
        {CONTROL_TYPE_NONE, 50, 85, CONTROL_TYPE_NONE, 0, 0},
        {CONTROL_TYPE_NONE, 50, 5, CONTROL_TYPE_KEYBOARD, 0, 2},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "device " << c.device << " at " << c.hx << ", " << c.hy);
        setDefaultControls ();
        enter (c.device);
        // Set for every case, also those that should capture nothing: a capture started by mistake
        // would then show up as KEY_A on the fire row.
        typeAtSecondTurn (KEY_A);
        EXPECT_EQ (click (c.hx, c.hy), SCREEN_NONE);
        EXPECT_EQ (gControlsMenu.viewedDevice, c.deviceAfter);
        EXPECT_EQ (gKeyBindings[CONTROL_FIRE], c.captured ? KEY_A : KEY_Z);
        EXPECT_EQ ((int) sSounds.size (), c.sounds);
        EXPECT_EQ (gControlType, c.device) << "the screen never changes the device in use";
    }
    enter ();
    // "Back to Options" is row 12, whose top is 18 + 16 * 12 = 210; "Set Default" below is row 9,
    // at 162.
    EXPECT_EQ (click (100, 210), SCREEN_OPTIONS);
    EXPECT_EQ (sSounds, (std::vector<int> {9}));
    enter ();
    gKeyBindings[CONTROL_UP] = KEY_Q;
    EXPECT_EQ (click (100, 162), SCREEN_NONE);
    EXPECT_EQ (gKeyBindings[CONTROL_UP], KEY_UP) << "Set Default";
}

TEST_F (ControlsMenuTest, leftAndRightSwitchTheViewedDeviceOnlyOnItsRowAndNeverTheDeviceInUse)
{
    struct Case
    {
        int device;
        int cursor;
        int keyCode;
        int viewedAfter;
    };
    // Enter on the device row acts like Right. From the mouse or from no device, the cases shown
    // lead to the keyboard. On other rows the arrows leave the view alone.
    const Case cases[] = {
        {CONTROL_TYPE_KEYBOARD, -1, KEY_RIGHT, CONTROL_TYPE_JOYSTICK},
        {CONTROL_TYPE_JOYSTICK, -1, KEY_LEFT, CONTROL_TYPE_KEYBOARD},
        {CONTROL_TYPE_MOUSE, -1, KEY_LEFT, CONTROL_TYPE_KEYBOARD},
        {CONTROL_TYPE_NONE, -1, KEY_RIGHT, CONTROL_TYPE_KEYBOARD},
        {CONTROL_TYPE_KEYBOARD, -1, KEY_ENTER, CONTROL_TYPE_JOYSTICK},
        {CONTROL_TYPE_KEYBOARD, 3, KEY_RIGHT, CONTROL_TYPE_KEYBOARD},
        {CONTROL_TYPE_JOYSTICK, 12, KEY_LEFT, CONTROL_TYPE_JOYSTICK},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "device " << c.device << " cursor " << c.cursor);
        enter (c.device);
        gControlsMenu.cursor = c.cursor;
        EXPECT_EQ (press (c.keyCode), SCREEN_NONE);
        EXPECT_EQ (gControlsMenu.viewedDevice, c.viewedAfter);
        EXPECT_EQ (gControlType, c.device);
        EXPECT_EQ (gControlsMenu.cursor, c.cursor);
    }
    // Left held on a binding row waits for its release, also with no device.
    for (int type : {CONTROL_TYPE_NONE, CONTROL_TYPE_MOUSE, CONTROL_TYPE_KEYBOARD})
    {
        SCOPED_TRACE (type);
        enter (type);
        gControlsMenu.cursor = 3;
        // Held by hand and not through press (), so that only the wait's own turn can let it go.
        // One turn counted below proves that the step did wait and ended at the first release.
        key[KEY_LEFT] = 1;
        EXPECT_EQ (stepControlsMenu (), SCREEN_NONE);
        EXPECT_EQ (gInputLeft, 0);
        EXPECT_EQ (key[KEY_LEFT], 0);
        EXPECT_EQ (gTurns, 1);
    }
    // There and back.
    enter (CONTROL_TYPE_KEYBOARD);
    // Two steps to the right from the keyboard come back to it by way of the joystick, so the
    // mouse is not among the devices switched to.
    gControlsMenu.cursor = -1;
    press (KEY_RIGHT);
    press (KEY_RIGHT);
    EXPECT_EQ (gControlsMenu.viewedDevice, CONTROL_TYPE_KEYBOARD);
    EXPECT_EQ (gControlType, CONTROL_TYPE_KEYBOARD);
}

TEST_F (ControlsMenuTest, theArrowKeysMoveTheCursorOverFourteenStopsWhateverTheBindings)
{
    struct Case
    {
        int from, keyCode, to, pointerY;
    };
    // The stops run from -1 to 12 and wrap at both ends. The pointer goes to y 8 + 16 * row with
    // the cursor: row 1 gives 24, row 12 gives 200 and the device row -8.
    const Case cases[] = {
        {0, KEY_DOWN, 1, 24}, {12, KEY_DOWN, -1, -8}, {-1, KEY_UP, 12, 200}, {7, KEY_DOWN, 8, 136},
        {9, KEY_UP, 8, 136},  {0, KEY_UP, -1, -8},
    };
    // Up and Down are bound elsewhere, so the moves below can come only from the arrow keys
    // themselves.
    gKeyBindings[CONTROL_UP] = KEY_W;
    gKeyBindings[CONTROL_DOWN] = KEY_S;
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.from);
        enter ();
        // Has to follow enter (), which puts the cursor back on row 0.
        gControlsMenu.cursor = c.from;
        press (c.keyCode);
        EXPECT_EQ (gControlsMenu.cursor, c.to);
        EXPECT_EQ (sPlacements, 1);
        EXPECT_EQ (sPlacedX, 60 + 2);
        EXPECT_EQ (sPlacedY, c.pointerY);
    }
    enter ();
    press (KEY_S);
    EXPECT_EQ (gControlsMenu.cursor, 1) << "the bound key moves it too";
    // Down stays held over four steps, and the cursor must go from 1 to 2 and no further.
    key[KEY_DOWN] = 1;
    for (int step = 0; step < 4; step++)
        stepControlsMenu ();
    EXPECT_EQ (gControlsMenu.cursor, 2) << "once per press";
    releaseKeys ();
    // Fire on the empty stop does nothing but sound.
    gControlsMenu.cursor = 8;
    EXPECT_EQ (press (KEY_ENTER), SCREEN_NONE);
    // No turn since enter () means that no capture or other wait was started.
    EXPECT_EQ (gTurns, 0);
}

TEST_F (ControlsMenuTest, backEscAndSetDefaultAndEnteringByFire)
{
    enter ();
    EXPECT_EQ (choose (12), SCREEN_OPTIONS);
    EXPECT_EQ (sSounds.back (), 9);
    enter ();
    key[KEY_ESC] = 1;
    EXPECT_EQ (stepControlsMenu (), SCREEN_OPTIONS);
    EXPECT_EQ (sSounds, (std::vector<int> {9}));

    enter ();
    // One binding of each set is changed while the keyboard is viewed, to show that "Set Default"
    // restores both sets and not just the viewed one.
    gKeyBindings[CONTROL_FIRE] = KEY_A;
    gJoyBindings[CONTROL_BOOST] = -3;
    EXPECT_EQ (choose (9), SCREEN_NONE);
    EXPECT_EQ (0, memcmp (gKeyBindings, DEFAULT_KEY_BINDINGS, sizeof gKeyBindings));
    EXPECT_EQ (0, memcmp (gJoyBindings, DEFAULT_JOY_BINDINGS, sizeof gJoyBindings));

    // Entering with fire down places the pointer on row 0, at y 8; without fire the pointer is
    // left where it is.
    for (int fire : {0, 1})
    {
        sPlacements = 0;
        gInputFire = fire;
        gControlsMenu.cursor = 5;
        gControlType = CONTROL_TYPE_MOUSE;
        // Called directly, because enter () clears sPlacements afterwards and would hide the
        // placement being tested.
        enterControlsMenu ();
        EXPECT_EQ (sPlacements, fire);
        if (fire)
            EXPECT_EQ (sPlacedY, 8);
        EXPECT_EQ (gControlsMenu.cursor, 0);
        EXPECT_EQ (gControlsMenu.viewedDevice, CONTROL_TYPE_MOUSE);
    }
}

TEST_F (ControlsMenuTest, calibrateRunsTheCalibrationScreenAndStartsTheMenuMusicWhenNoneIsLoaded)
{
    // Static, so that the lambda below can count without a capture; one with a capture would not
    // convert to the hook's plain function pointer.
    static int streams;
    streams = 0;
    AL_DUH_PLAYER *(*oldStream) (DUH *, int, long, float, long, int) = gStartMusicStreamHook;
    gStartMusicStreamHook = [] (DUH *, int, long, float, long, int) -> AL_DUH_PLAYER * {
        streams++;
        // No player is made, so the test needs no sound output; only the request is counted.
        return nullptr;
    };
    // Music has to be on and audible for the stream to be asked for; it is switched off again at
    // the end.
    gMusicDisabled = 0;
    gMusicVolume = 160;
    enter ();
    // The pad needs no calibration: its screen says so and waits for a key.
    typeAtSecondTurn (KEY_SPACE);
    EXPECT_EQ (choose (10), SCREEN_NONE);
    EXPECT_EQ (textAt (2, 2, 22, 0), "Joystick does not need");
    EXPECT_EQ (streams, 1) << "the menu module was read and its stream asked for";
    EXPECT_EQ (0, memcmp (gKeyBindings, DEFAULT_KEY_BINDINGS, sizeof gKeyBindings));
    EXPECT_EQ (sSounds, (std::vector<int> {6}));
    EXPECT_EQ (item (10), "Calibrate Joystick") << "the page is back in the next frame";
    gMusicDisabled = 1;
    gStartMusicStreamHook = oldStream;
}

// Through both screens: the capture, then "Save Options" and a reload.
TEST_F (ControlsMenuTest, aBindingCapturedHereReachesTheOptionsFileThroughSaveOptions)
{
    enter ();
    typeAtSecondTurn (KEY_A);
    choose (CONTROL_FIRE);
    // Also sets the turn count back to 0. The key capture has used up turns, and the script below
    // waits for turns 1 and 2 exactly.
    enter (CONTROL_TYPE_JOYSTICK);
    gTurnScript = [] (int turn) {
        releaseKeys ();
        // Written at every turn, because releaseKeys () clears the keyboard and mouse but not the
        // pad.
        joy[0].button[2].b = turn == 1 || turn == 2;
    };
    choose (CONTROL_AUTOFIRE);
    // Stops here on a failed capture, since the file checks below would then say nothing about
    // saving.
    ASSERT_EQ (gJoyBindings[CONTROL_AUTOFIRE], 2);
    gTurnScript = [] (int) { releaseKeys (); };

    enterOptionsMenu ();
    gOptionsMenu.cursor = 12;
    key[KEY_ENTER] = 1;
    EXPECT_EQ (stepOptionsMenu (), SCREEN_NONE);
    releaseKeys ();
    const std::string text = mScratch.read (OPTIONS_FILE_NAME);
    // The file is 26 fields of four characters, a bracket and three digits. Field 15 therefore
    // starts at 4 * 14 = 56 and field 25 at 4 * 24 = 96.
    ASSERT_EQ (text.size (), 26u * 4);
    EXPECT_EQ (text.substr (4 * 14, 4), "[001") << "field 15, the fire key";
    EXPECT_EQ (text.substr (4 * 24, 4), "[002") << "the joystick's autofire";

    // The captured bindings are still in memory; without going back to the defaults the last
    // checks would pass even if the reload did nothing.
    setDefaultControls ();
    ASSERT_EQ (loadOptions (), SETTINGS_FILE_READ);
    EXPECT_EQ (gKeyBindings[CONTROL_FIRE], KEY_A);
    EXPECT_EQ (gJoyBindings[CONTROL_AUTOFIRE], 2);
}

}
