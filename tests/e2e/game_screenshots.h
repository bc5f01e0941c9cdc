// F12 screenshots of the running game, and the sample archive's pictures
// they are compared with, as 8-bit bitmaps in the game's colours.
#pragma once

#include <allegro.h>

#include "tests/e2e/running_game.h"
#include "tests/support/scratch_dir.h"

// The library under its SYSTEM_NONE driver, loading pictures unconverted.
void startAllegroOnce ();

// A picture of the sample archive as its build staged it, or null.
BITMAP *loadStagedPicture (const char *name, const char *folder = "system");

// F12 held until its file "qiv<number>.png" is there in `folder` (the
// game's folder): the game waits for the release, so the screen keeps the
// frame saved. Returns the screenshot, or null; *number advances.
BITMAP *takeScreenshot (const ScratchDir &folder, RunningGame &game, int *number);
