// Queueing into the delayed-event queue, shared by the level script and the
// explosion code.
#pragma once

// Takes the first free entry in index order; a delay below 1 is stored as 1;
// with no free entry the event is dropped. Returns the entry, or -1.
int queueDelayedEvent (int delay, int row, int x, int y, int z, int owner);

// Frees every entry (a stage start).
void clearDelayedEvents ();
