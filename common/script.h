// The level script: 256 rows of one command, thirty arguments and a link.
#pragma once

#include <cstdint>

constexpr int MAX_SCRIPT_ROWS = 256;
constexpr int SCRIPT_ARGS = 30;

struct ScriptEntry
{
    int32_t command;            // w0; below 1 the row does nothing
    int32_t args[SCRIPT_ARGS];  // w1 to w30: argument n is args[n - 1]
    int32_t next;               // w31; 888 the next row, 0 or less ends the chain
};
static_assert (sizeof (ScriptEntry) == 128);

extern ScriptEntry gScriptEntries[MAX_SCRIPT_ROWS];

// Words of a spawn row (command 1), as indexes into ScriptEntry.args (word n
// is args[n - 1]).
enum SpawnRowWord
{
    SCRIPT_THING_TYPE = 0,      // w1
    SCRIPT_X,                   // w2, or an x code
    SCRIPT_Y,                   // w3, or a y code
    SCRIPT_Z,                   // w4, or a z code
    SCRIPT_DX,                  // w5 to w7: velocity in tenths
    SCRIPT_DY,
    SCRIPT_DZ,
    SCRIPT_CREATION_PARAM,      // w8
    SCRIPT_HIT_POINTS,          // w9: a hit-point code of createThing
    SCRIPT_COUNT,               // w10: copies 0 to v; negative spawns nothing
    SCRIPT_DEATH_EVENT,         // w11
    SCRIPT_SPIN,                // w12, in tenths
    SCRIPT_DDX,                 // w13, w14: acceleration in thousandths
    SCRIPT_DDY,
    SCRIPT_LINK,                // w15
    SCRIPT_MOVE,                // w16
    SCRIPT_ANGLE,               // w17; 888 rotating, 889 alternately 0 and 900
    SCRIPT_STEP_X,              // w18, w19: added per copy index
    SCRIPT_STEP_Y,
    SCRIPT_CYCLE_SHOT,          // w20
    SCRIPT_CYCLE_PAUSE,         // w21; 777 = 64
    SCRIPT_FIRE_DELAY,          // w22; 999 = 64,000
    SCRIPT_MASSACRE_EXEMPT,     // w23
    SCRIPT_ROTATED_VELOCITY,    // w24
    SCRIPT_PROXIMITY_MOVE,      // w25
    SCRIPT_PROXIMITY_RANGE,     // w26
    SCRIPT_REPEAT_SPACING,      // w27
    SCRIPT_ACT,                 // w28
    SCRIPT_GROUP,               // w29
    SCRIPT_STEP_Z,              // w30
};
static_assert (SCRIPT_STEP_Z == SCRIPT_ARGS - 1);
