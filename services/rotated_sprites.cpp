#include "services/rotated_sprites.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>

#include <allegro.h>

#include "services/saturate.h"

namespace {

// Every coordinate below is 16.16 fixed point held in 64 bits: the library
// works them in 32 bits and overflows on far placements and large scales,
// which here only saturate where the library's own operations saturate.

constexpr int64_t FIXED_ONE = 0x10000;
constexpr int64_t FIXED_HALF = 0x8000;
constexpr int64_t FIXED_FRACTION = 0xFFFF;
constexpr int ANGLE_BITS_MASK = 0xFFFFFF;
constexpr int HALF_TURN = 0x800000;
constexpr int FULL_TURN = 0x1000000;

// fixmul: the product saturates to the 32-bit range with "out of range".
inline int64_t mulFixed (int64_t a, int64_t b)
{
    __int128 product = (__int128) a * b;
    if (product > (__int128) 0x7FFFFFFF0000LL)
    {
        *allegro_errno = ERANGE;
        return INT_MAX;
    }
    if (product < -(__int128) 0x7FFFFFFF0000LL)
    {
        *allegro_errno = ERANGE;
        return INT_MIN;
    }
    return (int64_t) (product >> 16);
}

// fixdiv: rounded to nearest through doubles, saturating at 32767.
int64_t divFixed (int64_t a, int64_t b)
{
    if (b == 0)
    {
        *allegro_errno = ERANGE;
        return a < 0 ? -0x7FFFFFFF : 0x7FFFFFFF;
    }
    return ftofix ((double) a / 65536.0 / ((double) b / 65536.0));
}

// Source positions are 16.16 numbers below size x 65536, held in 32 bits
// unsigned in the pixel loops: a larger side would wrap them, so such a
// sprite, like an empty one or a scale of 0 or below, draws nothing.
constexpr int MAX_SPRITE_SIDE = 32767;

int drawable (const BITMAP *sprite, int scale)
{
    return scale > 0 && sprite->w >= 1 && sprite->h >= 1 && sprite->w <= MAX_SPRITE_SIDE
           && sprite->h <= MAX_SPRITE_SIDE;
}

inline int outsideSpan (int64_t position, int size)
{
    return position < 0 || (position >> 16) >= size;
}

// The drawing area: the clip rectangle, or the whole bitmap when clipping is off.
void drawingArea (const BITMAP *target, int *left, int *top, int *right, int *bottom)
{
    if (target->clip)
    {
        *left = target->cl;
        *top = target->ct;
        *right = target->cr;
        *bottom = target->cb;
    }
    else
    {
        *left = 0;
        *top = 0;
        *right = target->w;
        *bottom = target->h;
    }
}

// The corners of the turned and scaled box in the order top-left, top-right,
// bottom-right, bottom-left, the sine and cosine rounded from doubles.
void rotatedCorners (const BITMAP *sprite, int x, int y, int angle, int scale,
                     int64_t xs[4], int64_t ys[4])
{
    angle &= ANGLE_BITS_MASK;
    if (angle >= HALF_TURN)
        angle -= FULL_TURN;
    double radians = angle * (AL_PI / (double) HALF_TURN);
    double sine = sin (radians);
    double cosine = cos (radians);
    int64_t fixCos = cosine >= 0 ? (int) (cosine * 0x10000 + 0.5) : (int) (cosine * 0x10000 - 0.5);
    int64_t fixSin = sine >= 0 ? (int) (sine * 0x10000 + 0.5) : (int) (sine * 0x10000 - 0.5);

    int64_t pivotX = (int64_t) x * FIXED_ONE + (int64_t) sprite->w * scale / 2;
    int64_t pivotY = (int64_t) y * FIXED_ONE + (int64_t) sprite->h * scale / 2;
    int64_t w = mulFixed ((int64_t) sprite->w * FIXED_ONE, scale);
    int64_t h = mulFixed ((int64_t) sprite->h * FIXED_ONE, scale);
    int64_t cx = mulFixed ((int64_t) sprite->w * FIXED_HALF, scale);
    int64_t cy = mulFixed ((int64_t) sprite->h * FIXED_HALF, scale);

    int64_t left = pivotX - mulFixed (cx, fixCos) + mulFixed (cy, fixSin);
    int64_t top = pivotY - mulFixed (cx, fixSin) - mulFixed (cy, fixCos);
    xs[0] = left;
    ys[0] = top;
    xs[1] = left + mulFixed (w, fixCos);
    ys[1] = top + mulFixed (w, fixSin);
    xs[3] = left - mulFixed (h, fixSin);
    ys[3] = top + mulFixed (h, fixCos);
    xs[2] = xs[1] + xs[3] - xs[0];
    ys[2] = ys[1] + ys[3] - ys[0];
}

// One scanline of nearest-pixel sampling. The caller has checked that every
// source position of the span lies inside the sprite, so the positions fit
// 32 bits unsigned, which keeps the loop's values in registers.
void drawMappedScanline (BITMAP *target, BITMAP *sprite, int64_t left, int row, int64_t right,
                         int64_t spriteX, int64_t spriteY, int64_t stepX, int64_t stepY)
{
    unsigned char *__restrict dst = target->line[row] + (left >> 16);
    unsigned char *const *__restrict src = sprite->line;
    int count = (int) ((right >> 16) - (left >> 16)) + 1;
    uint32_t sx = (uint32_t) spriteX;
    uint32_t sy = (uint32_t) spriteY;
    uint32_t dx = (uint32_t) stepX;
    uint32_t dy = (uint32_t) stepY;
#pragma GCC unroll 8
    for (int k = 0; k < count; k++)
    {
        unsigned char c = src[sy >> 16][sx >> 16];
        if (c)
            dst[k] = c;
        sx += dx;
        sy += dy;
    }
}

// Moves the left end of a scanline inward until the source position along one
// axis enters the sprite, or the span empties. Returns 0 when nothing is left.
inline int trimSpanStart (int64_t *spriteStart, int64_t step, int size, int64_t *left, int64_t right)
{
    if (!outsideSpan (*spriteStart, size))
        return 1;
    if ((*spriteStart < 0 && step <= 0) || (*spriteStart > 0 && step >= 0))
        return 0;
    do
    {
        *spriteStart += step;
        *left += FIXED_ONE;
        if (*left > right)
            return 0;
    } while (outsideSpan (*spriteStart, size));
    return 1;
}

// The same for the right end, judged from the source position of the last pixel.
inline int trimSpanEnd (int64_t spriteStart, int64_t step, int size, int64_t left, int64_t *right)
{
    int64_t endTest = spriteStart + ((*right - left) >> 16) * step;
    if (!outsideSpan (endTest, size))
        return 1;
    if (!((endTest < 0 && step <= 0) || (endTest > 0 && step >= 0)))
        return 0;
    do
    {
        *right -= FIXED_ONE;
        endTest -= step;
        if (left > *right)
            return 0;
    } while (outsideSpan (endTest, size));
    return 1;
}

// Fills the parallelogram of the corners scanline by scanline, each pixel
// centre rounded to the nearest target pixel and taking the nearest source
// pixel. Corners are walked from the topmost one round the edges; the left
// and right ends of each scanline follow the edges below it.
void mapParallelogram (BITMAP *target, BITMAP *sprite, const int64_t xs[4], const int64_t ys[4])
{
    int topIndex = 0;
    if (ys[1] < ys[0])
        topIndex = 1;
    if (ys[2] < ys[topIndex])
        topIndex = 2;
    if (ys[3] < ys[topIndex])
        topIndex = 3;
    int next = (topIndex + 1) & 3;
    int previous = (topIndex + 3) & 3;
    int direction = (double) (xs[next] - xs[topIndex]) * (double) (ys[previous] - ys[topIndex])
                    > (double) (xs[previous] - xs[topIndex]) * (double) (ys[next] - ys[topIndex]) ? 1 : -1;

    // [0] top, [1] right, [2] bottom, [3] left; the source corners stop one
    // unit short of the far edges so that they stay inside the sprite.
    int64_t cornerX[4], cornerY[4], cornerSpriteX[4], cornerSpriteY[4];
    int index = topIndex;
    for (int i = 0; i < 4; i++)
    {
        cornerX[i] = xs[index];
        cornerY[i] = ys[index];
        cornerSpriteY[i] = index < 2 ? 0 : (int64_t) sprite->h * FIXED_ONE - 1;
        cornerSpriteX[i] = (index == 0 || index == 3) ? 0 : (int64_t) sprite->w * FIXED_ONE - 1;
        index = (index + direction) & 3;
    }

    int areaLeft, areaTop, areaRight, areaBottom;
    drawingArea (target, &areaLeft, &areaTop, &areaRight, &areaBottom);
    int64_t clipLeft = (int64_t) areaLeft * FIXED_ONE;
    int64_t clipRight = (int64_t) areaRight * FIXED_ONE - 1;
    if (cornerX[3] > clipRight || cornerX[1] < clipLeft)
        return;

    int64_t clipBottom = (cornerY[2] + FIXED_HALF) >> 16;
    if (clipBottom > areaBottom)
        clipBottom = areaBottom;
    int64_t row = (cornerY[0] + FIXED_HALF) >> 16;
    if (row < areaTop)
        row = areaTop;
    if (row >= clipBottom)
        return;

    int64_t fraction = (row << 16) + FIXED_HALF - cornerY[0];
    int64_t leftDx = divFixed (cornerX[3] - cornerX[0], cornerY[3] - cornerY[0]);
    int64_t leftX = cornerX[0] + mulFixed (fraction, leftDx);
    int64_t leftSpriteDx = divFixed (cornerSpriteX[3] - cornerSpriteX[0], cornerY[3] - cornerY[0]);
    int64_t leftSpriteX = cornerSpriteX[0] + mulFixed (fraction, leftSpriteDx);
    int64_t leftSpriteDy = divFixed (cornerSpriteY[3] - cornerSpriteY[0], cornerY[3] - cornerY[0]);
    int64_t leftSpriteY = cornerSpriteY[0] + mulFixed (fraction, leftSpriteDy);
    int64_t leftBottom = (cornerY[3] + FIXED_HALF) >> 16;
    if (leftBottom > clipBottom)
        leftBottom = clipBottom;

    int64_t rightDx = divFixed (cornerX[1] - cornerX[0], cornerY[1] - cornerY[0]);
    int64_t rightX = cornerX[0] + mulFixed (fraction, rightDx);
    int64_t rightBottom = (cornerY[1] + FIXED_HALF) >> 16;

    // Source steps per target pixel along a scanline, from the inverse of the
    // box's 2 x 2 transform; a flat box gives NaN, taken as 0.
    int64_t spriteDx = saturateToInt ((ys[3] - ys[0]) * 65536.0 * (65536.0 * sprite->w)
                                      / ((xs[1] - xs[0]) * (double) (ys[3] - ys[0])
                                         - (xs[3] - xs[0]) * (double) (ys[1] - ys[0])));
    int64_t spriteDy = saturateToInt ((ys[1] - ys[0]) * 65536.0 * (65536.0 * sprite->h)
                                      / ((xs[3] - xs[0]) * (double) (ys[1] - ys[0])
                                         - (xs[1] - xs[0]) * (double) (ys[3] - ys[0])));

    for (;;)
    {
        if (row >= leftBottom)
        {
            if (row >= clipBottom)
                break;
            fraction = (row << 16) + FIXED_HALF - cornerY[3];
            leftDx = divFixed (cornerX[2] - cornerX[3], cornerY[2] - cornerY[3]);
            leftX = cornerX[3] + mulFixed (fraction, leftDx);
            leftSpriteDx = divFixed (cornerSpriteX[2] - cornerSpriteX[3], cornerY[2] - cornerY[3]);
            leftSpriteX = cornerSpriteX[3] + mulFixed (fraction, leftSpriteDx);
            leftSpriteDy = divFixed (cornerSpriteY[2] - cornerSpriteY[3], cornerY[2] - cornerY[3]);
            leftSpriteY = cornerSpriteY[3] + mulFixed (fraction, leftSpriteDy);
            leftBottom = (cornerY[2] + FIXED_HALF) >> 16;
            if (leftBottom > clipBottom)
                leftBottom = clipBottom;
        }
        if (row >= rightBottom)
        {
            fraction = (row << 16) + FIXED_HALF - cornerY[1];
            rightDx = divFixed (cornerX[2] - cornerX[1], cornerY[2] - cornerY[1]);
            rightX = cornerX[1] + mulFixed (fraction, rightDx);
            rightBottom = clipBottom;
        }

        int64_t left = (leftX + FIXED_HALF) & ~FIXED_FRACTION;
        if (left < clipLeft)
            left = clipLeft;
        int64_t spriteX = leftSpriteX + mulFixed (left + 0x7FFF - leftX, spriteDx);
        int64_t spriteY = leftSpriteY + mulFixed (left + 0x7FFF - leftX, spriteDy);
        int64_t right = (rightX - FIXED_HALF) | FIXED_FRACTION;
        if (right > clipRight)
            right = clipRight;

        // Rounding can carry an end of the scanline just off the sprite: the
        // ends are pulled in until both source coordinates lie inside it.
        // Kept as the library does it: trimming along one axis leaves the
        // other axis's start where it was, and the frames match its pictures.
        if (left <= right
            && trimSpanStart (&spriteX, spriteDx, sprite->w, &left, right)
            && trimSpanEnd (spriteX, spriteDx, sprite->w, left, &right)
            && trimSpanStart (&spriteY, spriteDy, sprite->h, &left, right)
            && trimSpanEnd (spriteY, spriteDy, sprite->h, left, &right))
            drawMappedScanline (target, sprite, left, (int) row, right, spriteX, spriteY, spriteDx, spriteDy);

        row++;
        leftX += leftDx;
        leftSpriteX += leftSpriteDx;
        leftSpriteY += leftSpriteDy;
        rightX += rightDx;
    }
}

// The scanned box and the source walk of the table-driven drawers.
struct TableRotation
{
    int left, top, width, height;       // the box, clipped
    int64_t startX, startY;             // source position of the box's first pixel
    int64_t columnX, columnY;           // source step per target column
    int64_t rowX, rowY;                 // source step per target row
};

int64_t nearestWhole (int64_t v)
{
    return (v + FIXED_HALF) >> 16;
}

int64_t magnitude (int64_t v)
{
    return v < 0 ? -v : v;
}

// The half-diagonal sqrt (w^2 + h^2) / 2 in 16.16; sizes whose scaled sum
// would overflow the library's square root take it unscaled, one rounding coarser.
int64_t halfDiagonal (int w, int h)
{
    int64_t sumOfSquares = (int64_t) w * w + (int64_t) h * h;
    if (sumOfSquares * 64 <= INT_MAX)
        return (int64_t) fixsqrt ((fixed) (sumOfSquares * 64)) * 16;
    return (int64_t) fixsqrt ((fixed) (sumOfSquares < INT_MAX ? sumOfSquares : INT_MAX)) * 128;
}

// Sets up the table-driven walk; returns 0 when nothing can be drawn.
// `wholeHalves` drops the half pixel of an odd size from the half sizes.
int setUpTableRotation (const BITMAP *target, const BITMAP *sprite, int x, int y, int angle,
                        int scale, int wholeHalves, TableRotation *walk)
{
    if (!drawable (sprite, scale))
        return 0;
    int w = sprite->w;
    int h = sprite->h;
    angle &= ANGLE_BITS_MASK;

    int64_t halfW = wholeHalves ? (int64_t) (w / 2) * FIXED_ONE : (int64_t) w * FIXED_HALF;
    int64_t halfH = wholeHalves ? (int64_t) (h / 2) * FIXED_ONE : (int64_t) h * FIXED_HALF;
    int cornerA = fixatan2 ((fixed) halfH, (fixed) halfW);
    int cornerB = fixatan2 ((fixed) halfH, (fixed) -halfW);
    int64_t radius = halfDiagonal (w, h);
    int64_t cornerX = mulFixed (radius, fixcos (cornerA - angle));
    int64_t cornerY = mulFixed (radius, fixsin (cornerA - angle));

    // Steps for a scale of 1, then divided by the scale through its reciprocal.
    int64_t reciprocal = ((int64_t) 1 << 32) / scale;
    walk->columnX = mulFixed (fixcos (angle), reciprocal);
    walk->columnY = mulFixed (-fixsin (angle), reciprocal);
    walk->rowX = mulFixed (fixsin (angle), reciprocal);
    walk->rowY = mulFixed (fixcos (angle), reciprocal);
    int64_t scaledRadius = mulFixed (radius, scale);
    int64_t scaledW = nearestWhole ((int64_t) w * scale);
    int64_t scaledH = nearestWhole ((int64_t) h * scale);

    int64_t reachX = magnitude (nearestWhole (mulFixed (scaledRadius, fixcos (angle + cornerA))));
    int64_t reachXB = magnitude (nearestWhole (mulFixed (scaledRadius, fixcos (angle + cornerB))));
    int64_t reachY = magnitude (nearestWhole (mulFixed (scaledRadius, fixsin (angle + cornerA))));
    int64_t reachYB = magnitude (nearestWhole (mulFixed (scaledRadius, fixsin (angle + cornerB))));
    int64_t growX = (reachX > reachXB ? reachX : reachXB) - scaledW / 2;
    int64_t growY = (reachY > reachYB ? reachY : reachYB) - scaledH / 2;

    int64_t left = (int64_t) x - growX;
    int64_t top = (int64_t) y - growY;
    int64_t right = left + scaledW + 2 * growX;
    int64_t bottom = top + scaledH + 2 * growY;
    int64_t skipColumns = target->cl > left ? target->cl - left : 0;
    int64_t skipRows = target->ct > top ? target->ct - top : 0;
    if (right > target->cr)
        right = target->cr;
    if (bottom > target->cb)
        bottom = target->cb;
    if (left + skipColumns >= right || top + skipRows >= bottom)
        return 0;

    int64_t startColumns = skipColumns - growX;
    int64_t startRows = skipRows - growY;
    walk->startX = halfW - cornerX + startColumns * walk->columnX + startRows * walk->rowX;
    walk->startY = halfH - cornerY + startColumns * walk->columnY + startRows * walk->rowY;
    walk->left = (int) (left + skipColumns);
    walk->top = (int) (top + skipRows);
    walk->width = (int) (right - walk->left);
    walk->height = (int) (bottom - walk->top);
    return 1;
}

int64_t floorDivide (int64_t a, int64_t b)
{
    int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        q--;
    return q;
}

// floor (n / d), d > 0, for a numerator that moves by a fixed step every row,
// kept as quotient and remainder so that no row needs a division.
struct FloorTracker
{
    int64_t quotient, remainder;
    int64_t stepQuotient, stepRemainder;
    int64_t divisor;
};

void startTracker (FloorTracker *t, int64_t numerator, int64_t step, int64_t divisor)
{
    t->divisor = divisor;
    t->quotient = floorDivide (numerator, divisor);
    t->remainder = numerator - t->quotient * divisor;
    t->stepQuotient = floorDivide (step, divisor);
    t->stepRemainder = step - t->stepQuotient * divisor;
}

// The carry is taken without a branch: it alternates like a line's steps
// and would be mispredicted on about every other row.
inline void advanceTracker (FloorTracker *t)
{
    t->remainder += t->stepRemainder;
    int64_t carry = t->remainder >= t->divisor;
    t->remainder -= t->divisor & -carry;
    t->quotient += t->stepQuotient + carry;
}

// Along one source axis, the columns k of each row whose position
// s + k * columnStep lies in 0 to size * 65536 - 1, s moving by rowStep from
// row to row. The test is exact: the same pixels as testing every column.
struct AxisSpan
{
    int64_t columnStep;
    int64_t position;         // s of the current row
    int64_t rowStep;
    int64_t limit;
    FloorTracker fromZero;    // floor (s / |columnStep|)
    FloorTracker toLimit;     // floor ((limit - s) / |columnStep|)
};

void startAxisSpan (AxisSpan *axis, int64_t start, int64_t columnStep, int64_t rowStep, int size)
{
    axis->columnStep = columnStep;
    axis->position = start;
    axis->rowStep = rowStep;
    axis->limit = (int64_t) size * FIXED_ONE - 1;
    if (columnStep == 0)
        return;
    int64_t divisor = columnStep < 0 ? -columnStep : columnStep;
    startTracker (&axis->fromZero, start, rowStep, divisor);
    startTracker (&axis->toLimit, axis->limit - start, -rowStep, divisor);
}

// Narrows [first, last] to the current row's columns, then moves to the next row.
inline void narrowAndAdvance (AxisSpan *axis, int64_t *first, int64_t *last)
{
    int64_t low, high;
    if (axis->columnStep == 0)
    {
        int inside = axis->position >= 0 && axis->position <= axis->limit;
        low = inside ? *first : 1;
        high = inside ? *last : 0;
        axis->position += axis->rowStep;
    }
    else
    {
        if (axis->columnStep > 0)
        {
            low = -axis->fromZero.quotient;
            high = axis->toLimit.quotient;
        }
        else
        {
            low = -axis->toLimit.quotient;
            high = axis->fromZero.quotient;
        }
        advanceTracker (&axis->fromZero);
        advanceTracker (&axis->toLimit);
    }
    if (low > *first)
        *first = low;
    if (high < *last)
        *last = high;
}

// Walks the rows of the box; for each, calls drawRow (row pixels, first and
// last column inside the sprite, source position of the first). Every
// position passed on lies inside the sprite, so 32 bits unsigned hold it and
// all that follow it in the row.
template <typename DrawRow>
void walkTableRotation (BITMAP *target, BITMAP *sprite, const TableRotation &walk, DrawRow drawRow)
{
    AxisSpan alongX, alongY;
    startAxisSpan (&alongX, walk.startX, walk.columnX, walk.rowX, sprite->w);
    startAxisSpan (&alongY, walk.startY, walk.columnY, walk.rowY, sprite->h);
    int64_t rowX = walk.startX;
    int64_t rowY = walk.startY;
    for (int j = 0; j < walk.height; j++)
    {
        int64_t first = 0;
        int64_t last = walk.width - 1;
        narrowAndAdvance (&alongX, &first, &last);
        narrowAndAdvance (&alongY, &first, &last);
        if (first <= last)
            drawRow (target->line[walk.top + j] + walk.left, (int) first, (int) last,
                     (uint32_t) (rowX + first * walk.columnX), (uint32_t) (rowY + first * walk.columnY));
        rowX += walk.rowX;
        rowY += walk.rowY;
    }
}

}

void drawRotatedSprite (BITMAP *target, BITMAP *sprite, int x, int y, int angle, int scale)
{
    if (!drawable (sprite, scale))
        return;
    int64_t xs[4], ys[4];
    rotatedCorners (sprite, x, y, angle, scale, xs, ys);
    mapParallelogram (target, sprite, xs, ys);
}

void drawRotatedSpriteSmall (BITMAP *target, BITMAP *sprite, int x, int y, int angle, int scale)
{
    TableRotation walk;
    if (!setUpTableRotation (target, sprite, x, y, angle, scale, 0, &walk))
        return;
    unsigned char *const *__restrict src = sprite->line;
    uint32_t stepX = (uint32_t) walk.columnX;
    uint32_t stepY = (uint32_t) walk.columnY;
    walkTableRotation (target, sprite, walk,
                       [src, stepX, stepY] (unsigned char *__restrict dst, int first, int last, uint32_t sx, uint32_t sy) {
#pragma GCC unroll 8
                           for (int k = first; k <= last; k++)
                           {
                               unsigned char c = src[sy >> 16][sx >> 16];
                               if (c)
                                   dst[k] = c;
                               sx += stepX;
                               sy += stepY;
                           }
                       });
}

void drawRotatedBlendedSprite (BITMAP *target, BITMAP *sprite, int x, int y, int angle, int scale)
{
    TableRotation walk;
    if (!setUpTableRotation (target, sprite, x, y, angle, scale, 1, &walk))
        return;
    unsigned char *const *__restrict src = sprite->line;
    const unsigned char (*__restrict map)[PAL_SIZE] = color_map->data;
    uint32_t stepX = (uint32_t) walk.columnX;
    uint32_t stepY = (uint32_t) walk.columnY;
    walkTableRotation (target, sprite, walk,
                       [src, map, stepX, stepY] (unsigned char *__restrict dst, int first, int last, uint32_t sx,
                                                 uint32_t sy) {
#pragma GCC unroll 4
                           for (int k = first; k <= last; k++)
                           {
                               unsigned char c = src[sy >> 16][sx >> 16];
                               if (c)
                                   dst[k] = map[c][dst[k]];
                               sx += stepX;
                               sy += stepY;
                           }
                       });
}
