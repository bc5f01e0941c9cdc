// One value for everything a logic step decides, so two runs can be compared
// step by step: the things, the layers and their buffers, the events, the
// script rows, the tile animation, the stage, run, ship, score and mode
// values, the weapon slots and blast rings, the shot and explosion tables
// (which codes rewrite in play) and random cursors A and C. Left out are the
// shrapnel (the C library's generator throws it; no logic reads it) and what
// drawing writes: cursor B, the draw list,
// gThingsChanged, the drawn shake offset (doubled in the large modes), the
// ship's circles 0 to 3, the drawn-frame counters of noise
// effects, gPlayerFlash and the frame-rate counts; and gPaused, since a paused
// world is the world it was, and the recording state, which a pause may end;
// the overlay's blink counter; and Simulate Lag's choice of timer rate
// (gSimulateLag, gLagRate), which paces the steps but decides nothing in them.
#pragma once

#include <cstdint>

// The parts of that state, each hashed on its own so that a trace names the
// part in which two runs first differ.
enum LogicPart
{
    LOGIC_PART_THINGS,    // the thing table, its busy marks, high water and boss
    LOGIC_PART_LAYERS,    // the tile layers, their buffers and draw order
    LOGIC_PART_EVENTS,    // the delayed events
    LOGIC_PART_SCRIPT,    // the script rows
    LOGIC_PART_TILES,     // the tile definitions and gCycleVars
    LOGIC_PART_CIRCLES,   // the circle records past the ship's
    LOGIC_PART_GLOBALS,   // the stage, run, ship, score and mode values, cursors A and C
    LOGIC_PART_WEAPONS,   // the weapon slots and blast rings
    LOGIC_PART_TABLES,    // the shot and explosion tables
    LOGIC_PARTS
};

extern const char *const LOGIC_PART_NAMES[LOGIC_PARTS];

struct LogicHash
{
    uint32_t part[LOGIC_PARTS];
    bool operator== (const LogicHash &) const = default;
};

LogicHash hashLogicParts ();
// The parts folded into one value.
uint64_t hashLogicState ();
uint64_t foldLogicHash (const LogicHash &hash);

// A trace line: the parts in order, eight hexadecimal digits each, a space
// between them.
constexpr int LOGIC_TRACE_LINE = LOGIC_PARTS * 9;   // with the terminator
void formatLogicHash (const LogicHash &hash, char (&line)[LOGIC_TRACE_LINE]);
// False for a line that is not LOGIC_PARTS such fields.
bool parseLogicHash (const char *line, LogicHash *hash);
// The first part in which the two differ, or -1.
int firstDifferentPart (const LogicHash &a, const LogicHash &b);
