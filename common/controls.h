// The control state and the stored key and joystick bindings.
#pragma once

// The values of gControlType, stored with the options.
enum ControlType
{
    CONTROL_TYPE_NONE = 0,       // no device: the polls leave the flags, only the fire fall-back acts
    CONTROL_TYPE_KEYBOARD = 1,   // the key bindings; the start-up default
    CONTROL_TYPE_JOYSTICK = 2,   // the joystick bindings, the key bindings as well
    CONTROL_TYPE_MOUSE = 3,      // read by play's own step input; counts as the keyboard in the menus
    CONTROL_TYPE_LAST = CONTROL_TYPE_MOUSE
};

// Binding slots, in the order of the control flags.
constexpr int CONTROL_UP = 0;
constexpr int CONTROL_DOWN = 1;
constexpr int CONTROL_LEFT = 2;
constexpr int CONTROL_RIGHT = 3;
constexpr int CONTROL_FIRE = 4;
constexpr int CONTROL_SHIELD = 5;
constexpr int CONTROL_AUTOFIRE = 6;
constexpr int CONTROL_BOOST = 7;
constexpr int CONTROL_COUNT = 8;

// 0 while the control is up, non-zero while it is held (the value means nothing more).
extern int gInputUp;
extern int gInputDown;
extern int gInputLeft;
extern int gInputRight;
extern int gInputFire;
extern int gInputShield;       // reflect shield
extern int gInputAutofire;
extern int gInputBoost;        // speed boost, or focus

// Key scancodes per control. A boost binding -k is focus: held while key k is up.
extern int gKeyBindings[CONTROL_COUNT];
// Per control b >= 0 is button b. For a direction -k is stick k - 1; for
// boost -k is button k inverted (focus).
extern int gJoyBindings[CONTROL_COUNT];

extern const int DEFAULT_KEY_BINDINGS[CONTROL_COUNT];
extern const int DEFAULT_JOY_BINDINGS[CONTROL_COUNT];
