// Shrapnel particles.
#pragma once

void spawnShrapnel (int x, int y, int z, int shrapnelRecord, int source);
extern void (*gSpawnShrapnelObserver) (int x, int y, int z, int shrapnelRecord, int source);

// One step of every particle in use.
void updateShrapnel ();
