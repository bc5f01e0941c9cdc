// The bullets of one shot. Every bullet index works out an aim point, a
// spawn point, a velocity and a turning angle, moves the shooter's drifts,
// and, when the rules let it, makes its template bullet.
#include "engine/bullets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/bullet_template.h"
#include "engine/firing.h"
#include "engine/thing_update.h"
#include "services/geometry.h"
#include "services/saturate.h"

// Anchor codes of ShotDef.anchorX and anchorY.
constexpr int ANCHOR_PLAYER = 700;
constexpr int ANCHOR_LATCH_PLAYER = 701;
constexpr int ANCHOR_SHOOTER = 702;
constexpr int ANCHOR_LATCHED = 703;
constexpr int ANCHOR_MIRRORED_PLAYER = 704;
constexpr int ANCHOR_GROUP_80 = 715;
constexpr int ANCHOR_SCROLL = 999;          // aimMode 1's y: the scroll speed
constexpr int ANCHOR_Y_REPEATS_5 = 992;
constexpr int ANCHOR_Y_REPEATS_FALLING = 993;
constexpr int ANCHOR_Y_REPEATS_2 = 994;
constexpr int ANCHOR_Y_REPEATS_10 = 995;
// Plain anchors up to these are centred for the bullet's half size.
constexpr float CENTRED_ANCHOR_X_MAX = 400;
constexpr float CENTRED_ANCHOR_Y_MAX = 500;
constexpr float NO_GROUP_80_CENTRE = 200;

constexpr int DEFAULT_SPEED_CODE = 60;
constexpr int TENTHS_SPEED_STEP_FROM = 900;  // speedStep above this: tenths above it
constexpr float MIN_SPEED_CODE = 40;
constexpr float FAST_FIXED_VELOCITY = 24;    // aimMode 1 above this is slowed to 0.8

constexpr int ANGLE_STEP_RING = 999;         // angleStep: 256 / count
constexpr int LAST_SLOW_TURN_SKILL = 3;      // up to Medium the bullet angle counts twice
constexpr int SKILL_FACTOR_LAST_SKILL = 6;   // above it the speed factor is 1.0

// ShotDef.angleDrift codes.
constexpr int DRIFT_ALTERNATE = 999;
constexpr int DRIFT_NOT_IN_ANGLE = -999;
constexpr int DRIFT_NEGATE_ANGLE = -998;
constexpr int DRIFT_ZERO_ANGLE = -997;
constexpr int DRIFT_FOUR_TIMES = 996;
constexpr int DRIFT_REVERSE_VELOCITY = -987;
constexpr int DRIFT_REVERSE_X = -986;
// ShotDef.speedDrift codes.
constexpr int SPEED_DRIFT_DOWN = -999;
constexpr int SPEED_DRIFT_UP = -998;

// ShotDef.formation: 888 also drops the bullets of even repeats.
constexpr int FORMATION_EVERY_OTHER = 888;

// The playfield the spawn point must lie in, with its margins.
constexpr int SPAWN_MARGIN = 8;
constexpr int SPAWN_BOTTOM = 300;

namespace {

bool bulletTypeInRange (int type)
{
    return type >= 1 && type < MAX_TDEFS;
}

HalfSize actHalfSize (int act)
{
    if (!actInRange (act))
        return { 0, 0 };
    return { gActs[act].halfWidth, gActs[act].halfHeight };
}

int defaultActOf (int type)
{
    return bulletTypeInRange (type) ? gTdefs[type].defaultAct : 0;
}

// count 0 divides as 1 (else the angles would be NaN).
int countDivisor (const ShotDef &shot)
{
    return shot.count == 0 ? 1 : shot.count;
}

// The first live thing of group 80 below the high-water mark, or -1.
int firstGroup80Thing ()
{
    for (int slot = 0; slot < gThingHighWater && slot < MAX_THINGS; slot++)
        if (gThings[slot].state == STATE_NORMAL && gThings[slot].group == BULLET_GROUP)
            return slot;
    return -1;
}

// One axis of the aim point's codes, with what each code reads on it.
struct AnchorAxis
{
    float player;          // gPlayerX or gPlayerY
    int playerCentre;      // 12 or 16 to the ship's centre
    int32_t &latched;      // gLatchedPlayerX or Y
    float shooterCentre;
    int mirrorBase;        // 389 or 284
    int half;              // the bullet's half width or height
    int group80;           // a group-80 thing's slot, or -1
    bool isX;
};

// The codes both anchors share; false when `code` is none of them and the
// value stays.
bool sharedAnchor (int code, const AnchorAxis &axis, float &value)
{
    switch (code)
    {
    case ANCHOR_PLAYER:
        value = axis.player + axis.playerCentre - axis.half;
        return true;
    case ANCHOR_LATCH_PLAYER:
        axis.latched = saturateToInt (axis.player + 11);
        value = axis.latched - axis.half;
        return true;
    case ANCHOR_SHOOTER:
        value = axis.shooterCentre - axis.half;
        return true;
    case ANCHOR_LATCHED:
        value = axis.latched - axis.half;
        return true;
    case ANCHOR_MIRRORED_PLAYER:
        value = axis.mirrorBase - axis.player - axis.half;
        return true;
    case ANCHOR_GROUP_80:
        if (axis.group80 < 0)
            value = NO_GROUP_80_CENTRE;
        else if (axis.isX)
            value = gThings[axis.group80].x + gThings[axis.group80].halfWidth;
        else
            value = gThings[axis.group80].y + gThings[axis.group80].halfHeight;
        return true;
    default:
        return false;
    }
}

// The y anchor codes read from the shooter's repeats left.
void repeatsAnchor (int code, int64_t repeats, float &value)
{
    switch (code)
    {
    case ANCHOR_Y_REPEATS_5:
        value = repeats * 5;
        break;
    case ANCHOR_Y_REPEATS_FALLING:
        value = (150 - repeats) * 2;
        break;
    case ANCHOR_Y_REPEATS_2:
        value = repeats * 2;
        break;
    case ANCHOR_Y_REPEATS_10:
        value = repeats * 10 + 100;
        break;
    default:
        break;
    }
}

void aimPoint (BulletPlan &plan, const Thing &shooter, const ShotDef &shot)
{
    float ax = shot.anchorX;
    float ay = shot.anchorY;
    if (shot.aimMode == AIM_FIXED)
    {
        ax = shot.anchorX * 0.1;
        ay = shot.anchorY == ANCHOR_SCROLL ? gScrollSpeed : (float) (shot.anchorY * 0.1);
    }
    else
    {
        if (ax <= CENTRED_ANCHOR_X_MAX)
            ax -= plan.half.w;
        if (ay <= CENTRED_ANCHOR_Y_MAX)
            ay -= plan.half.h;
    }
    int group80 = shot.anchorX == ANCHOR_GROUP_80 || shot.anchorY == ANCHOR_GROUP_80 ? firstGroup80Thing () : -1;
    const AnchorAxis x = { gPlayerX, 12, gLatchedPlayerX, shooter.x + shooter.halfWidth, 389, plan.half.w, group80, true };
    const AnchorAxis y = { gPlayerY, 16, gLatchedPlayerY, shooter.y + shooter.halfHeight, 284, plan.half.h, group80,
                           false };
    sharedAnchor (shot.anchorX, x, ax);
    if (!sharedAnchor (shot.anchorY, y, ay))
        repeatsAnchor (shot.anchorY, shooter.repeatCount, ay);
    plan.ax = ax;
    plan.ay = ay;
}

void spawnPoint (BulletPlan &plan, const Thing &shooter, const ShotDef &shot)
{
    int ox = shotOffset (shot.offsetX, shooter.halfWidth);
    int oy = shotOffset (shot.offsetY, shooter.halfHeight);
    float sx = shooter.x + ox - plan.half.w;
    float sy = shooter.y + oy - plan.half.h;
    if (shooter.creationParam == CREATION_MIRRORED && shot.offsetTurn == 0 && shot.offsetX != SHOT_OFFSET_AT_CENTRE)
        sx += thingSpriteWidth (shooter) + (2 - (int64_t) shot.offsetX) * 2;
    if (shot.offsetTurn > 0)
    {
        // The offset of the bullet's centre from the shooter's, turned with the shooter.
        HalfSize own = actHalfSize (defaultActOf (shot.thingType));
        float px = sx + own.w - shooter.x - shooter.halfWidth;
        float py = sy + own.h - shooter.y - shooter.halfHeight;
        rotatePoint (px, py, shooter.angle);
        sx = shooter.halfWidth + gRotatedX + shooter.x - own.w;
        sy = shooter.halfHeight + gRotatedY + shooter.y - own.h;
    }
    plan.sx = sx;
    plan.sy = sy;
}

// Other aim modes keep the velocity the previous index left.
void velocity (BulletPlan &plan, const Thing &shooter, const ShotDef &shot, int64_t index)
{
    if (shot.aimMode == AIM_AT_ANCHOR || shot.aimMode == AIM_SCALED)
    {
        int s0 = shot.speedCode > 0 ? shot.speedCode : DEFAULT_SPEED_CODE;
        float step = shot.speedStep <= TENTHS_SPEED_STEP_FROM
                         ? (float) (shot.speedStep * index)
                         : (float) ((shot.speedStep - TENTHS_SPEED_STEP_FROM) * 0.1 * index);
        float s = (int64_t) s0 + shooter.speedDrift + step;
        if (s < MIN_SPEED_CODE)
            s = MIN_SPEED_CODE;
        plan.vx = plan.ax - plan.sx;
        plan.vy = plan.ay - plan.sy;
        if (shot.aimMode == AIM_AT_ANCHOR)
        {
            // The sum is a double, as C's fabs gives it.
            float m = ((double) std::fabs (plan.vx) + std::fabs (plan.vy)) * 0.01 * s;
            // An aim point on the spawn point gives no velocity, not a division by 0.
            if (m == 0)
                m = 1;
            plan.vx = plan.vx / m;
            plan.vy = plan.vy / m;
        }
        else
        {
            plan.vx = plan.vx / s;
            plan.vy = plan.vy / s;
        }
    }
    else if (shot.aimMode == AIM_FIXED)
    {
        plan.vx = plan.ax;
        plan.vy = plan.ay;
        if (plan.vx > FAST_FIXED_VELOCITY || plan.vy > FAST_FIXED_VELOCITY)
        {
            plan.vx = plan.vx * 0.8;
            plan.vy = plan.vy * 0.8;
        }
    }
    if (isEnemyBulletThing (shooter) || shot.fireCondition == FIRE_CONDITION_FORCED)
        return;
    float f = gSkill > SKILL_FACTOR_LAST_SKILL ? 1.0f : (float) (0.75 + 0.05 * gSkill);
    if (gGameMode == GAME_MODE_MANIAC)
        f = f + 0.45;
    else if (gGameMode == GAME_MODE_DOOM)
        f = f + 0.15;
    plan.vx = plan.vx * f;
    plan.vy = plan.vy * f;
}

// The formation codes below 900 that turn the bullet angle by the repeats left.
float modulatedAngle (float a, float drift, int formation, int64_t r)
{
    switch (formation)
    {
    case 888:
        return a + 16 * r;
    case 889:
    case 899:
        return a + 2 * r;
    case 890:
        return a + 4 * r;
    case 891:
    case 904:
        return a + 8 * r;
    case 892:
        return a - 4 * r;
    case 893:
        return a + r / 2;
    case 894:
        return a + r / 8;
    case 895:
        return a - r / 10;
    case 896:
    case 898:
        return a - 2 * r;
    case 897:
        return a + drift;
    case 900:
        return (saturateToInt (a) / 16) * 16 + r;
    case 901:
        return (saturateToInt (a) / 8) * 8;
    case 902:
        return (saturateToInt (a) / 12) * 12;
    case 903:
        return a * 0.25;
    default:
        return a;
    }
}

void bulletAngle (BulletPlan &plan, Thing &shooter, const ShotDef &shot, int64_t index)
{
    if (shot.angleDrift == DRIFT_ALTERNATE)
        shooter.angleDrift = -shooter.angleDrift;
    float d = shooter.angleDrift;
    float step = shot.angleStep == ANGLE_STEP_RING ? (float) (256.0 / countDivisor (shot)) : (float) shot.angleStep;
    float a = shot.baseAngle + d + step * index;
    if (shot.offsetTurn == 2)
        a += shooter.angle;
    switch (shot.angleDrift)
    {
    case DRIFT_NOT_IN_ANGLE:
        a -= d;
        break;
    case DRIFT_NEGATE_ANGLE:
        a = -a;
        break;
    case DRIFT_ZERO_ANGLE:
        a = 0;
        break;
    case DRIFT_FOUR_TIMES:
        a += 4 * d;
        break;
    default:
        break;
    }
    a = modulatedAngle (a, d, shot.formation, shooter.repeatCount);
    plan.a = a;
    if (a == 0)
        return;
    rotatePoint (plan.vx, plan.vy, gSkill <= LAST_SLOW_TURN_SKILL ? 2 * a : a);
    plan.vx = gRotatedX;
    plan.vy = gRotatedY;
}

// The shooter's drifts move on after every bullet index.
void driftShooter (BulletPlan &plan, Thing &shooter, const ShotDef &shot)
{
    int n = countDivisor (shot);
    switch (shot.angleDrift)
    {
    case DRIFT_ALTERNATE:
        shooter.angleDrift = -shooter.angleDrift;
        break;
    case -996:
        shooter.angleDrift += 1.0 / n;
        break;
    case -995:
        shooter.angleDrift += -2.0 / n;
        break;
    case -994:
        shooter.angleDrift += 4.0 / n;
        break;
    case -993:
        shooter.angleDrift += 6.0 / n;
        break;
    case -992:
        shooter.angleDrift += 2.0 / n;
        break;
    case -991:
        shooter.angleDrift += -8.0 / n;
        break;
    case -990:
        shooter.angleDrift += 4.0 / n;
        break;
    case -989:
        shooter.angleDrift += -1.0 / n;
        break;
    case -988:
        shooter.angleDrift += 1.0 / n;
        break;
    case DRIFT_REVERSE_VELOCITY:
        plan.vx = -plan.vx;
        plan.vy = -plan.vy;
        break;
    case DRIFT_REVERSE_X:
        plan.vx = -plan.vx;
        break;
    case -985:
        shooter.angleDrift += 0.75 / n;
        break;
    case DRIFT_FOUR_TIMES:
    case DRIFT_ZERO_ANGLE:
    case DRIFT_NEGATE_ANGLE:
    case DRIFT_NOT_IN_ANGLE:
        break;
    default:
        shooter.angleDrift += shot.angleDrift;
        break;
    }
    if (shot.speedDrift == SPEED_DRIFT_DOWN)
        shooter.speedDrift = saturateToInt (shooter.speedDrift - 1.0 / n);
    else if (shot.speedDrift == SPEED_DRIFT_UP)
        shooter.speedDrift = saturateToInt (shooter.speedDrift + 1.0 / n);
    else
        shooter.speedDrift = clampToInt ((int64_t) shooter.speedDrift + shot.speedDrift);
}

// The type of the bullet this index makes, or 0 for none.
int bulletType (const BulletPlan &plan, const Thing &shooter, const ShotDef &shot)
{
    int r = shooter.repeatCount;
    int type = shot.thingType;
    if (plan.sx < gCameraX - SPAWN_MARGIN || plan.sx > gCameraX + PLAYFIELD_WIDTH || plan.sy > SPAWN_BOTTOM
        || plan.sy < -SPAWN_MARGIN || gPlayerState == PLAYER_DESTROYED || gPlayerBlink != 0 || shot.thingType == 0
        || (shot.formation == FORMATION_EVERY_OTHER && r % 2 == 0))
        type = 0;
    if (!fireConditionHolds (shot.fireCondition, r))
        return 0;
    if (shot.fireCondition == FIRE_CONDITION_FORCED)
        type = shot.thingType;
    if (gHoldFire > 0 || !bulletTypeInRange (type))
        return 0;
    return type;
}

}

int thingSpriteWidth (const Thing &thing)
{
    if (thing.frame < 0 || thing.frame >= MAX_SPRITE_SLOTS || !gThingSprites[thing.frame])
        return 0;
    return gThingSprites[thing.frame]->w;
}

void spawnShotBullets (int shooterSlot, int record)
{
    if (!thingSlotInRange (shooterSlot) || !shotRecordInRange (record))
        return;
    const ShotDef &shot = gShotDefs[record];
    Thing &shooter = gThings[shooterSlot];
    // Indices past a table's worth would only evict one another.
    int64_t lastIndex = std::min<int64_t> (shot.count, MAX_THINGS - 1);
    BulletPlan plan = {};
    int bulletAct = shot.actOverride < 0 ? negatedCode (shot.actOverride) : defaultActOf (shot.thingType);
    for (int64_t index = 0; index <= lastIndex; index++)
    {
        plan.half = actHalfSize (bulletAct);
        aimPoint (plan, shooter, shot);
        spawnPoint (plan, shooter, shot);
        velocity (plan, shooter, shot, index);
        bulletAngle (plan, shooter, shot, index);
        driftShooter (plan, shooter, shot);
        gSpawnCounter = wrapAdd (gSpawnCounter, 1);
        int type = bulletType (plan, shooter, shot);
        if (type != 0)
            makeShotBullet (shooterSlot, shot, record, plan, type);
    }
}
