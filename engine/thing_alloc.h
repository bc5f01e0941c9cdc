// Finding slots for new things, and the depth-sorted draw list.
#pragma once

#include <cstdint>

#include "common/things.h"

// Slots no search hands out while their thing stands: the template and the
// copies of a formation being made. A count, as formations nest.
extern uint16_t gSearchHeld[MAX_THINGS];

// A slot for a new thing. When slots 1 to 4,079 hold nothing free, a
// lower-priority thing is evicted (its circles released, nothing else of it
// runs), then the reserve 4,080 to 4,095 is used, slot 4,080 being
// overwritten last of all. Busy slots are never handed out, so the one
// failure, -1, comes only when all sixteen reserve slots are busy as well.
int allocThing ();
// A slot for an enemy bullet: a free slot, else a score tag, a decoration or
// a player shot is evicted; -1 when none may be taken. Busy slots are skipped.
int allocShotThing ();
// The same slot found by the plain passes over the whole table, for checking
// allocShotThing against.
int allocShotThingPlain ();
// Tells the shot search that a slot may have become free: engine code that
// frees a slot calls it. Writes between engine runs need not, as each
// outermost run searches from slot 1 again.
void noteThingSlotFreed (int slot);
// The first free slot from max(start, 1) up to 4,079, or -1.
int findFreeThingFrom (int start);
// The first free slot of 1 to 4,079, or -1.
int findFreeThingSlot ();

// Rebuilds gDrawList from the player, the shrapnel layers, the active tile
// layers and the things, sorts it and sets gDrawCount.
void buildDrawList ();
// Sorts entries by key, in place; equal keys end in the order this quicksort
// leaves them, which decides which of two things is drawn on top.
void sortDrawList (DrawListEntry *entries, int count);
