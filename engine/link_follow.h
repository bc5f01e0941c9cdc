// Linked things following their parents, and every thing's damage states.
#pragma once

// One tick for the thing: its link mode and rotation mode while it has a
// parent (a free or out-of-table parent or anchor counts as none), then its
// damage states: the blink below half and a quarter of its hit points, and
// the damage link spawned at each change.
void updateThingLink (int slot);
