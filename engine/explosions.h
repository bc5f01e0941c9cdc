// Explosion chains.
#pragma once

// The observer lets tests watch the placeholder; it goes when the real code
// lands, and the tests then check the real effect instead.

void triggerExplosion (int source, int explosionRecord);
extern void (*gTriggerExplosionObserver) (int source, int explosionRecord);

// Spawns one explosion record's things around (x, y, z); source 0 stands for
// no source thing.
void spawnExplosionThings (int x, int y, int z, int explosionRecord, int source);
