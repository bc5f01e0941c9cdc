// The thing engine's own routines: creation and update, removal and death,
// slot allocation and the draw list.
#pragma once

#include "common/things.h"

// ---- Creation and update ----

// ---- Removal and death ----

// Frees the thing without death effects; a free or busy slot is left alone.
void destroyThing (int slot);
// Kills the thing with every death effect, whatever its state; a busy slot
// is left alone.
void killThing (int slot);
// killThing unless the thing is dying or free.
void killThingIfAlive (int slot);

// Marks a slot busy while the thing's own code runs, returning the previous
// mark for restoreThingBusy (calls nest).
int markThingBusy (int slot);
void restoreThingBusy (int slot, int previousMark);

// ---- Allocation and draw list ----
