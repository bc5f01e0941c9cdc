// Explosions: bursts of things spawned from the explosion table.
#pragma once

// Spawns one explosion record's things around (x, y, z); source 0 stands for
// no source thing.
void spawnExplosionThings (int x, int y, int z, int explosionRecord, int source);
