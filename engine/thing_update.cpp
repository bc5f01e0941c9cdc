// Making things, switching their acts, and the per-tick timers and motion of
// the whole table.
#include "engine/thing_update.h"

#include <cstring>

#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/collisions.h"
#include "engine/firing.h"
#include "engine/link_follow.h"
#include "engine/moves.h"
#include "engine/terrain.h"
#include "engine/thing_alloc.h"
#include "engine/thing_death.h"
#include "services/geometry.h"
#include "services/saturate.h"

constexpr float HP_HUGE = 900000.0f;
constexpr float HP_WEAK = 0.25f;

// Command-3 acts may name further command-3 acts; a cycle of them in the data
// would never end, so the jumps stop after this many.
constexpr int MAX_ACT_JUMPS = 1024;


constexpr float ANGLE_WRAP = 2048.0f;
constexpr double HOMING_ABOVE = 0.8;   // ddx, ddy above this home, with strength - 0.8
constexpr double SLOW_DRIFT = 0.93;    // scroll drift 1 follows the scroll at this share

namespace {

const Tdef NO_TDEF = {};
const Tact NO_TACT = {};

int32_t wrapSubtract (int32_t value, int32_t step)
{
    return (int32_t) ((uint32_t) value - (uint32_t) step);
}

// A negative act n names act 1000 - n; out of 1 to 1,023 it names none (0).
int actFromCode (int code)
{
    long long act = code < 0 ? 1000 - (long long) code : code;
    return act < MAX_ACTS && actInRange ((int) act) ? (int) act : 0;
}

// A negative shot code v names record 1000 - v (wrapping, not overflowing).
int32_t recordFromNegativeCode (int32_t code)
{
    return (int32_t) (1000u - (uint32_t) code);
}

void placeCircle (int circle, int x, int y)
{
    if (!circleInRange (circle))
        return;
    gCircles[circle].x = x;
    gCircles[circle].y = y;
}

// Command 666: circle slot 1 moves when slots 0 and 1 are in use, then slot 2
// when slots 1 and 2 are.
void placeActCircles (Thing &thing, const Act &act)
{
    if (thing.circles[0] != -1 && thing.circles[1] != -1)
        placeCircle (thing.circles[1], act.param2, act.param3);
    if (thing.circles[1] != -1 && thing.circles[2] != -1)
        placeCircle (thing.circles[2], act.param4, act.param5);
}

// Command 5 may write the free state: the slot then goes as a destroy would
// leave it, so no circle stays tied to it and no boss bar reads it.
void setActState (int slot, int state)
{
    Thing &thing = gThings[slot];
    thing.state = state;
    if (state != STATE_FREE)
        return;
    noteThingSlotFreed (slot);
    releaseThingCircles (slot);
    if (gBossThing == slot)
        gBossThing = -1;
    gThingsChanged = 1;
}

// Lifetimes and act command 777 end a thing: a dying one is destroyed, a
// live one killed, a free one left alone.
void endThing (int slot)
{
    int state = gThings[slot].state;
    if (state == STATE_DYING)
        destroyThing (slot);
    else if (state != STATE_FREE)
        killThing (slot);
}

// Puts the thing into one act (picture, box, move, command) and returns the act
// a jump names, or 0 when the act stays.
int enterAct (int slot, int actNumber)
{
    Thing &thing = gThings[slot];
    const Act &act = gActs[actNumber];
    thing.act = actNumber;
    thing.actTicks = 0;
    thing.frame = act.frame;
    thing.actLength = act.length;
    thing.nextAct = act.nextAct;
    thing.spriteOffsetX = act.offsetX;
    thing.spriteOffsetY = act.offsetY;
    thing.halfWidth = act.halfWidth;
    thing.halfHeight = act.halfHeight;

    if (thing.creationParam == CREATION_PLAIN)
    {
        thing.hitBoxX1 = act.boxX1;
        thing.hitBoxX2 = act.boxX2;
    }
    else if (thing.creationParam == CREATION_MIRRORED)
    {
        thing.hitBoxX1 = act.mirrorX1;
        thing.hitBoxX2 = act.mirrorX2;
    }
    thing.hitBoxWidth = wrapSubtract (thing.hitBoxX2, thing.hitBoxX1);
    thing.hitBoxY1 = act.boxY1;
    thing.hitBoxY2 = act.boxY2;
    thing.hitBoxHeight = wrapSubtract (act.boxY2, act.boxY1);

    if (act.move == MOVE_STOP_TIMER)
        thing.moveTimeLimit = NEVER;
    else if (act.move != 0)
        startMove (slot, act.move);

    switch (act.command)
    {
    case ACT_HP:
        thing.hitPoints = act.param1;
        break;
    case ACT_LONGER:
        if (act.param1 != 0 && thing.actLength != NEVER)
            thing.actLength = wrapAdd (thing.actLength, act.param1 / 2);
        break;
    case ACT_JUMP:
        // The first command-3 act of a stage only arms the toggle.
        if (gCycleVars[CYCLE_VAR_ACT_JUMP_TOGGLE] == 0)
        {
            gCycleVars[CYCLE_VAR_ACT_JUMP_TOGGLE] = 1;
            break;
        }
        return actFromCode (act.param1);
    case ACT_LIFETIME:
        thing.lifetime = act.param1;
        break;
    case ACT_STATE:
        // No test for a held act: 666 becomes 667 and so on.
        thing.actLength = wrapAdd (thing.actLength, act.param1 / 2);
        setActState (slot, act.param1);
        break;
    case ACT_CIRCLES:
        placeActCircles (thing, act);
        break;
    case ACT_END:
        endThing (slot);
        break;
    default:
        break;
    }
    return 0;
}

void endFireCycle (Thing &thing, const Tdef &tdef)
{
    thing.fireTimer = 0;
    if (thing.cyclePause == CYCLE_PAUSE_SHORT)
        thing.fireDelay = 100;
    else if (thing.cyclePause == CYCLE_PAUSE_LONG)
        thing.fireDelay = 64000;
    else
        thing.fireDelay = thing.cyclePause;
    thing.shot = thing.chainShot != 0 ? thing.chainShot : thing.cycleShot;
    // Only the field is rewritten, after this cycle's shot was taken from it.
    if (thing.cycleShot < 0)
        thing.cycleShot = recordFromNegativeCode (thing.cycleShot);
    if (gGameMode == GAME_MODE_MASSACRE && tdef.bossClass != 0)
        thing.fireDelay /= 2;
    thing.speedDrift = 0;
    thing.angleDrift = 0.0f;
    thing.chainShot = 0;
}

// One tick of the fire cycle; returns 0 when the shot freed the shooter.
int runFireTimer (int slot, const Tdef &tdef)
{
    Thing &thing = gThings[slot];
    if (thing.fireDelay == NEVER)
        return 1;
    thing.fireTimer = wrapAdd (thing.fireTimer, 1);
    if (thing.fireTimer != thing.fireDelay)
        return 1;
    int cycleEnds = thing.shot == 0;
    if (!cycleEnds)
    {
        // Busy while it fires: its own bullets cannot take its slot, and a
        // kill or destroy of it by its own shot waits until the shot is done.
        int previousMark = markThingBusy (slot);
        fireShot (slot, thing.shot);
        restoreThingBusy (slot, previousMark);
        if (thing.state == STATE_FREE)
            return 0;
        if (thing.repeatCount > 1)
            thing.repeatCount--;
        else if (thing.repeatCount != 0)
        {
            if (thing.repeatCount == 1)
                thing.repeatCount = 0;
            cycleEnds = 1;
        }
    }
    if (cycleEnds)
        endFireCycle (thing, tdef);
    return 1;
}

void runMoveTimer (int slot)
{
    Thing &thing = gThings[slot];
    if (thing.moveTimeLimit == NEVER)
        return;
    thing.moveTimer = wrapAdd (thing.moveTimer, 1);
    if (thing.moveTimer != thing.moveTimeLimit)
        return;
    if (thing.nextMove != 0)
        startMove (slot, thing.nextMove);
    else
        thing.moveTimeLimit = NEVER;
}

// Acceleration of one axis; above 0.8 it homes on the target instead.
float accelerated (float speed, float accel, float position, float target)
{
    if (accel > HOMING_ABOVE)
    {
        if (position <= target)
            return speed + (accel - HOMING_ABOVE);
        return speed - (accel - HOMING_ABOVE);
    }
    return speed + accel;
}

// Two tests in turn, so a negative limit m leaves every speed at -m.
float limitedSpeed (float speed, float limit)
{
    if (speed > limit)
        speed = limit;
    if (speed < -limit)
        speed = -limit;
    return speed;
}

float hitPointsFromCode (int code)
{
    if (code == HP_CODE_HUGE)
        return HP_HUGE;
    if (code == 0 || code == 1)
        return HP_WEAK;
    if (code >= HP_CODE_TENTHS && code < HP_CODE_HUGE)
        return (float) ((code - HP_CODE_TENTHS) * 0.1);
    return (float) code;
}

}

const Tdef &tdefOfThing (const Thing &thing)
{
    return thing.tdef ? *thing.tdef : NO_TDEF;
}

const Tact &tactOfThing (const Thing &thing)
{
    return thing.tact ? *thing.tact : NO_TACT;
}

void createThing (int slot, float x, float y, float z, float dx, float dy, float dz, int creationParam,
                  int type, int state, int act, int hitPointsCode)
{
    if (!thingSlotInRange (slot) || type < 0 || type >= MAX_TDEFS || !actInRange (act))
        return;
    Thing &thing = gThings[slot];
    memset (&thing, 0, sizeof thing);
    thing.x = x;
    thing.y = y;
    thing.z = z;
    thing.dx = dx;
    thing.dy = dy;
    thing.dz = dz;
    thing.creationParam = creationParam;
    thing.type = type;
    thing.state = state;
    if (state == STATE_FREE)
        noteThingSlotFreed (slot);
    thing.tdef = &gTdefs[type];
    thing.tact = &gTacts[type];

    thing.hitPoints = hitPointsFromCode (hitPointsCode);
    thing.maxHitPoints = thing.hitPoints;

    const Tdef &tdef = tdefOfThing (thing);
    thing.shadowLayer = tdef.castsShadow != 0 ? SHADOW_LAYER_UNSET : -1;
    thing.depthThickness = tdef.depth;
    thing.hittable = tdef.hittable;
    thing.terrainExplosion = tactOfThing (thing).terrainExplosion;

    for (int i = 0; i < THING_CIRCLE_SLOTS; i++)
        thing.circles[i] = -1;
    thing.fireDelay = NEVER;
    thing.moveTimeLimit = NEVER;
    thing.lifetime = NEVER;
    thing.parent = -1;
    thing.chainEnd = -1;
    thing.chainEnd2 = -1;
    thing.targetThing = -1;
    thing.group = -1;
    thing.owner = -1;

    startAct (slot, act);
    gThingsChanged = 1;
}

void createShotThing (int slot, int type, int act, float x, float y, float dx, float dy, int hitPointsCode)
{
    createThing (slot, x, y, 0.0f, dx, dy, 0.0f, 0, type, 0, act, hitPointsCode);
}

void startAct (int slot, int actCode)
{
    if (!thingSlotInRange (slot))
        return;
    int act = actFromCode (actCode);
    for (int jumps = 0; act != 0 && jumps <= MAX_ACT_JUMPS; jumps++)
        act = enterAct (slot, act);
}

void moveThing (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    Thing &thing = gThings[slot];
    if (thing.rotatedVelocity != 0)
    {
        rotatePoint (thing.dx, thing.dy, thing.angle);
        thing.x += gRotatedX;
        thing.y += gRotatedY;
    }
    else
    {
        thing.x += thing.dx;
        thing.y += thing.dy;
    }
    thing.z += thing.dz;
    thing.angle += thing.spin;

    const Tdef &tdef = tdefOfThing (thing);
    // An inert thing's angle is never wrapped.
    if (tdef.inert != 0)
        return;
    thing.dx = accelerated (thing.dx, thing.ddx, thing.x, thing.targetX);
    thing.dy = accelerated (thing.dy, thing.ddy, thing.y, thing.targetY);
    thing.dz += thing.ddz;
    thing.spin += thing.spinAccel;
    if (thing.maxSpeed != 0.0f)
    {
        thing.dx = limitedSpeed (thing.dx, thing.maxSpeed);
        thing.dy = limitedSpeed (thing.dy, thing.maxSpeed);
    }
    if (tdef.scrollDrift == SCROLL_DRIFT_SLOW)
        thing.y += SLOW_DRIFT * gScrollSpeed;
    else if (tdef.scrollDrift == SCROLL_DRIFT_FULL)
        thing.y += gScrollSpeed;
    // Once per tick, at 2,048 (not a whole turn): larger angles shrink over
    // several ticks.
    if (thing.angle > ANGLE_WRAP)
        thing.angle -= ANGLE_WRAP;
}

void updateThingTimers (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    Thing &thing = gThings[slot];
    thing.hitFlash = 0;

    if (thing.lifetime != NEVER)
    {
        thing.lifetime = wrapSubtract (thing.lifetime, 1);
        if (thing.lifetime == 0)
            endThing (slot);
    }
    if (thing.state == STATE_FREE)
        return;

    if (thing.actLength != NEVER)
    {
        thing.actTicks = wrapAdd (thing.actTicks, 1);
        if (thing.actTicks == thing.actLength)
        {
            if (thing.nextAct == tactOfThing (thing).spawnAct)
                thing.state = STATE_NORMAL;
            if (thing.nextAct == 0)
            {
                destroyThing (slot);
                return;
            }
            startAct (slot, thing.nextAct);
            // An act command may have ended it: nothing more runs on the slot.
            if (thing.state == STATE_FREE)
                return;
        }
    }

    const Tdef &tdef = tdefOfThing (thing);
    if (tdef.inert != 0)
        return;
    if (!runFireTimer (slot, tdef))
        return;

    const Tact &tact = tactOfThing (thing);
    if (tact.fireCeilingY != 0 && thing.y > tact.fireCeilingY)
        thing.fireDelay = NEVER;
    runMoveTimer (slot);
}

void updateThings ()
{
    if (gTransitionType == TRANSITION_TIME_OUT)
        return;
    // The mark is read again after every slot, so things made during the walk
    // above the current slot are updated in this same tick.
    for (int slot = 0; slot < gThingHighWater && slot < MAX_THINGS; slot++)
    {
        Thing &thing = gThings[slot];
        if (thing.state == STATE_FREE || thing.frozen != 0)
            continue;
        updateThingTimers (slot);
        // A thing its timers freed has no motion or link step left.
        if (thing.state == STATE_FREE)
            continue;
        moveThing (slot);
        updateThingLink (slot);
        if (gFrameParity == 1 || tdefOfThing (thing).enemyBullet != 0 || tdefOfThing (thing).strictCull != 0)
        {
            checkThingTerrain (slot);
            int collisionClass = tdefOfThing (thing).collisionClass;
            if (collisionClass == COLLIDES_NOT || !(thing.hitPoints > 0) || thing.state == STATE_DYING
                || thing.state == STATE_FREE)
                continue;
            if (collisionClass == COLLIDES_WITH_PLAYER || collisionClass == COLLIDES_BOTH)
                collideThingWithPlayer (slot);
            if (collisionClass == COLLIDES_AS_PLAYER_SHOT || collisionClass == COLLIDES_BOTH)
                collideShot (slot);
        }
    }
}
