// Move scripts: one record of gMoveDefs sets a thing's motion, angle, move
// timer and next move, with side effects and commands to a group.
#include "engine/moves.h"

#include <cmath>
#include <cstdint>

#include "common/definitions.h"
#include "common/player.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/explosions.h"
#include "engine/firing.h"
#include "engine/links.h"
#include "engine/nesting_bound.h"
#include "engine/shrapnel.h"
#include "engine/thing_circles.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/random_table.h"
#include "services/saturate.h"
#include "services/sound.h"

// In-band codes of the move fields.
constexpr int KEEP = 702;              // the field leaves the thing's value
constexpr int REVERSE = 703;           // velocities: the thing's value negated
constexpr int PRESET_A = 888;          // durations, mode-998 targets, angles
constexpr int PRESET_B = 889;
constexpr int NEXT_RECORD = 888;       // nextMove: the record after this one
constexpr int DURATION_UNLIMITED = 0;
constexpr int DURATION_LONG = 999;
constexpr int32_t DURATION_LONG_TICKS = 64000;
constexpr int MODE_FLY_TO_POINT = 998;
constexpr int MODE_WAIT_FOR_ARRIVAL = 999;
constexpr int FIRST_SOUND_MODE = 1;
constexpr int LAST_SOUND_MODE = 127;
constexpr int STAY_AT_DEPTH = 999;     // mode 998's velZ
constexpr int ABSOLUTE_TARGET_FROM = 888;   // a velX from here on targets the stored point
constexpr int SCROLL_WITH_GROUND = 1;  // scrollOrNext outside mode 999
constexpr int TARGET_PLAYER = 2;
constexpr int TARGET_SCREEN_CENTRE = 3;
constexpr int ROTATED_VELOCITY_OFF = 1;
constexpr int ROTATED_VELOCITY_ON = 2;
constexpr double HOMING_ABOVE = 0.8;   // ddx, ddy above this home on the target
constexpr int ARRIVAL_MARGIN = 6;

// Angle presets and aim codes.
constexpr int ANGLE_ROTATING = 888;    // P, then P + 16
constexpr int ANGLE_MIRRORED = 889;    // minus the present angle
constexpr int ANGLE_ROTATING_LOW = 890;   // P / 9 + 20, then P + 16
constexpr int ANGLE_ROTATING_HIGH = 891;  // P / 9 + 204, then P + 1
constexpr int ROTATING_PRESET_LIMIT = 256;
constexpr int FIRST_AIM_CODE = 700;
enum AimCode
{
    AIM_PLAYER = 700,
    AIM_AWAY_FROM_PLAYER = 701,
    AIM_PLAYER_AT_ONCE = 703,
    AIM_PLAYER_WRAP_ABOVE = 704,
    AIM_PLAYER_WRAP = 705,
    AIM_SCREEN_CENTRE = 706,
    AIM_SCREEN_UPPER = 707,
    AIM_SCREEN_BELOW = 708,
    AIM_TARGET_THING = 800,
    AIM_PARENT = 801,
    AIM_AWAY_FROM_PARENT = 802,
    AIM_TARGET_THING_AT_ONCE = 803,
};
constexpr double ASIN_TO_ANGLE = 40.8;   // radians to 1/256 turns, as the game rounds it

// MoveDef.groupCommand: 1 to 899 fire a group, negative values stop one.
enum GroupCommand
{
    GROUP_FIRE_LAST = 899,
    COMMAND_DESTROY = 992,
    COMMAND_STEP_AWAY = 993,
    COMMAND_KILL_AT_DEPTH_0 = 994,
    COMMAND_END_BEFORE_EFFECTS = 995,
    COMMAND_OWN_TERRAIN = 996,
    COMMAND_PASS_TERRAIN = 997,
    COMMAND_END = 998,
    COMMAND_STOP_FIRING = 999,
};
constexpr float STEP_AWAY_RANGE = 56.0f;
constexpr double STEP_AWAY_STEP = 1.4;

// Elements of gCycleVars (zeroed at every stage start) that moves own.
constexpr int CYCLE_ANGLE_PRESET = 0;
constexpr int CYCLE_TARGET_X_888 = 29;
constexpr int CYCLE_TARGET_X_889 = 30;
constexpr int CYCLE_TARGET_Y_888 = 31;
constexpr int CYCLE_TARGET_Y_889 = 32;
constexpr int CYCLE_DURATION_888 = 43;
constexpr int CYCLE_DURATION_889 = 44;

// Arrivals that name each other would never end: one call applies this many
// records at most.
constexpr int MAX_CHAINED_RECORDS = 256;

namespace {

bool moveDefInRange (int record)
{
    return record >= 1 && record < MAX_MOVE_DEFS;
}

// 0 on the first use after a stage start, then 1, 0, 1, ...
int toggledFlag (int element)
{
    int value = gCycleVars[element] != 0;
    gCycleVars[element] = !value;
    return value;
}

int32_t wrapMultiply (int32_t value, int32_t factor)
{
    return (int32_t) ((uint32_t) value * (uint32_t) factor);
}

int32_t moveTimeLimit (int32_t duration)
{
    if (duration < 0)
        return wrapMultiply (duration, -10);
    switch (duration)
    {
    case DURATION_UNLIMITED:
        return NEVER;
    case DURATION_LONG:
        return DURATION_LONG_TICKS;
    case PRESET_A:
        return toggledFlag (CYCLE_DURATION_888) ? 224 : 160;
    case PRESET_B:
        return toggledFlag (CYCLE_DURATION_889) ? 128 : 96;
    default:
        return duration;
    }
}

void setMoveTimer (Thing &thing, const MoveDef &def, int record)
{
    if (def.keepTimer != 0)
        return;
    thing.moveTimer = 0;
    thing.moveTimeLimit = moveTimeLimit (def.duration);
    thing.nextMove = def.nextMove == NEXT_RECORD ? record + 1 : def.nextMove;
}

int targetOfPresets (int value, int elementA, int valueA, int secondA, int elementB, int valueB, int secondB)
{
    if (value == PRESET_A)
        return toggledFlag (elementA) ? secondA : valueA;
    if (value == PRESET_B)
        return toggledFlag (elementB) ? secondB : valueB;
    return value;
}

int64_t magnitude (float value)
{
    int64_t whole = saturateToInt (value);
    return whole < 0 ? -whole : whole;
}

// Mode 998: a velocity that covers the Manhattan distance to the point at
// 100 / (-act) pixels per tick.
void flyToPoint (Thing &thing, const MoveDef &def)
{
    int targetX = targetOfPresets (def.velX, CYCLE_TARGET_X_888, 350, 50, CYCLE_TARGET_X_889, 225, 100);
    int targetY = targetOfPresets (def.velY, CYCLE_TARGET_Y_888, 96, 72, CYCLE_TARGET_Y_889, 136, 72);
    float distanceX = targetX - thing.x;
    float distanceY = targetY - thing.y;
    float distanceZ = def.velZ == STAY_AT_DEPTH ? 0.0f : def.velZ - thing.z;
    int64_t manhattan = magnitude (distanceX) + magnitude (distanceY) + magnitude (distanceZ);
    double ticks = -(double) def.act * 0.01 * (double) manhattan;
    if (ticks == 0)
        ticks = 1;
    thing.dx = distanceX / ticks;
    thing.dy = distanceY / ticks;
    thing.dz = distanceZ / ticks;
    if (def.velX >= ABSOLUTE_TARGET_FROM)
    {
        thing.targetX = thing.x + distanceX;
        thing.targetY = thing.y + distanceY;
        thing.targetZ = thing.z + distanceZ;
    }
    if (def.velZ != STAY_AT_DEPTH)
        return;
    double brake = -(double) (magnitude (2 * distanceX) + magnitude (2 * distanceY)) * 0.5;
    // Already within half a pixel of the point: no braking, not a division by 0.
    if (brake == 0)
    {
        thing.ddx = 0.0f;
        thing.ddy = 0.0f;
        return;
    }
    thing.ddx = thing.dx / brake;
    thing.ddy = thing.dy / brake;
}

bool withinMargin (float position, float low, float high)
{
    return low < position && position < high;
}

float wholeTargetLow (int32_t target)
{
    return (float) ((int64_t) target - ARRIVAL_MARGIN);
}

float wholeTargetHigh (int32_t target)
{
    return (float) ((int64_t) target + ARRIVAL_MARGIN);
}

// Mode 999: whether the thing lies within 6 of its target on every axis.
bool hasArrived (const Thing &thing, const MoveDef &def)
{
    if (def.velX >= ABSOLUTE_TARGET_FROM)
        return withinMargin (thing.x, thing.targetX - ARRIVAL_MARGIN, thing.targetX + ARRIVAL_MARGIN)
               && withinMargin (thing.y, thing.targetY - ARRIVAL_MARGIN, thing.targetY + ARRIVAL_MARGIN)
               && withinMargin (thing.z, thing.targetZ - ARRIVAL_MARGIN, thing.targetZ + ARRIVAL_MARGIN);
    return withinMargin (thing.x, wholeTargetLow (def.velX), wholeTargetHigh (def.velX))
           && withinMargin (thing.y, wholeTargetLow (def.velY), wholeTargetHigh (def.velY))
           && withinMargin (thing.z, wholeTargetLow (def.velZ), wholeTargetHigh (def.velZ));
}

// One axis of an ordinary move; the random value is drawn only for a spread.
float ordinaryVelocity (float current, int32_t velocity, int32_t spread, double scale)
{
    if (velocity == KEEP)
        return current;
    if (velocity == REVERSE)
        return -current;
    double random = 0;
    if (spread != 0)
    {
        int64_t range = 10 * (spread < 0 ? -(int64_t) spread : (int64_t) spread);
        random = (double) ((int64_t) takeRandomA () % range) * 0.1;
    }
    if (spread < 0)
        return (velocity - random) * scale;
    return (velocity + random) * scale;
}

void setAccelerations (Thing &thing, const MoveDef &def)
{
    if (def.accelX != KEEP)
    {
        thing.ddx = def.accelX * 0.001;
        if (thing.ddx > HOMING_ABOVE && thing.targetX == 0)
            thing.targetX = thing.x;
    }
    if (def.accelY != KEEP)
    {
        thing.ddy = def.accelY * 0.001;
        if (thing.ddy > HOMING_ABOVE && thing.targetY == 0)
            thing.targetY = thing.y;
    }
    if (def.accelZ != KEEP)
        thing.ddz = def.accelZ * 0.001;
    if (def.spinAccel != KEEP)
        thing.spinAccel = def.spinAccel * 0.001;
}

// P before the step; past 256 it starts again at 0.
int32_t takeRotatingPreset (int32_t step)
{
    int32_t preset = gCycleVars[CYCLE_ANGLE_PRESET];
    int64_t next = (int64_t) preset + step;
    gCycleVars[CYCLE_ANGLE_PRESET] = next > ROTATING_PRESET_LIMIT ? 0 : (int32_t) next;
    return preset;
}

double resolvedAngle (const Thing &thing, int32_t angle)
{
    switch (angle)
    {
    case ANGLE_ROTATING:
        return takeRotatingPreset (16);
    case ANGLE_MIRRORED:
        return -thing.angle;
    case ANGLE_ROTATING_LOW:
        return takeRotatingPreset (16) / 9 + 20;
    case ANGLE_ROTATING_HIGH:
        return takeRotatingPreset (1) / 9 + 204;
    default:
        return angle;
    }
}

bool centreOfThing (int slot, int &x, int &y)
{
    if (!thingSlotInRange (slot))
        return false;
    const Thing &other = gThings[slot];
    x = saturateToInt (other.x + other.halfWidth);
    y = saturateToInt (other.y + other.halfHeight);
    return true;
}

// The aim point of a code, in whole numbers; false when its thing is missing
// (a slot outside the table counts as missing).
bool aimPoint (const Thing &thing, int code, int &x, int &y)
{
    switch (code)
    {
    case AIM_PLAYER:
    case AIM_AWAY_FROM_PLAYER:
    case AIM_PLAYER_AT_ONCE:
    case AIM_PLAYER_WRAP_ABOVE:
    case AIM_PLAYER_WRAP:
        x = saturateToInt (gPlayerX + 12);
        y = saturateToInt (gPlayerY + 16);
        return true;
    case AIM_SCREEN_CENTRE:
        x = 200;
        y = 150;
        return true;
    case AIM_SCREEN_UPPER:
        x = 200;
        y = 125;
        return true;
    case AIM_SCREEN_BELOW:
        x = 200;
        y = 330;
        return true;
    case AIM_TARGET_THING:
    case AIM_TARGET_THING_AT_ONCE:
        return centreOfThing (thing.targetThing, x, y);
    case AIM_PARENT:
    case AIM_AWAY_FROM_PARENT:
        return centreOfThing (thing.parent, x, y);
    default:
        x = 0;
        y = 0;
        return true;
    }
}

// 0 points down the screen, 64 left, 128 up, -64 right.
float aimAngle (const Thing &thing, int code, int aimX, int aimY)
{
    float centreX = thing.x + thing.halfWidth;
    float centreY = thing.y + thing.halfHeight;
    float distanceX = aimX - centreX;
    float distanceY = aimY - centreY;
    float distance = std::sqrt ((double) (distanceX * distanceX + distanceY * distanceY));
    // A sine rounded just past 1 would give a NaN angle.
    float sine = clampToUnit (distance == 0 ? 0.0f : distanceY / distance);
    float arc = ASIN_TO_ANGLE * std::asin ((double) sine);
    float aim = aimX > centreX ? arc - 64 : 64 - arc;
    if (aim < 0 && (code == AIM_PLAYER_WRAP || (code == AIM_PLAYER_WRAP_ABOVE && !(aimY > thing.y))))
        aim += 256;
    return aim;
}

// Angles compare as plain numbers, without wrapping at 256.
void turnTowards (Thing &thing, float aim, float rate)
{
    if (aim < thing.angle)
    {
        float before = thing.angle;
        thing.angle = thing.angle - rate;
        // Quirk kept: a turn that would pass the aim is undone, so the angle
        // stops short of it.
        if (aim > thing.angle)
            thing.angle = before;
    }
    else if (aim > thing.angle)
        thing.angle = thing.angle + rate;
}

void turnAway (Thing &thing, float aim, float rate)
{
    if (aim > thing.angle)
        thing.angle = thing.angle - rate;
    else if (aim < thing.angle)
        thing.angle = thing.angle + rate;
}

void aimThing (Thing &thing, double code, float rate)
{
    int whole = saturateToInt (code);
    if (whole != code)
        whole = 0;   // a fraction (from preset 889) names no code of the table
    int aimX = 0;
    int aimY = 0;
    if (aimPoint (thing, whole, aimX, aimY))
    {
        float aim = aimAngle (thing, whole, aimX, aimY);
        if (whole == AIM_AWAY_FROM_PLAYER || whole == AIM_AWAY_FROM_PARENT)
            turnAway (thing, aim, rate);
        else
            turnTowards (thing, aim, rate);
        if ((whole == AIM_PLAYER_AT_ONCE || whole == AIM_TARGET_THING_AT_ONCE) && gPlayerBlink == 0)
            thing.angle = aim;
    }
    thing.spin = 0.0f;
}

void setAngleAndSpin (Thing &thing, const MoveDef &def, double scale)
{
    if (def.angle == KEEP)
    {
        if (def.spin != KEEP)
            thing.spin = def.spin * scale;
        return;
    }
    double angle = resolvedAngle (thing, def.angle);
    if (angle < FIRST_AIM_CODE || def.spin == 0 || def.spin == KEEP)
    {
        // Also the renderer's flip codes 900 to 902, given with spin 0.
        thing.angle = angle;
        if (def.spin != KEEP)
            thing.spin = def.spin * scale;
        return;
    }
    float rate = def.spin * scale;
    aimThing (thing, angle, rate);
}

void runSideEffects (int slot, const MoveDef &def)
{
    Thing &thing = gThings[slot];
    thing.x += def.jumpX;
    thing.y += def.jumpY;
    thing.z += def.jumpZ;
    if (def.act != 0)
        startAct (slot, def.act);
    if (def.link != 0)
        spawnLinks (slot, def.link);
    if (def.circle != 0)
        attachCircles (slot, def.circle);
    if (def.shrapnel != 0)
        spawnShrapnel (saturateToInt (thing.x + thing.halfWidth), saturateToInt (thing.y + thing.halfHeight),
                       saturateToInt (thing.z), def.shrapnel, slot);
    if (def.explosion != 0)
        triggerExplosion (slot, def.explosion);
}

// Two ticks later the new cycle fires; a negative field always restarts it.
void startFiringCycle (Thing &thing, int32_t cycleShot)
{
    if (cycleShot == 0 || cycleShot == thing.cycleShot)
        return;
    thing.cycleShot = cycleShot < 0 ? (int32_t) (1000u - (uint32_t) cycleShot) : cycleShot;
    thing.fireTimer = 0;
    thing.fireDelay = 2;
    thing.shot = thing.cycleShot;
    thing.repeatCount = 0;
    thing.speedDrift = 0;
    thing.angleDrift = 0.0f;
}

void setTarget (Thing &thing, int32_t targetCode)
{
    if (targetCode == TARGET_PLAYER)
    {
        // Homing then brings the thing's centre to the ship's centre.
        thing.targetX = gPlayerX + 12 - thing.halfWidth;
        thing.targetY = gPlayerY + 16 - thing.halfHeight;
    }
    else if (targetCode == TARGET_SCREEN_CENTRE)
    {
        thing.targetX = 200;
        thing.targetY = 150;
    }
}

int thingLoopEnd ()
{
    return gThingHighWater < MAX_THINGS ? gThingHighWater : MAX_THINGS;
}

void linkToGroup (Thing &thing, int32_t group)
{
    if (group <= 0 || thing.targetThing != -1)
        return;
    for (int other = 0; other < thingLoopEnd (); other++)
    {
        const Thing &candidate = gThings[other];
        if (candidate.state != STATE_DYING && candidate.state != STATE_FREE && candidate.group == group)
        {
            thing.targetThing = other;
            return;
        }
    }
}

void stopFiring (Thing &thing)
{
    thing.fireDelay = NEVER;
    thing.shot = thing.cycleShot;
}

// As fireShot would, free and dying things are left alone.
void fireGroup (int32_t group)
{
    for (int other = 0; other < thingLoopEnd (); other++)
    {
        const Thing &member = gThings[other];
        if (member.state != STATE_FREE && member.state != STATE_DYING && member.group == group)
            fireShot (other, member.shot);
    }
}

void stopGroupFiring (int64_t group)
{
    for (int other = 0; other < thingLoopEnd (); other++)
        if (gThings[other].state != STATE_FREE && gThings[other].group == group)
            stopFiring (gThings[other]);
}

// Steps of 1.4 away from the ship's x while within 56 of it. A thing exactly
// at the ship's x, or too far out for a step to change its x, would loop for
// ever: it stays where it is.
void stepAwayFromPlayer (Thing &thing)
{
    while (thing.x > gPlayerX - STEP_AWAY_RANGE && thing.x < gPlayerX + STEP_AWAY_RANGE)
    {
        float before = thing.x;
        if (thing.x > gPlayerX)
            thing.x = thing.x + STEP_AWAY_STEP;
        else if (thing.x < gPlayerX)
            thing.x = thing.x - STEP_AWAY_STEP;
        if (thing.x == before)
            return;
    }
}

void runGroupCommand (int slot, int32_t command)
{
    Thing &thing = gThings[slot];
    if (command >= 1 && command <= GROUP_FIRE_LAST)
    {
        fireGroup (command);
        return;
    }
    if (command < 0)
    {
        stopGroupFiring (-(int64_t) command);
        return;
    }
    switch (command)
    {
    case COMMAND_DESTROY:
        destroyThing (slot);
        break;
    case COMMAND_STEP_AWAY:
        stepAwayFromPlayer (thing);
        break;
    case COMMAND_KILL_AT_DEPTH_0:
        if (thing.z > -1 && thing.z < 1)
            killThingIfAlive (slot);
        break;
    case COMMAND_OWN_TERRAIN:
        thing.terrainExplosion = tactOfThing (thing).terrainExplosion;
        break;
    case COMMAND_PASS_TERRAIN:
        thing.terrainExplosion = 0;
        break;
    case COMMAND_END:
        if (thing.state == STATE_DYING)
            destroyThing (slot);
        else
            killThingIfAlive (slot);
        break;
    case COMMAND_STOP_FIRING:
        stopFiring (thing);
        break;
    default:
        break;
    }
}

// Applies one record; returns true with `next` set when a mode-999 arrival
// hands over to another record.
bool applyMove (int slot, int record, int &next)
{
    Thing &thing = gThings[slot];
    const MoveDef &def = gMoveDefs[record];
    double scale = def.fineScale == 0 ? 0.1 : 0.01;
    setMoveTimer (thing, def, record);
    if (def.maxSpeed != KEEP)
        thing.maxSpeed = def.maxSpeed * 0.1;

    if (def.mode == MODE_FLY_TO_POINT)
        flyToPoint (thing, def);
    else if (def.mode == MODE_WAIT_FOR_ARRIVAL)
    {
        if (hasArrived (thing, def))
        {
            next = def.scrollOrNext;
            return true;
        }
    }
    else
    {
        thing.dx = ordinaryVelocity (thing.dx, def.velX, def.velXSpread, scale);
        thing.dy = ordinaryVelocity (thing.dy, def.velY, def.velYSpread, scale);
        thing.dz = ordinaryVelocity (thing.dz, def.velZ, def.velZSpread, scale);
    }
    setAccelerations (thing, def);
    setAngleAndSpin (thing, def, scale);
    if (def.groupCommand == COMMAND_END_BEFORE_EFFECTS)
        return false;

    runSideEffects (slot, def);
    startFiringCycle (thing, def.newCycleShot);
    if (def.scrollOrNext == SCROLL_WITH_GROUND)
        thing.dy += gScrollSpeed;
    if (def.mode >= FIRST_SOUND_MODE && def.mode <= LAST_SOUND_MODE)
        playSound (def.mode, saturateToInt ((thing.x + thing.halfWidth - gPlayerX) * 0.25 + 128));
    setTarget (thing, def.targetCode);
    if (def.rotatedVelocity == ROTATED_VELOCITY_OFF)
        thing.rotatedVelocity = 0;
    else if (def.rotatedVelocity == ROTATED_VELOCITY_ON)
        thing.rotatedVelocity = 1;
    linkToGroup (thing, def.groupLink);
    runGroupCommand (slot, def.groupCommand);
    return false;
}

}

void startMove (int slot, int moveRecord)
{
    if (!thingSlotInRange (slot) || !moveDefInRange (moveRecord))
        return;
    if (!enterEngineNesting ())
        return;
    // Busy for the call: nothing it spawns takes the slot, and a kill or
    // destroy of the thing by its own move waits until the move is done.
    int previousMark = markThingBusy (slot);
    int record = moveRecord;
    for (int applied = 0; applied < MAX_CHAINED_RECORDS && moveDefInRange (record); applied++)
    {
        int next = 0;
        if (!applyMove (slot, record, next))
            break;
        record = next;
    }
    restoreThingBusy (slot, previousMark);
    leaveEngineNesting ();
}
