// Shrapnel: the projection with its divisor guard, the edge margins, the
// shapes, the fading colours, sparkle and glow.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "services/circles.h"
#include "session/particle_drawing.h"
#include "tests/session/render_world.h"
#include "tests/support/pictures.h"

namespace {

ShrapnelParticle &makeParticle (int index, int x, int y, int z, int shape)
{
    ShrapnelParticle &particle = gShrapnel[index];
    particle = ShrapnelParticle{};
    particle.x = x * 65536;
    particle.y = y * 65536;
    particle.z = z * 65536;
    particle.shape = shape;
    particle.life = 100;
    particle.colours[0] = 201;
    particle.colours[1] = 202;
    particle.colours[2] = 203;
    particle.colours[3] = 204;
    particle.colourIndex = 3;
    if (gShrapnelHighWater <= index)
        gShrapnelHighWater = index + 1;
    return particle;
}

// Comparing the whole set catches stray pixels as well as missing ones. A pixel painted in the
// colour it already had is not reported, so the background must differ from the particle colours
// where a test draws.
std::set<std::pair<int, int>> changedPixels (BITMAP *before, BITMAP *after)
{
    std::set<std::pair<int, int>> changed;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
            if (before->line[y][x] != after->line[y][x])
                changed.insert ({ x, y });
    return changed;
}

TEST (ParticleDrawing, shapesSetTheirPixelsInTheCycleColours)
{
    struct Case
    {
        int shape;
        std::vector<std::tuple<int, int, int>> pixels;   // dx, dy, colour
    };
    // The colour cycle starts at index 3, which is 204, and wraps to index 0, which is 201. Shape
    // 2 steps between its two pixels, shape 3 keeps one colour for all four, and shape 4 uses 204
    // for three pixels and 201 for two.
    const Case cases[] = {
        { 0, { { 0, 0, 204 } } },
        { 1, { { 0, 0, 204 } } },
        { 2, { { 0, 0, 204 }, { 1, 0, 201 } } },
        { 3, { { 0, 0, 204 }, { 1, 0, 204 }, { 0, 1, 204 }, { 1, 1, 204 } } },
        { 4, { { 0, 0, 204 }, { -1, 0, 204 }, { 0, 1, 204 }, { 0, -1, 201 }, { 1, 0, 201 } } },
        { 5, {} },
    };
    for (const Case &c : cases)
    {
        RenderWorld world;
        BitmapPtr before = cloneBitmap (gBackBuffer);
        // The camera moves x only: 130 - 30 puts the particle at column 100, while row 77 stays.
        gCameraX = 30;
        makeParticle (0, 130, 77, 0, c.shape).layer = 1;
        makeParticle (1, 50, 50, 0, 0).layer = 2;   // another layer
        drawShrapLayer (1);
        std::set<std::pair<int, int>> expected;
        for (const auto &[dx, dy, colour] : c.pixels)
        {
            expected.insert ({ 100 + dx, 77 + dy });
            EXPECT_EQ (gBackBuffer->line[77 + dy][100 + dx], colour) << "shape " << c.shape;
        }
        EXPECT_EQ (changedPixels (before.get (), gBackBuffer), expected) << "shape " << c.shape;
    }
}

TEST (ParticleDrawing, projectionKeepsWithinTheMarginsAndDividesByOneAtDepth256)
{
    struct Case
    {
        int x, y, z;
        bool drawn;
        int sx, sy;
    };
    // The drawn points fit 140 + (x - 140) * 256 / (256 - z), and the same about 150 for y: x 100
    // at z 128 gives 140 - 80 = 60, and at z -256 gives 120. At z 256 the divisor would be 0; with
    // 1 in its place x 140 stays put, while 141 lands at 396, outside the margin.
    const Case cases[] = {
        { 3, 150, 0, false, 0, 0 },     { 4, 150, 0, true, 4, 150 },     { 275, 150, 0, true, 275, 150 },
        { 276, 150, 0, false, 0, 0 },   { 140, 3, 0, false, 0, 0 },      { 140, 295, 0, true, 140, 295 },
        { 140, 296, 0, false, 0, 0 },   { 140, 150, 256, true, 140, 150 }, { 141, 150, 256, false, 0, 0 },
        { 100, 100, 128, true, 60, 50 }, { 100, 100, -256, true, 120, 125 },
    };
    for (const Case &c : cases)
    {
        RenderWorld world;
        BitmapPtr before = cloneBitmap (gBackBuffer);
        makeParticle (0, c.x, c.y, c.z, 0);
        drawShrapLayer (0);
        auto changed = changedPixels (before.get (), gBackBuffer);
        if (c.drawn)
            EXPECT_EQ (changed, (std::set<std::pair<int, int>>{ { c.sx, c.sy } })) << c.x << "," << c.y << "," << c.z;
        else
            EXPECT_TRUE (changed.empty ()) << c.x << "," << c.y << "," << c.z;
    }
}

TEST (ParticleDrawing, fadingParticlesBlendWithThePixelUnderThem)
{
    RenderWorld world;
    // A life of 12 is low enough to blend, unlike the default of 100, which draws plain colours.
    makeParticle (0, 60, 70, 0, 2).life = 12;
    // Must be read before drawing overwrites it. Both expected pixels, also the one at x 61, are
    // looked up with this one value.
    int under = gBackBuffer->line[70][60];
    drawShrapLayer (0);
    EXPECT_EQ (gBackBuffer->line[70][60], gTransMap128.data[204][under]);
    EXPECT_EQ (gBackBuffer->line[70][61], gTransMap128.data[201][under]);
}

TEST (ParticleDrawing, sparkleOfOneNeverDrawsAndTheWalkStopsAtTheHighWater)
{
    RenderWorld world;
    BitmapPtr before = cloneBitmap (gBackBuffer);
    // Shape 3 would otherwise set four pixels, so an unchanged picture shows that the sparkle held
    // it back.
    makeParticle (0, 60, 70, 0, 3).sparkle = 1;
    makeParticle (5, 90, 70, 0, 0);
    // makeParticle raised the mark to 6; lowering it to 5 leaves slot 5 just past the last slot
    // visited.
    gShrapnelHighWater = 5;
    drawShrapLayer (0);
    EXPECT_TRUE (samePixels (before.get (), gBackBuffer));
}

TEST (ParticleDrawing, glowIsThreeDiscsThroughFallingMaps)
{
    RenderWorld world;
    BitmapPtr expected = cloneBitmap (gBackBuffer);
    ShrapnelParticle &particle = makeParticle (0, 100, 100, 0, 5);   // a shape with no pixels
    particle.glow = 9;
    particle.glowColour = 60;
    particle.glowRadius = 12;
    particle.glowJitter = 0;   // no jitter: no value taken, nothing divided by 0
    particle.life = 8;         // (32 - 8) / 12 = 2 off the radius
    drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
    // The radius is 12 - 2 = 10, then halves to 5 and 2. Order matters, since each smaller disc
    // blends over the result of the larger one.
    color_map = &gTransMap64;
    fillCircle (expected.get (), 100, 100, 10, 60);
    color_map = &gTransMap128;
    fillCircle (expected.get (), 100, 100, 5, 60);
    color_map = &gTransMap192;
    fillCircle (expected.get (), 100, 100, 2, 60);
    // Returns Allegro to solid drawing, so the code under test does not start in the mode used for
    // the expected picture.
    solid_mode ();
    drawShrapLayer (0);
    EXPECT_EQ (firstDifference (expected.get (), gBackBuffer), "");
}

}
