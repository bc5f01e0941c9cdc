#include "common/controls.h"

int gInputUp;
int gInputDown;
int gInputLeft;
int gInputRight;
int gInputFire;
int gInputShield;
int gInputAutofire;
int gInputBoost;

// Arrows, Z fire, X shield, C autofire, V boost.
const int DEFAULT_KEY_BINDINGS[CONTROL_COUNT] = { 84, 85, 82, 83, 26, 24, 3, 22 };
// Stick 0 for the directions, buttons 0 to 3 for the rest.
const int DEFAULT_JOY_BINDINGS[CONTROL_COUNT] = { -1, -1, -1, -1, 0, 1, 2, 3 };

int gKeyBindings[CONTROL_COUNT] = { 84, 85, 82, 83, 26, 24, 3, 22 };
int gJoyBindings[CONTROL_COUNT] = { -1, -1, -1, -1, 0, 1, 2, 3 };
