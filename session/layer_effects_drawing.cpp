// The four effect slots of a tile layer, drawn over the layer every frame.
#include "session/layer_drawing.h"

#include <cstdint>
#include <cstdlib>

#include <allegro.h>

#include "common/pictures.h"
#include "common/player.h"
#include "common/screen.h"
#include "common/stage.h"
#include "services/blitters.h"
#include "services/rotated_sprites.h"
#include "services/saturate.h"
#include "session/draw_support.h"

namespace {

constexpr int WAVE_BAND_ROWS = 3;
constexpr int FILL_DRAWS_NOTHING = 251;
constexpr int PULSE_SQUARE = 32;
// Allegro's angles count 256 to a full circle; this is that circle in fixed point.
constexpr int64_t FIXED_TURN = 256LL * FIXED_ONE;
constexpr int BACKDROP_X = -120;
constexpr int BACKDROP_Y = -90;

// Values of param[7] in the layer's first effect slot, which decides for the whole layer.
enum CompositeMode
{
    COMPOSITE_MASKED = 0,
    COMPOSITE_BLENDED = 1,
    COMPOSITE_IN_PLACE = 2,   // the layer and its effects went straight onto the target
};

enum NoiseKind
{
    NOISE_SET = 0,
    NOISE_BLEND = 1,
    NOISE_SPIRAL_FADE = 2,
    NOISE_SPIRAL_BACK = 3,
    NOISE_SPIRAL_LIT = 4,
};

// 16 + (rand mod spread): a spread of 0 gives no noise at all.
void scatterNoise (BITMAP *bmp, int spread, bool blended)
{
    // Also guards the remainder below against a division by zero. A spread of 8 gives colours 16
    // to 23.
    if (spread == 0)
        return;
    // Limited by the bitmap as well as the playfield, because the plain write through line[] is
    // not clipped.
    for (int y = 0; y < PLAYFIELD_HEIGHT && y < bmp->h; y++)
        for (int x = 0; x < PLAYFIELD_WIDTH && x < bmp->w; x++)
        {
            int colour = 16 + rand () % spread;
            if (blended)
                blendPixel (bmp, x, y, colour);
            else
                bmp->line[y][x] = (unsigned char) colour;
        }
}

// Shifts bands of three rows sideways along a swing: the speed is always pulled back towards
// offset 0. Starting from p = 0, 2, 50 the step is 0.5 and the offsets run 1.5, 2.5, 3, 3, 2.5 and
// back. The parameters are only read, so unchanged ones give the same wave each frame.
void drawRowWave (BITMAP *bmp, const int32_t *p)
{
    float x = (float) p[0];
    float v = (float) p[1];
    float step = (float) (p[2] * 0.01);
    for (int band = 0; band < PLAYFIELD_HEIGHT / WAVE_BAND_ROWS; band++)
    {
        if (x >= 0)
            v -= step;
        else
            v += step;
        x += v;
        int y = band * WAVE_BAND_ROWS;
        blit (bmp, bmp, 0, y, saturateToInt (x), y, gPlayfieldWidth, WAVE_BAND_ROWS);
    }
}

// p[0] sets how much stays open: 0 fills everything, and otherwise each 2 by 2 square is painted
// with a chance of (250 - p[0]) / 250, so 125 covers about half. The squares are drawn afresh by
// chance every frame.
void drawGrowingFill (BITMAP *bmp, const int32_t *p)
{
    if (p[0] >= FILL_DRAWS_NOTHING)
        return;
    if (p[0] == 0)
    {
        selectSolid ();
        rectfill (bmp, 0, 0, PLAYFIELD_WIDTH - 1, PLAYFIELD_HEIGHT - 1, p[2]);
        return;
    }
    for (int y = 0; y < PLAYFIELD_HEIGHT; y += 2)
        for (int x = 0; x < PLAYFIELD_WIDTH; x += 2)
            if (p[0] <= rand () % 250)
                rectfill (bmp, x, y, x + 1, y + 1, p[2]);
}

COLOR_MAP *fadeMapByAge (int age)
{
    static COLOR_MAP *const kMaps[] = { &gTransMap38,  &gTransMap64,  &gTransMap90,  &gTransMap115,
                                        &gTransMap141, &gTransMap166, &gTransMap192, &gTransMap218 };
    if (age > 280)
        return &gTransMap218;
    // Ages 1 to 40 take the first map, 41 to 80 the second, 241 to 280 the seventh; the eighth is
    // left to the test above. A negative age, possible once the counter has wrapped, is held at
    // the first.
    int band = (age - 1) / 40;
    return kMaps[band < 0 ? 0 : band];
}

COLOR_MAP *backMapByAge (int age)
{
    if (age <= 0 || age > 240)
        return &gTransMap115;
    if (age <= 80)
        return &gTransMap38;
    return age <= 160 ? &gTransMap64 : &gTransMap90;
}

// The frame counters wrap instead of overflowing; the turn is periodic anyway.
int32_t countFrame (int32_t counter)
{
    return (int32_t) ((uint32_t) counter + 1u);
}

int turnAngle (int perFrame, int32_t frames)
{
    // The product is taken in 64 bits and reduced by whole turns before it is narrowed. The
    // remainder keeps its sign, so a negative speed turns the other way.
    return (int) (((int64_t) perFrame * frames) % FIXED_TURN);
}

// Writes its frame counts back into the slot's parameters, so the spiral turns with the frames
// drawn and not with the logic steps.
void drawSpiral (BITMAP *bmp, int32_t *p)
{
    int kind = p[0];
    // Counted before the picture is looked up, so a missing picture does not hold the animation
    // back.
    p[2] = countFrame (p[2]);
    if (kind != NOISE_SPIRAL_LIT)
        p[3] = countFrame (p[3]);
    static const int kSlots[] = { PICTURE_EFFECT_BG1, PICTURE_EFFECT_BG2, PICTURE_EFFECT_BG3 };
    // The index is kind - 2, which fits the table only because drawNoise sends just the three
    // spiral kinds here.
    BITMAP *picture = pictureInSlot (kSlots[kind - NOISE_SPIRAL_FADE]);
    if (!picture)
        return;
    // The lit spiral stays fixed to the screen; the other two move against the camera.
    int x = BACKDROP_X - (kind == NOISE_SPIRAL_LIT ? 0 : gCameraX);
    switch (kind)
    {
    case NOISE_SPIRAL_FADE:
        color_map = fadeMapByAge (p[3]);
        drawRotatedBlendedSprite (bmp, picture, x, BACKDROP_Y, turnAngle (3640, p[2]), FIXED_ONE);
        // The noise goes over the spiral with a map of its own, a different one for ages 81 to
        // 160.
        color_map = p[3] >= 81 && p[3] <= 160 ? &gTransMap51 : &gTransMap64;
        scatterNoise (bmp, p[1], true);
        return;
    case NOISE_SPIRAL_BACK:
        color_map = backMapByAge (p[3]);
        drawRotatedBlendedSprite (bmp, picture, x, BACKDROP_Y, turnAngle (-2730, p[2]), FIXED_ONE);
        return;
    default:
        color_map = &gLightMap;
        drawRotatedBlendedSprite (bmp, picture, x, BACKDROP_Y, turnAngle (1365, p[2]), FIXED_ONE);
        return;
    }
}

void drawNoise (BITMAP *bmp, int32_t *p)
{
    switch (p[0])
    {
    case NOISE_SET:
        scatterNoise (bmp, p[1], false);
        return;
    case NOISE_BLEND:
        color_map = &gTransMap90;
        scatterNoise (bmp, p[1], true);
        return;
    case NOISE_SPIRAL_FADE:
    case NOISE_SPIRAL_BACK:
    case NOISE_SPIRAL_LIT:
        drawSpiral (bmp, p);
        return;
    default:
        return;
    }
}

void drawPulse (BITMAP *bmp, const int32_t *p)
{
    int colour = p[2] / 9;
    selectTranslucent ();
    // A checkerboard in two passes for each pair of rows: squares at x 0, 64, 128 on the upper
    // one, then at 32, 96, 160 on the one 32 pixels below.
    for (int y = 0; y < PLAYFIELD_HEIGHT; y += 2 * PULSE_SQUARE)
    {
        for (int x = 0; x < gPlayfieldWidth; x += 2 * PULSE_SQUARE)
            rectfill (bmp, x, y, x + PULSE_SQUARE, y + PULSE_SQUARE, colour);
        for (int x = PULSE_SQUARE; x < gPlayfieldWidth; x += 2 * PULSE_SQUARE)
            rectfill (bmp, x, y + PULSE_SQUARE, x + PULSE_SQUARE, y + 2 * PULSE_SQUARE, colour);
    }
    selectSolid ();
}

}

void drawTileLayerFx (int layer, BITMAP *scratch, BITMAP *target)
{
    if (layer < 0 || layer >= MAX_TILE_LAYERS || !scratch || !target)
        return;
    TileLayer &tiles = gTileLayers[layer];
    int composite = tiles.effect[0].param[7];
    BITMAP *canvas = composite == COMPOSITE_IN_PLACE ? target : scratch;
    // The scratch is cleared even for a layer that has ended, so nothing stale is composited.
    if (canvas == scratch)
        clear_to_color (scratch, 0);
    // A layer that is not active loses its tiles, but its effects still run.
    if (tiles.active == LAYER_ACTIVE)
        drawTileLayer (layer, canvas);
    // The slots work in order on one canvas, each over the result of the last. The reference is
    // not const because the spirals keep their counters in the slot.
    for (TileLayerEffect &effect : tiles.effect)
    {
        switch (effect.type)
        {
        case LAYER_EFFECT_ROW_WAVE:
            drawRowWave (canvas, effect.param);
            break;
        case LAYER_EFFECT_GROWING_FILL:
            drawGrowingFill (canvas, effect.param);
            break;
        case LAYER_EFFECT_NOISE:
            drawNoise (canvas, effect.param);
            break;
        case LAYER_EFFECT_PULSE:
            drawPulse (canvas, effect.param);
            break;
        default:
            break;
        }
    }
    // Nothing is left to do when the canvas was the target itself.
    if (composite == COMPOSITE_MASKED)
        drawMaskedSprite (target, scratch, 0, 0);
    else if (composite == COMPOSITE_BLENDED)
    {
        // Set again here, since the tiles and the effects above may have left another map.
        color_map = &gTransMap128;
        drawBlendedSprite (target, scratch, 0, 0);
    }
}
