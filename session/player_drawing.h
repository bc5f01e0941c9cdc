// Drawing the player ship: its circles, glow, hit-box dots, armour and blast rings.
#pragma once

// Counts the ship's circle timers down and toggles their flicker, once per drawn frame.
void drawPlayer ();

// Flicker style 1 becomes 2, any other 1.
int toggledFlicker (int flicker);
