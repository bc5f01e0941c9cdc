// Screen modes, the game palette, the play frame and the side-panel picture.
#pragma once

// The mode setter, a seam so tests can refuse modes or stand in a memory
// screen. Returns 0 when the mode is set, like set_gfx_mode (its default).
extern int (*gSetGfxModeHook) (int card, int w, int h, int vw, int vh);

// What setGraphicsMode does when the library refuses the mode asked for.
enum ModePolicy
{
    MODE_POLICY_FALL_BACK = 0,   // try the automatic chain; a chain that finds no mode is fatal error 8
    MODE_POLICY_EXACT = 1        // return -1 and leave the screen as it was
};

// Sets screen mode `mode` (0 to 5; anything else chooses automatically) and
// returns the mode in effect. A refused mode returns -1 with MODE_POLICY_EXACT
// and falls back to the automatic chain with any other policy.
int setGraphicsMode (int policy, int mode);

void clearPlayFrame ();
void loadGamePalette ();
void resetPaletteAndFrame ();
void loadSidebarImage (const char *path);
