// What the play-frame drawing files share: the drawing modes, the perspective
// projection and the drawing of a sprite slot in its held form.
#pragma once

#include <allegro.h>

#include "common/stage.h"   // perspectiveDivisor

// Translucent drawing through `map` (or the map already selected).
inline void selectTranslucent (COLOR_MAP *map)
{
    color_map = map;
    drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
}
inline void selectTranslucent ()
{
    drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
}
inline void selectSolid ()
{
    drawing_mode (DRAW_MODE_SOLID, nullptr, 0, 0);
}


// Screen point of a view point (screenX, y) at depth z, scaled about (140, 150).
int projectX (float screenX, float z);
int projectY (float y, float z);

// Sprite slots 0 to 1,023 of gThingSprites; nullptr outside or empty.
BITMAP *spriteInSlot (int slot);
// A slot held only in run-length form: its bitmap gives the size and is never drawn.
RLE_SPRITE *rleOnlySprite (int slot);

// Masked below 9 pixels either way, else the run-length form, else the library's blit.
void drawSlotOpaque (BITMAP *target, int slot, int x, int y);
// Through the current colour map.
void drawSlotTranslucent (BITMAP *target, int slot, int x, int y);

// Blends `colour` through the current colour map into the four neighbours of
// every non-zero pixel of the picture with its corner at (left, top).
void drawPictureOutline (BITMAP *target, BITMAP *picture, float left, float top, int colour);
// The same for a sprite slot, in whichever form it is held.
void drawSlotOutline (BITMAP *target, int slot, float left, float top, int colour);
