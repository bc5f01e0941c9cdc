// Collisions of things with the player and with player shots.
#pragma once

void collideThingWithPlayer (int slot);
extern void (*gCollideThingWithPlayerObserver) (int slot);
void collideShot (int slot);
extern void (*gCollideShotObserver) (int slot);
