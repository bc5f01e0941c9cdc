#include "services/blitters.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "services/colour_tables.h"
#include "services/saturate.h"

namespace {

constexpr uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t LOW_BITS = 0x0101010101010101ull;

// Frames this small or smaller in either direction skip the library call.
constexpr int SMALL_FRAME_SIZE = 8;

constexpr int RLE_WORK_STEP = 1024;
constexpr int RLE_MAX_OPAQUE_RUN = 127;
constexpr int RLE_MAX_CLEAR_RUN = 128;

// The source rectangle left visible by the target's clip rectangle: columns
// [left, right) and rows [top, bottom). Worked in 64 bits so that no
// placement overflows. Returns 0 when nothing is visible.
int clipSprite (const BITMAP *target, const BITMAP *source, int x, int y,
                int *left, int *right, int *top, int *bottom)
{
    long long l = (long long) target->cl - x;
    long long r = (long long) target->cr - x;
    long long t = (long long) target->ct - y;
    long long b = (long long) target->cb - y;
    if (l < 0)
        l = 0;
    if (t < 0)
        t = 0;
    if (r > source->w)
        r = source->w;
    if (b > source->h)
        b = source->h;
    if (l >= r || t >= b)
        return 0;
    *left = (int) l;
    *right = (int) r;
    *top = (int) t;
    *bottom = (int) b;
    return 1;
}

// Copies the non-zero bytes of a row, eight at a time: a word of zeros is
// skipped, a word with no zero is stored whole, others are merged by mask.
void copyMaskedRow (unsigned char *dst, const unsigned char *src, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        uint64_t s;
        memcpy (&s, src + i, 8);
        if (s == 0)
            continue;
        // Bit 7 of each byte of `nonZero` is set where that source byte is not 0.
        uint64_t nonZero = ((s & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | s;
        uint64_t mask = ((nonZero >> 7) & LOW_BITS) * 0xFF;
        if (mask != ~0ull)
        {
            uint64_t d;
            memcpy (&d, dst + i, 8);
            s = (d & ~mask) | (s & mask);
        }
        memcpy (dst + i, &s, 8);
    }
    for (; i < count; i++)
    {
        if (src[i])
            dst[i] = src[i];
    }
}

// Four pixels a turn; the tests on colour 0 follow the sprite's shape and
// predict well, which beats blending every pixel as the library does.
void blendMaskedRow (unsigned char *dst, const unsigned char *src, int count,
                     const COLOR_MAP *map)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        unsigned char c0 = src[i];
        unsigned char c1 = src[i + 1];
        unsigned char c2 = src[i + 2];
        unsigned char c3 = src[i + 3];
        if (c0)
            dst[i] = map->data[c0][dst[i]];
        if (c1)
            dst[i + 1] = map->data[c1][dst[i + 1]];
        if (c2)
            dst[i + 2] = map->data[c2][dst[i + 2]];
        if (c3)
            dst[i + 3] = map->data[c3][dst[i + 3]];
    }
    for (; i < count; i++)
    {
        if (src[i])
            dst[i] = map->data[src[i]][dst[i]];
    }
}

// 257 folds to 1 and -1 to 255, but a whole positive turn stays 256 (and so
// selects frame 15, not 0); done with remainders instead of repeated steps.
int foldAngle (int angle)
{
    if (angle > 256)
        return (angle - 1) % 256 + 1;
    if (angle < 0)
    {
        int folded = angle % 256;
        return folded < 0 ? folded + 256 : folded;
    }
    return angle;
}

}

void drawMaskedSprite (BITMAP *target, BITMAP *source, int x, int y)
{
    int left, right, top, bottom;
    if (!clipSprite (target, source, x, y, &left, &right, &top, &bottom))
        return;
    int count = right - left;
    for (int j = top; j < bottom; j++)
        copyMaskedRow (target->line[y + j] + x + left, source->line[j] + left, count);
}

void drawBlendedSprite (BITMAP *target, BITMAP *source, int x, int y)
{
    int left, right, top, bottom;
    if (!clipSprite (target, source, x, y, &left, &right, &top, &bottom))
        return;
    int count = right - left;
    for (int j = top; j < bottom; j++)
        blendMaskedRow (target->line[y + j] + x + left, source->line[j] + left, count, color_map);
}

void drawRotationFrame (BITMAP *target, int slot, int x, int y, int angle)
{
    // A slot from the data without frames draws nothing rather than crash.
    if (slot < 0 || slot >= ROTATION_SLOTS)
        return;
    int frame = foldAngle (angle) / 16;
    if (frame == ROTATION_FRAMES_PER_SLOT)
        frame = ROTATION_FRAMES_PER_SLOT - 1;
    BITMAP *picture = gRotationFrames[slot * ROTATION_FRAMES_PER_SLOT + frame];
    if (!picture)
        return;
    // Exact in double; saturated so that a far-off position cannot overflow.
    int cornerX = saturateToInt ((double) x - picture->w / 8);
    int cornerY = saturateToInt ((double) y - picture->h / 8);
    // The library clips only while the clip flag is set; ours always does.
    if (picture->w > SMALL_FRAME_SIZE && picture->h > SMALL_FRAME_SIZE && target->clip)
        draw_sprite (target, picture, cornerX, cornerY);
    else
        drawMaskedSprite (target, picture, cornerX, cornerY);
}

void blendPixelChecked (BITMAP *bmp, int x, int y, int colour)
{
    if (x < 0 || y < 0 || x >= bmp->w || y >= bmp->h)
        return;
    unsigned char *pixel = bmp->line[y] + x;
    *pixel = color_map->data[colour & 0xFF][*pixel];
}

void blendPixel (BITMAP *bmp, int x, int y, int colour)
{
    unsigned char *pixel = bmp->line[y] + x;
    *pixel = color_map->data[colour & 0xFF][*pixel];
}

void putPixelChecked (BITMAP *bmp, int x, int y, int colour)
{
    if (x < 0 || y < 0 || x >= bmp->w || y >= bmp->h)
        return;
    bmp->line[y][x] = (unsigned char) colour;
}

void putPixelMode (BITMAP *bmp, int x, int y, int colour)
{
    if (bmp->clip && (x < 0 || y < 0 || x >= bmp->w || y >= bmp->h))
        return;
    unsigned char *pixel = bmp->line[y] + x;
    if (_drawing_mode == DRAW_MODE_SOLID)
        *pixel = (unsigned char) colour;
    else
        *pixel = color_map->data[colour & 0xFF][*pixel];
}

// --- RLE sprites -----------------------------------------------------------

namespace {

// Grows with the largest picture encoded and is never shrunk.
signed char *gRleWork;
size_t gRleWorkSize;

int reserveRleWork (size_t needed)
{
    if (needed <= gRleWorkSize)
        return 1;
    size_t size = (needed + RLE_WORK_STEP - 1) / RLE_WORK_STEP * RLE_WORK_STEP;
    void *grown = realloc (gRleWork, size);
    if (!grown)
        return 0;
    gRleWork = (signed char *) grown;
    gRleWorkSize = size;
    return 1;
}

signed char *encodeRow (signed char *out, const unsigned char *row, int w)
{
    int x = 0;
    while (x < w)
    {
        int n = 1;
        if (row[x])
        {
            while (n < RLE_MAX_OPAQUE_RUN && x + n < w && row[x + n])
                n++;
            *out++ = (signed char) n;
            memcpy (out, row + x, n);
            out += n;
        }
        else
        {
            while (n < RLE_MAX_CLEAR_RUN && x + n < w && !row[x + n])
                n++;
            *out++ = (signed char) -n;
        }
        x += n;
    }
    *out++ = 0;
    return out;
}

signed char *encodeClearRow (signed char *out, int w)
{
    for (int x = 0; x < w; x += RLE_MAX_CLEAR_RUN)
    {
        int n = w - x < RLE_MAX_CLEAR_RUN ? w - x : RLE_MAX_CLEAR_RUN;
        *out++ = (signed char) -n;
    }
    *out++ = 0;
    return out;
}

// Replaces every pixel p of columns [x0, x1) by table[p].
void mapColumns (BITMAP *bmp, int x0, int x1, const unsigned char *table)
{
    for (int y = 0; y < bmp->h; y++)
    {
        unsigned char *row = bmp->line[y];
        for (int x = x0; x < x1; x++)
            row[x] = table[row[x]];
    }
}

void applyLevelCorrections (BITMAP *bmp)
{
    int w = bmp->w;
    int h = bmp->h;
    int stage = gStageIndex;
    unsigned char table[256];

    int darken = ((stage == 1 || stage == 8) && w == 400 && h == 600)
                 || (stage == 3 && ((w == 362 && h == 1800) || (w == 400 && h == 312)))
                 || ((stage == 4 || stage == 10) && w == 400 && h == 400)
                 || (stage == 7 && w == 356 && h == 1400)
                 || (stage == 5 && w == 362 && h == 2700);
    if (darken)
    {
        for (int p = 0; p < 256; p++)
        {
            unsigned char dark = (unsigned char) gDarkenTable[p];
            table[p] = stage == 5 ? (unsigned char) gGreyTable[dark] : dark;
        }
        mapColumns (bmp, 0, w, table);
        return;
    }
    if (stage == 6 && w == 400 && h == 300)
    {
        for (int y = 152; y <= 182; y++)
            bmp->line[y][71] = 0;
        for (int y = 156; y <= 189; y++)
            bmp->line[y][65] = 0;
        // The right half becomes the mirror image of the left about column 200.
        for (int y = 0; y < h; y++)
        {
            unsigned char *row = bmp->line[y];
            for (int x = 201; x < 400; x++)
                row[x] = row[400 - x];
        }
        return;
    }
    if (stage == 6 && w == 400 && h == 600)
    {
        // Dark colours turn transparent outside the middle strip.
        for (int p = 0; p < 256; p++)
            table[p] = gGamePalette[p].r <= 25 ? 0 : (unsigned char) p;
        mapColumns (bmp, 0, 166, table);
        mapColumns (bmp, 236, 400, table);
    }
}

}

RLE_SPRITE *makeLevelRle (BITMAP *source, int corrections)
{
    int depth8 = bitmap_color_depth (source) == 8;
    if (corrections && depth8)
        applyLevelCorrections (source);

    int w = source->w;
    int h = source->h;
    // A row costs at most two bytes per pixel (runs of one opaque pixel) and its end.
    size_t rowBound = 2 * (size_t) w + 1;
    size_t used = 0;
    for (int y = 0; y < h; y++)
    {
        if (!reserveRleWork (used + rowBound))
            return nullptr;
        signed char *start = gRleWork + used;
        // A picture of another depth becomes an all-transparent sprite that
        // the library's 8-bit drawers read safely.
        signed char *end = depth8 ? encodeRow (start, source->line[y], w)
                                  : encodeClearRow (start, w);
        used += end - start;
    }

    RLE_SPRITE *sprite = (RLE_SPRITE *) _AL_MALLOC (sizeof (RLE_SPRITE) + used);
    if (!sprite)
        return nullptr;
    sprite->w = w;
    sprite->h = h;
    sprite->color_depth = 8;
    sprite->size = (int) used;
    if (used)
        memcpy (sprite->dat, gRleWork, used);
    return sprite;
}
