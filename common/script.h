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

// ---- Level-script commands and the words of a row ----

constexpr int SCRIPT_WORDS = 32;         // w0 the command, w1 to w30 the args, w31 the next row
constexpr int SCRIPT_NEXT_ROW = 888;     // w31: the row after this one

// Word n (0 to 31) of a row.
inline int32_t scriptWord (const ScriptEntry &entry, int word)
{
    if (word == 0)
        return entry.command;
    if (word == SCRIPT_WORDS - 1)
        return entry.next;
    return entry.args[word - 1];
}

inline void setScriptWord (ScriptEntry &entry, int word, int32_t value)
{
    if (word == 0)
        entry.command = value;
    else if (word == SCRIPT_WORDS - 1)
        entry.next = value;
    else
        entry.args[word - 1] = value;
}

// Command numbers (w0). 1 (spawn) and 41 (group check) are SCRIPT_SPAWN and
// SCRIPT_GROUP_COMMAND of common/thing_codes.h, which the death row reads.
enum ScriptCommand
{
    SCRIPT_SCROLL_SPEED = 2,
    SCRIPT_LEVEL_MUSIC = 3,
    SCRIPT_BOSS_BAR = 4,
    SCRIPT_QUEUE_ROWS = 5,
    SCRIPT_LAYER_Y_SPEED = 6,
    SCRIPT_LAYER_X_SPEED = 7,
    SCRIPT_LAYER_DEPTH = 8,
    SCRIPT_LAYER_DEPTH_FAR = 9,
    SCRIPT_SHRAPNEL = 10,
    SCRIPT_RANDOM_ROW = 11,
    SCRIPT_RUN_ROWS = 12,
    SCRIPT_TYPE_CYCLE_SHOT = 13,
    SCRIPT_KILL_TYPE = 14,
    SCRIPT_GROUP_CYCLE_SHOT = 15,
    SCRIPT_END_GROUP = 16,
    SCRIPT_QUEUE_ROW = 17,
    SCRIPT_SOUND = 19,
    SCRIPT_STAGE_END = 20,
    SCRIPT_LAYER_EFFECT = 21,
    SCRIPT_VISIBLE_ROWS = 22,
    SCRIPT_ROW_FORWARD = 23,
    SCRIPT_ROW_BACK = 24,
    SCRIPT_SEEK_FORWARD = 25,
    SCRIPT_SEEK_BACK = 26,
    SCRIPT_BOSS_WARNING = 27,
    SCRIPT_LAYER_DEPTH_SHIFT = 28,
    SCRIPT_BULLET_CANCEL = 29,
    SCRIPT_GROUP_ROW = 30,
    SCRIPT_BOSS_MUSIC = 31,
    SCRIPT_TOGGLE_SPAWNS = 32,
    SCRIPT_FREE_TILE_IMAGE = 34,
    SCRIPT_EXPLOSION_CHAIN = 35,
    SCRIPT_STOP_MUSIC = 36,
    SCRIPT_LAYER_Y_POS = 37,
    SCRIPT_GROUP_GONE_ONCE = 38,
    SCRIPT_GROUP_FIRE_DELAY = 39,
    SCRIPT_GROUP_STOP_FIRE = 40,
    SCRIPT_TIME_OUT = 42,
    SCRIPT_TILE_SET = 43,
    SCRIPT_MAP_LAYER = 44,
    SCRIPT_LAYER_BLEND = 45,
    SCRIPT_SHOT_DRIFT = 46,
    SCRIPT_CURSOR_C = 47,
    SCRIPT_WARNING_ONLY = 48,
    SCRIPT_GROUP_MOVE = 49,
    SCRIPT_TILE_SWAP = 50,
    SCRIPT_SHAKE = 51,
    SCRIPT_ENDING_CLOSED = 250,
    SCRIPT_COURSE_0_BRANCH = 251,
    SCRIPT_COURSE_1_BRANCH = 252,
};

// Rows the script writes while the stage runs.
constexpr int SCRIPT_ECHO_ROWS_FIRST = 249;   // 249 to 252: the warning's echoes
constexpr int SCRIPT_TIME_OUT_ROW = 253;
constexpr int SCRIPT_BOSS_MUSIC_ROW = 254;    // also the interlude's bullet cancel
constexpr int SCRIPT_ENDING_ROW = 255;
constexpr int SCRIPT_BOSS_RUSH_START_END = 250;   // reaching it ends the boss rush's start phase
