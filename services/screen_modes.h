// Screen modes, the game palette, the play frame and the side-panel picture.
#pragma once

// The mode setter, a seam so tests can refuse modes or stand in a memory
// screen. Returns 0 when the mode is set, like set_gfx_mode (its default).
extern int (*gSetGfxModeHook) (int card, int w, int h, int vw, int vh);

// Sets screen mode `mode` (0 to 5; anything else chooses automatically) and
// returns the mode in effect. A refused mode returns -1 with policy 1 and
// falls back to the automatic chain with any other policy; a chain that
// finds no mode is fatal error 8.
int setGraphicsMode (int policy, int mode);

void clearPlayFrame ();
void loadGamePalette ();
void resetPaletteAndFrame ();
void loadSidebarImage (const char *path);
