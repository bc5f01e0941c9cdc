#include "engine/thing_circles.h"

void (*gAttachCirclesObserver) (int, int);

void attachCircles (int slot, int circleRecord)
{
    // To come: fastens the circles of circle record `circleRecord` to the thing.
    if (gAttachCirclesObserver)
        gAttachCirclesObserver (slot, circleRecord);
}

int findFreeCircle ()
{
    // To come: the first record of 8 to 511 whose timer is free.
    return 0;
}

void updateCircles ()
{
    // To come: the circles' timers, sizes and spins.
}
