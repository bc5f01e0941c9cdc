#include "engine/shrapnel.h"

void (*gSpawnShrapnelObserver) (int, int, int, int, int);

void spawnShrapnel (int x, int y, int z, int shrapnelRecord, int source)
{
    // To come: spawns the particles of shrapnel record `shrapnelRecord` at (x, y, z).
    if (gSpawnShrapnelObserver)
        gSpawnShrapnelObserver (x, y, z, shrapnelRecord, source);
}

void updateShrapnel ()
{
    // To come: the particles' motion, gravity and colour cycle.
}
