// The ship's shots, shared by its fire and its death burst.
#pragma once

// A player shot from allocThing at (x, y) and the ship's depth, flying with
// (0, dy) in its type's default act; -1 when the type or its act names
// nothing or no slot is left.
int spawnPlayerShot (int type, float x, float y, float dy);
// The same, its velocity turned by `angle` every tick.
int spawnTurnedPlayerShot (int type, float x, float y, float dy, float angle);
// A sample of the player's play.def record 0, centred.
void playPlayerSample (int word);
