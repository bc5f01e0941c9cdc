/*
 * Hands out entries of the fixed table gDelayedEvents by linear scan, with a delay equal to
 * EVENT_FREE marking an entry as free.
 */
#include "engine/event_queue.h"

#include "common/delayed_events.h"

int queueDelayedEvent (int delay, int row, int x, int y, int z, int owner)
{
    for (int index = 0; index < MAX_DELAYED_EVENTS; index++)
    {
        DelayedEvent *event = &gDelayedEvents[index];
        // A freed low entry is reused before higher ones, so index order says nothing about
        // queueing order.
        if (event->delay != EVENT_FREE)
            continue;
        event->delay = delay < 1 ? 1 : delay;
        event->row = row;
        event->x = x;
        event->y = y;
        event->z = z;
        event->owner = owner;
        return index;
    }
    return -1;
}

void clearDelayedEvents ()
{
    for (int index = 0; index < MAX_DELAYED_EVENTS; index++)
        gDelayedEvents[index] = DelayedEvent {EVENT_FREE, 0, 0, 0, 0, EVENT_NO_OWNER};
}
