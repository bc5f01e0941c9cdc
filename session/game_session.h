// The fixed-rate loop of a game in progress and its per-step input.
#pragma once

#include "common/screen_requests.h"

// Runs the game until a step asks for another screen, and names that screen.
ScreenRequest runGameSession ();

// One logic step: the input, the world's update unless the step began paused
// (or the continue prompt runs), the step counts, the tick, the music. A step
// that asks for another screen ends at once.
void runSessionStep ();
// One drawn frame: the draw list when things changed, then the play screen.
void drawSessionFrame ();

// The control read, the demo byte, the ship, and the keys of play and pause.
void stepInput ();

// Stops every sample and hands the game to the menu (gReturnToMenuHook).
void leaveGameForMenu ();

// The eight control flags as one byte, as demos hold them: bit 0 up, 1 down,
// 2 left, 3 right, 4 fire, 5 reflect shield, 6 autofire, 7 speed boost.
unsigned char controlByte ();
void setControlsFromByte (unsigned char byte);

// The control read, a seam so tests can give a step its controls. The default
// is pollInput with the keyboard standing in for no device and for the mouse.
extern void (*gReadControlsHook) ();
// What the loop does when no tick is pending and no frame is due, a seam so
// tests can raise ticks there. The default sleeps a millisecond.
extern void (*gSessionIdleHook) ();
// What "back to the main menu" means for a game that ends: the front end's
// routing, which it installs here. The default names the main menu.
extern ScreenRequest (*gReturnToMenuHook) ();
// Called after every step the loop runs; unset in the game, a tool's seam
// to watch the logic step by step.
extern void (*gSessionStepHook) ();
