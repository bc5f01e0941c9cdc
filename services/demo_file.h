// The open demo file, recorded into or played back.
#pragma once

#include <cstdio>

extern FILE *gDemoFile;   // none while no demo is open

// Closes the file once and forgets it; nothing when none is open, so every
// path that ends a game may call it.
void closeDemoFile ();
