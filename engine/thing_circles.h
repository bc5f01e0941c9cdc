// Circles fastened to things.
#pragma once

void attachCircles (int slot, int circleRecord);
extern void (*gAttachCirclesObserver) (int slot, int circleRecord);
// The first free circle record from 8 on, or 0 when there is none.
int findFreeCircle ();

// One step of every circle timer from record 8 on.
void updateCircles ();
