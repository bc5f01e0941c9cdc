// The shrapnel pool: free-flying explosion particles in 16.16 fixed point.
#pragma once

#include <cstdint>

constexpr int MAX_SHRAPNEL = 2048;
constexpr int SHRAPNEL_LAYERS = 3;        // draw-list ids 7,000 to 7,002
constexpr int SHRAPNEL_COLOURS = 4;
constexpr int SHRAPNEL_FREE = -1;         // the shape of a free particle

struct ShrapnelParticle
{
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t dx;
    int32_t dy;
    int32_t dz;
    int32_t gravity;
    int32_t colours[SHRAPNEL_COLOURS];
    int32_t colourIndex;
    int32_t colourTicks;
    int32_t colourPeriod;   // -1 never changes
    int32_t shape;          // SHRAPNEL_FREE, else the drawing shape
    int32_t life;           // ticks left
    int32_t sparkle;
    int32_t layer;
    int32_t glow;
    int32_t glowColour;
    int32_t glowRadius;
    int32_t glowJitter;
};

extern ShrapnelParticle gShrapnel[MAX_SHRAPNEL];
// Walks stop here; kept above the highest particle in use.
extern int gShrapnelHighWater;
