#include "engine/thing_circles.h"

void (*gAttachCirclesObserver) (int, int);

void attachCircles (int slot, int circleRecord)
{
    // To come: fastens the circles of circle record `circleRecord` to the thing.
    if (gAttachCirclesObserver)
        gAttachCirclesObserver (slot, circleRecord);
}

void updateCircles ()
{
    // To come: the circles' timers, sizes and spins.
}
