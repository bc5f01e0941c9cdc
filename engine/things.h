// The thing engine's own routines: creation and update, removal and death,
// slot allocation and the draw list.
#pragma once

#include "common/things.h"

// ---- Creation and update ----

// The definition records a thing was made with, through its own pointers (a
// later change of `type` leaves them); a null pointer reads as an all-zero
// record.
const Tdef &tdefOfThing (const Thing &thing);
const Tact &tactOfThing (const Thing &thing);

// Fills a slot as a new thing in the given act. Hit-point codes: 999 is
// 900,000, 0 and 1 are 0.25, 900 to 998 tenths above 900, others as given.
// A slot outside the table, a type outside 0 to 511 or an act outside 1 to
// 1,023 writes nothing.
void createThing (int slot, float x, float y, float z, float dx, float dy, float dz, int creationParam,
                  int type, int state, int act, int hitPointsCode);
// createThing with z, dz, creationParam and state 0 (enemy bullets).
void createShotThing (int slot, int type, int act, float x, float y, float dx, float dy, int hitPointsCode);
// Puts the thing into an act; a negative act n is act 1000 - n. An act that
// is none of 1 to 1,023 is ignored, and command-3 jumps stop after 1,024.
void startAct (int slot, int act);
// One tick of velocity, spin, acceleration (or homing), speed limit and
// scroll drift.
void moveThing (int slot);
// One tick of the hit flash, lifetime, act, fire, fire ceiling and move
// timers; stops as soon as the thing is free.
void updateThingTimers (int slot);
// One tick for every thing below gThingHighWater.
void updateThings ();

// ---- Removal and death ----

// Frees the thing without death effects; a free slot is left alone. On a busy
// slot the destroy is held and runs when the slot's outermost mark is
// released.
void destroyThing (int slot);
// Kills the thing with every death effect, whatever its state; a busy slot
// is left alone.
void killThing (int slot);
// killThing unless the thing is dying or free.
void killThingIfAlive (int slot);

// Marks a slot busy while the thing's own code runs, returning the previous
// mark for restoreThingBusy (calls nest). Releasing the outermost mark
// carries out a destroy held meanwhile.
int markThingBusy (int slot);
void restoreThingBusy (int slot, int previousMark);

// Frees the thing's circle records and empties its six circle slots (also
// for a thing whose slot is taken over by the allocator).
void releaseThingCircles (int slot);

// ---- Allocation and draw list ----

// A slot for a new thing. When slots 1 to 4,079 hold nothing free, a
// lower-priority thing is evicted (its circles released, nothing else of it
// runs), then the reserve 4,080 to 4,095 is used, slot 4,080 being
// overwritten last of all. Busy slots are never handed out, so the one
// failure, -1, comes only when all sixteen reserve slots are busy as well.
int allocThing ();
// A slot for an enemy bullet: a free slot, else a score tag, a decoration or
// a player shot is evicted; -1 when none may be taken. Busy slots are skipped.
int allocShotThing ();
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
