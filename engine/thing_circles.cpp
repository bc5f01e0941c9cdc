#include "engine/thing_circles.h"

#include "common/things.h"

void (*gAttachCirclesObserver) (int, int);

void attachCircles (int slot, int circleRecord)
{
    // To come: fastens the circles of circle record `circleRecord` to the thing.
    if (gAttachCirclesObserver)
        gAttachCirclesObserver (slot, circleRecord);
}

int findFreeCircle ()
{
    for (int circle = FIRST_FREE_CIRCLE; circle < MAX_CIRCLES; circle++)
        if (gCircles[circle].timer == CIRCLE_TIMER_FREE)
            return circle;
    return 0;
}

void updateCircles ()
{
    // To come: the circles' timers, sizes and spins.
}
