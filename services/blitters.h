// The game's own 8-bit blitters, pixel operations and RLE sprite builder.
// Colour 0 is transparent; translucent drawing goes through `color_map`.
#pragma once

struct BITMAP;
struct RLE_SPRITE;

// Both blitters clip to the target's clip rectangle whatever its clip flag.
void drawMaskedSprite (BITMAP *target, BITMAP *source, int x, int y);
void drawBlendedSprite (BITMAP *target, BITMAP *source, int x, int y);

// One of the sixteen pre-rotated frames of a sprite slot below 256, centred as
// the frames were made (corner at x - w / 8, y - h / 8). Angle: 256 to the turn.
void drawRotationFrame (BITMAP *target, int slot, int x, int y, int angle);

void blendPixelChecked (BITMAP *bmp, int x, int y, int colour);
void blendPixel (BITMAP *bmp, int x, int y, int colour);   // the caller keeps (x, y) inside
void putPixelChecked (BITMAP *bmp, int x, int y, int colour);
void putPixelMode (BITMAP *bmp, int x, int y, int colour);

// Encodes an 8-bit picture in the library's RLE format, first applying the
// artwork corrections of the current stage when `corrections` is set.
// Returns nullptr when memory runs out; the caller owns the sprite.
RLE_SPRITE *makeLevelRle (BITMAP *source, int corrections);
