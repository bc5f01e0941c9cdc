// The per-step upkeep of a stage: the tables' loop bounds, the interlude, the
// transitions, cooldowns, the shake and Simulate Lag.
#pragma once

#include "common/screen_requests.h"

// The end-of-stage tally, run from within the step whose transition ran out.
// SCREEN_NONE means it started the next stage and the step goes on; any other
// screen ends the game. The front end installs its tally here; the default
// asks for SCREEN_TALLY, run by the front end once the step has ended.
extern ScreenRequest (*gLevelTallyHook) ();

// Once per unpaused logic step, after the layers and the events. A closing
// transition that has run out hands over to the tally and ends the upkeep
// there. Simulate Lag changes only the installed timer rate, never gFps.
void updateLevel ();
// One step of the mid-stage interlude while gInterlude is above 0 (not during
// the continue prompt): the crossing pairs, its sounds, and at its end the
// things it froze back and the rest gone.
void updateInterlude ();
