/*
 * Projects view points onto the screen and draws sprite slots in whichever form they are held.
 * Each slot call starts with spriteInSlot and draws nothing when that gives no bitmap, even if a
 * run-length form exists. rleOnlySprite then picks the branch. Both outline branches end in
 * blendOutlinePixel, so the two forms follow the same pixel rule.
 */
#include "session/draw_support.h"

#include "common/pictures.h"
#include "services/blitters.h"
#include "services/saturate.h"

namespace {

// Sprites this small or smaller in either direction go through the game's blitter.
constexpr int SMALL_SPRITE_SIZE = 8;

// A pixel is not blended by its own call but by its neighbours' calls, so one with four opaque
// neighbours is blended four times.
void blendOutlinePixel (BITMAP *target, float left, float top, int x, int y, int colour)
{
    int sx = saturateToInt (left + x);
    int sy = saturateToInt (top + y);
    blendPixelChecked (target, sx - 1, sy, colour);
    blendPixelChecked (target, sx + 1, sy, colour);
    blendPixelChecked (target, sx, sy - 1, colour);
    blendPixelChecked (target, sx, sy + 1, colour);
}

}

int projectX (float screenX, float z)
{
    // If the divisor for z = 128 is 128, screenX 200 lands at 60 * 256 / 128 + 140 = 260.
    return saturateToInt ((screenX - 140) * 256 / perspectiveDivisor (256 - z) + 140);
}

int projectY (float y, float z)
{
    return saturateToInt ((y - 150) * 256 / perspectiveDivisor (256 - z) + 150);
}

BITMAP *spriteInSlot (int slot)
{
    return slot >= 0 && slot < MAX_SPRITE_SLOTS ? gThingSprites[slot] : nullptr;
}

RLE_SPRITE *rleOnlySprite (int slot)
{
    return slot >= 0 && slot < MAX_SPRITE_SLOTS ? gThingRle[slot] : nullptr;
}

void drawSlotOpaque (BITMAP *target, int slot, int x, int y)
{
    BITMAP *sprite = spriteInSlot (slot);
    if (!sprite)
        return;
    // The run-length form is tested first and wins at any size, since the bitmap then only gives
    // the size. Only a slot held as a bitmap reaches the size test: 8 by 40 counts as small, 9 by
    // 9 does not.
    if (RLE_SPRITE *rle = rleOnlySprite (slot))
        draw_rle_sprite (target, rle, x, y);
    else if (sprite->w <= SMALL_SPRITE_SIZE || sprite->h <= SMALL_SPRITE_SIZE)
        drawMaskedSprite (target, sprite, x, y);
    else
        draw_sprite (target, sprite, x, y);
}

void drawSlotTranslucent (BITMAP *target, int slot, int x, int y)
{
    BITMAP *sprite = spriteInSlot (slot);
    if (!sprite)
        return;
    if (RLE_SPRITE *rle = rleOnlySprite (slot))
        draw_trans_rle_sprite (target, rle, x, y);
    else
        drawBlendedSprite (target, sprite, x, y);
}

void drawPictureOutline (BITMAP *target, BITMAP *picture, float left, float top, int colour)
{
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++)
            if (picture->line[y][x])
                blendOutlinePixel (target, left, top, x, y, colour);
}

void drawSlotOutline (BITMAP *target, int slot, float left, float top, int colour)
{
    BITMAP *sprite = spriteInSlot (slot);
    if (!sprite)
        return;
    RLE_SPRITE *rle = rleOnlySprite (slot);
    if (!rle)
    {
        drawPictureOutline (target, sprite, left, top, colour);
        return;
    }
    // Runs of each row: n > 0 opaque pixels follow, n < 0 skips -n, 0 ends the row.
    const signed char *run = (const signed char *) rle->dat;
    const signed char *end = run + rle->size;
    for (int y = 0; y < rle->h && run < end; y++)
    {
        int x = 0;
        // The bytes 2, 7, 7, -3, 1, 9, 0 blend around x = 0, 1 and 5.
        while (run < end && *run)
        {
            int count = *run++;
            if (count < 0)
            {
                x -= count;
                continue;
            }
            for (int i = 0; i < count && run < end; i++, run++, x++)
                if (*run)
                    blendOutlinePixel (target, left, top, x, y, colour);
        }
        // Steps over the 0 that ended the row; otherwise the next row would end at once.
        run++;
    }
}
