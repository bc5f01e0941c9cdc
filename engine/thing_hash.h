// A hash of the engine's logic state taken field by field, so that two runs
// that played alike give the same value in any build and address layout:
// 64-bit FNV-1a over each field's 32-bit value, lowest byte first, floats by
// their bit patterns, definition pointers as indexes into their tables.
#pragma once

#include <cstdint>

#include "common/things.h"

constexpr uint64_t LOGIC_HASH_SEED = 14695981039346656037ull;   // the FNV-1a offset basis

uint64_t hashWord (uint64_t hash, uint32_t value);
// Every field of the record in declaration order; `tdef` and `tact` count as
// their index in gTdefs and gTacts, -1 when null or outside the table.
uint64_t hashThing (uint64_t hash, const Thing &thing);
// Every field of the record in declaration order.
uint64_t hashCircle (uint64_t hash, const Circle &circle);
// All 4,096 things, their busy marks, gThingHighWater and gBossThing.
uint64_t hashThingTable (uint64_t hash);
// hashThingTable, then the circles, gCycleVars and random cursors A and C
// (cursor B serves drawing only, so it is left out).
uint64_t hashEngineState ();
