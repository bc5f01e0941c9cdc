// The logic tick counter raised by the timer.
#pragma once

void addTimerTick ();
void resetTimerTicks ();
void consumeTimerTick ();

// The tick source, a seam so tests never start the real timer: installs
// callback at `units` timer units. The default locks the tick routines and
// the counter and calls install_int_ex.
extern void (*gInstallTimerHook) (void (*callback) (), long units);

// Installs addTimerTick at 1193181 / fps timer units (the tick source seam).
void installLogicTimer (int fps);
