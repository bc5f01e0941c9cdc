// Terrain and screen-bounds culling.
#pragma once

void checkThingTerrain (int slot);
extern void (*gCheckThingTerrainObserver) (int slot);
