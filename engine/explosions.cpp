#include "engine/explosions.h"

void (*gTriggerExplosionObserver) (int, int);

void triggerExplosion (int source, int explosionRecord)
{
    // To come: starts explosion chain `explosionRecord` at the source thing.
    if (gTriggerExplosionObserver)
        gTriggerExplosionObserver (source, explosionRecord);
}
