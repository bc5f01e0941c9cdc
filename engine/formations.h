// Bullet formations: the copies a shot record's formation code (904, 908 to
// 999) makes of each template bullet, and the copies' own circle records.
#pragma once

// The formation stage of one bullet index, after its template is set up:
// for codes of 900 and above copy 1 and the code's row (a code without one
// leaves copy 1 a duplicate), then the extra bullet of fire classes 3 and 1
// (early levels). While it runs no slot search hands out the template or a
// copy already made.
void runFormationStage (int shooter, int shotRecord, int templateSlot);

// The row of the shot record's formation code on the template, copy 1
// already made in copySlot; the shooter's fields it reads are its repeat
// count, angle drift, fire class and enemy-bullet word. Further copies come
// from the shot-slot search; the first that finds none ends the row.
void runFormation (int shooter, int shotRecord, int templateSlot, int copySlot);

// Gives toSlot, a byte copy of fromSlot, circle records of its own: each of
// fromSlot's live records is copied into the first free one, owned by
// toSlot in the same circle slot; when none is free the slot stays empty.
void copyThingCircles (int fromSlot, int toSlot);
