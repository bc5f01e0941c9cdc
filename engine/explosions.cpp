// Explosions: the spawn point of each record of a chain, the delayed records
// and the burst of things one record spawns.
#include "engine/explosions.h"

#include <algorithm>
#include <cstdint>

#include "common/definitions.h"
#include "common/delayed_events.h"
#include "common/player.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/game_modes.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/event_queue.h"
#include "engine/nesting_bound.h"
#include "engine/moves.h"
#include "engine/shrapnel.h"
#include "engine/thing_alloc.h"
#include "engine/thing_circles.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/geometry.h"
#include "services/random_table.h"
#include "services/saturate.h"
#include "services/sound.h"

constexpr int ANGLE_RANDOM = 888;
constexpr int VELOCITY_WITH_SCROLL = 1;
constexpr int VELOCITY_WITH_SOURCE = 2;
constexpr int ATTACHED = 1;
constexpr int DETAIL_SCALED = 1;

constexpr double ITEM_FAN_STEP = 0.1;   // items fall ever faster, from 0 up to their maximum speed

namespace {

const Act NO_ACT = {};

// rand mod v as C computes it: the sign of v does not matter. Wide, so that
// no value of the table or the record overflows.
int64_t randomMod (int64_t divisor)
{
    return (int64_t) takeRandomA () % divisor;
}

// + (rand mod v) for v above 0, - (rand mod v) below.
int64_t signedSpread (int64_t divisor)
{
    int64_t spread = randomMod (divisor);
    return divisor > 0 ? spread : -spread;
}

// The act a record's things start in: ExpDef.act, else the spawn act of the
// type; 0 when the type or the act lies outside its table.
int explosionAct (const ExpDef &def)
{
    if (def.thingType < 1 || def.thingType >= MAX_TDEFS)
        return 0;
    int act = def.act != 0 ? def.act : gTacts[def.thingType].spawnAct;
    return actInRange (act) ? act : 0;
}

const Act &actOrNone (int act)
{
    return act != 0 ? gActs[act] : NO_ACT;
}

int spawnPointX (Thing &source, const ExpDef &def, const Act &act)
{
    float actCentre = (float) ((int64_t) act.halfWidth + act.offsetX);
    if (def.offsetX == EXP_OFFSET_CENTRED)
        return saturateToInt (source.x + source.halfWidth - def.areaWidth / 2 - actCentre);
    if (def.offsetX == EXP_OFFSET_IN_HIT_BOX)
    {
        if (source.hitBoxWidth == 0)
            source.hitBoxWidth = 1;
        return saturateToInt (source.x + source.hitBoxX1 - actCentre + (float) randomMod (source.hitBoxWidth));
    }
    if (source.creationParam != 0)
        return saturateToInt (source.x + (float) (2 * (int64_t) source.halfWidth)
                              - (float) ((int64_t) def.offsetX + act.boxX2));
    return saturateToInt (source.x + def.offsetX);
}

int spawnPointY (Thing &source, const ExpDef &def, const Act &act)
{
    float actCentre = (float) ((int64_t) act.halfHeight + act.offsetY);
    if (def.offsetY == EXP_OFFSET_CENTRED)
        return saturateToInt (source.y + source.halfHeight - def.areaHeight / 2 - actCentre);
    if (def.offsetY == EXP_OFFSET_IN_HIT_BOX)
    {
        if (source.hitBoxHeight == 0)
            source.hitBoxHeight = 1;
        return saturateToInt (source.y + source.hitBoxY1 - actCentre + (float) randomMod (source.hitBoxHeight));
    }
    return saturateToInt (source.y + def.offsetY);
}

void triggerRecord (int source, int record)
{
    Thing &thing = gThings[source];
    const ExpDef &def = gExpDefs[record];
    const Act &act = actOrNone (explosionAct (def));
    int x = spawnPointX (thing, def, act);
    int y = spawnPointY (thing, def, act);
    int z = def.offsetZ == EXP_OFFSET_AT_DEPTH_0 ? 0 : saturateToInt (thing.z + def.offsetZ);
    if (def.delay <= 0)
    {
        spawnExplosionThings (x, y, z, record, source);
        return;
    }
    // A full queue drops the record; the chain goes on.
    queueDelayedEvent (def.delay, EVENT_EXPLOSION_ROW + record, x, y, z,
                       def.attach == ATTACHED ? source : EVENT_NO_OWNER);
}

int isDroppedItem (int type)
{
    return type == gItemTypes[0] || type == gItemTypes[2];
}

// Thinning by skill: whether the thing with this spawn count survives.
int keptByThinning (int counter)
{
    switch (gSkill)
    {
    case 0:
        return counter % 16 == 0;
    case 1:
        return counter % 12 == 0;
    case 2:
        return counter % 8 == 0;
    case 3:
        return counter % 4 == 0;
    case 4:
        return counter % 3 != 0;
    default:
        return 1;
    }
}

// A thing given back at once: its circles go with it, not to the slot's
// next thing.
void freeSpawnedThing (int slot)
{
    releaseThingCircles (slot);
    gThings[slot].state = STATE_FREE;
    noteThingSlotFreed (slot);
    gThingsChanged = 1;
}

int32_t wrapNegate (int32_t value)
{
    return (int32_t) (0u - (uint32_t) value);
}

// Makes the items fall as dropped items do; returns the next fan speed.
float dropItem (Thing &thing, float fan)
{
    const int32_t *words = gPlayDefs[PLAY_DEF_ITEMS].words;
    thing.dx = 0.0f;
    thing.rotatedVelocity = 1;
    thing.dy = fan;
    thing.ddy = words[ITEM_GRAVITY_WORD] * 0.01;
    thing.maxSpeed = words[ITEM_MAX_SPEED_WORD] * 0.1;
    thing.proximityMove = words[ITEM_ATTRACT_MOVE_WORD];
    int32_t box = words[ITEM_ATTRACT_BOX_WORD];
    if (gGameMode == GAME_MODE_DOOM)
        box = (int32_t) ((uint32_t) box * 2u);
    else if (gGameMode == GAME_MODE_RANK)
        box /= 2;
    thing.proximityRange = box;
    if (fan >= thing.maxSpeed)
        return (float) ITEM_FAN_STEP;
    return fan + ITEM_FAN_STEP;
}

struct BurstThing
{
    float x, y, z, dx, dy, dz, spin;
};

// Step 5 of a burst: the random spreads, in the order the random values are
// drawn.
BurstThing spreadThing (const ExpDef &def, int x, int y, int z, int jitter, int64_t index)
{
    int64_t thingX = x;
    int64_t thingY = y;
    int64_t thingZ = z;
    if (def.areaWidth != 0)
        thingX += randomMod (def.areaWidth);
    if (def.areaHeight != 0)
        thingY += signedSpread (def.areaHeight);
    if (def.areaDepth != 0)
        thingZ += signedSpread (def.areaDepth);
    BurstThing thing = { (float) thingX, (float) thingY, (float) thingZ, 0.0f, 0.0f, 0.0f, 0.0f };
    thing.dx = def.dx * 0.1;
    thing.dy = def.dy * 0.1;
    thing.dz = def.dz * 0.1;
    thing.spin = def.spin * 0.1;
    if (jitter != 0)
    {
        thing.dx = thing.dx - jitter + randomMod (gExplosionExtra) * 0.5;
        thing.dy = thing.dy - jitter + randomMod (gExplosionExtra) * 0.5;
    }
    if (def.dxSpread != 0)
        thing.dx = thing.dx + signedSpread (def.dxSpread) * 0.1;
    if (def.dySpread != 0)
        thing.dy = thing.dy + signedSpread (10 * (int64_t) def.dySpread) * 0.01;
    if (def.dzSpread != 0)
        thing.dz = thing.dz + signedSpread (def.dzSpread) * 0.1;
    if (def.spinSpread != 0)
        thing.spin = thing.spin + signedSpread (10 * (int64_t) def.spinSpread) * 0.01;
    if (def.rotationStep != 0)
    {
        rotatePoint (thing.dx, thing.dy, (float) (def.rotationStep * index));
        thing.dx = gRotatedX;
        thing.dy = gRotatedY;
    }
    return thing;
}

// Steps 6 to 8 of a burst, on the thing just created in `slot`.
void setUpBurstThing (int slot, const ExpDef &def, const BurstThing &burst, int source)
{
    Thing &thing = gThings[slot];
    thing.ddy = def.gravity * 0.001;
    if (def.velocityMode == VELOCITY_WITH_SCROLL)
        thing.dy += gScrollSpeed;
    else if (def.velocityMode == VELOCITY_WITH_SOURCE && source > 0 && thingSlotInRange (source))
    {
        const Thing &from = gThings[source];
        rotatePoint (from.dx, from.dy, from.angle);
        thing.dx += gRotatedX;
        thing.dy += gRotatedY;
        thing.dz += from.dz;
    }
    thing.angle = def.angle == ANGLE_RANDOM ? (float) randomMod (256) : (float) def.angle;
    thing.spin = burst.spin;
    if (def.move > 0)
        startMove (slot, def.move);
    else if (def.move < 0)
        thing.creationParam = 1;
    if (def.circleOrShake > 0)
        attachCircles (slot, def.circleOrShake);
    else if (def.circleOrShake < 0)
        gShake = (float) -(int64_t) def.circleOrShake;

    if (def.thinOrJitter > 0)
    {
        if (thing.actLength != NEVER)
            thing.actLength = wrapAdd (thing.actLength, randomMod (def.thinOrJitter));
    }
    else if (def.thinOrJitter < 0)
    {
        gSpawnCounter = wrapAdd (gSpawnCounter, 1);
        // The steps after this one still run on a thinned-out thing.
        if (!keptByThinning (gSpawnCounter))
            freeSpawnedThing (slot);
    }

    if (def.hpOrSound > 0)
        thing.hitPoints = def.hpOrSound;
    else if (def.hpOrSound < 0)
        playSound (wrapNegate (def.hpOrSound), PAN_CENTRE);
    if (def.lifetimeOrGroup > 0)
        thing.lifetime = def.lifetimeOrGroup;
    else if (def.lifetimeOrGroup < 0)
        thing.group = wrapNegate (def.lifetimeOrGroup);
}

void spawnBurst (int x, int y, int z, const ExpDef &def, int source)
{
    int act = explosionAct (def);
    if (act == 0)
        return;
    int64_t extra = 0;
    int jitter = 0;
    if (def.detailScaled == DETAIL_SCALED && gExplosionExtra > 0)
    {
        extra = 2 * (int64_t) gExplosionExtra;
        if (def.count + extra < 0)
            extra = -(int64_t) def.count;
        jitter = gExplosionExtra / 4;
    }
    int item = isDroppedItem (def.thingType);
    if (gOverdriveTimer > 0 && item)
        extra = (int64_t) def.count + 1;
    // A table's worth at most: a thing freed at once (Massacre items,
    // thinning) hands its slot straight back to the next search.
    int64_t lastIndex = std::min<int64_t> (def.count + extra, MAX_THINGS - 1);

    float fan = 0.0f;
    int slot = 0;
    for (int64_t index = 0; index <= lastIndex; index++)
    {
        slot = findFreeThingFrom (slot);
        // Nothing runs between two searches, so once none is free no later
        // thing of this burst finds one either.
        if (slot < 0)
            return;
        BurstThing burst = spreadThing (def, x, y, z, jitter, index);
        createThing (slot, burst.x, burst.y, burst.z, burst.dx, burst.dy, burst.dz, 0, def.thingType,
                     STATE_NORMAL, act, 1);
        setUpBurstThing (slot, def, burst, source);
        if (!item)
            continue;
        if (gGameMode == GAME_MODE_MASSACRE)
            freeSpawnedThing (slot);
        else
            fan = dropItem (gThings[slot], fan);
    }
}

}

void triggerExplosion (int source, int explosionRecord)
{
    if (!thingSlotInRange (source))
        return;
    // Each record runs once at most, so a chain that leads back ends.
    uint8_t visited[MAX_EXP_DEFS] = {};
    for (int record = explosionRecord; expDefInRange (record) && !visited[record]; record = gExpDefs[record].next)
    {
        visited[record] = 1;
        triggerRecord (source, record);
    }
}

void spawnExplosionThings (int x, int y, int z, int explosionRecord, int source)
{
    if (!expDefInRange (explosionRecord))
        return;
    if (!enterEngineNesting ())
        return;
    int record = explosionRecord;
    // Replaced once: the alternative's own alternative is not followed.
    if (gExpDefs[record].alternative != 0 && takeRandomA () % 2 == 1)
        record = gExpDefs[record].alternative;
    if (expDefInRange (record))
    {
        const ExpDef def = gExpDefs[record];
        if (def.shrapnel != 0)
            spawnShrapnel (x, y, z, def.shrapnel, 0);
        spawnBurst (x, y, z, def, source);
    }
    leaveEngineNesting ();
}
