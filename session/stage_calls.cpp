#include "session/stage_calls.h"

#include "engine/explosions.h"
#include "engine/pending_engine.h"
#include "engine/script_spawns.h"

StageCalls gStageCalls = { runScriptRow, spawnScriptThing, spawnExplosionThings };
