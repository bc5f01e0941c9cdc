// Stand-in until the explosion spawner lands: spawns nothing. Delete with it.
#include "engine/explosions.h"

void spawnExplosionThings (int, int, int, int, int) {}
