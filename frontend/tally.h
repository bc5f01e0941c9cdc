// The end-of-stage tally, run from a game when a stage's closing transition ends.
#pragma once

#include "common/screen_requests.h"

// SCREEN_NONE once the next stage has been started (the game goes on with
// it); otherwise the screen that follows.
ScreenRequest runLevelTally ();
