// Rotated and scaled drawing of 8-bit sprites onto 8-bit bitmaps.
// Angles are 16.16 fixed point with 256 units to the turn, a growing angle
// turning clockwise on the screen; scales are 16.16 (65536 is 1). (x, y) is
// the top-left corner of the scaled box before turning; the sprite turns
// about its centre. Colour 0 is transparent; the target's clip rectangle
// bounds the drawing. A scale of 0 or below draws nothing.
#pragma once

struct BITMAP;

constexpr int FIXED_ONE = 1 << 16;   // 1.0 in 16.16: a scale of one

// The precise drawer, pixel for pixel the library's rotate_scaled_sprite for
// 8-bit bitmaps; the pre-rotated frames are made with it.
void drawRotatedSprite (BITMAP *target, BITMAP *sprite, int x, int y, int angle, int scale);

// The fast drawers for small sprites, stepping through the source with the
// library's sine and cosine tables. The blended one stores
// color_map[sprite pixel][target pixel] and uses whole half sizes.
void drawRotatedSpriteSmall (BITMAP *target, BITMAP *sprite, int x, int y, int angle, int scale);
void drawRotatedBlendedSprite (BITMAP *target, BITMAP *sprite, int x, int y, int angle, int scale);
