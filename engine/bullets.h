// The bullets of one shot: aim, spawn point, velocity and angle per bullet
// index, the template bullet, its formation and the extra bullet.
#pragma once

#include "common/definitions.h"
#include "common/things.h"

// Makes the bullets of shot record `shotRecord` for bullet indices 0 to
// its count; the shooter's cycle is already set up.
void spawnShotBullets (int shooter, int shotRecord);

// The width of the thing's current sprite; 0 for an empty or unknown slot.
int thingSpriteWidth (const Thing &thing);
