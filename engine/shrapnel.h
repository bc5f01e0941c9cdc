// Shrapnel particles.
#pragma once

// The observer lets tests watch the placeholder; it goes when the real code
// lands, and the tests then check the real effect instead.

void spawnShrapnel (int x, int y, int z, int shrapnelRecord, int source);
extern void (*gSpawnShrapnelObserver) (int x, int y, int z, int shrapnelRecord, int source);

// One step of every particle in use.
void updateShrapnel ();
