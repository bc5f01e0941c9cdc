// One bound on how deep the engine's data-driven calls may nest: a spawned
// thing's act, move or death can spawn again, and data may close the circle.
#pragma once

constexpr int MAX_ENGINE_NESTING = 64;

extern int gEngineNesting;
// Counts the outermost entries: code between two of them may have changed
// the tables without the engine's knowledge.
extern unsigned gEngineRuns;

// Enters one level and returns 1, or returns 0 (entering nothing) when the
// bound is reached; the caller then does nothing.
int enterEngineNesting ();
void leaveEngineNesting ();
