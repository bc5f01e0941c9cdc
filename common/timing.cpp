#include "common/timing.h"

// Allegro's timer runs on its own thread here, so the counter is atomic.
std::atomic<int> gTimerTicks;
int gDrawPending;
int gFps = 60;

int gFpsShown;
int gShowFps;
int gLagRate;
int gInstalledRate;
