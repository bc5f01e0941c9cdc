// Move scripts.
#pragma once

// The observer lets tests watch the placeholder; it goes when the real code
// lands, and the tests then check the real effect instead.

void startMove (int slot, int moveRecord);
extern void (*gStartMoveObserver) (int slot, int moveRecord);
