// The front end's entry and, until the screens exist, the holding loop it runs.
#pragma once

// Hands over to the front end; the program ends from there, in shutdownAndExit.
[[noreturn]] void startFrontEnd ();

// Front-end steps at the logic rate, an empty frame drawn when the steps
// have caught up; returns when ESC is held.
void runHoldingLoop ();
// Runs a step per pending tick, each followed by its take of the tick and a
// feed of the music; returns 1 at once when ESC is held after a step (its
// tick not taken), else 0 once no tick is pending.
int runPendingHoldingSteps ();
// Clears gBackBuffer and presents it.
void drawHoldingFrame ();
