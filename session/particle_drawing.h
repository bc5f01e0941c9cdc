// Drawing one depth layer of shrapnel particles.
#pragma once

// Layers outside 0 to 2 draw nothing.
void drawShrapLayer (int layer);
