// Things spawned from level-script rows.
#pragma once

// Spawns the row's thing and its copies; the slot of the last one, or 0 when
// nothing was spawned.
int spawnScriptThing (int row);
