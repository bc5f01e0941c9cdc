// Reading the controls: the polls, the blocking waits between choices, the
// joystick set-up and its calibration screen.
#pragma once

// What waitJoystickControl gives when no control was taken: no joystick, or
// ESC. The caller keeps the old binding.
constexpr int JOY_CONTROL_UNCHANGED = -1000;

// The control flags from the keyboard or the joystick by gControlType, then
// the fire fall-back (ENTER, Z, joystick button 0).
void pollInput ();
// pollInput with the mouse, and no device at all, read as the keyboard: the
// polls of play, of the front end and of the waits, else a fire set by ENTER
// or Z would never clear and the next wait for its release would hang.
void pollInputAsKeyboard ();
// For the screens where Z and ENTER are typed: no focus inversion and no
// key fall-back for fire.
void pollBoundInput ();

// One turn of every blocking wait, a seam so tests can script the devices
// between turns. The default sleeps 8 ms and feeds the music.
extern void (*gWaitTurnHook) ();
void waitTurn ();

// The key buffer the text entries read, a seam so tests can type into it.
// The defaults are the library's keypressed, readkey and clear_keybuf.
extern int (*gKeyPressedHook) ();
extern int (*gReadKeyHook) ();
extern void (*gClearKeyBufferHook) ();

// 1 for a key that types a character into the buffer (letters, digits, space,
// punctuation): in the text entries such a key types and never stands for a
// control (fire bound to Z would otherwise take a letter on its own).
int typesCharacter (int scancode);

// Until ESC, ENTER, fire, Z, mouse button 1 and joystick button 0 are all up.
void waitConfirmRelease ();
// Until the four direction flags are all up.
void waitDirectionRelease ();
// Until a key is pressed and released, or fire, mouse button 1 or joystick
// button 0 is pressed and the confirm controls are released.
void waitAnyInput ();
// The lowest scancode held, after it is released.
int waitKeyScancode ();
// A button number, or -1 - stick index, for the first control of joystick 0
// used that was not already active at entry; JOY_CONTROL_UNCHANGED at once
// with no joystick, and on ESC.
int waitJoystickControl ();

// Installs the joystick (type -1 detects it) unless "-nojoy"; the control
// type becomes the keyboard. Returns 0.
int initJoystick (int type);
// The calibration screen: 1 after a calibration error, else 0.
int runJoystickCalibration ();
