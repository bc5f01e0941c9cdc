// The formation frame: copy 1, the row of the shot's formation code on the
// template and its copies, and the extra bullet that ends every bullet
// index. Copies are byte copies of the template with circle records of
// their own.
#include "engine/formations.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/definitions.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/bullet_template.h"
#include "engine/firing.h"
#include "engine/formations_rows.h"
#include "engine/thing_alloc.h"
#include "engine/thing_circles.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/geometry.h"
#include "services/saturate.h"

// ShotDef.formation: from here on the codes take copy 1.
constexpr int FIRST_FORMATION = 900;
// ShotDef.spriteAngle: from here on the sprite turns with the velocity.
constexpr int FIRST_TURNING_SPRITE_ANGLE = 700;

// Tact.fireClass values that add the extra bullet (1 on early levels only).
constexpr int FIRE_CLASS_EXTRA = 3;
constexpr int FIRE_CLASS_EARLY_EXTRA = 1;
constexpr double EXTRA_BULLET_SPEED = 1.1;

constexpr float RECOIL_PULL = 0.01f;
constexpr float RING_CLOSING_SHARE = -0.5f;
constexpr float RING_SWIRL_SHARE = 1.0f / 6.0f;
constexpr float FAN_DOWN_PULL = 60.0f;
constexpr float FAN_DOWN_DY = 2.0f;
constexpr float FAN_DOWN_MAX_SPEED = 1.0f;
constexpr float CROSS_LEAST_SPEED = 0.5f;
constexpr float CROSS_MEAN = 0.5f;
constexpr float SCATTER_BAND = 0.7f;
constexpr double WHOLE_SPEED_SHARE = 0.5;

// The template, copy 1, up to sixteen ring copies, a twin and the extra bullet.
constexpr int MAX_HELD_SLOTS = 24;

namespace {

struct FormationFrame
{
    int shooter;
    const ShotDef *shot;
    int templateSlot;
    int copy1;
    int current;            // the bullet the steps work on, -1 none
    float vx, vy;           // the template's velocity as the row starts
    float repeats;          // the shooter's, as a float
    float angleDrift;
    int fireClass;
    bool shooterIsBullet;
    bool templateDestroyed;
    int held[MAX_HELD_SLOTS];
    int heldCount;
};

void holdSlot (FormationFrame &frame, int slot)
{
    if (frame.heldCount >= MAX_HELD_SLOTS)
        return;
    frame.held[frame.heldCount++] = slot;
    gSearchHeld[slot]++;
}

void releaseHeldSlots (FormationFrame &frame)
{
    for (int i = 0; i < frame.heldCount; i++)
        gSearchHeld[frame.held[i]]--;
    frame.heldCount = 0;
}

FormationFrame openFrame (int shooterSlot, const ShotDef &shot, int templateSlot)
{
    const Thing &shooter = gThings[shooterSlot];
    FormationFrame frame = {};
    frame.shooter = shooterSlot;
    frame.shot = &shot;
    frame.templateSlot = templateSlot;
    frame.copy1 = -1;
    frame.current = -1;
    frame.vx = gThings[templateSlot].dx;
    frame.vy = gThings[templateSlot].dy;
    frame.repeats = shooter.repeatCount;
    frame.angleDrift = shooter.angleDrift;
    frame.fireClass = tactOfThing (shooter).fireClass;
    frame.shooterIsBullet = isEnemyBulletThing (shooter);
    holdSlot (frame, templateSlot);
    return frame;
}

// A further copy of the template in its state now, or -1. A template that
// is gone is copied no more: its slot holds a free record or another thing.
int takeCopy (FormationFrame &frame)
{
    if (gThings[frame.templateSlot].state == STATE_FREE)
        return -1;
    int slot = allocShotThing ();
    if (slot < 0)
        return -1;
    std::memcpy (&gThings[slot], &gThings[frame.templateSlot], sizeof (Thing));
    copyThingCircles (frame.templateSlot, slot);
    gThingsChanged = 1;
    holdSlot (frame, slot);
    return slot;
}

bool turnsWithSprite (const FormationFrame &frame)
{
    return frame.shot->spriteAngle >= FIRST_TURNING_SPRITE_ANGLE;
}

// Velocity from (x, y) turned by t, the sprite angle + t under the rule.
void turnVelocity (const FormationFrame &frame, Thing &bullet, float x, float y, float t)
{
    rotatePoint (x, y, t);
    bullet.dx = gRotatedX;
    bullet.dy = gRotatedY;
    if (turnsWithSprite (frame))
        bullet.angle = bullet.angle + t;
}

float wholeSpeed (float v)
{
    return (float) std::llabs ((long long) saturateToInt (v));
}

void recoil (const FormationFrame &frame, Thing &bullet, double f)
{
    bullet.ddy = RECOIL_PULL * bullet.dy;
    bullet.dy = f * bullet.dy;
    bullet.maxSpeed = wholeSpeed (frame.vy);
}

// A value in the band from -0.7 to 0.7 is pushed to its nearer end; 0 goes down.
float outOfBand (float value)
{
    if (value >= -SCATTER_BAND && value <= 0)
        return -SCATTER_BAND;
    if (value > 0 && value <= SCATTER_BAND)
        return SCATTER_BAND;
    return value;
}

// 955's pairs: (s, s) turned by the negated drift, s the template's speed
// (pair 1) or its signed mean (pair 2), at least 0.5.
void crossVelocity (const FormationFrame &frame, Thing &bullet, int pair, double sign)
{
    float s = pair == 1 ? std::fabs (frame.vx) + std::fabs (frame.vy) : (frame.vx + frame.vy) * CROSS_MEAN;
    if (s < CROSS_LEAST_SPEED)
        s = CROSS_LEAST_SPEED;
    rotatePoint (s, s, -frame.angleDrift);
    bullet.dx = sign * gRotatedX;
    bullet.dy = gRotatedY;
}

// The ring copies, each on the template's place pushed out by radius x u.
bool makeRing (FormationFrame &frame, const FormationRing &ring)
{
    for (int k = 0; k < ring.count; k++)
    {
        int slot = takeCopy (frame);
        if (slot < 0)
            return false;
        Thing &bullet = gThings[slot];
        float t = ring.angles ? ring.angles[k] : (float) k * ring.step;
        rotatePoint (bullet.dx, bullet.dy, t);
        float ux = gRotatedX;
        float uy = gRotatedY;
        bullet.x = bullet.x + ring.radius * ux;
        bullet.y = bullet.y + ring.radius * uy;
        switch (ring.velocity)
        {
        case RING_CLOSING:
            bullet.dx = bullet.dx + RING_CLOSING_SHARE * ux;
            bullet.dy = bullet.dy + RING_CLOSING_SHARE * uy;
            break;
        case RING_SWIRLING:
            bullet.dx = bullet.dx + uy * RING_SWIRL_SHARE;
            bullet.dy = bullet.dy + ux * RING_SWIRL_SHARE;
            break;
        case RING_INWARD:
            bullet.dx = -ux;
            bullet.dy = -uy;
            break;
        case RING_ALONG:
            break;
        }
        frame.current = slot;
    }
    return true;
}

bool earlyTwinDue (const FormationFrame &frame)
{
    return gEarlyLevel == 1 && frame.fireClass == FIRE_CLASS_EARLY_EXTRA && !frame.shooterIsBullet;
}

// One step of the row; false ends the row.
bool applyStep (FormationFrame &frame, const FormationStep &step)
{
    switch (step.op)
    {
    case OP_COPY:
        frame.current = takeCopy (frame);
        return frame.current >= 0;
    case OP_EARLY_TWIN:
        // A missing slot skips only the twin.
        frame.current = earlyTwinDue (frame) ? takeCopy (frame) : -1;
        return true;
    case OP_ON_TEMPLATE:
        frame.current = frame.templateSlot;
        return true;
    case OP_ON_COPY_1:
        frame.current = frame.copy1;
        return true;
    case OP_RING:
        return step.n >= 0 && step.n < gFormationRingCount && makeRing (frame, gFormationRings[step.n]);
    default:
        break;
    }
    if (frame.current < 0)
        return true;
    Thing &bullet = gThings[frame.current];
    switch (step.op)
    {
    case OP_DESTROY:
        // The slot is free for the row's next copy at once.
        destroyThing (frame.current);
        if (frame.current == frame.templateSlot)
            frame.templateDestroyed = true;
        frame.current = -1;
        break;
    case OP_TURN:
        turnVelocity (frame, bullet, bullet.dx, bullet.dy, step.t);
        break;
    case OP_TURN_OF:
        turnVelocity (frame, bullet, step.f1 * bullet.dx, step.f2 * bullet.dy, step.t);
        break;
    case OP_TURN_BACK:
        rotatePoint (-bullet.dx, -bullet.dy, step.t);
        bullet.dx = gRotatedX;
        bullet.dy = gRotatedY;
        if (turnsWithSprite (frame))
            bullet.angle = -bullet.angle + step.t;
        break;
    case OP_TURN_REPEATS:
        turnVelocity (frame, bullet, bullet.dx, bullet.dy, frame.repeats);
        break;
    case OP_SCALE:
        bullet.dx = step.f1 * bullet.dx;
        bullet.dy = step.f2 * bullet.dy;
        break;
    case OP_RECOIL:
        recoil (frame, bullet, step.f1);
        break;
    case OP_ACCEL:
        bullet.ddx = step.t * bullet.dx;
        bullet.ddy = step.t * bullet.dy;
        break;
    case OP_ACT:
        startAct (frame.current, step.n);
        // The act's move may have ended the bullet; the row goes on without it.
        if (bullet.state == STATE_FREE)
            frame.current = -1;
        break;
    case OP_SPIN:
        bullet.spin = step.t;
        break;
    case OP_TYPE:
        bullet.type = step.n;
        break;
    case OP_MAX_SPEED_SUM:
        bullet.maxSpeed = step.f1 * (std::fabs (frame.vx) + std::fabs (frame.vy));
        break;
    case OP_MAX_SPEED_WHOLE:
        bullet.maxSpeed = ((double) wholeSpeed (frame.vx) + wholeSpeed (frame.vy)) * WHOLE_SPEED_SHARE;
        break;
    case OP_SHIFT:
        bullet.x = bullet.x + step.t * bullet.dx;
        bullet.y = bullet.y + step.t * bullet.dy;
        break;
    case OP_FAN_DOWN:
        bullet.dx = step.t;
        bullet.ddx = -bullet.dx / FAN_DOWN_PULL;
        bullet.dy = FAN_DOWN_DY;
        bullet.ddy = 0;
        bullet.maxSpeed = FAN_DOWN_MAX_SPEED;
        break;
    case OP_CROSS:
        crossVelocity (frame, bullet, step.n, step.f1);
        break;
    case OP_SCATTER:
        bullet.dx = 2 * std::sin ((double) bullet.dx);
        bullet.dy = 2 * std::cos ((double) bullet.dy);
        bullet.dx = outOfBand (bullet.dx);
        bullet.dy = outOfBand (bullet.dy);
        break;
    case OP_MIRROR_TURNS:
        bullet.angle = -bullet.angle;
        bullet.spin = -bullet.spin;
        break;
    default:
        break;
    }
    return true;
}

void runRow (FormationFrame &frame, int copySlot)
{
    frame.copy1 = copySlot;
    frame.current = copySlot;
    holdSlot (frame, copySlot);
    FormationRow row = formationRow (frame.shot->formation);
    for (int i = 0; i < row.count; i++)
        if (!applyStep (frame, row.steps[i]))
            return;
}

bool formationHasOwnExtra (int formation)
{
    return formation == 951 || formation == 956 || formation == 966 || formation == 974 || formation == 978;
}

// The extra bullet: a copy 1.1 times as fast, for fire class 3 (and 1 on an
// early level). A template the formation destroyed asks for no slot.
void addExtraBullet (FormationFrame &frame)
{
    if (frame.fireClass != FIRE_CLASS_EXTRA && !(frame.fireClass == FIRE_CLASS_EARLY_EXTRA && gEarlyLevel == 1))
        return;
    if (frame.shooterIsBullet || formationHasOwnExtra (frame.shot->formation) || frame.templateDestroyed)
        return;
    int slot = takeCopy (frame);
    if (slot < 0)
        return;
    gThings[slot].dx = gThings[slot].dx * EXTRA_BULLET_SPEED;
    gThings[slot].dy = gThings[slot].dy * EXTRA_BULLET_SPEED;
}

bool framedSlotsInRange (int shooter, int shotRecord, int templateSlot)
{
    return thingSlotInRange (shooter) && shotRecordInRange (shotRecord) && thingSlotInRange (templateSlot);
}

}

void copyThingCircles (int fromSlot, int toSlot)
{
    if (!thingSlotInRange (fromSlot) || !thingSlotInRange (toSlot) || fromSlot == toSlot)
        return;
    const Thing &from = gThings[fromSlot];
    Thing &to = gThings[toSlot];
    for (int i = 0; i < THING_CIRCLE_SLOTS; i++)
    {
        to.circles[i] = -1;
        int circle = from.circles[i];
        if (!circleInRange (circle) || gCircles[circle].timer == CIRCLE_TIMER_FREE)
            continue;
        int own = findFreeCircle ();
        if (own < FIRST_FREE_CIRCLE || own >= MAX_CIRCLES)
            continue;
        gCircles[own] = gCircles[circle];
        gCircles[own].owner = toSlot;
        gCircles[own].slot = i;
        to.circles[i] = own;
    }
}

void runFormation (int shooter, int shotRecord, int templateSlot, int copySlot)
{
    if (!framedSlotsInRange (shooter, shotRecord, templateSlot) || !thingSlotInRange (copySlot))
        return;
    FormationFrame frame = openFrame (shooter, gShotDefs[shotRecord], templateSlot);
    runRow (frame, copySlot);
    releaseHeldSlots (frame);
}

void runFormationStage (int shooter, int shotRecord, int templateSlot)
{
    if (!framedSlotsInRange (shooter, shotRecord, templateSlot))
        return;
    const ShotDef &shot = gShotDefs[shotRecord];
    FormationFrame frame = openFrame (shooter, shot, templateSlot);
    if (shot.formation >= FIRST_FORMATION)
    {
        // No slot for copy 1: no formation, the template goes alone.
        int copySlot = takeCopy (frame);
        if (copySlot >= 0)
            runRow (frame, copySlot);
    }
    addExtraBullet (frame);
    releaseHeldSlots (frame);
}
