// Terrain, shadows and screen-bounds culling.
#pragma once

// The thing against the solid tiles of the map layers at its depth (damage,
// an explosion on embedded cells), then, on two ticks out of three, the
// layer that takes its shadow and its type's bounds. May kill or destroy it.
void checkThingTerrain (int slot);
