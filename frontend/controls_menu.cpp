/*
 * Shows the bindings of the keyboard or joystick and lets the player change them. runControlsMenu
 * sets up the page, then hands a step and a draw function to the screen loop. The step takes fire
 * or a click to chooseRow, which acts at once or names a binding row, and that row is captured at
 * the end of the same step. The page state lives in gControlsMenu, while edits go straight into
 * gKeyBindings and gJoyBindings. The sign of the CONTROL_BOOST binding carries a setting of its
 * own: negative means Focus, otherwise Speed Boost.
 */
#include "frontend/controls_menu.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/settings.h"
#include "common/stage.h"
#include "frontend/options_menu.h"
#include "frontend/return_router.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_pictures.h"
#include "frontend/screen_style.h"
#include "services/font.h"
#include "services/input.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/settings_files.h"
#include "services/sound.h"
#include "services/startup.h"
#include "services/ticks.h"

// enterControlsMenu fills this before the loop starts. The step then changes it, and drawing just
// reads it.
ControlsMenuState gControlsMenu;

namespace {

constexpr int ROW_PITCH = 16;
constexpr int LABEL_X = 12;
constexpr int VALUE_X = 144;
constexpr int PROMPT_X = 206;
constexpr int POINTER_X = 2;
constexpr int FIRST_ROW_Y = 18;      // binding 0; the device row is one pitch above
constexpr int CLICK_LAST_X = 202;
constexpr int CLICK_BAND_ROWS = 8;   // a band's rows below its first
constexpr int DIRECTION_ROWS = 4;    // bindings 0 to 3 may name a stick
// formatBinding cuts its text to this size, so a buffer passed to it must be at least this long.
constexpr int VALUE_TEXT_SIZE = 40;

// Indexed by key code: the letters, the digits, then the rest of the library's key list.
const char *const KEY_NAMES[] = {
    nullptr, "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "0 KEYPAD", "1 KEYPAD", "2 KEYPAD", "3 KEYPAD", "4 KEYPAD", "5 KEYPAD", "6 KEYPAD", "7 KEYPAD", "8 KEYPAD",
    "9 KEYPAD", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "ESC",
    "TILDE", "MINUS", "EQUALS", "BACKSPACE", "TAB", "OPENBRACE", "CLOSEBRACE", "ENTER", "COLON", "QUOTE",
    "BACKSLASH", "BACKSLASH2", "COMMA", "STOP", "SLASH", "SPACE BAR", "INSERT", "DEL", "HOME", "END", "PGUP",
    "PGDN", "LEFT", "RIGHT", "UP", "DOWN", "KEY_SLASH_PAD", "KEY_ASTERISK", "KEY_MINUS_PAD", "KEY_PLUS_PAD",
    "KEY_DEL_PAD", "KEY_ENTER_PAD", "KEY_PRTSCR", "KEY_PAUSE", "ABNT_C1", "YEN", "KANA", "CONVERT",
    "NOCONVERT", "AT", "CIRCUMFLEX", "COLON 2", "KANJI", "EQUALS_PAD", "BACKQUOTE", "SEMICOLON", "COMMAND",
    "UNKNOWN1", "UNKNOWN2", "UNKNOWN3", "UNKNOWN4", "UNKNOWN5", "UNKNOWN6", "UNKNOWN7", "UNKNOWN8",
    "LEFT SHIFT", "RIGHT SHIFT", "LEFT CTRL", "RIGHT CTRL", "LEFT ALT", "RIGHT ALT", "LEFT WINDOWS",
    "RIGHT WINDOWS", "MENU", "SCROLL LOCK", "NUMLOCK", "CAPSLOCK",
};
constexpr int KEY_NAME_COUNT = (int) (sizeof KEY_NAMES / sizeof KEY_NAMES[0]);
// This catches a missing or extra name, but not two names in the wrong order.
static_assert (KEY_NAME_COUNT == KEY_MAX, "one name per key code below KEY_MAX");

// The last label is null because drawPage picks "Focus" or "Speed Boost" for that row itself.
const char *const BINDING_LABELS[CONTROL_COUNT] = {"Up", "Down", "Left", "Right", "Fire", "Reflect Shield", "Autofire", nullptr};
const char *const STICK_WAYS[DIRECTION_ROWS] = {"UP", "DOWN", "LEFT", "RIGHT"};

// Row 0 gives 18 and row 1 gives 34; the device row, -1, gives 2.
int rowY (int row)
{
    return FIRST_ROW_Y + ROW_PITCH * row;
}

// The hot spot lies on the row's text.
void placeCursorPointer (int row)
{
    placePointer (POINTER_X, ROW_PITCH * row + 8);
}

// Devices 1 and 3 show and capture the keys, 2 the joystick; 0 shows the keys.
int viewsJoystick ()
{
    return gControlsMenu.viewedDevice == CONTROL_TYPE_JOYSTICK;
}

// Any device but the joystick falls back to the keys, so there is always a table to show.
const int *viewedBindings ()
{
    return viewsJoystick () ? gJoyBindings : gKeyBindings;
}

// Whatever is not the keyboard goes to the keyboard, so a page opened on the mouse or on no device
// shows the keyboard first. gControlType is left as it is.
void switchViewedDevice ()
{
    ControlsMenuState &menu = gControlsMenu;
    menu.viewedDevice = menu.viewedDevice == CONTROL_TYPE_KEYBOARD ? CONTROL_TYPE_JOYSTICK : CONTROL_TYPE_KEYBOARD;
}

// A negative joystick value on a direction row names a stick, stored as -(stick + 1): -1 on row 0
// reads "JOY UP 0" and -3 reads "JOY UP 2".
void formatBinding (char *out, int row)
{
    const int binding = viewedBindings ()[row];
    // The sign of this row marks Focus, so it is dropped to show the same key or button in both
    // modes.
    const int value = row == CONTROL_BOOST ? std::abs (binding) : binding;
    if (!viewsJoystick ())
        snprintf (out, VALUE_TEXT_SIZE, "%s KEY", keyName (value));
    else if (row < DIRECTION_ROWS && value < 0)
        snprintf (out, VALUE_TEXT_SIZE, "JOY %s %i", STICK_WAYS[row], -value - 1);
    else
        snprintf (out, VALUE_TEXT_SIZE, "BUTTON %i", value);
}

// "PRESS KEY" or "PRESS BTN" over the last frame, then the wait for the new binding.
void captureBinding (int row)
{
    ControlsMenuState &menu = gControlsMenu;
    // The press that chose the row must end first, or it could be taken as the new binding.
    waitConfirmRelease ();
    if (menu.viewedDevice == CONTROL_TYPE_KEYBOARD)
    {
        drawTextMasked (gBackBuffer, "PRESS KEY", PROMPT_X, rowY (row), FONT_ROW_PLAIN);
        // The screen loop does not draw while the wait below blocks, so the prompt has to be
        // presented here.
        presentFrame ();
        // Kept as it comes: a captured eighth control is always Speed Boost.
        gKeyBindings[row] = waitKeyScancode ();
    }
    else if (menu.viewedDevice == CONTROL_TYPE_JOYSTICK)
    {
        drawTextMasked (gBackBuffer, "PRESS BTN", PROMPT_X, rowY (row), FONT_ROW_PLAIN);
        presentFrame ();
        const int control = waitJoystickControl ();
        // The unchanged result keeps the old binding.
        if (control != JOY_CONTROL_UNCHANGED)
            gJoyBindings[row] = control;
    }
    // The captured press may also be a confirm press, so it has to end before the next step reads
    // input.
    waitConfirmRelease ();
    playMenuSound (SOUND_MOVE);
}

// Fire, or button 1, on a row: the screen to open, else SCREEN_NONE with
// *capture the binding row to capture, or -1.
int chooseRow (int row, int *capture)
{
    switch (row)
    {
    case CONTROLS_ROW_DEVICE:
        switchViewedDevice ();
        break;
    case CONTROLS_ROW_DEFAULTS:
        setDefaultControls ();
        break;
    case CONTROLS_ROW_CALIBRATE:
        runJoystickCalibration ();
        // The menu music is started again only when calibration ends with none loaded.
        if (!isMusicLoaded ())
            playMenuMusic ();
        break;
    case CONTROLS_ROW_FOCUS_SWITCH:
        // Both tables flip, whichever device is viewed. The sign alone changes: 5 becomes -5 and
        // still names the same key.
        gKeyBindings[CONTROL_BOOST] = -gKeyBindings[CONTROL_BOOST];
        gJoyBindings[CONTROL_BOOST] = -gJoyBindings[CONTROL_BOOST];
        break;
    case CONTROLS_ROW_BACK:
        playMenuSound (SOUND_CONFIRM);
        return SCREEN_OPTIONS;
    default:
        // The row is only reported here; stepControlsMenu captures it once the mouse button is up.
        if (row >= 0 && row < CONTROL_COUNT)
            *capture = row;
        break;
    }
    playMenuSound (SOUND_MOVE);
    return SCREEN_NONE;
}

// The latch makes one press act once: it is set when an input acts and cleared when all five
// inputs are up. Changing from one direction straight to another therefore does nothing until
// everything is released.
int stepKeyboard (int *capture)
{
    ControlsMenuState &menu = gControlsMenu;
    if (!gInputUp && !gInputDown && !gInputLeft && !gInputRight && !gInputFire)
        menu.latch = 0;
    if (menu.latch)
        return SCREEN_NONE;
    if (gInputUp || gInputDown)
    {
        // The cursor wraps at both ends. With down and up held together the two moves cancel out.
        if (gInputDown)
            menu.cursor = menu.cursor == CONTROLS_ROW_BACK ? CONTROLS_ROW_DEVICE : menu.cursor + 1;
        if (gInputUp)
            menu.cursor = menu.cursor == CONTROLS_ROW_DEVICE ? CONTROLS_ROW_BACK : menu.cursor - 1;
        placeCursorPointer (menu.cursor);
        playMenuSound (SOUND_MOVE);
    }
    else if ((gInputLeft || gInputRight) && menu.cursor == CONTROLS_ROW_DEVICE)
    {
        switchViewedDevice ();
        playMenuSound (SOUND_MOVE);
    }
    else if (gInputFire)
    {
        // Set before the row acts, since the return skips the assignment at the end.
        menu.latch = 1;
        return chooseRow (menu.cursor, capture);
    }
    else
        return SCREEN_NONE;
    menu.latch = 1;
    return SCREEN_NONE;
}

// Button 1 at the hot spot, as fire on the row under it.
int clickAt (int hx, int hy, int *capture, int *changed)
{
    // Both edges count, so x from 2 to 202 is inside.
    if (hx < 2 || hx > CLICK_LAST_X)
        return SCREEN_NONE;
    // The bands cover 9 of each 16 lines: a y of 40 falls in row 1, which spans 34 to 42, while 44
    // lies in a gap and does nothing. The keyboard cursor stays where it was.
    for (int row = CONTROLS_ROW_DEVICE; row <= CONTROLS_ROW_BACK; row++)
    {
        const int top = rowY (row);
        if (hy < top || hy > top + CLICK_BAND_ROWS)
            continue;
        // With no device viewed a binding row captures nothing.
        if (row >= 0 && row < CONTROL_COUNT && gControlsMenu.viewedDevice == CONTROL_TYPE_NONE)
            return SCREEN_NONE;
        *changed = 1;
        return chooseRow (row, capture);
    }
    return SCREEN_NONE;
}

const char *deviceName (int device)
{
    switch (device)
    {
    case CONTROL_TYPE_KEYBOARD:
        return "Keyboard";
    case CONTROL_TYPE_JOYSTICK:
        return "Joystick";
    case CONTROL_TYPE_MOUSE:
        return "Mouse";
    default:
        return "";
    }
}

void drawPage ()
{
    drawTextMasked (gBackBuffer, "Control", LABEL_X, rowY (CONTROLS_ROW_DEVICE), FONT_ROW_PLAIN);
    drawTextMasked (gBackBuffer, deviceName (gControlsMenu.viewedDevice), VALUE_X, rowY (CONTROLS_ROW_DEVICE),
                    FONT_ROW_BRIGHT);
    // The sign is read from the viewed table, so the label can differ between the two devices.
    const int focus = viewedBindings ()[CONTROL_BOOST] < 0;
    for (int row = 0; row < CONTROL_COUNT; row++)
    {
        const char *label = row == CONTROL_BOOST ? (focus ? "Focus" : "Speed Boost") : BINDING_LABELS[row];
        drawTextMasked (gBackBuffer, label, LABEL_X, rowY (row), FONT_ROW_PLAIN);
        char value[VALUE_TEXT_SIZE];
        formatBinding (value, row);
        drawTextMasked (gBackBuffer, value, VALUE_X, rowY (row), FONT_ROW_BRIGHT);
    }
    // Device 0 shows the keys' eighth row but always offers Focus.
    const int offerSpeedBoost = focus && gControlsMenu.viewedDevice != CONTROL_TYPE_NONE;
    // The order must match the rows from CONTROLS_ROW_DEFAULTS to CONTROLS_ROW_BACK, because the
    // loop below uses the row's offset as the index.
    const char *const items[] = {
        "Set Default", "Calibrate Joystick",
        offerSpeedBoost ? "Change Focus to Speed Boost" : "Change Speed Boost to Focus", "Back to Options",
    };
    for (int row = CONTROLS_ROW_DEFAULTS; row <= CONTROLS_ROW_BACK; row++)
        drawTextMasked (gBackBuffer, items[row - CONTROLS_ROW_DEFAULTS], LABEL_X, rowY (row), FONT_ROW_PLAIN);
}

}

ScreenRequest runControlsMenu ()
{
    enterControlsMenu ();
    return (ScreenRequest) runScreenLoop (stepControlsMenu, drawControlsMenuFrame);
}

void enterControlsMenu ()
{
    ControlsMenuState &menu = gControlsMenu;
    screenPicture (MENU_BACKGROUND_SLOT, "png/system/menu01bg.png");
    // The view starts on the device in use, and switching it later changes only what is shown and
    // edited.
    menu.viewedDevice = gControlType;
    if (gInputFire)
        placeCursorPointer (0);
    // Without this wait the press that opened the page could choose row 0 in the first step.
    waitConfirmRelease ();
    gFrameCounter = 0;
    resetTimerTicks ();
    // Row 0 is the "Up" binding; the device row lies one above it.
    menu.cursor = 0;
    menu.latch = 0;
    menu.mouseX = mouse_x;
    menu.mouseY = mouse_y;
}

int stepControlsMenu ()
{
    ControlsMenuState &menu = gControlsMenu;
    menu.mouseX = mouse_x;
    menu.mouseY = mouse_y;
    // The hot spot comes from the same mouse sample that the frame is later drawn with.
    const int hx = pointerHotSpotX (menu.mouseX);
    const int hy = pointerHotSpotY (menu.mouseY);
    serviceFrontEndFrame ();
    // The arrow keys move the cursor whatever the bindings.
    if (!gInputUp)
        gInputUp = key[KEY_UP];
    if (!gInputDown)
        gInputDown = key[KEY_DOWN];
    // Bit 0 of Allegro's mouse_b is the left button.
    const int button = mouse_b & 1;

    // -1 means nothing to capture. A click handled after the keyboard may replace the row it
    // chose.
    int capture = -1;
    int request = stepKeyboard (&capture);
    if (request != SCREEN_NONE)
        return request;
    int changed = 0;
    if (button)
    {
        request = clickAt (hx, hy, &capture, &changed);
        if (request != SCREEN_NONE)
            return request;
    }
    // Escape is tested before the capture below, so it drops a row chosen in this same step.
    if (key[KEY_ESC])
    {
        playMenuSound (SOUND_CONFIRM);
        return SCREEN_OPTIONS;
    }
    // The latch does not cover the mouse, so the step waits here; a held button would otherwise
    // repeat its action, such as switching the device, on each step.
    if (button)
        while (mouse_b & 1)
            waitTurn ();
    if (gInputLeft || gInputRight)
        waitDirectionRelease ();
    if (changed)
        playMenuSound (SOUND_MOVE);
    // Capturing comes last because it blocks for new input, and the click that asked for it must
    // be over by then.
    if (capture >= 0)
        captureBinding (capture);
    return SCREEN_NONE;
}

// The background goes first, as the text is drawn over it.
void drawControlsMenuFrame ()
{
    drawOptionsBackground ();
    drawPage ();
    finishOptionsFrame (gControlsMenu.mouseX, gControlsMenu.mouseY);
}

// Code 0 has a null entry and is refused along with codes past the table, so the result is never
// null. Code 1 gives "A" and 27 gives "0".
const char *keyName (int code)
{
    return code >= 1 && code < KEY_NAME_COUNT ? KEY_NAMES[code] : "?";
}
