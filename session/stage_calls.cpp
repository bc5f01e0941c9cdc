/*
 * Binds the three table entries, in member order, to their routines.
 */
#include "session/stage_calls.h"

#include "engine/explosions.h"
#include "session/level_script.h"
#include "engine/script_spawns.h"

StageCalls gStageCalls = { runScriptRow, spawnScriptThing, spawnExplosionThings };
