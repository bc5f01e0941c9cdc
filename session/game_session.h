// The fixed-rate loop of a game in progress and its per-step input.
#pragma once

#include "common/screen_requests.h"

// Runs the game until another screen takes over, and names that screen.
ScreenRequest runGameSession ();
void stepInput ();
