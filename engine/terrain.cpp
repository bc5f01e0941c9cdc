#include "engine/terrain.h"

void (*gCheckThingTerrainObserver) (int);

void checkThingTerrain (int slot)
{
    // To come: tests the thing against the terrain and the screen bounds.
    if (gCheckThingTerrainObserver)
        gCheckThingTerrainObserver (slot);
}
