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
