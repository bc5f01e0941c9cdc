// The logic tick counter raised by the timer.
#pragma once

void addTimerTick ();
void resetTimerTicks ();
void consumeTimerTick ();
// Installs addTimerTick at 1193181 / fps timer units (the tick source seam).
void installLogicTimer (int fps);
