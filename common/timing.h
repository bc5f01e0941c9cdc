// The tick counter and the logic rate.
#pragma once

#include <atomic>
#include <cstdint>

// Raised by the timer callback on its own thread, lowered by the main loop.
extern std::atomic<int> gTimerTicks;
extern int gDrawPending;
extern int gFps;

// ---- Frame counts the renderer reads ----

extern int gFpsShown;            // frames drawn over the last gFps steps
extern int gShowFps;             // F10: the frame-rate text
extern int gLagRate;             // the rate Simulate Lag last chose, 0 before
// The logic rate the timer was last installed at by the stage start, the
// tally or Simulate Lag; the lag reinstalls only when its rate differs.
extern int gInstalledRate;
