// Shrapnel is thrown with the C library's generator, not the game's random
// table: the particles are only drawn, no logic reads them (they stay out of
// the logic hash), so a demo replays whatever rand gives.
#include "engine/shrapnel.h"

#include <cstdint>
#include <cstdlib>

#include "common/definitions.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/things.h"
#include "services/geometry.h"
#include "services/rotated_sprites.h"
#include "services/saturate.h"

namespace {

constexpr int ROTATE_RANDOM = 888;
constexpr int ROTATE_SOURCE_ANGLE = 889;
constexpr int COLOUR_PERIOD_RANDOM = 888;
constexpr int COLOUR_PERIOD_NONE = 0;
constexpr int COLOUR_NEVER_CHANGES = -1;
constexpr int ON = 1;
// Records in a row that made no particle before a chain is given up: a loop
// of empty bursts would never end, one that makes particles fills the pool.
constexpr int MAX_EMPTY_BURSTS = MAX_SHRAP_DEFS - 1;

const Thing NO_SOURCE = {};

bool shrapDefInRange (int record)
{
    return record >= 1 && record < MAX_SHRAP_DEFS;
}

// rand mod v as C computes it, wide so that ten times a range cannot
// overflow. A zero range still draws its number and adds 0.
int64_t randomMod (int64_t divisor)
{
    int64_t value = rand ();
    return divisor == 0 ? 0 : value % divisor;
}

int32_t toFixed (double value)
{
    return saturateToInt (value * FIXED_ONE);
}

// 16.16 motion wraps around instead of overflowing.
int32_t wrapped (int64_t value)
{
    return (int32_t) (uint32_t) value;
}

struct Velocity
{
    float x, y, z;
};

// Steps 2 to 4 of a particle: the velocity drawn, turned, carried.
Velocity particleVelocity (const ShrapDef &def, const Thing &source)
{
    Velocity v;
    if (rand () % 2 == 1)
    {
        v.x = (float) ((randomMod (10 * (int64_t) def.dxRange) - 10 * (int64_t) def.dxBase) * 0.01);
        v.y = (float) ((randomMod (10 * (int64_t) def.dyRange) - 10 * (int64_t) def.dyBase) * 0.01);
    }
    else
    {
        v.x = (float) ((randomMod (def.dxRange) - (int64_t) def.dxBase) * 0.1);
        v.y = (float) ((randomMod (def.dyRange) - (int64_t) def.dyBase) * 0.1);
    }
    v.z = (float) ((randomMod (def.dzRange) - (int64_t) def.dzBase) * 0.1);
    if (def.rotate != 0)
    {
        float angle = def.rotate == ROTATE_RANDOM         ? (float) (rand () % 256)
                      : def.rotate == ROTATE_SOURCE_ANGLE ? source.angle
                                                          : (float) def.rotate;
        // The logic's own turns read the result at once; it is put back all
        // the same, so nothing drawn from rand is left where logic looks.
        float savedX = gRotatedX;
        float savedY = gRotatedY;
        rotatePoint (v.x, v.y, angle);
        v.x = gRotatedX;
        v.y = gRotatedY;
        gRotatedX = savedX;
        gRotatedY = savedY;
    }
    if (def.scrollY == ON)
        v.y = (float) ((double) v.y + gScrollSpeed);
    if (def.inheritVelocity == ON)
    {
        v.x = (float) ((double) v.x + source.dx);
        v.y = (float) ((double) v.y + source.dy);
        v.z = (float) ((double) v.z + source.dz);
    }
    return v;
}

void fillParticle (ShrapnelParticle &particle, const ShrapDef &def, int x, int y, int z, const Velocity &v,
                   int shape, int life)
{
    particle.x = toFixed (x);
    particle.y = toFixed (y);
    particle.z = toFixed (z);
    particle.dx = toFixed (v.x);
    particle.dy = toFixed (v.y);
    particle.dz = toFixed (v.z);
    particle.gravity = toFixed (def.gravity * 0.01);
    particle.life = life;
    particle.shape = shape;
    for (int i = 0; i < SHRAPNEL_COLOURS; i++)
        particle.colours[i] = def.colours[i];
    particle.sparkle = def.sparkle;
    particle.layer = def.layer;
    if (def.glowRange < 1)
        particle.glow = 0;
    else
        particle.glow = rand () % def.glowRange;
    particle.glowColour = def.glowColour;
    particle.glowRadius = def.glowRadius;
    particle.glowJitter = def.glowRadius;
    particle.colourIndex = rand () % SHRAPNEL_COLOURS;
    particle.colourTicks = 0;
    if (def.colourPeriod == COLOUR_PERIOD_RANDOM)
        particle.colourPeriod = rand () % 16 + 4;
    else if (def.colourPeriod == COLOUR_PERIOD_NONE)
        particle.colourPeriod = COLOUR_NEVER_CHANGES;
    else
        particle.colourPeriod = def.colourPeriod;
}

}

void spawnShrapnel (int x, int y, int z, int shrapnelRecord, int source)
{
    if (gExplosions == 0)
        return;
    const Thing &from = thingSlotInRange (source) ? gThings[source] : NO_SOURCE;
    int emptyBursts = 0;
    for (int record = shrapnelRecord; shrapDefInRange (record) && emptyBursts < MAX_EMPTY_BURSTS;)
    {
        ShrapDef &def = gShrapDefs[record];
        if (def.lifeRange == 0)
            def.lifeRange = 1;
        // The moved point carries over to the records that follow.
        if (def.posX != 0)
            x = clampToInt ((int64_t) x - from.halfWidth + def.posX);
        if (def.posY != 0)
            y = clampToInt ((int64_t) y - from.halfHeight + def.posY);
        double total = def.count + (gExplosionExtra - 1) * 0.1 * def.count;
        int made = 0;
        int cursor = 0;   // each record searches from the first particle
        while (made < total)
        {
            int shape = def.shapeRange == 0 ? 0 : rand () % def.shapeRange;
            int64_t life = (int64_t) def.lifeBase + rand () % def.lifeRange + gExplosionExtra;
            Velocity v = particleVelocity (def, from);
            while (cursor < MAX_SHRAPNEL && gShrapnel[cursor].shape != SHRAPNEL_FREE)
                cursor++;
            if (cursor == MAX_SHRAPNEL)
                return;
            fillParticle (gShrapnel[cursor], def, x, y, z, v, shape, life < 1 ? 1 : clampToInt (life));
            made++;
        }
        emptyBursts = made == 0 ? emptyBursts + 1 : 0;
        if (def.next == record)
            break;
        record = def.next;
    }
}

void updateShrapnel ()
{
    int end = gShrapnelHighWater < MAX_SHRAPNEL ? gShrapnelHighWater : MAX_SHRAPNEL;
    for (int i = 0; i < end; i++)
    {
        ShrapnelParticle &particle = gShrapnel[i];
        if (particle.shape == SHRAPNEL_FREE)
            continue;
        particle.x = wrapped ((int64_t) particle.x + particle.dx);
        particle.y = wrapped ((int64_t) particle.y + particle.dy);
        particle.z = wrapped ((int64_t) particle.z + particle.dz);
        particle.dz = wrapped ((int64_t) particle.dz - particle.gravity);
        particle.colourTicks = wrapped ((int64_t) particle.colourTicks + 1);
        if (particle.colourTicks == particle.colourPeriod)
        {
            particle.colourTicks = 0;
            particle.colourIndex = particle.colourIndex >= SHRAPNEL_COLOURS - 1 ? 0 : particle.colourIndex + 1;
        }
        // A life below 1, which no burst gives, ends too instead of counting down for ever.
        if (particle.life <= 1)
        {
            particle.life = 0;
            particle.shape = SHRAPNEL_FREE;
        }
        else
            particle.life--;
    }
}
