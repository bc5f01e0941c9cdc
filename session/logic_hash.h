// One value for everything a logic step decides, so two runs can be compared
// step by step: the things, the layers and their buffers, the events, the
// script rows, the tile animation, the stage, run, ship, score and mode
// values, the weapon slots and blast rings, the shot and explosion tables
// (which codes rewrite in play) and random cursors A and C. Left out are the
// shrapnel (the C library's generator throws it; no logic reads it) and what
// drawing writes: cursor B, the draw list,
// gThingsChanged, the ship's circles 0 to 3, the drawn-frame counters of noise
// effects, gPlayerFlash and the frame-rate counts; and gPaused, since a paused
// world is the world it was, and the recording state, which a pause may end;
// the overlay's blink counter; and Simulate Lag's choice of timer rate
// (gSimulateLag, gLagRate), which paces the steps but decides nothing in them.
#pragma once

#include <cstdint>

uint64_t hashLogicState ();
