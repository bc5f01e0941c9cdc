// Scoring, items and Cancel mode.
#pragma once

#include <cstdint>

// Item kinds 0 to 2 of turnThingIntoItem are the types of gItemTypes; shots
// and cancelled bullets become the first.
constexpr int ITEM_KIND_FIRST = 0;
constexpr int ITEM_KINDS = 3;

// Pickup events (Tdef.pickupEvent).
enum PickupEvent
{
    PICKUP_SMALL_ITEM = 1,
    PICKUP_BIG_ITEM = 2,
    PICKUP_STAGE = 3,
    PICKUP_SHIELD = 4,
    PICKUP_SCORE_ITEM = 5,
};

// The play.def record of the ship's samples, and the words the engine plays.
constexpr int PLAY_DEF_SHIP_SOUNDS = 0;
constexpr int ARMOUR_HIT_SAMPLE_WORD = 6;
constexpr int GAUGE_FULL_SAMPLE_WORD = 8;   // the graze gauge, and a Doom shield

// Adds points to gScore in 64 bits, clamped to 0 .. SCORE_CAP; every score
// addition goes through here so that no sum wraps past 32 bits.
void addToScore (int64_t points);
// a x b for points, saturated to the 64-bit range instead of overflowing.
int64_t multiplyPoints (int64_t a, int64_t b);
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
// A floating tag showing the points at the thing.
void spawnScoreTag (int slot, int points);
