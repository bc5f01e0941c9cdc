// Shrapnel particles: bursts from chains of shrapnel records, and their
// motion. They draw on the C library's rand, so no logic reads them.
#pragma once

// One burst per record of the chain from `shrapnelRecord` (1 to 127) at the
// whole-pixel point (x, y, z); `source` is the thing whose size, angle and
// velocity the records may use (0 for callers without one).
void spawnShrapnel (int x, int y, int z, int shrapnelRecord, int source);

// One step of every particle in use below gShrapnelHighWater.
void updateShrapnel ();
