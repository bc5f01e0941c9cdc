// Scoring, items and Cancel mode.
#pragma once

#include <cstdint>

// Adds points to gScore in 64 bits, clamped to 0 .. SCORE_CAP; every score
// addition goes through here so that no sum wraps past 32 bits.
void addToScore (int64_t points);
// Rank's multiplier from gCombo: combo / 1000, or 0.5 when that is below it.
void setRankMultiplierFromCombo ();

// A pickup event (1 small item, 2 big item, 3 stage pickup, 4 shield, 5 score
// item) for the touched thing.
void applyScoreEvent (int slot, int event);
// Turns the thing into a falling item of kind 0, 1 or 2 (another kind is a
// thing type itself).
void turnThingIntoItem (int slot, int kind);
// The reflect shield's two effects on an enemy bullet.
void reflectBullet (int slot);
void neutralizeBullet (int slot);
// Cancel mode's part of a kill: the shooter's bullets become items, and a
// revenge ring may follow.
void applyCancelModeKill (int slot);
extern void (*gApplyCancelModeKillObserver) (int slot);
// A floating tag showing the points at the thing.
void spawnScoreTag (int slot, int points);
