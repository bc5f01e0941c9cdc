// Linked things following their parents by their link and rotation modes,
// and the damage states every thing runs.
#include "engine/link_follow.h"

#include <cmath>
#include <cstdint>

#include "common/definitions.h"
#include "common/player.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/links.h"
#include "engine/moves.h"
#include "engine/thing_update.h"
#include "services/geometry.h"
#include "services/saturate.h"

constexpr double SLOW_DRIFT = 0.93;        // scroll drift 1 follows the scroll at this share
constexpr double SPRING_PULL = 0.04;
constexpr float SPRING_TOP_SPEED = 3.0f;
constexpr int DAMAGE_CHECK_PERIOD = 6;     // hit points are looked at every sixth step
// The full period while below half of the hit points, not half a period; the next constant is the
// one for below a quarter.
constexpr int BLINK_PERIOD_HALF = 32;
constexpr int BLINK_PERIOD_QUARTER = 22;
constexpr int FIRST_DAMAGE_MOVE = 5;       // Tact.damageMove below this starts nothing

enum DamageState
{
    UNDAMAGED = 0,
    BELOW_HALF = 1,
    BELOW_QUARTER = 2,
};

namespace {

// The thing in the slot, or null for -1, a slot outside the table or a free one.
const Thing *liveThing (int slot)
{
    if (!thingSlotInRange (slot) || gThings[slot].state == STATE_FREE)
        return nullptr;
    return &gThings[slot];
}

// How far along the chain the child lies: its number over the parent's
// count + 1. A divisor not above 0 or not finite gives the chain's start.
float chainShare (const Thing &thing, const Thing &parent)
{
    // spawnLinks stores count + 1 in the parent's targetZ. With count 3 the children 0 to 3 get 0,
    // 0.25, 0.5 and 0.75, so none reaches the far end. The negated test also catches NaN.
    if (!(parent.targetZ > 0) || !std::isfinite (parent.targetZ))
        return 0.0f;
    return thing.linkIndex / parent.targetZ;
}

void copyMotion (Thing &thing, const Thing &parent)
{
    thing.dx = parent.dx;
    thing.dy = parent.dy;
    thing.ddx = parent.ddx;
    thing.ddy = parent.ddy;
    // The target goes along with the acceleration because a large ddx or ddy homes on it.
    thing.targetX = parent.targetX;
    thing.targetY = parent.targetY;
    thing.creationParam = parent.creationParam;
    thing.rotatedVelocity = parent.rotatedVelocity;
    int parentDrift = tdefOfThing (parent).scrollDrift;
    int ownDrift = tdefOfThing (thing).scrollDrift;
    // Only a difference in drift is made up here; a child with the parent's own drift gets nothing
    // added.
    if (parentDrift == SCROLL_DRIFT_SLOW && ownDrift != SCROLL_DRIFT_SLOW)
        thing.y += SLOW_DRIFT * gScrollSpeed;
    if (parentDrift == SCROLL_DRIFT_FULL && ownDrift != SCROLL_DRIFT_FULL)
        thing.y += gScrollSpeed;
}

void moveRigidly (Thing &thing, const Thing &parent)
{
    // The target fields hold the parent's place at the last call, so only its movement since then
    // is added: a parent going from 100 to 103 takes a child at 120 to 123, and the child's own
    // motion is kept.
    thing.x += parent.x - thing.targetX;
    thing.y += parent.y - thing.targetY;
    thing.z += parent.z - thing.targetZ;
    thing.targetX = parent.x;
    thing.targetY = parent.y;
    thing.targetZ = parent.z;
}

// On the line from the parent's anchor (whole pixels) to the far end's.
void followChain (Thing &thing, const Thing &parent, const Thing &end)
{
    float t = chainShare (thing, parent);
    float u = 1 - t;
    const Tact &parentTact = tactOfThing (parent);
    rotatePoint (parentTact.linkAnchorX, parentTact.linkAnchorY, parent.angle);
    // Taken before the second rotatePoint call overwrites the globals.
    int ax = saturateToInt (gRotatedX);
    int ay = saturateToInt (gRotatedY);
    const Tact &endTact = tactOfThing (end);
    rotatePoint (endTact.linkAnchorX, endTact.linkAnchorY, end.angle);
    float bx = gRotatedX;
    float by = gRotatedY;
    thing.x = (parent.x + ax) * u + (end.x + bx) * t;
    thing.y = (parent.y + ay) * u + (end.y + by) * t;
    thing.z = parent.z * u + end.z * t;
}

void trail (Thing &thing, const Thing &anchor)
{
    thing.x = anchor.x;
    thing.y = anchor.y;
    thing.z = anchor.z;
    thing.angle = anchor.angle;
}

// Between the parent and the far end, bent towards the next segment.
void followSnake (Thing &thing, const Thing &parent, const Thing &end, const Thing &next)
{
    float t = chainShare (thing, parent);
    float u = 1 - t;
    float mx = parent.x * u + end.x * t;
    float my = parent.y * u + end.y * t;
    float mz = parent.z * u + end.z * t;
    // A second blend by the same t: with t 0.5, parent 0, far end 100 and next 80, mx is 50 and x
    // becomes 65. Child 0 has t 0 and sits on the parent.
    thing.x = mx * u + next.x * t;
    thing.y = my * u + next.y * t;
    thing.z = mz * u + next.z * t;
    // Eases from the thing's present angle, so it closes in on the next one's over several ticks,
    // without wrapping.
    thing.angle = next.angle * t + thing.angle * u;
}

void springTowards (Thing &thing, const Thing &parent)
{
    // Compares centres, and only the side counts, not the distance. Level centres still get a
    // push, so the thing swings about the parent and does not settle.
    if (parent.x + parent.halfWidth < thing.x + thing.halfWidth)
        thing.dx -= SPRING_PULL;
    else
        thing.dx += SPRING_PULL;
    if (thing.y + thing.halfHeight <= parent.y + parent.halfHeight)
        thing.dy += SPRING_PULL;
    else
        thing.dy -= SPRING_PULL;
    // From rest the top speed takes about 75 ticks. A NaN speed comes out as 3, since fmin returns
    // its other argument.
    thing.dx = std::fmax (-SPRING_TOP_SPEED, std::fmin (thing.dx, SPRING_TOP_SPEED));
    thing.dy = std::fmax (-SPRING_TOP_SPEED, std::fmin (thing.dy, SPRING_TOP_SPEED));
}

void keepTurnedOffset (Thing &thing, const Thing &parent)
{
    // The target holds the child's centre measured from the parent's corner; taking off the half
    // size makes the parent's centre the pivot. With parent x 100, half width 20 and target 50,
    // the offset is 30, and at angle 0 a child of half width 5 lands at x 145.
    rotatePoint (thing.targetX - parent.halfWidth, thing.targetY - parent.halfHeight, parent.angle);
    thing.x = parent.x + parent.halfWidth + gRotatedX - thing.halfWidth;
    thing.y = parent.y + parent.halfHeight + gRotatedY - thing.halfHeight;
}

// Modes that read a missing parent or anchor leave the thing where it is.
void followLinkMode (Thing &thing, const Thing *parent)
{
    const Thing *end = liveThing (thing.chainEnd);
    switch (thing.linkMode)
    {
    case LINK_COPY_MOTION:
    case LINK_MODE_FREE:
        if (parent)
            copyMotion (thing, *parent);
        break;
    case LINK_RIGID:
        if (parent)
            moveRigidly (thing, *parent);
        break;
    case LINK_CHAIN:
        if (parent && end)
            followChain (thing, *parent, *end);
        break;
    case LINK_TRAIL:
        if (end)
            trail (thing, *end);
        break;
    case LINK_SNAKE:
    case LINK_SNAKE_TOO:
    {
        const Thing *next = liveThing (thing.chainEnd2);
        if (parent && end && next)
            followSnake (thing, *parent, *end, *next);
        break;
    }
    case LINK_SPRING:
        if (parent)
            springTowards (thing, *parent);
        break;
    case LINK_TURNED_OFFSET:
    case LINK_MODE_DETACHED:
        if (parent)
            keepTurnedOffset (thing, *parent);
        break;
    // Needs neither parent nor anchor, so it also works for types that get no parent.
    case LINK_ON_SHIP:
        thing.x = gPlayerX + 12 - thing.halfWidth;
        thing.y = gPlayerY + 16 - thing.halfHeight;
        thing.z = gPlayerZ;
        break;
    default:
        break;
    }
}

void followRotationMode (Thing &thing, const Thing &parent)
{
    // The mode is read from the link record on each call, so a thing without a valid record keeps
    // its angle.
    if (!linkDefInRange (thing.linkDef))
        return;
    switch (gLinkDefs[thing.linkDef].rotationMode)
    {
    case ROTATE_WITH_PARENT:
    case ROTATE_VELOCITY_AND_PARENT:
        thing.angle = parent.angle;
        break;
    case ROTATE_WITH_CHAIN_END:
        // Without a live chain end the angle stays.
        if (const Thing *end = liveThing (thing.chainEnd))
            thing.angle = end->angle;
        break;
    case ROTATE_DEPTH_ONLY:
        thing.z = parent.z;
        break;
    case ROTATE_AND_DEPTH:
        thing.angle = parent.angle;
        thing.z = parent.z;
        break;
    case ROTATE_QUARTER_RIGHT:
        // A full turn is 256, so 64 is a quarter. The sum is not wrapped: 220 gives 284.
        thing.angle = parent.angle + 64;
        break;
    case ROTATE_HALF:
        thing.angle = parent.angle + 128;
        break;
    case ROTATE_QUARTER_LEFT:
        thing.angle = parent.angle - 64;
        break;
    // ROTATE_VELOCITY_ONLY ends here: setUpChild has already set rotatedVelocity, and the angle
    // stays the child's own.
    default:
        break;
    }
}

// States only move forward, one per check; regained hit points do not bring an earlier one back. A
// drop from full to a tenth passes through BELOW_HALF first and reaches BELOW_QUARTER at the next
// check, spawning the damage link both times.
void runDamageStates (int slot)
{
    Thing &thing = gThings[slot];
    if (thing.damageState != UNDAMAGED)
    {
        // Counted unsigned so that it wraps instead of overflowing. It is not reset when the state
        // changes.
        thing.damageBlink = (int32_t) ((uint32_t) thing.damageBlink + 1u);
        if (thing.damageState == BELOW_HALF && thing.damageBlink % BLINK_PERIOD_HALF == 0)
            thing.hitFlash = 1;
        if (thing.damageState == BELOW_QUARTER && thing.damageBlink % BLINK_PERIOD_QUARTER == 0)
            thing.hitFlash = 1;
    }
    if (gFrameCounter % DAMAGE_CHECK_PERIOD != 0)
        return;
    if (thing.damageState == UNDAMAGED && thing.hitPoints <= 0.5 * thing.maxHitPoints)
        thing.damageState = BELOW_HALF;
    else if (thing.damageState == BELOW_HALF && thing.hitPoints <= 0.25 * thing.maxHitPoints)
    {
        // Set before the move starts, so anything the move runs already sees the new state.
        thing.damageState = BELOW_QUARTER;
        int move = tactOfThing (thing).damageMove;
        if (move >= FIRST_DAMAGE_MOVE)
            startMove (slot, move);
    }
    else
        return;
    // Reached only on a change of state. The move above may have ended the thing; spawnLinks does
    // nothing for a free slot.
    if (thing.damageLink != 0)
        spawnLinks (slot, thing.damageLink);
}

}

void updateThingLink (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    Thing &thing = gThings[slot];
    const Thing *parent = liveThing (thing.parent);
    if (parent || tdefOfThing (thing).linkRole == LINK_ROLE_NO_PARENT)
    {
        followLinkMode (thing, parent);
        // Slot 0 never counts as a parent here.
        if (parent && thing.parent >= 1)
        {
            // A part that cannot be hit itself flashes along with its parent.
            if (parent->hitFlash == 1 && thing.hittable == 0)
                thing.hitFlash = 1;
            followRotationMode (thing, *parent);
        }
    }
    // Runs with or without a parent, and after the following, so damage links are placed around
    // the thing's new position.
    runDamageStates (slot);
}
