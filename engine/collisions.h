// Collisions of things with the player and with player shots.
#pragma once

// The thing against the ship: proximity move, graze, pickup, armour.
void collideThingWithPlayer (int slot);
// The player shot against every hittable thing it overlaps, in slot order.
void collideShot (int slot);
