#include "engine/firing.h"

void (*gFireShotObserver) (int, int);

void fireShot (int shooter, int shotRecord)
{
    // To come: fires shot record `shotRecord` from the shooter and reloads its fire timer.
    if (gFireShotObserver)
        gFireShotObserver (shooter, shotRecord);
}
