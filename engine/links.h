// Link spawning.
#pragma once

void spawnLinks (int slot, int linkRecord);
