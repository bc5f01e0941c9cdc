// Circles fastened to things: orbs and spinning lines from chains of circle
// records, each named by its owner's circle slot while it lives.
#pragma once

// Circle.kind.
enum CircleKind
{
    CIRCLE_ORB = 0,
    CIRCLE_LINE = 1,
};

// Fastens circle record `circleRecord` (1 to 127) and the records of its
// chain to the thing, while the thing has an empty circle slot and a circle
// record is free; a free thing or another record number takes none.
void attachCircles (int slot, int circleRecord);
// The first free circle record from 8 on, or 0 when there is none.
int findFreeCircle ();

// One step of every circle timer from record 8 on.
void updateCircles ();
