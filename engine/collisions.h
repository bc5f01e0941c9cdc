// Collisions of things with the player and with player shots.
#pragma once

// The observer lets tests watch the placeholder; it goes when the real code
// lands, and the tests then check the real effect instead.

void collideThingWithPlayer (int slot);
extern void (*gCollideThingWithPlayerObserver) (int slot);
void collideShot (int slot);
extern void (*gCollideShotObserver) (int slot);
