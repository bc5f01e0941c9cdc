// The tick counter and the logic rate.
#pragma once

#include <atomic>

// Raised by the timer callback on its own thread, lowered by the main loop.
extern std::atomic<int> gTimerTicks;
extern int gDrawPending;
extern int gFps;
