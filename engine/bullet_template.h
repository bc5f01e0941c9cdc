// The template bullet of one bullet index: its creation and set-up, the
// copy its formation code takes and the extra bullet.
#pragma once

#include "common/definitions.h"
#include "common/things.h"
#include "engine/thing_update.h"

// ShotDef.aimMode
enum AimMode
{
    AIM_AT_ANCHOR = 0,       // towards the aim point at 100 / speed pixels a tick
    AIM_FIXED = 1,           // the anchors are the velocity, in tenths
    AIM_SCALED = 2,          // the offset to the aim point divided by the speed
};

struct HalfSize
{
    int w;
    int h;
};

// What one bullet index works out, and the velocity the next index may keep.
struct BulletPlan
{
    HalfSize half;        // of the bullet act
    float ax, ay;         // aim point
    float sx, sy;         // spawn point
    float vx, vy;         // velocity
    float a;              // bullet angle
};

inline bool isEnemyBulletThing (const Thing &thing)
{
    return tdefOfThing (thing).enemyBullet != 0;
}

// Makes the template of one bullet index of a type 1 to 511, then copy 1
// by the record's formation code and the extra bullet. An act that
// createShotThing would refuse makes nothing and takes no slot.
void makeShotBullet (int shooter, const ShotDef &shot, int record, const BulletPlan &plan, int type);
