// The player's ship: movement, firing, the per-step update and its animation.
#pragma once

// Movement and banking, then the fire (while the level runs).
void movePlayer ();
// Fire, autofire, weapon choice, shots, reflect shield and speed boost.
void updatePlayerFire ();
// The ship's per-step update with the rest of the world.
void updatePlayer ();
// Extra lives by score.
void checkExtends ();
// Starts the ship's play.act record `act`.
void startPlayerAnimation (int act);
