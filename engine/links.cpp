// Link spawning: the children of a link record and of the records its walk
// reaches, placed around the parent, set up to follow it, and their own
// birth links.
#include "engine/links.h"

#include <cmath>
#include <cstdint>

#include "common/definitions.h"
#include "common/player.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/moves.h"
#include "engine/nesting_bound.h"
#include "engine/thing_alloc.h"
#include "engine/thing_circles.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/geometry.h"
#include "services/random_table.h"

// Codes of the link record's fields.
constexpr int OFFSET_FROM_SIZE = 888;      // offsetX, offsetY: the parent's half size - k
constexpr int Z_DOUBLED = 888;             // offsetZ: the parent's z once more
constexpr int Z_AT_0 = 999;                // offsetZ: z 0 whatever the spacing and spread
constexpr int OFFSET_TURNED = 1;
constexpr int OFFSET_MIRRORED = 2;
constexpr int WHILE_PARENT_ALIVE = 1;
constexpr int WHILE_SHIP_PRESENT = 2;
constexpr int ANGLE_ROTATING_16 = 888;
constexpr int ANGLE_OF_PARENT = 889;
constexpr int ANGLE_FLIPPING = 890;
constexpr int ANGLE_ROTATING_8 = 891;
constexpr float ANGLE_FLIPPED = 900.0f;    // the renderer's horizontal flip
constexpr int SPREAD_IN_HIT_BOX = 888;
constexpr int NEXT_RECORD = 888;
constexpr int FIRE_DELAY_LONG = 999;
constexpr int32_t FIRE_DELAY_LONG_TICKS = 64000;
constexpr int FIRE_DELAY_SHORT = 998;
constexpr int32_t FIRE_DELAY_SHORT_TICKS = 36;
constexpr int LAST_LINK_TYPE = MAX_TDEFS - 1;

// Elements of gCycleVars (zeroed at every stage start) the angle presets step.
constexpr int CYCLE_ANGLE_16 = 21;
constexpr int CYCLE_FLIP = 22;
constexpr int CYCLE_ANGLE_8 = 33;

constexpr int SKILL_FACTORS = 5;           // skills 0 to 4; higher skills keep the values
constexpr int32_t FIRE_DELAY_FACTORS[SKILL_FACTORS] = { 6, 5, 4, 3, 2 };
constexpr int32_t CYCLE_PAUSE_FACTORS[SKILL_FACTORS] = { 10, 8, 6, 4, 2 };

// Records that name each other in a ring would walk for ever.
constexpr int MAX_WALKED_RECORDS = 255;
// More children of one record than the table holds could never all live;
// a huge count would only spin.
constexpr int64_t MAX_CHILDREN_PER_RECORD = MAX_THINGS;

namespace {

int32_t wrapAdd (int32_t value, int32_t step)
{
    return (int32_t) ((uint32_t) value + (uint32_t) step);
}

int32_t wrapMultiply (int32_t value, int32_t factor)
{
    return (int32_t) ((uint32_t) value * (uint32_t) factor);
}

// rand mod v: the remainder by |v| for a negative v; v is never 0 here.
int32_t randomMod (int32_t v)
{
    return (int32_t) ((int64_t) takeRandomA () % v);
}

// A size the spread draws within; 0 counts as 1 (no random offset).
int32_t randomWithin (int32_t size)
{
    return randomMod (size != 0 ? size : 1);
}

bool isLiveSlot (int slot)
{
    return thingSlotInRange (slot) && gThings[slot].state != STATE_FREE;
}

// The element, then the element moved on by `step`; past 256 it restarts at 0.
float stepAngle (int element, int32_t step)
{
    int32_t value = gCycleVars[element];
    gCycleVars[element] = value + step > 256 ? 0 : value + step;
    return (float) value;
}

float childAngle (int32_t code, const Thing &parent)
{
    switch (code)
    {
    case ANGLE_ROTATING_16:
        return stepAngle (CYCLE_ANGLE_16, 16);
    case ANGLE_OF_PARENT:
        return parent.angle;
    case ANGLE_FLIPPING:
    {
        int flipped = gCycleVars[CYCLE_FLIP] != 0;
        gCycleVars[CYCLE_FLIP] = !flipped;
        return flipped ? ANGLE_FLIPPED : 0.0f;
    }
    case ANGLE_ROTATING_8:
        return stepAngle (CYCLE_ANGLE_8, 8);
    default:
        return (float) code;
    }
}

// Ordinary (not boss-grade) children fire more slowly at the lower skills.
int32_t scaledBySkill (int32_t value, const int32_t *factors, const Tdef &tdef)
{
    if (tdef.bossClass != 0 || gSkill < 0 || gSkill >= SKILL_FACTORS)
        return value;
    return wrapMultiply (value, factors[gSkill]);
}

// k of the offset and spread codes: a quarter of the child act's width. An
// act none of 1 to 1,023 (after the sign rule) gives 0.
int32_t quarterWidth (const LinkDef &def)
{
    int32_t code = def.act != 0 ? def.act : gTacts[def.thingType].spawnAct;
    int64_t act = code < 0 ? 1000 - (int64_t) code : code;
    if (act < 1 || act >= MAX_ACTS)
        return 0;
    return gActs[act].halfWidth / 2;
}

bool conditionMet (const LinkDef &def, const Thing &parent)
{
    if (def.condition == WHILE_PARENT_ALIVE)
        return parent.hitPoints > 0 && parent.state != STATE_DYING;
    if (def.condition == WHILE_SHIP_PRESENT)
        return gPlayerState != PLAYER_DESTROYED && gPlayerBlink == 0;
    return true;
}

int nextRecordOf (int record)
{
    int32_t next = gLinkDefs[record].next;
    return next == NEXT_RECORD ? record + 1 : next;
}

// The slot at which the free slots after the parent (up to the table's end)
// reach the record's count + 1; -1 when there are too few.
int chainFarEnd (int parentSlot, int32_t count)
{
    int64_t wanted = (int64_t) count + 1;
    int64_t seen = 0;
    for (int slot = parentSlot + 1; slot < MAX_THINGS; slot++)
        if (gThings[slot].state == STATE_FREE && ++seen == wanted)
            return slot;
    return -1;
}

struct ChildPlace
{
    float x;
    float y;
    float z;
};

ChildPlace placeChild (const LinkDef &def, const Thing &parent, int32_t k, int64_t child)
{
    int64_t ox = def.offsetX == OFFSET_FROM_SIZE ? (int64_t) parent.halfWidth - k : def.offsetX;
    int64_t oy = def.offsetY == OFFSET_FROM_SIZE ? (int64_t) parent.halfHeight - k : def.offsetY;
    float oz = def.offsetZ == Z_DOUBLED ? parent.z : (float) def.offsetZ;
    oy += (int64_t) def.spacingY * child;
    float turnedX = (float) ox;
    float turnedY = (float) oy;
    if (def.offsetRotation == OFFSET_TURNED)
    {
        rotatePoint (turnedX, turnedY, parent.angle);
        turnedX = gRotatedX;
        turnedY = gRotatedY;
    }
    else if (def.offsetRotation == OFFSET_MIRRORED && parent.angle != 0)
    {
        const Act &spawnAct = gActs[gTacts[def.thingType].spawnAct];
        turnedX = (float) (2 * (int64_t) parent.halfWidth - 2 * (int64_t) spawnAct.halfWidth - ox);
        turnedY = (float) (2 * (int64_t) parent.halfHeight - 2 * (int64_t) spawnAct.halfHeight - oy);
    }
    ChildPlace place;
    place.x = parent.x + turnedX;
    place.y = parent.y + turnedY;
    place.z = parent.z + oz + (float) ((int64_t) def.spacingZ * child);

    if (def.spreadX == SPREAD_IN_HIT_BOX)
        place.x += (float) ((int64_t) parent.hitBoxX1 + randomWithin (parent.hitBoxWidth) - k);
    else if (def.spreadX != 0)
        place.x += (float) randomMod (def.spreadX);
    if (def.spreadY == SPREAD_IN_HIT_BOX)
        place.y += (float) ((int64_t) parent.hitBoxY1 + randomWithin (parent.hitBoxHeight) - k);
    else if (def.spreadY != 0)
        place.y += (float) randomMod (def.spreadY);
    if (def.spreadZ == SPREAD_IN_HIT_BOX)
        place.z += (float) randomWithin (parent.depthThickness);
    else if (def.spreadZ != 0)
        place.z += (float) randomMod (def.spreadZ);
    if (def.offsetZ == Z_AT_0)
        place.z = 0.0f;
    return place;
}

float childVelocity (int32_t tenths, int32_t add)
{
    float velocity = tenths * 0.1;
    if (add != 0)
        velocity += std::fabs (add * 0.05);
    return velocity;
}

void setUpFiring (Thing &child, const LinkDef &def, const Tdef &tdef)
{
    int32_t cycleShot = def.cycleShot;
    child.cycleShot = cycleShot < 0 ? (int32_t) (1000u - (uint32_t) cycleShot) : cycleShot;
    child.fireTimer = 0;
    int32_t delay = def.fireDelay;
    if (delay == FIRE_DELAY_LONG)
        delay = FIRE_DELAY_LONG_TICKS;
    else if (delay == FIRE_DELAY_SHORT)
        delay = FIRE_DELAY_SHORT_TICKS;
    child.fireDelay = scaledBySkill (delay, FIRE_DELAY_FACTORS, tdef);
    child.shot = child.cycleShot;
    child.repeatCount = 0;
    child.cyclePause = scaledBySkill (def.cyclePause, CYCLE_PAUSE_FACTORS, tdef);
}

// The far end of the record's chain, looked for once per record.
struct ChainSearch
{
    bool done;
    int farEnd;
};

// Returns false when an anchor the mode takes from the next free slot is
// missing: the child then gets neither link records nor birth links.
bool setUpLinkMode (int slot, int parentSlot, const LinkDef &def, ChainSearch &chain)
{
    Thing &child = gThings[slot];
    const Thing &parent = gThings[parentSlot];
    switch (child.linkMode)
    {
    case LINK_COPY_MOTION:
    case LINK_MODE_FREE:
        child.dx = parent.dx;
        child.dy = parent.dy;
        child.dz = parent.dz;
        return true;
    case LINK_RIGID:
        child.targetX = parent.x;
        child.targetY = parent.y;
        child.targetZ = parent.z;
        return true;
    case LINK_TURNED_OFFSET:
    case LINK_MODE_DETACHED:
        child.targetX = child.x + child.halfWidth - parent.x;
        child.targetY = child.y + child.halfHeight - parent.y;
        return true;
    case LINK_TRAIL:
        child.chainEnd = findFreeThingFrom (parentSlot);
        return child.chainEnd != -1;
    case LINK_CHAIN:
    case LINK_SNAKE:
    case LINK_SNAKE_TOO:
        if (!chain.done)
        {
            // Too few slots leaves the chain without a far end: its
            // children stay where they spawned.
            chain.farEnd = chainFarEnd (parentSlot, def.count);
            chain.done = true;
        }
        child.chainEnd = chain.farEnd;
        if (child.linkMode == LINK_CHAIN)
            return true;
        child.chainEnd2 = findFreeThingFrom (parentSlot);
        return child.chainEnd2 != -1;
    default:
        return true;
    }
}

// Steps 8 to 21 for one child in its slot.
void setUpChild (int slot, int parentSlot, int record, int64_t number, const ChildPlace &place, ChainSearch &chain)
{
    const LinkDef &def = gLinkDefs[record];
    const int type = def.thingType;
    const Tdef &tdef = gTdefs[type];
    createThing (slot, place.x, place.y, place.z, childVelocity (def.dx, def.dxAdd), childVelocity (def.dy, def.dyAdd),
                 0.0f, CREATION_PLAIN, type, STATE_NORMAL, gTacts[type].spawnAct, def.hitPoints);
    Thing &child = gThings[slot];
    const Thing &parent = gThings[parentSlot];
    if (def.paramOrLifetime > 0)
        child.creationParam = def.paramOrLifetime;
    if (tdef.linkRole != LINK_ROLE_NO_PARENT)
        child.parent = parentSlot;
    child.angle = childAngle (def.angle, parent);
    child.linkDef = record;
    child.linkMode = def.linkMode;
    child.linkIndex = (int32_t) number;
    child.deathEvent = def.deathEvent;
    child.group = def.group;
    child.spin = def.spin * 0.1;
    if (def.rotationMode == ROTATE_VELOCITY_ONLY || def.rotationMode == ROTATE_VELOCITY_AND_PARENT)
        child.rotatedVelocity = 1;
    if (def.act != 0)
        startAct (slot, def.act);
    if (tdef.hpReduction != 0)
        child.hitPoints -= tdef.hpReduction;
    child.maxHitPoints = child.hitPoints;
    setUpFiring (child, def, tdef);
    if (def.move > 0)
        startMove (slot, def.move);
    if (def.paramOrLifetime < 0)
        child.lifetime = (int32_t) (0u - (uint32_t) def.paramOrLifetime);
    if (tdef.linkCircle != 0)
        attachCircles (slot, tdef.linkCircle);
    if (def.actJitter > 0 && child.actLength != NEVER)
        child.actLength = wrapAdd (child.actLength, randomMod (def.actJitter));
    if (!setUpLinkMode (slot, parentSlot, def, chain))
        return;
    child.damageLink = tdef.damageLink;
    child.birthLink = tdef.birthLink;
    if (child.birthLink != 0 && child.birthLink != record && child.birthLink != def.next)
        spawnLinks (slot, child.birthLink);
}

// The children of one record, numbered from 0.
void spawnChildren (int parentSlot, int record, bool &tableFull)
{
    const LinkDef &def = gLinkDefs[record];
    int type = def.thingType;
    if (type < 1 || type > LAST_LINK_TYPE || !actInRange (gTacts[type].spawnAct))
        return;
    int32_t k = quarterWidth (def);
    int64_t children = (int64_t) def.count + 1;
    if (children > MAX_CHILDREN_PER_RECORD)
        children = MAX_CHILDREN_PER_RECORD;
    ChainSearch chain = { false, -1 };
    for (int64_t number = 0; number < children; number++)
    {
        ChildPlace place = placeChild (def, gThings[parentSlot], k, number);
        // Nothing ran since the last search found no slot, so none has come free.
        int slot = tableFull ? -1 : findFreeThingFrom (parentSlot);
        if (slot == -1)
        {
            tableFull = true;
            continue;
        }
        // Busy while it is set up: its act, move or birth links cannot hand
        // its slot to another thing, and a kill of it waits until it is made.
        int previousMark = markThingBusy (slot);
        setUpChild (slot, parentSlot, record, number, place, chain);
        restoreThingBusy (slot, previousMark);
    }
}

void walkLinkRecords (int parentSlot, int record)
{
    bool tableFull = false;
    for (int walked = 0; walked < MAX_WALKED_RECORDS && linkDefInRange (record); walked++)
    {
        if (gLinkDefs[record].count >= 0)
            spawnChildren (parentSlot, record, tableFull);
        record = nextRecordOf (record);
    }
}

}

void spawnLinks (int slot, int linkRecord)
{
    if (!isLiveSlot (slot) || !linkDefInRange (linkRecord))
        return;
    const LinkDef &first = gLinkDefs[linkRecord];
    if (first.thingType == 0 || !conditionMet (first, gThings[slot]))
        return;
    if (!enterEngineNesting ())
        return;
    gThings[slot].targetZ = (float) ((int64_t) first.count + 1);
    // Busy for the call: a kill of the parent by a child's act or move waits,
    // so its slot cannot pass to another thing while children still come.
    int previousMark = markThingBusy (slot);
    walkLinkRecords (slot, linkRecord);
    restoreThingBusy (slot, previousMark);
    leaveEngineNesting ();
}
