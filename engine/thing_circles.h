// Circles fastened to things.
#pragma once

// The observer lets tests watch the placeholder; it goes when the real code
// lands, and the tests then check the real effect instead.

void attachCircles (int slot, int circleRecord);
extern void (*gAttachCirclesObserver) (int slot, int circleRecord);

// One step of every circle timer from record 8 on.
void updateCircles ();
