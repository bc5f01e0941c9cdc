// The tick counter and the random table.
#pragma once

#include <atomic>
#include <cstdint>

// Raised by the timer callback on its own thread, lowered by the main loop.
extern std::atomic<int> gTimerTicks;
extern int gDrawPending;
extern int gFps;

constexpr int RANDOM_TABLE_SIZE = 6400;
extern int32_t gRandomTable[RANDOM_TABLE_SIZE];
extern int gRandCursorA;
extern int gRandCursorB;
extern int gRandCursorC;   // a level-script command may set it to anything
extern int gRandCursorD;   // reset, never read
