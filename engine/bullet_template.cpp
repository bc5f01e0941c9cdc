// The template bullet of one bullet index: created in a slot the
// enemy-bullet search gives and set up by the record's codes; its formation
// stage follows.
#include "engine/bullet_template.h"

#include <cmath>
#include <cstdint>

#include "common/definitions.h"
#include "common/player.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/firing.h"
#include "engine/formations.h"
#include "engine/links.h"
#include "engine/moves.h"
#include "engine/thing_alloc.h"
#include "engine/thing_update.h"
#include "services/geometry.h"
#include "services/saturate.h"

// Bullets are made with 0.25 hit points (hit-point code 1).
constexpr int BULLET_HIT_POINTS_CODE = 1;

// ShotDef.tempoCode: bullets keep one axis of their velocity.
constexpr int TEMPO_X_ONLY = 800;
constexpr int TEMPO_Y_ONLY = 810;

// Bullet-shooters of records above this fire from 1000 up.
constexpr int LAST_LOW_SHOOTER_RECORD = 1029;
constexpr int BULLET_SHOOTER_PAUSE = 8;

// A lifetimeCode with a set-up of its own, not 888 ticks negated: setUpTemplate swaps in
// TURNING_LIFETIME and turns rotatedVelocity on.
constexpr int LIFETIME_TURNING = -888;
constexpr int TURNING_LIFETIME = 320;
constexpr int SPINNING_LIFETIME = 420;
// A ShotDef.spin code, not a spin in tenths: bullets take ALTERNATE_SPIN with alternating sign.
constexpr int SPIN_ALTERNATE = 888;
constexpr float ALTERNATE_SPIN = 2.5f;

// ShotDef.spriteAngle codes.
constexpr int SPRITE_ANGLE_TURN_886 = 886;
constexpr int SPRITE_ANGLE_TURN_887 = 887;
constexpr int SPRITE_ANGLE_TURN_888 = 888;
constexpr int SPRITE_ANGLE_SHOOTER = 889;
constexpr int SPRITE_ANGLE_SHOOTER_LEFT = 890;
constexpr int SPRITE_ANGLE_SHOOTER_RIGHT = 891;
constexpr int SPRITE_ANGLE_SHOOTER_BACK = 885;
constexpr int SPRITE_ANGLE_FACE_PLAYER = 700;
constexpr int SPRITE_ANGLE_FACE_HEADING = 998;
constexpr int SPRITE_ANGLE_FACE_AIM = 999;
constexpr int SPRITE_ANGLE_FACE_GROUP = 892;
constexpr double UNITS_PER_RADIAN = 40.74367;   // 128 / pi

namespace {

// The angle at which a thing at `from` faces (tx, ty), in 256ths of a turn: 0 towards larger y,
// -64 towards larger x, 64 towards smaller x. It measures from x and y as stored, not from the
// thing's centre. A target on that very point gives -64.
float facingAngle (const Thing &from, float tx, float ty)
{
    float dx = tx - from.x;
    float dy = ty - from.y;
    float r = std::sqrt ((double) (dx * dx + dy * dy));
    // A sine rounded just past 1 would give a NaN angle.
    float s = clampToUnit (r == 0 ? dy : dy / r);
    double q = std::asin ((double) s);
    // The arcsine covers only half a turn, so the side the target lies on picks the formula.
    // Straight towards smaller y, q is -pi/2 and the result -64 - 64 = -128; just left of that it
    // nears 128, the same direction.
    if (from.x <= tx)
        return UNITS_PER_RADIAN * q - 64;
    return 64 - UNITS_PER_RADIAN * q;
}

// A stage-wide turning angle: this bullet takes it, the next one the step on.
float takeTurningAngle (int32_t &turn, int step)
{
    float angle = turn;
    turn += step;
    // Only the end the step moves towards is wrapped: 0 with step -16 becomes 240, and 248 with
    // step 8 becomes 0.
    if (step < 0 && turn < 0)
        turn += 256;
    else if (step > 0 && turn > 255)
        turn -= 256;
    return angle;
}

// The first slot other than the shooter in group `group`, or -1; a freed
// slot keeps its group and counts (quirk kept).
int firstOfGroupBesides (int shooter, int group)
{
    for (int slot = 0; slot < MAX_THINGS; slot++)
        if (slot != shooter && gThings[slot].group == group)
            return slot;
    return -1;
}

void spriteAngle (Thing &bullet, const BulletPlan &plan, int shooterSlot, const ShotDef &shot)
{
    const Thing &shooter = gThings[shooterSlot];
    // A value that matches no code below stays as the angle itself.
    bullet.angle = shot.spriteAngle;
    switch (shot.spriteAngle)
    {
    // At 16 units a bullet, sixteen bullets with this code make a full turn. The next two codes
    // take thirty-two, turning opposite ways.
    case SPRITE_ANGLE_TURN_886:
        bullet.angle = takeTurningAngle (gTurnAngle886, -16);
        break;
    case SPRITE_ANGLE_TURN_887:
        bullet.angle = takeTurningAngle (gTurnAngle887, -8);
        break;
    case SPRITE_ANGLE_TURN_888:
        bullet.angle = takeTurningAngle (gTurnAngle888, 8);
        break;
    case SPRITE_ANGLE_SHOOTER:
        bullet.angle = shooter.angle;
        break;
    case SPRITE_ANGLE_SHOOTER_LEFT:
        bullet.angle = shooter.angle - 64;
        break;
    case SPRITE_ANGLE_SHOOTER_RIGHT:
        bullet.angle = shooter.angle + 64;
        break;
    case SPRITE_ANGLE_SHOOTER_BACK:
        bullet.angle = shooter.angle + 128;
        break;
    case SPRITE_ANGLE_FACE_PLAYER:
        bullet.angle = facingAngle (bullet, gPlayerX + 12, gPlayerY + 16);
        break;
    case SPRITE_ANGLE_FACE_HEADING:
        // Faces the point 16 steps of the present velocity ahead, so dx and dy must be final by
        // now. A bullet at rest gets -64.
        bullet.angle = facingAngle (bullet, bullet.x + 16 * bullet.dx, bullet.y + 16 * bullet.dy);
        break;
    case SPRITE_ANGLE_FACE_AIM:
        // rotatePoint leaves its result in gRotatedX and gRotatedY, which the next call
        // overwrites, so they are read at once.
        rotatePoint (plan.ax, plan.ay, plan.a);
        bullet.angle = facingAngle (bullet, gRotatedX, gRotatedY);
        break;
    case SPRITE_ANGLE_FACE_GROUP:
    {
        // The group number is offsetTurn negated, the same field that makes the bullet a shooter
        // in setUpTemplate.
        int target = firstOfGroupBesides (shooterSlot, negatedCode (shot.offsetTurn));
        if (target >= 0)
            bullet.angle = facingAngle (bullet, gThings[target].x + gThings[target].halfWidth,
                                        gThings[target].y + gThings[target].halfHeight);
        break;
    }
    default:
        break;
    }
}

// The template's own set-up after it is created, in its order.
void setUpTemplate (int slot, int type, const BulletPlan &plan, int shooterSlot, const ShotDef &shot, int record)
{
    Thing &bullet = gThings[slot];
    const Thing &shooter = gThings[shooterSlot];
    bullet.owner = shooterSlot;
    if (shot.tempoCode == TEMPO_X_ONLY)
        bullet.dy = bullet.dz = 0;
    else if (shot.tempoCode == TEMPO_Y_ONLY)
        bullet.dx = bullet.dz = 0;
    // The offsets serve here as a position in their own right and replace the planned spawn point.
    // The playfield test in bulletType was already made on the planned one.
    if (shot.circleCode == CIRCLE_CODE_AT_OFFSET)
    {
        bullet.x = shot.offsetX;
        bullet.y = shot.offsetY;
    }
    else if (shot.circleCode == CIRCLE_CODE_GROUP_80)
        bullet.group = BULLET_GROUP;
    bullet.birthLink = gTdefs[type].birthLink;
    if (bullet.birthLink != 0)
        spawnLinks (slot, bullet.birthLink);
    bullet.ddx = shot.accelX / 1000;
    bullet.ddy = shot.accelY / 1000;
    // A negative offsetTurn names the shot record to fire: -5 gives 5 from records up to 1029, and
    // 1005 from later ones.
    if (shot.offsetTurn < 0)
    {
        // The bullet becomes a shooter of its own.
        int fires = record > LAST_LOW_SHOOTER_RECORD ? clampToInt (1000 - (int64_t) shot.offsetTurn)
                                                     : negatedCode (shot.offsetTurn);
        bullet.cycleShot = bullet.shot = fires;
        bullet.cyclePause = BULLET_SHOOTER_PAUSE;
        bullet.fireTimer = 0;
        bullet.fireDelay = 1;
        bullet.repeatCount = 0;
    }
    // lifetimeCode has two uses. Below 0 it is the lifetime negated, so -200 lasts 200; from 0 up
    // it leaves the lifetime alone and is stored in rotatedVelocity further down.
    if (shot.lifetimeCode < 0)
    {
        bullet.lifetime = negatedCode (shot.lifetimeCode);
        if (shot.lifetimeCode == LIFETIME_TURNING)
        {
            bullet.lifetime = TURNING_LIFETIME;
            bullet.rotatedVelocity = 1;
        }
    }
    // Only a fixed velocity needs mirroring; in the other two modes it was worked out from the
    // spawn point towards the aim point.
    if (shooter.creationParam == CREATION_MIRRORED && shot.aimMode == AIM_FIXED)
        bullet.dx = -bullet.dx;
    // A negative formation replaces the 0.25 hit points the bullet was created with: -3 gives 3.
    if (shot.formation < 0)
        bullet.hitPoints = bullet.maxHitPoints = negatedCode (shot.formation);
    if (shot.lifetimeCode >= 0)
        bullet.rotatedVelocity = shot.lifetimeCode;
    // Spin and angle are assigned after this, so the record's values replace any the move sets
    // there.
    if (shot.moveCode > 0)
        startMove (slot, shot.moveCode);
    // gSpinToggle is shared by all bullets with this code, whoever fires them: at 0 the bullet
    // gets -2.5 and the next one 2.5. Other values are tenths, so 15 gives 1.5.
    if (shot.spin == SPIN_ALTERNATE)
    {
        bullet.spin = gSpinToggle == 0 ? -ALTERNATE_SPIN : ALTERNATE_SPIN;
        gSpinToggle = gSpinToggle == 0;
    }
    else
        bullet.spin = shot.spin * 0.1;
    // Must follow the tempo, mirroring and move steps, since the heading code reads the velocity
    // they leave.
    spriteAngle (bullet, plan, shooterSlot, shot);
    // Comes last because it overrides any lifetime set above: code -888 with a spin ends at 420,
    // not 320.
    if (bullet.spin != 0 && bullet.rotatedVelocity != 0)
        bullet.lifetime = SPINNING_LIFETIME;
}

}

void makeShotBullet (int shooterSlot, const ShotDef &shot, int record, const BulletPlan &plan, int type)
{
    // A negative actOverride is the act number negated; otherwise the type's own spawn act is
    // used.
    int act = shot.actOverride < 0 ? negatedCode (shot.actOverride) : gTacts[type].spawnAct;
    if (!actInRange (act))
        return;
    // Nothing may return between taking the slot and creating the thing in it, which is why the
    // act is checked first.
    int slot = allocShotThing ();
    if (slot < 0)
        return;
    createShotThing (slot, type, act, plan.sx, plan.sy, plan.vx, plan.vy, BULLET_HIT_POINTS_CODE);
    // Set-up overwrites fields of the created thing, so it follows createShotThing and precedes
    // the formation stage, which is handed the finished template.
    setUpTemplate (slot, type, plan, shooterSlot, shot, record);
    runFormationStage (shooterSlot, record, slot);
}
