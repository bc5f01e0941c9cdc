// The status bar across the top of a play frame, and the closing wipe.
#pragma once

constexpr int SCREEN_EFFECT_WIPE = 2;   // the closing wipe, the only effect type
constexpr int WIPE_CLOSING_ROWS = 6;    // rows the wipe closes per logic step

void drawHud ();
void drawScreenEffect (int type, int parameter);

// Told of every screen effect drawn; tests watch the front end's wipes with it.
extern void (*gScreenEffectObserver) (int type, int parameter);
