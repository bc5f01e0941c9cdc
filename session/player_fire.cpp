/*
 * Turns the fire, autofire, shield and boost inputs into shots, a shield ring and ship speed, one
 * step per call of updatePlayerFire and only while gLevelState is 0. The controls are read first,
 * because they set the countdown, delay and weapon slot that fire then tests. Two guns sit behind
 * that test: the main volley, paced by its own cooldown and burst count, and the chosen weapon
 * slot. Their shots go through spawnPlayerShot, which returns a thing slot or -1.
 */
#include "session/player_fire.h"

#include <initializer_list>

#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/player.h"
#include "common/controls.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/thing_alloc.h"
#include "engine/thing_update.h"
#include "services/sound.h"
#include "session/player.h"

namespace {

constexpr int MAIN_SHOT_SAMPLE_WORD = 2;
constexpr int SHIELD_SAMPLE_WORD = 4;
constexpr int OVERDRIVE_START_SAMPLE_WORD = 9;

constexpr int SHOT_HIT_POINTS_CODE = 1;
constexpr int AUTOFIRE_WEAPON_DELAY = 10;
constexpr int HELD_FIRE_WEAPON_DELAY = 15;
constexpr int AUTOFIRE_COUNTDOWN = 2;
constexpr int HELD_FIRE_COUNTDOWN = 10;
constexpr int TAP_STEPS = 8;               // held longer, fire takes the hold weapon
constexpr int OVERDRIVE_STEPS = 600;
constexpr int MUZZLE_FLASH_STEPS = 16;
constexpr int MUZZLE_CIRCLES[] = { 0, 2 };
constexpr float MAIN_SHOT_SPEED = 5;
constexpr float FAN_SHOT_SPEED = 3;
constexpr int FAN_SHOT_ANGLE_STEP = 32;
constexpr int FAN_SHOT_LAST_ANGLE = 256;   // both ends of the turn: nine shots
constexpr int BELOW_SHIP = 28;             // a target this far below the ship draws a shot down
constexpr int PLAYFIELD_BOTTOM = 300;
constexpr float SHIELD_RADIUS = 24;
constexpr float SHIELD_GROWTH = 5;
constexpr int RANK_SHIELD_SKILL = 6;       // the only skill at which Rank's shield costs
constexpr int RANK_FREE_SHIELD_COMBO = 1000;

bool weaponSlotInRange (int slot)
{
    return slot >= 0 && slot < MAX_WEAPON_SLOTS;
}

void clearSwing (int slot)
{
    if (!weaponSlotInRange (slot))
        return;
    gWeaponSlots[slot].swingDirection = 0;
    gWeaponSlots[slot].swingAngle = 0;
}

// The slot being left and the slot being entered both go back to a swing angle of 0. A slot number
// out of range is still stored here; fireWeaponSlot turns it down.
void chooseWeapon (int slot)
{
    if (slot == gWeaponIndex)
        return;
    clearSwing (gWeaponIndex);
    clearSwing (slot);
    gWeaponIndex = slot;
}

void startOverdrive ()
{
    gGrazeGauge = 0;
    gOverdriveTimer = OVERDRIVE_STEPS;
    playPlayerSample (OVERDRIVE_START_SAMPLE_WORD);
}

// A press sets the countdown to 10 and takes one off in the same step, so firing goes on for 8
// steps after release. Autofire's 2 drops to 1 at once and ends on the step it is let go. From the
// ninth held step set B takes over from set A.
void readFireControls ()
{
    if (!gInputFire)
    {
        if (gInputAutofire)
        {
            if (gAutofireLatch == 0)
            {
                gWeaponDelay = AUTOFIRE_WEAPON_DELAY;
                clearSwing (gWeaponSetA);
                chooseWeapon (gWeaponSetA);
            }
            gFireCountdown = AUTOFIRE_COUNTDOWN;
            gAutofireLatch = 1;
        }
        else
            gAutofireLatch = 0;
        gFireHoldCount = 0;
    }
    else
    {
        if (gGameMode == GAME_MODE_ORIGINAL && gInputAutofire && gGrazeGauge == gGrazeGaugeMax)
            startOverdrive ();
        if (gFireHoldCount == 0)
            clearSwing (gWeaponSetB);
        // The wait is set only when firing has lapsed, so quick taps do not hold the weapon slot
        // back again. It starts at 15 and loses one in the same step, so the slot can fire on the
        // fifteenth.
        if (gFireCountdown == 0)
            gWeaponDelay = HELD_FIRE_WEAPON_DELAY;
        gFireHoldCount++;
        gFireCountdown = HELD_FIRE_COUNTDOWN;
    }
    if (gFireCountdown > 0)
        gFireCountdown--;

    if (gWeaponDelay > 0)
        gWeaponDelay--;
    chooseWeapon (gFireHoldCount > TAP_STEPS ? gWeaponSetB : gWeaponSetA);
}

// A live, hittable thing level with the ship and below it, on screen.
bool targetBelowShip ()
{
    for (int slot = 0; slot < gThingHighWater && slot < MAX_THINGS; slot++)
    {
        const Thing &thing = gThings[slot];
        if (thing.state == STATE_FREE || thing.state == STATE_DYING || thing.hittable == 0 || thing.frozen != 0)
            continue;
        // With the ship at its start height of 256, this leaves things whose y lies between 284
        // and 300.
        if (thing.hitPoints > 0 && thing.z == 0 && gPlayerY + BELOW_SHIP < thing.y && thing.y < PLAYFIELD_BOTTOM)
            return true;
    }
    return false;
}

void fireFan (float x, float y)
{
    for (int angle = 0; angle <= FAN_SHOT_LAST_ANGLE; angle += FAN_SHOT_ANGLE_STEP)
        spawnTurnedPlayerShot (gFanShotType, x, y, -FAN_SHOT_SPEED, (float) angle);
}

void fireMainVolley ()
{
    // With a burst of 4 the count runs 1, 2, 3, 0: odd counts fire the single centre shot, even
    // ones the pair, and the wrap to 0 doubles the pause before the next burst.
    gMainShotCount++;
    gMainShotCooldown = gMainShotInterval;
    if (gMainShotCount >= gMainShotBurst)
    {
        gMainShotCooldown = 2 * gMainShotInterval;
        gMainShotCount = 0;
    }
    for (int circle : MUZZLE_CIRCLES)
        gCircles[circle].timer = MUZZLE_FLASH_STEPS;
    playPlayerSample (MAIN_SHOT_SAMPLE_WORD);

    const float x = gPlayerX;
    const float y = gPlayerY;
    if (gMainShotCount % 2 == 0)
    {
        spawnPlayerShot (gMainShotTypeB, x + 1, y + 6, -MAIN_SHOT_SPEED);
        spawnPlayerShot (gMainShotTypeB, x + 17, y + 6, -MAIN_SHOT_SPEED);
    }
    else
    {
        spawnPlayerShot (gMainShotTypeA, x + 8, y - 3, -MAIN_SHOT_SPEED);
        if (targetBelowShip ())
            spawnPlayerShot (gMainShotTypeB, x + 9, y + 10, MAIN_SHOT_SPEED);
    }
    if (gGameMode == GAME_MODE_DOOM)
        fireFan (x + 8, y + 12);
}

void fireWeaponSlot ()
{
    if (!weaponSlotInRange (gWeaponIndex))
        return;
    WeaponSlot &weapon = gWeaponSlots[gWeaponIndex];
    if (weapon.cooldown != 0 || gWeaponDelay != 0)
        return;
    weapon.cooldown = gOverdriveTimer > 0 ? weapon.interval - 1 : weapon.interval;
    const float dy = gWeaponIndex == 0 ? -5.0f : -6.0f;
    for (float angle : { weapon.swingAngle, -weapon.swingAngle })
    {
        const int shot = spawnTurnedPlayerShot (weapon.shotType, gPlayerX + 12, gPlayerY - 3, dy, angle);
        // The half width is read from the created thing, so the shot is centred on the ship's x +
        // 12 after the spawn.
        if (shot >= 0)
            gThings[shot].x -= gThings[shot].halfWidth;
    }
}

void fire ()
{
    if (!gInputFire && gFireCountdown < 1)
    {
        // Letting go restarts the burst once the cooldown is over; a press before that carries on
        // with the old count.
        if (gMainShotCooldown == 0)
            gMainShotCount = 0;
        return;
    }
    if (gMainShotCooldown == 0)
        fireMainVolley ();
    fireWeaponSlot ();
}

void raiseShield ()
{
    if (!gInputShield)
    {
        gShieldLatch = 0;
        return;
    }
    // The latch lets one press raise one shield, and a ring still out in slot 0 blocks even a
    // fresh press.
    if (gShieldLatch || gShieldStock <= 0 || gBlastRings[0].state != BLAST_RING_FREE)
        return;
    playPlayerSample (SHIELD_SAMPLE_WORD);
    gBlastRings[0] = { 0, SHIELD_GROWTH, SHIELD_RADIUS };
    gShieldLatch = 1;
    // Rank needs stock in hand but spends it only at skill 6 with the combo under 1000, and leaves
    // the combo whole. Other modes pay one, and outside Doom the combo is halved downwards: 501
    // becomes 250.
    if (gGameMode == GAME_MODE_RANK)
    {
        if (gSkill == RANK_SHIELD_SKILL && gCombo < RANK_FREE_SHIELD_COMBO)
            gShieldStock--;
        gRankShieldCombo = gCombo;
        return;
    }
    gShieldStock--;
    if (gGameMode != GAME_MODE_DOOM)
        gCombo /= 2;
}

void setSpeedBoost ()
{
    if (gInputBoost)
    {
        gBoostActive = 1;
        gShipSpeedStraight = gShipSpeedBoost[0];
        gShipSpeedDiagonal = gShipSpeedBoost[1];
    }
    else if (gBoostActive)
    {
        // The normal speeds are written back only on the step the boost ends, so while it is off
        // this function leaves the ship's speed alone.
        gBoostActive = 0;
        gShipSpeedStraight = gShipSpeedNormal[0];
        gShipSpeedDiagonal = gShipSpeedNormal[1];
    }
}

}

int spawnTurnedPlayerShot (int type, float x, float y, float dy, float angle)
{
    const int shot = spawnPlayerShot (type, x, y, dy);
    if (shot >= 0)
    {
        gThings[shot].rotatedVelocity = 1;
        gThings[shot].angle = angle;
    }
    return shot;
}

int spawnPlayerShot (int type, float x, float y, float dy)
{
    // A shot type or default act from damaged data makes no shot (createThing would leave the slot).
    if (type < 0 || type >= MAX_TDEFS || !actInRange (gTdefs[type].defaultAct))
        return -1;
    const int slot = allocThing ();
    if (!thingSlotInRange (slot))
        return -1;
    createThing (slot, x, y, gPlayerZ, 0, dy, 0, CREATION_PLAIN, type, STATE_NORMAL, gTdefs[type].defaultAct,
                 SHOT_HIT_POINTS_CODE);
    return slot;
}

void playPlayerSample (int word)
{
    playSound (gPlayDefs[0].words[word], PAN_CENTRE);
}

void updatePlayerFire ()
{
    if (gLevelState != 0)
        return;
    readFireControls ();
    fire ();
    raiseShield ();
    setSpeedBoost ();
}
