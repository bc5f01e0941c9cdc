// The two polls over control type and binding kind, the bad bindings and the
// joystick set-up.
#include <allegro.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "common/controls.h"
#include "common/settings.h"
#include "common/startup_state.h"
#include "services/input.h"
#include "tests/services/input_devices.h"

namespace {

// Control numbers are used as array indexes, so -1 cannot be mistaken for a control to rebind.
constexpr int NO_OVERRIDE = -1;

// Rows fill this by position and may stop after expected. A row that changes only a joystick
// binding still has to write NO_OVERRIDE, 0 for the key pair in front of it.
struct PollCase
{
    const char *what;
    int controlType;
    std::vector<int> keysHeld;
    std::vector<int> buttonsHeld;                   // buttons of joystick 0, 0 to 31
    std::vector<std::pair<int, StickWay>> sticks;   // stick index 0 to 4, direction
    std::string expected;                           // up down left right fire shield autofire boost
    int keyControl = NO_OVERRIDE;                   // a key binding changed from the default
    int keyBinding = 0;
    // As the cases show, a binding of 0 or more is a button number. On a direction a negative
    // value is -1 - stick, so -2 is stick 1; on boost it is the button negated, so -3 is button 3
    // used as focus.
    int joyControl = NO_OVERRIDE;                   // a joystick binding changed from the default
    int joyBinding = 0;
    int joysticks = 1;
};

class PollTest : public InputDevicesTest
{
protected:
    // Expects a fresh SetUp: it only adds to the default state, changing at most one key binding
    // and one joystick binding.
    void arrange (const PollCase &c)
    {
        gControlType = c.controlType;
        num_joysticks = c.joysticks;
        if (c.keyControl != NO_OVERRIDE)
            gKeyBindings[c.keyControl] = c.keyBinding;
        if (c.joyControl != NO_OVERRIDE)
            gJoyBindings[c.joyControl] = c.joyBinding;
        for (int code : c.keysHeld)
            press (code);
        // The button number is not checked against num_buttons, so a case can hold button 4 or 31
        // on the four-button pad.
        for (int button : c.buttonsHeld)
            setButton (button, 1);
        for (const auto &[stick, way] : c.sticks)
            pushStick (stick, way, 1);
        // Flags left from an earlier poll must not survive this one.
        setFlags ("11111111");
    }

    // Taking the poll as a pointer lets pollInput and pollBoundInput run through the same kind of
    // table.
    void runCases (const std::vector<PollCase> &cases, void (*poll) ())
    {
        for (const PollCase &c : cases)
        {
            // The test framework has already run SetUp once. Restoring first keeps the next SetUp
            // from saving the previous case's state as the original. The state of the last case is
            // undone by the framework's own TearDown, and until then it is still in place for code
            // after runCases.
            TearDown ();
            SetUp ();
            arrange (c);
            poll ();
            // EXPECT rather than ASSERT, so that one failing row does not hide the rows after it.
            EXPECT_EQ (flags (), c.expected) << c.what;
        }
    }
};

constexpr int KB = CONTROL_TYPE_KEYBOARD;
constexpr int JS = CONTROL_TYPE_JOYSTICK;

// A joystick driver that only counts polls and can change the state it polls.
int gFakePolls;
// Run inside the fake poll, it stands for the hardware changing. Null means the poll only counts.
// It is a global, so a test that sets it clears it again at its end.
void (*gFakePollEffect) ();

int fakePoll ()
{
    gFakePolls++;
    if (gFakePollEffect)
        gFakePollEffect ();
    return 0;
}

// The remaining members are zero, so the result is fit only for polling, not for installing
// through the library. It is returned by value: the caller keeps it alive while joystick_driver
// points to it.
JOYSTICK_DRIVER makeFakeDriver ()
{
    JOYSTICK_DRIVER driver = {};
    driver.name = "fake";
    driver.poll = fakePoll;
    return driver;
}

}

// A negative boost binding names a focus key: -22 watches key 22, which is V, and gives boost
// while that key is up. The rebinding pair shows that the new key works and that the old one stops
// working.
TEST_F (PollTest, keyboardFlagsFollowTheirBoundKeysAndFocusInvertsBoost)
{
    runCases ({
        {"nothing held", KB, {}, {}, {}, "00000000"},
        {"up key", KB, {KEY_UP}, {}, {}, "10000000"},
        {"every default key", KB, {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_Z, KEY_X, KEY_C, KEY_V}, {}, {},
         "11111111"},
        {"rebound shield", KB, {KEY_S}, {}, {}, "00000100", CONTROL_SHIELD, KEY_S},
        {"old shield key after rebinding", KB, {KEY_X}, {}, {}, "00000000", CONTROL_SHIELD, KEY_S},
        {"focus -22 with V up", KB, {}, {}, {}, "00000001", CONTROL_BOOST, -22},
        {"focus -22 with V held", KB, {KEY_V}, {}, {}, "00000000", CONTROL_BOOST, -22},
        {"the stick is not read", KB, {}, {}, {{0, STICK_UP}, {0, STICK_LEFT}}, "00000000"},
        {"a button other than 0 is not read", KB, {}, {1, 2, 3}, {}, "00000000"},
    }, pollInput);
}

// Key 126 is the last one in the table and 0 counts as no key, even though the cases set key[0]. A
// focus key out of range must give no boost, although a plain "not held, so inverted" would turn
// it on. With left on -3 and C held, only autofire (C by default) is set, so the minus sign is not
// dropped for directions. INT_MIN is there because it cannot be negated in an int.
TEST_F (PollTest, keyboardBindingsOutsideTheKeyTableReadAsNotHeld)
{
    runCases ({
        {"key 0", KB, {0}, {}, {}, "00000000", CONTROL_UP, 0},
        {"key 127", KB, {}, {}, {}, "00000000", CONTROL_UP, 127},
        {"key 500", KB, {}, {}, {}, "00000000", CONTROL_DOWN, 500},
        {"key -3 on a direction", KB, {KEY_C}, {}, {}, "00000010", CONTROL_LEFT, -3},
        {"key INT_MIN", KB, {}, {}, {}, "00000000", CONTROL_SHIELD, INT_MIN},
        {"focus -127 gives no boost", KB, {}, {}, {}, "00000000", CONTROL_BOOST, -127},
        {"focus -500 gives no boost", KB, {}, {}, {}, "00000000", CONTROL_BOOST, -500},
        {"focus INT_MIN gives no boost", KB, {}, {}, {}, "00000000", CONTROL_BOOST, INT_MIN},
        {"focus -126 is the last key", KB, {}, {}, {}, "00000001", CONTROL_BOOST, -126},
        {"boost on key 0", KB, {0}, {}, {}, "00000000", CONTROL_BOOST, 0},
    }, pollInput);
}

// In joystick mode the bound keys are added to the pad, but a focus key binding is not: -22 with V
// up gives nothing, while the pad's own focus on -3 does. The same number means different things
// by control: -1 on a direction would be stick 0, but on fire it names nothing, so stick 0 up and
// button 1 give only up and shield. With no joystick, what joy[0] holds is ignored.
TEST_F (PollTest, joystickFlagsFollowSticksAndButtonsAndAddTheKeys)
{
    runCases ({
        {"nothing held", JS, {}, {}, {}, "00000000"},
        {"stick 0 up", JS, {}, {}, {{0, STICK_UP}}, "10000000"},
        {"stick 0 down", JS, {}, {}, {{0, STICK_DOWN}}, "01000000"},
        {"stick 0 left", JS, {}, {}, {{0, STICK_LEFT}}, "00100000"},
        {"stick 0 right", JS, {}, {}, {{0, STICK_RIGHT}}, "00010000"},
        {"stick 0 up and the up key", JS, {KEY_UP}, {}, {{0, STICK_UP}}, "10000000"},
        {"up on stick 1 ignores stick 0", JS, {}, {}, {{0, STICK_UP}}, "00000000", NO_OVERRIDE, 0, CONTROL_UP, -2},
        {"up on stick 1", JS, {}, {}, {{1, STICK_UP}}, "10000000", NO_OVERRIDE, 0, CONTROL_UP, -2},
        {"up on button 2 (also autofire)", JS, {}, {2}, {}, "10000010", NO_OVERRIDE, 0, CONTROL_UP, 2},
        {"buttons 0 to 3", JS, {}, {0, 1, 2, 3}, {}, "00001111"},
        {"shield button only", JS, {}, {1}, {}, "00000100"},
        {"keys added: shield", JS, {KEY_X}, {}, {}, "00000100"},
        {"keys added: boost", JS, {KEY_V}, {}, {}, "00000001"},
        {"keys added: every direction", JS, {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}, {}, {}, "11110000"},
        {"a boost key binding -22 adds nothing", JS, {}, {}, {}, "00000000", CONTROL_BOOST, -22},
        {"a boost key binding 0 adds nothing", JS, {0}, {}, {}, "00000000", CONTROL_BOOST, 0},
        {"focus -3 with button 3 up", JS, {}, {}, {}, "00000001", NO_OVERRIDE, 0, CONTROL_BOOST, -3},
        {"focus -3 with button 3 held", JS, {}, {3}, {}, "00000000", NO_OVERRIDE, 0, CONTROL_BOOST, -3},
        {"a negative fire binding names no button", JS, {}, {1}, {{0, STICK_UP}}, "10000100", CONTROL_FIRE, KEY_A,
         CONTROL_FIRE, -1},
        {"no joystick: only the keys", JS, {KEY_DOWN}, {0, 1, 2, 3}, {{0, STICK_UP}}, "01000000", NO_OVERRIDE, 0,
         NO_OVERRIDE, 0, 0},
    }, pollInput);
}

// Buttons 4 and 31 and sticks 2 and 4 are really set in joy[0], so a check against the table size
// alone would read them as held. The limit has to be the count the pad reports. For focus, a
// button past the count must not pass for one that is up, or boost would stay on.
TEST_F (PollTest, joystickBindingsPastTheJoystickReadAsNotHeld)
{
    // The pad has 2 sticks and 4 buttons; the driver tables hold 5 and 32.
    runCases ({
        {"fire on button 4 (the count)", JS, {}, {4}, {}, "00000000", CONTROL_FIRE, KEY_A, CONTROL_FIRE, 4},
        {"fire on button 31", JS, {}, {31}, {}, "00000000", CONTROL_FIRE, KEY_A, CONTROL_FIRE, 31},
        {"fire on button 500", JS, {}, {}, {}, "00000000", CONTROL_FIRE, KEY_A, CONTROL_FIRE, 500},
        {"shield on button 4", JS, {}, {4}, {}, "00000000", NO_OVERRIDE, 0, CONTROL_SHIELD, 4},
        {"up on stick 2 (the count)", JS, {}, {}, {{2, STICK_UP}}, "00000000", NO_OVERRIDE, 0, CONTROL_UP, -3},
        {"up on stick 4", JS, {}, {}, {{4, STICK_UP}}, "00000000", NO_OVERRIDE, 0, CONTROL_UP, -5},
        {"up on stick 99", JS, {}, {}, {}, "00000000", NO_OVERRIDE, 0, CONTROL_UP, -100},
        {"up on stick INT_MIN", JS, {}, {}, {}, "00000000", NO_OVERRIDE, 0, CONTROL_UP, INT_MIN},
        {"focus -4 (the count) gives no boost", JS, {}, {}, {}, "00000000", NO_OVERRIDE, 0, CONTROL_BOOST, -4},
        {"focus -40 gives no boost", JS, {}, {}, {}, "00000000", NO_OVERRIDE, 0, CONTROL_BOOST, -40},
        {"focus INT_MIN gives no boost", JS, {}, {}, {}, "00000000", NO_OVERRIDE, 0, CONTROL_BOOST, INT_MIN},
        {"focus without a joystick gives no boost", JS, {}, {}, {}, "00000000", NO_OVERRIDE, 0, CONTROL_BOOST, -3,
         0},
    }, pollInput);
}

// Fire is bound to A, or to A and button 2, and neither is held, so a set flag can only come from
// the fall-back. The row without a joystick shows that button 0 counts only when a joystick is
// present.
TEST_F (PollTest, fireFallsBackToEnterThenZThenJoystickButtonZero)
{
    runCases ({
        {"keyboard, fire on A, ENTER", KB, {KEY_ENTER}, {}, {}, "00001000", CONTROL_FIRE, KEY_A},
        {"keyboard, fire on A, Z", KB, {KEY_Z}, {}, {}, "00001000", CONTROL_FIRE, KEY_A},
        {"keyboard, fire on A, button 0", KB, {}, {0}, {}, "00001000", CONTROL_FIRE, KEY_A},
        {"keyboard, button 0 without a joystick", KB, {}, {0}, {}, "00000000", NO_OVERRIDE, 0, NO_OVERRIDE, 0, 0},
        {"joystick, fire on button 2, only Z", JS, {KEY_Z}, {}, {}, "00001000", CONTROL_FIRE, KEY_A, CONTROL_FIRE,
         2},
        {"joystick, fire on button 2, ENTER", JS, {KEY_ENTER}, {}, {}, "00001000", CONTROL_FIRE, KEY_A,
         CONTROL_FIRE, 2},
        {"joystick, fire on button 2, button 0", JS, {}, {0}, {}, "00001000", CONTROL_FIRE, KEY_A, CONTROL_FIRE, 2},
    }, pollInput);

    // A pad without buttons has no button 0.
    gControlType = CONTROL_TYPE_JOYSTICK;
    // The bindings repeat those of the last case above, which left gInputFire at 1, so a 0 below
    // has to be written by this poll.
    gJoyBindings[CONTROL_FIRE] = 2;
    gKeyBindings[CONTROL_FIRE] = KEY_A;
    // The button stays marked as held in the table; only the count says that it does not exist.
    joy[0].num_buttons = 0;
    setButton (0, 1);
    pollInput ();
    EXPECT_EQ (gInputFire, 0);
}

// The up key is held but its flag stays 0, and down and autofire keep the values set by hand:
// these types skip the bound controls. ENTER then changes the fire flag alone, 01000010 to
// 01001010.
TEST_F (PollTest, otherControlTypesKeepTheFlagsButFireStillFallsBack)
{
    for (int type : {CONTROL_TYPE_NONE, CONTROL_TYPE_MOUSE})
    {
        gControlType = type;
        press (KEY_UP);
        setFlags ("01000010");
        pollInput ();
        EXPECT_EQ (flags (), "01000010") << type;
        press (KEY_ENTER);
        pollInput ();
        EXPECT_EQ (flags (), "01001010") << type;
        // Both keys have to be up again, or ENTER would raise fire in the first poll of the next
        // type.
        release (KEY_ENTER);
        release (KEY_UP);
    }
}

// The focus rows are the reverse of those for pollInput: here -22 with V held gives boost and V up
// gives none. An out of range focus key therefore needs no special result, since not held already
// means no boost.
TEST_F (PollTest, boundPollTakesFocusUninvertedAndHasNoKeyFallBack)
{
    runCases ({
        {"every default key", KB, {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_Z, KEY_X, KEY_C, KEY_V}, {}, {},
         "11111111"},
        {"focus -22 with V held", KB, {KEY_V}, {}, {}, "00000001", CONTROL_BOOST, -22},
        {"focus -22 with V up", KB, {}, {}, {}, "00000000", CONTROL_BOOST, -22},
        {"ENTER is no fire", KB, {KEY_ENTER}, {}, {}, "00000000"},
        {"Z is no fire when fire is on A", KB, {KEY_Z}, {}, {}, "00000000", CONTROL_FIRE, KEY_A},
        {"button 0 is no fire for the keyboard", KB, {}, {0}, {}, "00000000", CONTROL_FIRE, KEY_A},
        {"key 127", KB, {}, {}, {}, "00000000", CONTROL_UP, 127},
        {"key -3 on a direction", KB, {KEY_C}, {}, {}, "00000010", CONTROL_UP, -3},
        {"focus -127", KB, {}, {}, {}, "00000000", CONTROL_BOOST, -127},
        {"focus INT_MIN", KB, {}, {}, {}, "00000000", CONTROL_BOOST, INT_MIN},
    }, pollBoundInput);
}

// Z, X, C and V add nothing here, unlike in pollInput, while the arrow keys still join the stick.
// Button 0 fires even when fire is bound to button 2, so on the joystick that fall-back remains,
// though ENTER and Z do not fire.
TEST_F (PollTest, boundPollOnTheJoystickAddsKeysToTheDirectionsOnly)
{
    runCases ({
        {"stick 0 up and the left key", JS, {KEY_LEFT}, {}, {{0, STICK_UP}}, "10100000"},
        {"the fire, shield, autofire and boost keys", JS, {KEY_Z, KEY_X, KEY_C, KEY_V}, {}, {}, "00000000"},
        {"ENTER is no fire", JS, {KEY_ENTER}, {}, {}, "00000000"},
        {"buttons 0 to 3", JS, {}, {0, 1, 2, 3}, {}, "00001111"},
        {"fire on button 2, button 0", JS, {}, {0}, {}, "00001000", NO_OVERRIDE, 0, CONTROL_FIRE, 2},
        {"focus -3 with button 3 held", JS, {}, {3}, {}, "00000001", NO_OVERRIDE, 0, CONTROL_BOOST, -3},
        {"focus -3 with button 3 up", JS, {}, {}, {}, "00000000", NO_OVERRIDE, 0, CONTROL_BOOST, -3},
        {"focus -4 (the count)", JS, {}, {}, {}, "00000000", NO_OVERRIDE, 0, CONTROL_BOOST, -4},
        {"up on stick 2 (the count)", JS, {}, {}, {{2, STICK_UP}}, "00000000", NO_OVERRIDE, 0, CONTROL_UP, -3},
        {"fire on button 4 (the count)", JS, {}, {4}, {}, "00000000", NO_OVERRIDE, 0, CONTROL_FIRE, 4},
        {"no joystick: the direction keys", JS, {KEY_UP, KEY_Z}, {0}, {}, "10000000", NO_OVERRIDE, 0, NO_OVERRIDE,
         0, 0},
    }, pollBoundInput);
}

// Up, ENTER and button 0 are held together, so neither a bound control nor any of the fire
// fall-backs may touch the flags.
TEST_F (PollTest, boundPollOfOtherControlTypesChangesNothing)
{
    for (int type : {CONTROL_TYPE_NONE, CONTROL_TYPE_MOUSE})
    {
        gControlType = type;
        press (KEY_UP);
        press (KEY_ENTER);
        setButton (0, 1);
        setFlags ("00100001");
        pollBoundInput ();
        EXPECT_EQ (flags (), "00100001") << type;
    }
}

// The effect changes joy[0] during the poll. A function that read the state first and polled
// afterwards would give 00000000 in the first half.
TEST_F (PollTest, joystickPollsReadTheStateTheDriverJustPolled)
{
    JOYSTICK_DRIVER driver = makeFakeDriver ();
    // The driver is a local, and TearDown puts the saved pointer back once the test body has
    // ended.
    joystick_driver = &driver;
    // The counter is shared by the tests that use the fake driver, so each starts it from 0.
    gFakePolls = 0;
    gFakePollEffect = [] { joy[0].stick[0].axis[0].d2 = 1; };
    gControlType = CONTROL_TYPE_JOYSTICK;
    pollInput ();
    EXPECT_EQ (gFakePolls, 1);
    EXPECT_EQ (flags (), "00010000");

    // Letting the stick go and pressing button 1 in one step shows that the second poll drops the
    // old direction as well as picking up shield.
    gFakePollEffect = [] { joy[0].stick[0].axis[0].d2 = 0; joy[0].button[1].b = 1; };
    pollBoundInput ();
    EXPECT_EQ (gFakePolls, 2);
    EXPECT_EQ (flags (), "00000100");
    gFakePollEffect = nullptr;
}

// Joystick button 0 feeds the fire fall-back for every control type, so the
// keyboard poll refreshes it too: a press left from joystick play releases.
TEST_F (PollTest, keyboardPollRefreshesTheJoystickForTheFireFallBack)
{
    JOYSTICK_DRIVER driver = makeFakeDriver ();
    joystick_driver = &driver;
    // Held before the poll and released by it, so fire is 0 only if the driver is polled before
    // the fall-back looks at button 0.
    setButton (0, 1);
    gFakePolls = 0;
    gFakePollEffect = [] { joy[0].button[0].b = 0; };
    gControlType = CONTROL_TYPE_KEYBOARD;
    pollInput ();
    EXPECT_EQ (gFakePolls, 1);
    EXPECT_EQ (gInputFire, 0);
    gFakePollEffect = nullptr;
}

TEST_F (PollTest, initJoystickSetsTheKeyboardTypeAndHonoursNoJoy)
{
    // The fixture does not save gNoJoystick, so the test has to restore it itself.
    const int savedNoJoystick = gNoJoystick;
    gNoJoystick = 1;
    gControlType = CONTROL_TYPE_JOYSTICK;
    EXPECT_EQ (initJoystick (JOY_TYPE_AUTODETECT), 0);
    EXPECT_EQ (gControlType, CONTROL_TYPE_KEYBOARD);
    // SetUp left the driver null, so it is still null only if no driver was installed.
    EXPECT_EQ (joystick_driver, nullptr);

    // The library's own detection under the headless system finds no joystick.
    gNoJoystick = 0;
    // Set to another type again, so that the second call has to write the keyboard type itself.
    gControlType = CONTROL_TYPE_MOUSE;
    EXPECT_EQ (initJoystick (JOY_TYPE_AUTODETECT), 0);
    EXPECT_EQ (gControlType, CONTROL_TYPE_KEYBOARD);
    EXPECT_EQ (num_joysticks, 0);
    // Undoes the library's installation before TearDown writes the saved driver pointer and
    // joystick count back.
    remove_joystick ();
    gNoJoystick = savedNoJoystick;
}
