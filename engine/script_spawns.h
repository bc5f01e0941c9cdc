// Things that the level script's spawn rows (command 1) put into the table.
#pragma once

// Spawns the row's thing and its copies (word 10 more), placed by the row's
// position codes and set up for the skill and game mode. Returns the slot of
// the last thing spawned, or 0 when nothing was spawned.
int spawnScriptThing (int row);
