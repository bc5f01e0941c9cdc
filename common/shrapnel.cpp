/*
 * Defines the shrapnel pool and, through a static object's constructor, frees every particle
 * before main runs.
 */
#include "common/shrapnel.h"

namespace {

struct FreeShrapnel
{
    // Zeroed storage would leave shape at 0, which differs from SHRAPNEL_FREE (-1).
    FreeShrapnel ()
    {
        for (ShrapnelParticle &particle : gShrapnel)
            particle.shape = SHRAPNEL_FREE;
    }
};

}

ShrapnelParticle gShrapnel[MAX_SHRAPNEL];
static FreeShrapnel gFreeShrapnel;
int gShrapnelHighWater;
