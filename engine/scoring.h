// Scoring, items and Cancel mode.
#pragma once

void applyCancelModeKill (int slot);
extern void (*gApplyCancelModeKillObserver) (int slot);
