// Things against the map layers: solid tiles, the layer under a thing's
// shadow, and the playfield bounds of each type.
#include "engine/terrain.h"

#include <cstdint>

#include "common/definitions.h"
#include "common/run_state.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "common/tiles.h"
#include "engine/explosions.h"
#include "engine/moves.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/random_table.h"
#include "services/saturate.h"

constexpr int FIRST_EXPLODING = 3;        // terrainExplosion 1 and 2 only take damage
constexpr float TERRAIN_DAMAGE = 16.0f;
constexpr int BOUNDS_EVERY = 3;           // shadows and bounds skip every third tick
constexpr int STRICT_CULL = 1;

enum BoundsMode
{
    BOUNDS_NEAR = 0,
    BOUNDS_FAR = 1,
    BOUNDS_BELOW = 2,
    BOUNDS_ABOVE = 3,
    BOUNDS_FAR_BELOW = 4,
    BOUNDS_WIDE = 5,
    BOUNDS_NONE_DECORATION = 6,
    BOUNDS_SHALLOW = 7,
    BOUNDS_BOUNCE = 8,
    BOUNDS_BOUNCE_X = 9,
    BOUNDS_WRAP = 10,
    BOUNDS_BOUNCE_Y = 11,
};
constexpr int DEPTH_LIMIT = 208;
constexpr int SHALLOW_DEPTH_LIMIT = 416 / 3;
constexpr float WRAP_X = 398.0f;

namespace {

// The map cell under the thing's centre projected at `depth`, or -1 when it
// lies outside the map.
long long projectedCell (const TileLayer &layer, const Thing &thing, float depth)
{
    // Sizes come from the validated map header; one of 0 cannot divide.
    if (layer.tileSize < 1)
        return -1;
    float divisor = perspectiveDivisor (256 - depth);
    int x = saturateToInt ((thing.x + thing.halfWidth - 140) * 256 / divisor + 140);
    int y = saturateToInt (150 - layer.yPos + (thing.y + thing.halfHeight - 150) * 256 / divisor);
    if (x == 0)
        x = 1;
    if (y == 0)
        y = 1;
    long long cell = (long long) x / layer.tileSize
                     + ((long long) layer.visibleRows - y / layer.tileSize + layer.currentRow) * layer.columns;
    if (cell < 0 || cell >= (long long) layer.columns * layer.rows)
        return -1;
    return cell;
}

bool insideMap (const TileLayer &layer, long long cell)
{
    return cell >= 0 && cell < (long long) layer.columns * layer.rows;
}

// All four neighbours inside the map and solid.
bool cellIsEmbedded (const TileLayer &layer, long long cell)
{
    const long long neighbours[] = { cell + 1, cell - 1, cell + layer.columns, cell - layer.columns };
    for (long long neighbour : neighbours)
        if (!insideMap (layer, neighbour) || !layerCellIsFilled (layer, neighbour))
            return false;
    return true;
}

int layerCount ()
{
    return clampToRange (gLayerOrderCount, 0, MAX_TILE_LAYERS);
}

const TileLayer *orderedLayer (int entry, int &number)
{
    number = gLayerOrder[entry].layer;
    if (number < 0 || number >= MAX_TILE_LAYERS || gTileLayers[number].active == LAYER_INACTIVE)
        return nullptr;
    return &gTileLayers[number];
}

// The burst sits just in front of the layer: the record's depth offset is
// rewritten in the loaded table (reloaded at every stage start) before it
// is read. Records outside 3 to 255 would write past the table.
void explodeOnTerrain (int slot, const TileLayer &layer)
{
    Thing &thing = gThings[slot];
    int record = thing.terrainExplosion;
    if (!expDefInRange (record))
        return;
    int64_t front = (int64_t) layer.depth + 1 + (int64_t) takeRandomA () % 4;
    gExpDefs[record].offsetZ = saturateToInt ((float) front - thing.z);
    // Busy while its burst spawns, so no new thing takes its slot.
    int previousMark = markThingBusy (slot);
    triggerExplosion (slot, record);
    restoreThingBusy (slot, previousMark);
}

void takeTerrainDamage (int slot, const TileLayer &layer, long long cell)
{
    Thing &thing = gThings[slot];
    if (thing.terrainExplosion >= FIRST_EXPLODING && cellIsEmbedded (layer, cell))
    {
        explodeOnTerrain (slot, layer);
        if (thing.state == STATE_FREE)
            return;
    }
    thing.hitPoints -= TERRAIN_DAMAGE;
    const Tact &tact = tactOfThing (thing);
    if (thing.hitPoints > 0)
    {
        if (gFrameParity == 0)
            thing.hitFlash = 1;
        if (tact.hitAct > 0)
        {
            startAct (slot, tact.hitAct);
            // An act that ended the thing leaves it dying or free.
            if (thing.state != STATE_FREE && thing.state != STATE_DYING)
                thing.state = STATE_HIT;
        }
        if (tact.hitMove > 0)
            startMove (slot, tact.hitMove);
        return;
    }
    killThingIfAlive (slot);
    // A wreck that stays falls with the ground.
    if (thing.state != STATE_FREE && thing.rotatedVelocity == 0 && tdefOfThing (thing).scrollDrift == 0)
        thing.dy += gScrollSpeed;
}

// Returns true when a solid cell was hit (which ends the check).
bool hitTerrain (int slot)
{
    Thing &thing = gThings[slot];
    int halfDepth = thing.depthThickness / 2;
    for (int entry = 0; entry < layerCount (); entry++)
    {
        int number = 0;
        const TileLayer *layer = orderedLayer (entry, number);
        if (!layer || !(thing.z - halfDepth <= layer->depth && layer->depthFar <= thing.z + halfDepth))
            continue;
        long long cell = projectedCell (*layer, thing, thing.z);
        if (cell < 0 || !layerCellIsSolid (*layer, cell))
            continue;
        takeTerrainDamage (slot, *layer, cell);
        return true;
    }
    return false;
}

// The last matching layer in the order takes the shadow; none leaves 888.
void findShadowLayer (Thing &thing)
{
    if (thing.shadowLayer == -1)
        return;
    thing.shadowLayer = SHADOW_LAYER_UNSET;
    for (int entry = 0; entry < layerCount (); entry++)
    {
        int number = 0;
        const TileLayer *layer = orderedLayer (entry, number);
        if (!layer || layer->shadowMode == SHADOWS_NONE || !(layer->depth <= thing.z) || layer->tileSize < 1)
            continue;
        long long cell = projectedCell (*layer, thing, (float) layer->depth);
        if (cell < 0)
            cell = 0;
        if (layerCellIsFilled (*layer, cell) || layer->shadowMode == SHADOWS_WHOLE_LAYER)
            thing.shadowLayer = number;
    }
}

bool withinDepth (const Thing &thing, int limit)
{
    return thing.z >= -limit && thing.z <= limit;
}

// x and y within margins of `factor` half sizes, less m on every side.
bool withinMargins (const Thing &thing, int64_t factor, int64_t m)
{
    int64_t marginX = factor * thing.halfWidth;
    int64_t marginY = factor * thing.halfHeight;
    return thing.x >= (float) (m - marginX) && thing.x <= (float) (400 + marginX - m)
           && thing.y >= (float) (m - marginY) && thing.y <= (float) (300 + marginY - m);
}

void bounceX (Thing &thing)
{
    if (thing.x < 0 || thing.x > (float) (400 - (int64_t) thing.halfWidth))
        thing.dx = -thing.dx;
}

void bounceY (Thing &thing)
{
    if (thing.y < 0 || thing.y > (float) (300 - (int64_t) thing.halfHeight))
        thing.dy = -thing.dy;
}

// Returns false when the thing was destroyed or its mode ends the check.
bool keepWithinBounds (int slot, int mode)
{
    Thing &thing = gThings[slot];
    // Far-away things (z below 0) get wider margins.
    int64_t m = thing.z <= 0 ? saturateToInt (thing.z) : 0;
    int64_t belowEdge = 300 - m;
    bool kept = true;
    switch (mode)
    {
    case BOUNDS_NEAR:
        kept = withinMargins (thing, 4, m) && withinDepth (thing, DEPTH_LIMIT);
        break;
    case BOUNDS_FAR:
        kept = withinMargins (thing, 128, m) && withinDepth (thing, DEPTH_LIMIT);
        break;
    case BOUNDS_BELOW:
        kept = thing.y <= (float) (belowEdge + 12 * (int64_t) thing.halfHeight) && withinDepth (thing, DEPTH_LIMIT);
        break;
    case BOUNDS_ABOVE:
        kept = thing.y >= (float) (m - 12 * (int64_t) thing.halfHeight) && withinDepth (thing, DEPTH_LIMIT);
        break;
    case BOUNDS_FAR_BELOW:
        kept = thing.y <= (float) (belowEdge + 24 * (int64_t) thing.halfHeight) && withinDepth (thing, DEPTH_LIMIT);
        break;
    case BOUNDS_WIDE:
        kept = withinMargins (thing, 12, m) && withinDepth (thing, DEPTH_LIMIT);
        break;
    case BOUNDS_NONE_DECORATION:
        return false;
    case BOUNDS_SHALLOW:
        kept = withinMargins (thing, 3, m) && withinDepth (thing, SHALLOW_DEPTH_LIMIT);
        break;
    case BOUNDS_BOUNCE:
        bounceX (thing);
        bounceY (thing);
        break;
    case BOUNDS_BOUNCE_X:
        bounceX (thing);
        break;
    case BOUNDS_WRAP:
        if (thing.x < -(float) thing.halfWidth)
            thing.x = WRAP_X;
        else if (thing.x > 400)
            thing.x = -(float) thing.halfWidth;
        if (thing.y > 300)
            thing.y = -(float) thing.halfHeight;
        else if (thing.y < -(float) thing.halfHeight)
            kept = false;
        break;
    case BOUNDS_BOUNCE_Y:
        bounceY (thing);
        break;
    default:
        break;
    }
    if (kept)
        return true;
    destroyThing (slot);
    return false;
}

}

void checkThingTerrain (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    Thing &thing = gThings[slot];
    if (thing.state == STATE_FREE)
        return;
    if (thing.hitPoints > 0 && thing.state != STATE_DYING && thing.terrainExplosion != 0 && layerCount () > 0
        && hitTerrain (slot))
        return;
    if (gFrameCounter % BOUNDS_EVERY == 0)
        return;
    findShadowLayer (thing);
    const Tdef &tdef = tdefOfThing (thing);
    if (!keepWithinBounds (slot, tdef.boundsMode))
        return;
    if (tdef.strictCull == STRICT_CULL
        && (thing.x < -2 * (int64_t) thing.halfWidth || thing.x > 400 || thing.y < -2 * (int64_t) thing.halfHeight
            || thing.y > 300))
        destroyThing (slot);
}
