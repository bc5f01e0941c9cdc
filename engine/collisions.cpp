#include "engine/collisions.h"

void (*gCollideThingWithPlayerObserver) (int);

void collideThingWithPlayer (int slot)
{
    // To come: tests the thing against the player ship and applies the hit.
    if (gCollideThingWithPlayerObserver)
        gCollideThingWithPlayerObserver (slot);
}

void (*gCollideShotObserver) (int);

void collideShot (int slot)
{
    // To come: tests the player shot against the things it may hit and applies the hit.
    if (gCollideShotObserver)
        gCollideShotObserver (slot);
}
