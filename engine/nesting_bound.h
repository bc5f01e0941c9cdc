// One bound on how deep the engine's data-driven calls may nest: a spawned
// thing's act, move or death can spawn again, and data may close the circle.
#pragma once

constexpr int MAX_ENGINE_NESTING = 64;

extern int gEngineNesting;

// Enters one level and returns 1, or returns 0 (entering nothing) when the
// bound is reached; the caller then does nothing.
int enterEngineNesting ();
void leaveEngineNesting ();
