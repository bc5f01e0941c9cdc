// Scoring, items and Cancel mode.
#pragma once

// The observer lets tests watch the placeholder; it goes when the real code
// lands, and the tests then check the real effect instead.

void applyCancelModeKill (int slot);
extern void (*gApplyCancelModeKillObserver) (int slot);
