/*
 * Samples the keyboard and joystick 0 into the eight control flags, and builds the blocking waits
 * of the menus on top of them. The polls write the flags; the waits loop over waitTurn and then
 * poll again or look at the devices directly, until something is pressed or released. Key codes,
 * buttons and sticks taken from bindings are checked against their tables before they are read, so
 * a binding that names nothing reads as not held. The calibration screen is made of the same waits
 * with text shown between them.
 */
#include "services/input.h"

#include <allegro.h>
#include <cstdio>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/settings.h"
#include "common/startup_state.h"
#include "services/font.h"
#include "services/music.h"
#include "services/presenter.h"

namespace {

// Scancode 0 is left out of every scan, so that 0 can stand for no key.
constexpr int FIRST_SCANCODE = 1;
constexpr int LAST_SCANCODE = KEY_MAX - 1;
constexpr int TURN_SLEEP_MS = 8;
constexpr int X_AXIS = 0;
constexpr int Y_AXIS = 1;

// Indexed by control number, so the order must match the CONTROL_ constants that also index the
// two binding arrays.
int *const controlFlags[CONTROL_COUNT] = {
    &gInputUp, &gInputDown, &gInputLeft, &gInputRight,
    &gInputFire, &gInputShield, &gInputAutofire, &gInputBoost,
};

int libraryKeyPressed ()
{
    return keypressed ();
}

int libraryReadKey ()
{
    return readkey ();
}

void libraryClearKeyBuffer ()
{
    clear_keybuf ();
}

// The sleep keeps a waiting loop from taking a whole processor, and feeding the music here lets it
// play on while a screen blocks.
void sleepAndFeedMusic ()
{
    rest (TURN_SLEEP_MS);
    pollMusic ();
}

// A binding past the key table reads as not held; the stored value is kept.
int keyHeld (int code)
{
    if (code < FIRST_SCANCODE || code > LAST_SCANCODE)
        return 0;
    return key[code] != 0;
}

// k for a boost binding -k that names a key, else 0.
int focusKey (int binding)
{
    // Binding -29 gives key 29. The range is tested before the sign is turned, so the lowest int
    // is never negated.
    return binding < 0 && binding >= -LAST_SCANCODE ? -binding : 0;
}

int lowestHeldScancode ()
{
    for (int code = FIRST_SCANCODE; code <= LAST_SCANCODE; code++)
        if (key[code])
            return code;
    return 0;
}

// The counts the driver gives for joystick 0, limited to its tables; 0 with no joystick.
int stickCount ()
{
    if (num_joysticks < 1 || joy[0].num_sticks < 0)
        return 0;
    return joy[0].num_sticks < MAX_JOYSTICK_STICKS ? joy[0].num_sticks : MAX_JOYSTICK_STICKS;
}

int buttonCount ()
{
    if (num_joysticks < 1 || joy[0].num_buttons < 0)
        return 0;
    return joy[0].num_buttons < MAX_JOYSTICK_BUTTONS ? joy[0].num_buttons : MAX_JOYSTICK_BUTTONS;
}

int buttonHeld (int button)
{
    // Also covers an absent joystick, for which buttonCount is 0.
    if (button < 0 || button >= buttonCount ())
        return 0;
    return joy[0].button[button].b != 0;
}

// d1 is an axis's negative direction, d2 its positive one.
int axisPushed (int stick, int axis, int positive)
{
    if (stick < 0 || stick >= stickCount ())
        return 0;
    const JOYSTICK_STICK_INFO *info = &joy[0].stick[stick];
    // A stick may have a single axis; its missing vertical direction then reads as not pushed.
    if (axis >= info->num_axis)
        return 0;
    return positive ? info->axis[axis].d2 != 0 : info->axis[axis].d1 != 0;
}

int stickPushedAnyWay (int stick)
{
    return axisPushed (stick, X_AXIS, 0) || axisPushed (stick, X_AXIS, 1)
        || axisPushed (stick, Y_AXIS, 0) || axisPushed (stick, Y_AXIS, 1);
}

// A direction control from its joystick binding: button b, or stick k - 1 for -k.
int joyDirection (int control)
{
    int binding = gJoyBindings[control];
    if (binding >= 0)
        return buttonHeld (binding);
    // Binding -1 is stick 0 and -3 is stick 2. Even the lowest int stays in range this way, and
    // axisPushed then rejects the stick number.
    int stick = -1 - binding;
    switch (control)
    {
    case CONTROL_UP:
        return axisPushed (stick, Y_AXIS, 0);
    case CONTROL_DOWN:
        return axisPushed (stick, Y_AXIS, 1);
    case CONTROL_LEFT:
        return axisPushed (stick, X_AXIS, 0);
    default:
        return axisPushed (stick, X_AXIS, 1);
    }
}

// Boost from its joystick binding: button b, or button k for -k, inverted for
// focus. A -k past the buttons gives no boost either way.
int joyBoost (int invertFocus)
{
    int binding = gJoyBindings[CONTROL_BOOST];
    if (binding >= 0)
        return buttonHeld (binding);
    // Without this test a missing button would read as not held and, once inverted, leave boost on
    // for good. The first comparison also keeps the lowest int from being negated.
    if (binding < -MAX_JOYSTICK_BUTTONS || -binding >= buttonCount ())
        return 0;
    int held = buttonHeld (-binding);
    return invertFocus ? !held : held;
}

void readJoystickDirections (int addKeys)
{
    for (int control = CONTROL_UP; control <= CONTROL_RIGHT; control++)
    {
        *controlFlags[control] = joyDirection (control);
        if (addKeys && keyHeld (gKeyBindings[control]))
            *controlFlags[control] = 1;
    }
}

// A negative binding for these names no button and reads as not held.
void readJoystickButtons ()
{
    gInputFire = buttonHeld (gJoyBindings[CONTROL_FIRE]);
    gInputShield = buttonHeld (gJoyBindings[CONTROL_SHIELD]);
    gInputAutofire = buttonHeld (gJoyBindings[CONTROL_AUTOFIRE]);
}

// Takes fire from the flag of the last poll, so a loop on this must poll again each turn or a set
// flag would never clear.
int confirmHeld ()
{
    return keyHeld (KEY_ESC) || keyHeld (KEY_ENTER) || gInputFire || keyHeld (KEY_Z)
        || (mouse_b & 1) || buttonHeld (0);
}

// The code must be a valid index of key[]. Allegro updates that table in the background, so the
// loop needs no poll.
void waitKeyRelease (int code)
{
    while (key[code])
        waitTurn ();
}

void showCalibrationText (const char *first, const char *second)
{
    clear_to_color (gBackBuffer, 0);
    drawText (gBackBuffer, first, 2, 2, 0);
    if (second)
        drawText (gBackBuffer, second, 2, 10, 0);
    presentFrame ();
}

// Waits for release first: the press that led to the failed step would otherwise dismiss the
// message at once. Returns 1, which runJoystickCalibration passes on.
int failCalibration ()
{
    showCalibrationText ("Error calibrating!", nullptr);
    waitConfirmRelease ();
    waitAnyInput ();
    gClearKeyBufferHook ();
    return 1;
}

}

void (*gWaitTurnHook) () = sleepAndFeedMusic;
int (*gKeyPressedHook) () = libraryKeyPressed;
int (*gReadKeyHook) () = libraryReadKey;
void (*gClearKeyBufferHook) () = libraryClearKeyBuffer;

void waitTurn ()
{
    gWaitTurnHook ();
}

void pollInput ()
{
    // Every control type reads joystick button 0 in the fire fall-back below,
    // so the joystick is refreshed in every type: a state left from an
    // earlier poll would otherwise hold fire for good and hang the waits.
    poll_joystick ();
    if (gControlType == CONTROL_TYPE_KEYBOARD)
    {
        // Stops before boost, the one control whose negative binding has a meaning of its own.
        for (int control = CONTROL_UP; control < CONTROL_BOOST; control++)
            *controlFlags[control] = keyHeld (gKeyBindings[control]);
        int binding = gKeyBindings[CONTROL_BOOST];
        if (binding >= 0)
            gInputBoost = keyHeld (binding);
        else
        {
            int focus = focusKey (binding);
            // A focus key works the other way round: boost is on until the key is held. A binding
            // that names no key gives no boost.
            gInputBoost = focus && !keyHeld (focus);
        }
    }
    else if (gControlType == CONTROL_TYPE_JOYSTICK)
    {
        readJoystickDirections (0);
        readJoystickButtons ();
        gInputBoost = joyBoost (1);
        // Keys can only add to what the joystick set, never clear it. A negative boost binding
        // reads as not held here, so focus keys have no effect in this mode.
        for (int control = 0; control < CONTROL_COUNT; control++)
            if (keyHeld (gKeyBindings[control]))
                *controlFlags[control] = 1;
    }
    // Runs last, so the device reads above cannot overwrite it.
    if (!gInputFire)
        gInputFire = keyHeld (KEY_ENTER) || keyHeld (KEY_Z) || buttonHeld (0);
}

void pollBoundInput ()
{
    if (gControlType == CONTROL_TYPE_KEYBOARD)
    {
        for (int control = CONTROL_UP; control < CONTROL_BOOST; control++)
            *controlFlags[control] = keyHeld (gKeyBindings[control]);
        int binding = gKeyBindings[CONTROL_BOOST];
        // Bindings 29 and -29 act alike here: boost is on while key 29 is held.
        gInputBoost = keyHeld (binding >= 0 ? binding : focusKey (binding));
    }
    else if (gControlType == CONTROL_TYPE_JOYSTICK)
    {
        poll_joystick ();
        readJoystickDirections (1);
        readJoystickButtons ();
        gInputBoost = joyBoost (0);
        if (!gInputFire)
            gInputFire = buttonHeld (0);
    }
}

// Swaps the global control type for the length of one poll and puts it back, so the player's
// setting survives.
void pollInputAsKeyboard ()
{
    const int controlType = gControlType;
    if (controlType == CONTROL_TYPE_MOUSE || controlType == CONTROL_TYPE_NONE)
        gControlType = CONTROL_TYPE_KEYBOARD;
    pollInput ();
    gControlType = controlType;
}

int typesCharacter (int code)
{
    // The ranges rely on the order of Allegro's scancodes: function keys, ESC, backspace, tab and
    // ENTER fall in the gaps between them.
    return (code >= KEY_A && code <= KEY_9_PAD) || (code >= KEY_TILDE && code <= KEY_EQUALS)
        || (code >= KEY_OPENBRACE && code <= KEY_CLOSEBRACE) || (code >= KEY_COLON && code <= KEY_SPACE)
        || (code >= KEY_SLASH_PAD && code <= KEY_PLUS_PAD) || code == KEY_ABNT_C1 || code == KEY_YEN
        || code == KEY_AT || code == KEY_CIRCUMFLEX || code == KEY_COLON2 || code == KEY_EQUALS_PAD
        || code == KEY_BACKQUOTE || code == KEY_SEMICOLON;
}

void waitConfirmRelease ()
{
    while (confirmHeld ())
    {
        waitTurn ();
        // Refreshes gInputFire, which confirmHeld reads.
        pollInputAsKeyboard ();
    }
}

void waitDirectionRelease ()
{
    while (gInputUp || gInputDown || gInputLeft || gInputRight)
    {
        waitTurn ();
        pollInputAsKeyboard ();
    }
}

// A key already held at entry counts as the press, so callers that need a new one call
// waitConfirmRelease first.
void waitAnyInput ()
{
    for (;;)
    {
        waitTurn ();
        int code = lowestHeldScancode ();
        if (code)
        {
            // The key path waits for this key alone, while fire, mouse and joystick presses go on
            // to the full release wait below.
            waitKeyRelease (code);
            return;
        }
        pollInputAsKeyboard ();
        if (gInputFire || (mouse_b & 1) || buttonHeld (0))
            break;
    }
    waitConfirmRelease ();
}

// With several keys down the lowest code wins, and only that key's release is awaited.
int waitKeyScancode ()
{
    int code;
    do
    {
        waitTurn ();
        code = lowestHeldScancode ();
    } while (!code);
    waitKeyRelease (code);
    return code;
}

int waitJoystickControl ()
{
    if (num_joysticks < 1)
        return JOY_CONTROL_UNCHANGED;
    // Controls already active at entry (the press that opened the row) are not taken.
    const int sticks = stickCount ();
    const int buttons = buttonCount ();
    int stickNoted[MAX_JOYSTICK_STICKS];
    int buttonNoted[MAX_JOYSTICK_BUTTONS];
    // These notes are never updated, so a control active at entry stays out for the whole wait,
    // even after it is released.
    for (int stick = 0; stick < sticks; stick++)
        stickNoted[stick] = stickPushedAnyWay (stick);
    for (int button = 0; button < buttons; button++)
        buttonNoted[button] = buttonHeld (button);
    for (;;)
    {
        if (keyHeld (KEY_ESC))
            return JOY_CONTROL_UNCHANGED;
        waitTurn ();
        poll_joystick ();
        for (int stick = 0; stick < sticks; stick++)
        {
            if (stickNoted[stick] || !stickPushedAnyWay (stick))
                continue;
            // Returning only after release keeps the same push from acting on the next screen. The
            // joystick needs a poll each turn, or its state would never change.
            while (stickPushedAnyWay (stick))
            {
                waitTurn ();
                poll_joystick ();
            }
            // The form joyDirection decodes: stick 0 becomes -1 and stick 2 becomes -3. Sticks are
            // looked at before buttons, so a stick wins when both are used in one turn.
            return -1 - stick;
        }
        for (int button = 0; button < buttons; button++)
        {
            if (buttonNoted[button] || !buttonHeld (button))
                continue;
            while (buttonHeld (button))
            {
                waitTurn ();
                poll_joystick ();
            }
            return button;
        }
    }
}

int initJoystick (int type)
{
    if (!gNoJoystick)
    {
        // Allegro's install_joystick does nothing while a driver is installed, so the old one goes
        // first for the new type to take effect.
        remove_joystick ();
        // A failed installation is silent: the joystick then reads as not held.
        if (install_joystick (type) == 0)
            gClearKeyBufferHook ();
    }
    // Set whether or not the installation worked; a caller that wants the joystick must choose it
    // afterwards.
    gControlType = CONTROL_TYPE_KEYBOARD;
    return 0;
}

int runJoystickCalibration ()
{
    clear_to_color (gBackBuffer, 0);
    // The press that opened this screen must be up, or it would count as the answer to the first
    // prompt.
    waitConfirmRelease ();
    if (!(joy[0].flags & JOYFLAG_CALIBRATE))
    {
        showCalibrationText ("Joystick does not need", "to be calibrated.");
        waitAnyInput ();
        waitConfirmRelease ();
        return 0;
    }
    // Each pass does one step of the driver's calibration; the driver drops the flag when no step
    // is left.
    while (joy[0].flags & JOYFLAG_CALIBRATE)
    {
        // A driver that names no step cannot be calibrated.
        const char *step = calibrate_joystick_name (0);
        if (!step)
            return failCalibration ();
        char line[64];
        snprintf (line, sizeof line, "%s,", step);
        showCalibrationText (line, "and press fire.");
        // Comes before calibrate_joystick, which samples the stick as it stands: the player
        // positions it first and then confirms.
        waitAnyInput ();
        if (calibrate_joystick (0) != 0)
            return failCalibration ();
        waitConfirmRelease ();
    }
    showCalibrationText ("Joystick calibrated!", nullptr);
    waitAnyInput ();
    waitConfirmRelease ();
    // Drops keys pressed to get through the prompts, so that a later text entry does not read them
    // as typing.
    gClearKeyBufferHook ();
    return 0;
}
