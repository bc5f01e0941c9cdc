// Making things, switching their acts, and the per-tick timers and motion of
// the whole table.
#pragma once

#include "common/definitions.h"
#include "common/things.h"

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
