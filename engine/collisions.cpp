// A player shot against every thing it overlaps (damage, point-blank and kill
// scores by game mode), and a thing against the ship (proximity moves,
// grazes, pickups and armour).
#include "engine/collisions.h"

#include <cstdint>

#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/moves.h"
#include "engine/scoring.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/geometry.h"
#include "services/saturate.h"
#include "services/sound.h"

constexpr float INVULNERABLE_HIT_POINTS = 900000.0f;
constexpr int BOSS_CLASS_NONE = 0;
constexpr int BOSS_CLASS_GUARDED = 2;      // spared while the ship blinks, healed by reflected bullets
constexpr double REFLECTED_HEAL_SHARE = 0.1;
constexpr int MASSACRE_MAIN_SHOT_CHAIN = 30;
constexpr int MASSACRE_MAX_CHAIN = 120;

constexpr int POINT_BLANK_RANGE = 300;
constexpr int POINT_BLANK_KILL_RANGE = 150;
constexpr float POINT_BLANK_MAX_HIT_POINTS = 4000.0f;
constexpr float BIG_TARGET_HIT_POINTS = 250.0f;
constexpr int RANK_ITEM_RANGE = 180;
constexpr float ITEM_TARGET_MAX_HIT_POINTS = 2000.0f;

constexpr int GRAZE_LIMIT = 32;            // grazes counted per step
constexpr int SMALL_BULLET_HALF_SIZE = 8;  // bullets this large stay when spent on the ship
constexpr float TOUCH_DAMAGE = 2.0f;       // hit points a thing loses on the ship
constexpr float ARMOUR_HIT_STEPS = 5.0f;

namespace {

struct Box
{
    int x;
    int y;
    int width;
    int height;
};

// The ship's boxes, as offsets from (gPlayerX, gPlayerY).
constexpr Box SHIP_BULLET_BOX = { 11, 17, 2, 2 };
constexpr Box SHIP_MANIAC_BULLET_BOX = { 10, 16, 4, 4 };
constexpr Box SHIP_PICKUP_BOX = { 5, 12, 14, 14 };
constexpr Box SHIP_GRAZE_BOX = { -4, -4, 32, 40 };

bool overlap (const Box &a, const Box &b)
{
    return rectsOverlap (a.x, a.y, b.x, b.y, a.width, a.height, b.width, b.height);
}

Box hitBoxOf (const Thing &thing)
{
    return { saturateToInt (thing.x + thing.hitBoxX1), saturateToInt (thing.y + thing.hitBoxY1), thing.hitBoxWidth,
             thing.hitBoxHeight };
}

Box spriteBoxOf (const Thing &thing)
{
    return { saturateToInt (thing.x), saturateToInt (thing.y), clampToInt (2LL * thing.halfWidth),
             clampToInt (2LL * thing.halfHeight) };
}

Box shipBox (const Box &offsets)
{
    return { saturateToInt (gPlayerX + offsets.x), saturateToInt (gPlayerY + offsets.y), offsets.width,
             offsets.height };
}

int blastRingRunning ()
{
    return gBlastRings[0].state != BLAST_RING_FREE;
}

int panOf (const Thing &thing)
{
    return clampToByte (saturateToInt ((thing.x + thing.halfWidth - gPlayerX) * 0.25 + 128));
}

// Manhattan distance from the ship's centre to the thing's centre.
int64_t distanceFromShip (const Thing &thing)
{
    int64_t dx = saturateToInt (gPlayerX + 12 - thing.x - thing.halfWidth);
    int64_t dy = saturateToInt (gPlayerY + 16 - thing.y - thing.halfHeight);
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

int isSlotShot (int type)
{
    return type == gWeaponSlots[0].shotType || type == gWeaponSlots[1].shotType;
}

// The damage of a weapon slot's, a main or the fan shot type; false for other types.
bool weaponDamage (int type, float &damage)
{
    for (const WeaponSlot &slot : gWeaponSlots)
        if (slot.shotType == type)
        {
            damage = slot.damage;
            return true;
        }
    if (type == gMainShotTypeA)
        damage = gMainShotDamageA;
    else if (type == gMainShotTypeB)
        damage = gMainShotDamageB;
    else if (type == gFanShotType)
        damage = gFanShotDamage;
    else
        return false;
    return true;
}

bool shotReaches (int shotSlot, int targetSlot)
{
    const Thing &shot = gThings[shotSlot];
    const Thing &target = gThings[targetSlot];
    if (target.state == STATE_FREE || target.frozen != 0 || target.hittable != 1 || targetSlot == shotSlot
        || target.parent == shotSlot || target.state == STATE_DYING)
        return false;
    Box shotBox = { saturateToInt (shot.x), saturateToInt (shot.y), shot.hitBoxX2, shot.hitBoxY2 };
    Box targetBox = hitBoxOf (target);
    if (!overlap (shotBox, targetBox))
        return false;
    return target.z == 0.0f
           || boxesOverlap3d (shotBox.x, shotBox.y, saturateToInt (shot.z), targetBox.x, targetBox.y,
                              saturateToInt (target.z), shotBox.width, shotBox.height, shot.depthThickness,
                              targetBox.width, targetBox.height, target.depthThickness);
}

// Takes the shot's damage off the target; returns what it took.
float damageTarget (const Thing &shot, Thing &target)
{
    int bossClass = tdefOfThing (target).bossClass;
    float damage = 0.0f;
    if (weaponDamage (shot.type, damage))
    {
        if (gGameMode == GAME_MODE_MASSACRE && (shot.type == gMainShotTypeA || shot.type == gMainShotTypeB))
            gChainTimer += MASSACRE_MAIN_SHOT_CHAIN;
        if (bossClass == BOSS_CLASS_GUARDED && gPlayerBlink > 0)
            return 0.0f;
    }
    else if (shot.type == gPlayerShotType)
    {
        if (bossClass == BOSS_CLASS_GUARDED)
        {
            target.hitPoints = (float) (target.hitPoints + REFLECTED_HEAL_SHARE * gReflectShotDamage);
            if (target.hitPoints > target.maxHitPoints)
                target.hitPoints = target.maxHitPoints;
            return 0.0f;
        }
        if (bossClass != BOSS_CLASS_NONE)
            return 0.0f;
        damage = gReflectShotDamage;
    }
    else
        damage = (float) (tdefOfThing (shot).playerDamage / 10);
    target.hitPoints -= damage;
    return damage;
}

// Bonus points as the mode gives them: in full up to Sludge, less a quarter
// in Maniac, less a half in Massacre, none in the later modes.
int64_t bonusForMode (int64_t points)
{
    switch (gGameMode)
    {
    case GAME_MODE_ORIGINAL:
    case GAME_MODE_SLUDGE:
        return points;
    case GAME_MODE_MANIAC:
        return points - points / 4;
    case GAME_MODE_MASSACRE:
        return points - points / 2;
    default:
        return 0;
    }
}

void addPointBlankBonus (const Thing &shot, const Thing &target, float damage, int64_t distance)
{
    if (blastRingRunning () || !(target.maxHitPoints >= 1.0f && target.maxHitPoints <= POINT_BLANK_MAX_HIT_POINTS)
        || !(shot.dy < 0.0f) || gPlayerBlink != 0.0f)
        return;
    int64_t bonus = multiplyPoints (POINT_BLANK_RANGE - distance, gSkill);
    if (gCombo > 200)
        bonus = multiplyPoints (bonus, gCombo / 200);
    int64_t part = multiplyPoints (saturateToInt (damage * 10), bonus) / 200;
    int64_t points = multiplyPoints (part, target.maxHitPoints >= BIG_TARGET_HIT_POINTS ? 4 : 2);
    if (points > 0)
        addToScore (bonusForMode (points));
}

void showHit (const Thing &shot, int targetSlot)
{
    Thing &target = gThings[targetSlot];
    int strictCull = tdefOfThing (shot).strictCull;
    const Tact &tact = tactOfThing (target);
    if (strictCull == 1)
    {
        target.hitFlash = 1;
        if (tact.hitSound > 0)
            playSound (tact.hitSound, panOf (target));
    }
    else if (strictCull == 2 && gFrameParity == 0)
        target.hitFlash = 1;
    if (tact.hitAct > 0)
    {
        // The state first, so a hit act that ends the thing leaves no hit state on a free slot.
        target.state = STATE_HIT;
        startAct (targetSlot, tact.hitAct);
    }
    if (tact.hitMove > 0 && target.state != STATE_FREE)
        startMove (targetSlot, tact.hitMove);
}

// The kill's points by mode; returns all it earned, whatever the cap kept.
int64_t scoreKill (const Thing &shot, const Thing &target, int64_t distance)
{
    const Tdef &tdef = tdefOfThing (target);
    int64_t earned = 0;
    auto add = [&earned] (int64_t points) {
        addToScore (points);
        earned += points;
    };
    if (tdef.notCounted == 0)
        gEnemiesDestroyed++;
    int addsKillScore = 1;
    if (gGameMode == GAME_MODE_MASSACRE)
    {
        int64_t kills = 1;
        int64_t chain = 70;
        if (target.maxHitPoints >= 1.0f)
        {
            kills = saturateToInt (target.maxHitPoints);
            chain = 10 * kills + 60;
        }
        int64_t timer = gChainTimer + chain;
        gChainTimer = (int) (timer < MASSACRE_MAX_CHAIN ? timer : MASSACRE_MAX_CHAIN);
        gCombo = clampToInt (gCombo + kills);
        add (multiplyPoints (multiplyPoints (gCombo, 10), gSkill));
    }
    else if (gGameMode == GAME_MODE_ORIGINAL || gGameMode == GAME_MODE_MANIAC)
    {
        if (shot.type == gPlayerShotType)
            gChainTimer = 0;
        else
            add (multiplyPoints (multiplyPoints (gSkill, gChainTimer), gCombo / 200));
        addsKillScore = tdef.killScore != 0;
        gChainTimer += addsKillScore ? 20 : 5;
    }
    int64_t killScore = multiplyPoints (gCombo / 50 + 100, tdef.killScore);
    if (addsKillScore && killScore > 0)
        add (killScore);

    int64_t bonus = multiplyPoints (POINT_BLANK_KILL_RANGE - distance, gSkill);
    if (gCombo > 100)
        bonus = multiplyPoints (bonus, gCombo / 100);
    if (bonus > 0 && gGameMode >= GAME_MODE_ORIGINAL && gGameMode <= GAME_MODE_MASSACRE)
    {
        int64_t points = multiplyPoints (bonus, target.maxHitPoints <= 1.0f ? 4 : 2);
        if (tdef.killScore == 0)
            points /= 4;
        add (bonusForMode (points));
    }
    return earned;
}

// The shot is spent: in Doom and Rank some shots fall as items off a target
// that still stands, any other is killed.
void spendShot (int shotSlot, const Thing &target, int64_t distance)
{
    int type = gThings[shotSlot].type;
    int becomesItem = 0;
    if (gGameMode == GAME_MODE_DOOM)
        becomesItem = isSlotShot (type) || type == gFanShotType;
    else if (gGameMode == GAME_MODE_RANK)
        becomesItem = type == gFanShotType || (isSlotShot (type) && distance < RANK_ITEM_RANGE);
    if (becomesItem && target.state == STATE_NORMAL && target.maxHitPoints >= 1.0f
        && target.maxHitPoints < ITEM_TARGET_MAX_HIT_POINTS)
        turnThingIntoItem (shotSlot, ITEM_KIND_FIRST);
    else
        killThingIfAlive (shotSlot);
}

// Returns 0 once the shot is spent.
int hitTarget (int shotSlot, int targetSlot)
{
    Thing &shot = gThings[shotSlot];
    Thing &target = gThings[targetSlot];
    int64_t distance = distanceFromShip (target);
    float before = target.hitPoints;
    float damage = target.hitPoints == INVULNERABLE_HIT_POINTS ? 0.0f : damageTarget (shot, target);
    if (target.hitPoints > 0.0f)
    {
        if (target.hitPoints < before)
            addPointBlankBonus (shot, target, damage, distance);
        showHit (shot, targetSlot);
    }
    else
    {
        if (tdefOfThing (shot).strictCull != 0)
        {
            // The tag shows every point earned, the part the cap kept too.
            int64_t earned = scoreKill (shot, target, distance);
            if (earned > 0)
                spawnScoreTag (targetSlot, clampToInt (earned));
        }
        killThingIfAlive (targetSlot);
    }
    shot.hitPoints -= 1.0f;
    shot.hitFlash = 1;
    if (shot.hitPoints > 0.0f)
        return 1;
    spendShot (shotSlot, target, distance);
    return 0;
}

// Returns 0 when the call ends here.
int startProximityMove (int slot)
{
    Thing &thing = gThings[slot];
    if (thing.proximityMove == 0)
        return 1;
    if (gPlayerState == PLAYER_DESTROYED)
    {
        for (int type : gItemTypes)
            if (thing.type == type)
            {
                thing.moveTimer = 0;
                thing.moveTimeLimit = NEVER;
                thing.angle = 0.0f;
                thing.spin = 0.0f;
                break;
            }
        return 0;
    }
    int range = thing.proximityRange;
    Box near = { saturateToInt (gPlayerX + 12 - range / 2), saturateToInt (gPlayerY + 16 - range / 2), range, range };
    if (overlap (near, spriteBoxOf (thing)))
    {
        startMove (slot, thing.proximityMove);
        if (tdefOfThing (thing).proximityOnce == 1)
            thing.proximityMove = 0;
    }
    return 1;
}

void graze (const Thing &bullet)
{
    if (!overlap (spriteBoxOf (bullet), shipBox (SHIP_GRAZE_BOX)) || gOverdriveTimer > 0.0f
        || gGrazeCount >= GRAZE_LIMIT || gGrazeGauge >= gGrazeGaugeMax || gGameMode != GAME_MODE_ORIGINAL)
        return;
    gGrazeGauge++;
    gGrazeCount++;
    gPlayerFlash = 1;
    if (gGrazeGauge >= gGrazeGaugeMax)
    {
        gGrazeGauge = gGrazeGaugeMax;
        playSound (gPlayDefs[PLAY_DEF_SHIP_SOUNDS].words[GAUGE_FULL_SAMPLE_WORD], PAN_CENTRE);
    }
}

void touchShip (int slot)
{
    Thing &thing = gThings[slot];
    if (!startProximityMove (slot) || gPlayerState == PLAYER_DESTROYED)
        return;
    const Tdef &tdef = tdefOfThing (thing);
    int bullet = tdef.enemyBullet != 0;
    if (tdef.pickupEvent == 0 && !bullet)
        return;
    if (bullet)
    {
        if (gPlayerBlink != 0.0f || blastRingRunning ())
            return;
        graze (thing);
    }
    const Box &offsets = !bullet ? SHIP_PICKUP_BOX
                         : gGameMode == GAME_MODE_MANIAC ? SHIP_MANIAC_BULLET_BOX
                                                         : SHIP_BULLET_BOX;
    if (!overlap (shipBox (offsets), hitBoxOf (thing)))
        return;
    if (tdef.pickupEvent != 0)
        applyScoreEvent (slot, tdef.pickupEvent);
    gPlayerArmour = clampToInt ((int64_t) gPlayerArmour - tdef.playerDamage);
    if (tdef.playerDamage > 0 && gPlayerArmour > 0)
    {
        gArmourHitTimer = ARMOUR_HIT_STEPS;
        playSound (gPlayDefs[PLAY_DEF_SHIP_SOUNDS].words[ARMOUR_HIT_SAMPLE_WORD], PAN_CENTRE);
    }
    thing.hitPoints -= TOUCH_DAMAGE;
    if (thing.hitPoints > 0.0f)
    {
        thing.hitFlash = 1;
        int hitAct = tactOfThing (thing).hitAct;
        if (hitAct > 0)
        {
            thing.state = STATE_HIT;
            startAct (slot, hitAct);
        }
    }
    else if (!bullet)
        killThingIfAlive (slot);
    else if (thing.halfWidth < SMALL_BULLET_HALF_SIZE && thing.halfHeight < SMALL_BULLET_HALF_SIZE)
        destroyThing (slot);
}

}

// The shot is busy for the call: nothing a hit kills or spawns can take its
// slot, and its own kill, asked for meanwhile, follows when the call returns.
void collideShot (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    if (gThings[slot].type == gPlayerShotType && gFrameOffThird != 0)
        return;
    int previousMark = markThingBusy (slot);
    // The mark is read again after every slot, as every walk of the table does.
    for (int target = 0; target < gThingHighWater && target < MAX_THINGS; target++)
        if (shotReaches (slot, target) && !hitTarget (slot, target))
            break;
    restoreThingBusy (slot, previousMark);
}

// Busy for the call as collideShot is: a stage pickup's destroy, or a kill
// its move asks for, is carried out when the call returns.
void collideThingWithPlayer (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    int previousMark = markThingBusy (slot);
    touchShip (slot);
    restoreThingBusy (slot, previousMark);
}
