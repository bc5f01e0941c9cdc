// Move scripts.
#pragma once

// Applies move record `moveRecord` (1 to 255; others do nothing) to the
// thing: motion, angle and spin, the move timer, the side effects and the
// group command. A kill or destroy of the thing asked for meanwhile is
// carried out when the call returns.
void startMove (int slot, int moveRecord);
