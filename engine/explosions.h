// Explosions: records of gExpDefs turned into bursts of things around a
// point, at once or through the delayed-event queue.
#pragma once

// Runs the record's chain (the record, then each ExpDef.next) for the source
// thing; a record with a delay is queued as row 900 + record. Each record of
// a chain runs once at most; a record outside 1 to 255 ends it.
void triggerExplosion (int source, int explosionRecord);

// Spawns one record's things around (x, y, z). Source 0 stands for none.
void spawnExplosionThings (int x, int y, int z, int explosionRecord, int source);
