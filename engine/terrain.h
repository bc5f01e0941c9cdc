// Terrain and screen-bounds culling.
#pragma once

// The observer lets tests watch the placeholder; it goes when the real code
// lands, and the tests then check the real effect instead.

void checkThingTerrain (int slot);
extern void (*gCheckThingTerrainObserver) (int slot);
