/*
 * Checks how queueDelayedEvent fills the fixed, global table of delayed events: which entry an
 * event takes, how its delay is stored, and that a full table refuses it with -1.
 */
#include <gtest/gtest.h>

#include "common/delayed_events.h"
#include "engine/event_queue.h"

TEST (EventQueue, takesTheFirstFreeEntryAndRaisesDelaysBelowOne)
{
    clearDelayedEvents ();
    gDelayedEvents[0].delay = 7;   // taken
    EXPECT_EQ (queueDelayedEvent (0, 12, 1, 2, 3, EVENT_NO_OWNER), 1);
    EXPECT_EQ (gDelayedEvents[1].delay, 1);
    EXPECT_EQ (queueDelayedEvent (-40, 905, 0, 0, 0, 4), 2);
    EXPECT_EQ (gDelayedEvents[2].delay, 1);
    EXPECT_EQ (queueDelayedEvent (30, 7, 0, 0, 0, EVENT_REPEATED_WAVE), 3);
    EXPECT_EQ (gDelayedEvents[3].delay, 30);
    EXPECT_EQ (gDelayedEvents[3].owner, EVENT_REPEATED_WAVE);
    // Freeing entry 1 while 2 and 3 stay taken shows that the search begins at the front again.
    gDelayedEvents[1].delay = EVENT_FREE;
    EXPECT_EQ (queueDelayedEvent (5, 8, 0, 0, 0, 0), 1);
}

TEST (EventQueue, aFullQueueDropsTheNewEvent)
{
    clearDelayedEvents ();
    for (int index = 0; index < MAX_DELAYED_EVENTS; index++)
        ASSERT_EQ (queueDelayedEvent (10 + index, 1, 0, 0, 0, 0), index);
    EXPECT_EQ (queueDelayedEvent (3, 2, 0, 0, 0, 0), -1);
    // The delays differ by entry, so one overwritten by the refused event would show.
    for (int index = 0; index < MAX_DELAYED_EVENTS; index++)
        EXPECT_EQ (gDelayedEvents[index].delay, 10 + index);
    clearDelayedEvents ();
    for (int index = 0; index < MAX_DELAYED_EVENTS; index++)
        EXPECT_EQ (gDelayedEvents[index].delay, EVENT_FREE);
}
