// The front end's top-level loop: it runs the screen each request names, and
// every screen, and a game, returns the request of what runs next.
#pragma once

#include "common/screen_requests.h"

// Runs the screens from the intro on; the program ends in shutdownAndExit.
[[noreturn]] void startFrontEnd ();
// Runs screens from `first` until one asks for the exit, and returns then.
void runFrontEnd (ScreenRequest first);
// Runs one screen and gives the request it ends with.
ScreenRequest runScreen (ScreenRequest request);
