// The per-step upkeep of a stage: transitions, cooldowns, the shake, the interlude.
#pragma once

// Once per unpaused logic step, after the layers and the events. A closing
// transition that has run out asks for the tally and ends the upkeep there.
void updateLevel ();
// One step of the mid-stage interlude while gInterlude is above 0.
void updateInterlude ();
