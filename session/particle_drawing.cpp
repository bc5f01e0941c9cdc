/*
 * Projects the shrapnel particles of one depth layer onto the back buffer and draws each as an
 * optional glow under a small pattern of dots. drawShrapLayer() switches to translucent drawing
 * once for the whole layer, and the glows choose their strength through Allegro's global
 * color_map. The dots are written straight into the bitmap's lines, so drawParticle() must reject
 * positions near the edge itself.
 */
#include "session/particle_drawing.h"

#include <cstdlib>

#include <allegro.h>

#include "common/pictures.h"
#include "common/player.h"
#include "common/screen.h"
#include "common/shrapnel.h"
#include "services/blitters.h"
#include "services/circles.h"
#include "services/random_table.h"
#include "services/rotated_sprites.h"
#include "session/draw_support.h"

namespace {

constexpr int EDGE_MARGIN = 4;
constexpr int VIEW_RIGHT = 275;
constexpr int VIEW_BOTTOM = 295;
constexpr int GLOWS_ABOVE = 8;
constexpr int FADING_LIFE = 12;

enum ShrapnelShape
{
    SHAPE_DOT = 0,
    SHAPE_DOT_TOO = 1,
    SHAPE_PAIR = 2,
    SHAPE_SQUARE = 3,
    SHAPE_CROSS = 4,
};

// Offset in pixels from the particle's projected position.
struct Dot
{
    int dx, dy;
    bool second;    // drawn in the cycle's next colour
};

const Dot kPair[] = { { 0, 0, false }, { 1, 0, true } };
const Dot kSquare[] = { { 0, 0, false }, { 1, 0, false }, { 0, 1, false }, { 1, 1, false } };
const Dot kCross[] = { { 0, 0, false }, { -1, 0, false }, { 0, 1, false }, { 0, -1, true }, { 1, 0, true } };

struct Pattern
{
    const Dot *dots;
    int count;
};

// An unknown shape gets a count of 0, so it shows no dots, though its glow has already been drawn.
// The single dot is the first entry of the pair.
Pattern patternOf (int shape)
{
    switch (shape)
    {
    case SHAPE_DOT:
    case SHAPE_DOT_TOO:
        return { kPair, 1 };
    case SHAPE_PAIR:
        return { kPair, 2 };
    case SHAPE_SQUARE:
        return { kSquare, 4 };
    case SHAPE_CROSS:
        return { kCross, 5 };
    default:
        return { kPair, 0 };
    }
}

void drawGlow (const ShrapnelParticle &particle, int x, int y)
{
    // A jitter of 0 has to be caught here, since it would be a division by zero in the remainder.
    int jitter = particle.glowJitter ? rand () % particle.glowJitter : 0;
    // The glow shrinks as life runs out: life 20 takes 1 off the radius and life 8 takes 2. Above
    // 32 the result is zero or negative, and the next line ignores it.
    int fade = (32 - particle.life) / 12;
    int radius = particle.glowRadius + jitter - (fade > 0 ? fade : 0);
    if (radius <= 0)
        return;
    // Three discs of falling radius are laid over each other, each through a different map, so the
    // glow builds up toward its centre. Radius 8 gives discs of 8, 4 and 2.
    color_map = &gTransMap64;
    fillCircle (gBackBuffer, x, y, radius, particle.glowColour);
    color_map = &gTransMap128;
    fillCircle (gBackBuffer, x, y, radius / 2, particle.glowColour);
    color_map = &gTransMap192;
    fillCircle (gBackBuffer, x, y, radius / 4, particle.glowColour);
}

void drawParticle (const ShrapnelParticle &particle)
{
    // Whole parts of the 16.16 position, truncated toward zero.
    int z = particle.z / FIXED_ONE;
    // Depth 256 would divide by zero, so 1 is used. At depth 128 distances from the view centre
    // (140, 150) double: x 200 with the camera at 0 lands on 60 * 2 + 140 = 260.
    int divisor = 256 - z == 0 ? 1 : 256 - z;
    long long sx = ((long long) (particle.x / FIXED_ONE) - gCameraX - 140) * 256 / divisor + 140;
    long long sy = ((long long) (particle.y / FIXED_ONE) - 150) * 256 / divisor + 150;
    // Writes through line[] are not clipped by Allegro. The patterns reach at most one pixel from
    // the centre, so this margin must not drop below 1.
    if (sx < EDGE_MARGIN || sx > VIEW_RIGHT || sy < EDGE_MARGIN || sy > VIEW_BOTTOM)
        return;
    int x = (int) sx;
    int y = (int) sy;
    if (particle.glow > GLOWS_ABOVE)
        drawGlow (particle, x, y);
    int index = particle.colourIndex;
    if (index < 0 || index >= SHRAPNEL_COLOURS)
        return;
    // The mask keeps the value within the 256 entries of the colour map used below.
    int colour = particle.colours[index] & 0xFF;
    int next = particle.colours[(index + 1) % SHRAPNEL_COLOURS] & 0xFF;
    if (particle.life <= FADING_LIFE)
    {
        // Both colours are blended with the one pixel under the centre, read before any dot is
        // written, so the pattern fades evenly.
        const unsigned char under = gBackBuffer->line[y][x];
        colour = gTransMap128.data[colour][under];
        next = gTransMap128.data[next][under];
    }
    Pattern pattern = patternOf (particle.shape);
    for (int i = 0; i < pattern.count; i++)
    {
        const Dot &dot = pattern.dots[i];
        if (particle.sparkle)
        {
            // Remainders 0 and 1 drop the dot for this frame: a sparkle of 10 hides about one dot
            // in five, while 1 or 2 hides them all. Zero skips the test and so avoids dividing by
            // it.
            int chance = i == 0 ? rand () : takeRandomB ();
            if (chance % particle.sparkle <= 1)
                continue;
        }
        gBackBuffer->line[y + dot.dy][x + dot.dx] = (unsigned char) (dot.second ? next : colour);
    }
}

}

void drawShrapLayer (int layer)
{
    if (layer < 0 || layer >= SHRAPNEL_LAYERS)
        return;
    selectTranslucent ();
    // The mark is read again after every particle.
    for (int i = 0; i < gShrapnelHighWater && i < MAX_SHRAPNEL; i++)
    {
        const ShrapnelParticle &particle = gShrapnel[i];
        if (particle.shape != SHRAPNEL_FREE && particle.layer == layer)
            drawParticle (particle);
    }
    selectSolid ();
}
