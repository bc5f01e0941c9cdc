// Circles fastened to things.
#pragma once

void attachCircles (int slot, int circleRecord);
extern void (*gAttachCirclesObserver) (int slot, int circleRecord);

// One step of every circle timer from record 8 on.
void updateCircles ();
