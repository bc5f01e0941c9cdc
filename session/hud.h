// The status bar across the top of a play frame, and the closing wipe.
#pragma once

constexpr int SCREEN_EFFECT_WIPE = 2;   // the closing wipe, the only effect type
constexpr int WIPE_CLOSING_ROWS = 6;    // rows the wipe closes per logic step

// Holds the longest HUD text: "OVERDRIVE:" with a whole number and " sec.".
constexpr int HUD_TEXT_SIZE = 32;
// Each number of the HUD is formatted here, overwriting the last.
extern char gHudText[HUD_TEXT_SIZE];

// Lives, reflect shields, score and the game mode's figures, over a blended bar.
void drawHud ();
// Type 2: bars close gBackBuffer from the top and the bottom, `parameter`
// rows a logic step, presenting when the ticks have caught up and feeding
// the music. It waits for ticks without sleeping and returns with the frame
// closed and the last step's tick still pending: headless, as many ticks
// pending as it has steps (27 for 6 rows) let it run without waiting.
void drawScreenEffect (int type, int parameter);

// What the wipe does while it waits for a tick, a seam for headless tests,
// where no timer raises them. None by default: the wipe does not sleep.
extern void (*gWipeWaitHook) ();
