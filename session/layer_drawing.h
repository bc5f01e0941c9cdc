// Drawing the tile layers: their tiles, their effects and the shadows cast on them.
#pragma once

struct BITMAP;

// Layers outside 0 to 7 draw nothing.
void drawLayerShadows (int layer);
void drawTileLayer (int layer, BITMAP *target);
// Draws the layer into `scratch` (or straight into `target`, as slot 0
// chooses), runs the four effect slots there and composites.
void drawTileLayerFx (int layer, BITMAP *scratch, BITMAP *target);
