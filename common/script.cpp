/*
 * Defines the script rows, zeroed at first: command 0 does nothing.
 */
#include "common/script.h"

ScriptEntry gScriptEntries[MAX_SCRIPT_ROWS];
