/*
 * Holds the event queue, whose delays start at 0, not EVENT_FREE.
 */
#include "common/delayed_events.h"

DelayedEvent gDelayedEvents[MAX_DELAYED_EVENTS];
