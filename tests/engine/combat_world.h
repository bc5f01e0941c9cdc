// The thing world for the combat tests: the ship, its shot types and
// damages, the score and mode globals, all set to a known start and put back
// afterwards, with helpers to place targets, shots and bullets.
#pragma once

#include <cstring>

#include "common/game_modes.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/timing.h"
#include "engine/collisions.h"
#include "engine/scoring.h"
#include "tests/engine/thing_world.h"

// Types of the combat tables.
constexpr int TARGET = 20;
// Each type has its own number, and SetUp ties all but ENEMY_SHOT to a weapon global or a weapon
// slot, so the type alone tells which source a shot stands for.
constexpr int MAIN_SHOT_A = 31;
constexpr int MAIN_SHOT_B = 32;
constexpr int SLOT_SHOT_0 = 33;
constexpr int SLOT_SHOT_1 = 34;
constexpr int FAN_SHOT = 35;
constexpr int REFLECTED_SHOT = 36;
constexpr int ENEMY_SHOT = 37;      // a shot of no player weapon: Tdef.playerDamage / 10
constexpr int BULLET = 40;
// Shares BULLET's collision class but not its enemyBullet flag; that flag is the only difference
// SetUp makes between the two.
constexpr int PICKUP = 41;
constexpr int ITEM_0 = 50;
constexpr int ITEM_1 = 51;
constexpr int ITEM_2 = 52;

// The ship's centre is (112, 216).
constexpr float SHIP_X = 100.0f;
constexpr float SHIP_Y = 200.0f;

// SetUp saves the globals and then overwrites them, and TearDown puts them back, so a test may
// change any global held in Saved without affecting the next one. The placing helpers are static
// and public, so they can be called without a fixture object.
class CombatWorld : public ThingWorld
{
protected:
    // SetUp fills this by position, so the order of the fields must match the initialiser list
    // there. Swapping two fields of the same type would still compile and would restore each value
    // into the wrong global.
    struct Saved
    {
        float playerX, playerY, playerBlink, overdrive, armourHitTimer;
        int playerState, playerArmour, playerFlash;
        WeaponSlot weaponSlots[MAX_WEAPON_SLOTS];
        int mainA, mainB, fan, reflected, itemTypes[3];
        float damageA, damageB, fanDamage, reflectDamage;
        BlastRing rings[MAX_BLAST_RINGS];
        uint32_t score;
        int combo, chainTimer, shieldStock, holdFire, grazeGauge, grazeGaugeMax, grazeCount;
        int skill, enemiesDestroyed, frameOffThird, levelId, interlude, fps, musicVolume;
        float rankMultiplier;
        PlayDef playDefs[MAX_PLAY_DEFS];
    };

    void SetUp () override
    {
        ThingWorld::SetUp ();
        // Runs after the base SetUp and before the first assignment below, so it holds the values
        // the test must give back. Built-in arrays can't be copied by an initialiser list: each {}
        // only zeroes its array, and the memcpy calls fill it.
        mSaved = { gPlayerX, gPlayerY, gPlayerBlink, gOverdriveTimer, gArmourHitTimer, gPlayerState, gPlayerArmour,
                   gPlayerFlash, {}, gMainShotTypeA, gMainShotTypeB, gFanShotType, gPlayerShotType,
                   { gItemTypes[0], gItemTypes[1], gItemTypes[2] }, gMainShotDamageA, gMainShotDamageB,
                   gFanShotDamage, gReflectShotDamage, {}, gScore, gCombo, gChainTimer, gShieldStock, gHoldFire,
                   gGrazeGauge, gGrazeGaugeMax, gGrazeCount, gSkill, gEnemiesDestroyed, gFrameOffThird, gLevelId,
                   gInterlude, gFps, gMusicVolume, gRankMultiplier, {} };
        // The length comes from the global array, so the copy in Saved must have the same number
        // of elements.
        std::memcpy (mSaved.weaponSlots, gWeaponSlots, sizeof gWeaponSlots);
        std::memcpy (mSaved.rings, gBlastRings, sizeof gBlastRings);
        std::memcpy (mSaved.playDefs, gPlayDefs, sizeof gPlayDefs);

        gPlayerX = SHIP_X;
        gPlayerY = SHIP_Y;
        gPlayerBlink = 0.0f;
        gOverdriveTimer = 0.0f;
        gArmourHitTimer = 0.0f;
        gPlayerState = PLAYER_LEVEL;
        gPlayerArmour = PLAYER_FULL_ARMOUR;
        gPlayerFlash = 0;
        std::memset (gWeaponSlots, 0, sizeof gWeaponSlots);
        // The zero fill leaves shotType at 0, which is also a valid index into gTdefs; -1 keeps an
        // unused slot from naming a type. This must come before slots 0 and 1 are filled.
        for (WeaponSlot &slot : gWeaponSlots)
            slot.shotType = -1;
        gWeaponSlots[0] = { SLOT_SHOT_0, 0, 0, 0, 0.0f, 2.0f };
        gWeaponSlots[1] = { SLOT_SHOT_1, 0, 0, 0, 0.0f, 3.0f };
        gMainShotTypeA = MAIN_SHOT_A;
        gMainShotTypeB = MAIN_SHOT_B;
        gFanShotType = FAN_SHOT;
        gPlayerShotType = REFLECTED_SHOT;
        gItemTypes[0] = ITEM_0;
        gItemTypes[1] = ITEM_1;
        gItemTypes[2] = ITEM_2;
        // No two of these damages are equal, and none equals the 2.0 or 3.0 in the weapon slots,
        // so an amount points to a single source.
        gMainShotDamageA = 1.0f;
        gMainShotDamageB = 1.5f;
        gFanShotDamage = 0.5f;
        gReflectShotDamage = 4.0f;
        for (BlastRing &ring : gBlastRings)
            ring = { BLAST_RING_FREE, 0.0f, 0.0f };
        gScore = 0;
        gCombo = 0;
        gChainTimer = 0;
        gShieldStock = 0;
        gHoldFire = 0;
        gGrazeGauge = 0;
        gGrazeGaugeMax = 720;
        gGrazeCount = 0;
        gSkill = 3;
        gEnemiesDestroyed = 0;
        gFrameOffThird = 0;
        gLevelId = 2;
        gInterlude = 0;
        gFps = 60;
        gMusicVolume = 200;
        gRankMultiplier = 0.5f;
        std::memset (gPlayDefs, 0, sizeof gPlayDefs);
        gThingHighWater = 200;

        // ENEMY_SHOT gets the same class and culling as the others although no weapon global or
        // slot names it, which lets a test reach the case of a shot that matches no player weapon.
        for (int type : { MAIN_SHOT_A, MAIN_SHOT_B, SLOT_SHOT_0, SLOT_SHOT_1, FAN_SHOT, REFLECTED_SHOT, ENEMY_SHOT })
        {
            gTdefs[type].collisionClass = COLLIDES_AS_PLAYER_SHOT;
            gTdefs[type].strictCull = 1;
        }
        gTdefs[TARGET].hittable = 1;
        gTdefs[TARGET].killScore = 10;
        gTdefs[BULLET].enemyBullet = 1;
        gTdefs[BULLET].collisionClass = COLLIDES_WITH_PLAYER;
        gTdefs[PICKUP].collisionClass = COLLIDES_WITH_PLAYER;
        gTdefs[SCORE_TAG_TYPE].defaultAct = 1;
    }

    // Every field of Saved needs its line here; one added to SetUp alone would leak its test value
    // into later tests.
    void TearDown () override
    {
        gPlayerX = mSaved.playerX;
        gPlayerY = mSaved.playerY;
        gPlayerBlink = mSaved.playerBlink;
        gOverdriveTimer = mSaved.overdrive;
        gArmourHitTimer = mSaved.armourHitTimer;
        gPlayerState = mSaved.playerState;
        gPlayerArmour = mSaved.playerArmour;
        gPlayerFlash = mSaved.playerFlash;
        std::memcpy (gWeaponSlots, mSaved.weaponSlots, sizeof gWeaponSlots);
        gMainShotTypeA = mSaved.mainA;
        gMainShotTypeB = mSaved.mainB;
        gFanShotType = mSaved.fan;
        gPlayerShotType = mSaved.reflected;
        for (int kind = 0; kind < 3; kind++)
            gItemTypes[kind] = mSaved.itemTypes[kind];
        gMainShotDamageA = mSaved.damageA;
        gMainShotDamageB = mSaved.damageB;
        gFanShotDamage = mSaved.fanDamage;
        gReflectShotDamage = mSaved.reflectDamage;
        std::memcpy (gBlastRings, mSaved.rings, sizeof gBlastRings);
        gScore = mSaved.score;
        gCombo = mSaved.combo;
        gChainTimer = mSaved.chainTimer;
        gShieldStock = mSaved.shieldStock;
        gHoldFire = mSaved.holdFire;
        gGrazeGauge = mSaved.grazeGauge;
        gGrazeGaugeMax = mSaved.grazeGaugeMax;
        gGrazeCount = mSaved.grazeCount;
        gSkill = mSaved.skill;
        gEnemiesDestroyed = mSaved.enemiesDestroyed;
        gFrameOffThird = mSaved.frameOffThird;
        gLevelId = mSaved.levelId;
        gInterlude = mSaved.interlude;
        gFps = mSaved.fps;
        gMusicVolume = mSaved.musicVolume;
        gRankMultiplier = mSaved.rankMultiplier;
        std::memcpy (gPlayDefs, mSaved.playDefs, sizeof gPlayDefs);
        // Shrapnel isn't saved, so each particle is marked free instead of restored, and none left
        // by a test lives on into the next.
        for (ShrapnelParticle &particle : gShrapnel)
            particle.shape = SHRAPNEL_FREE;
        // The base goes last, the reverse of SetUp, because the saved values were taken after its
        // SetUp had run.
        ThingWorld::TearDown ();
    }

public:
    // A hittable 16 x 16 target at (x, y), its centre at (x + 8, y + 8).
    static Thing &placeTarget (int slot, float x, float y, float hitPoints)
    {
        Thing &target = placeThing (slot, TARGET);
        target.x = x;
        target.y = y;
        target.halfWidth = 8;
        target.halfHeight = 8;
        target.hitBoxX1 = 0;
        target.hitBoxY1 = 0;
        target.hitBoxWidth = 16;
        target.hitBoxHeight = 16;
        // Both are set, so the target starts at full health.
        target.hitPoints = hitPoints;
        target.maxHitPoints = hitPoints;
        return target;
    }

    // A 4 x 4 player shot of one hit point flying up at (x, y).
    static Thing &placeShot (int slot, int type, float x, float y)
    {
        Thing &shot = placeThing (slot, type);
        shot.x = x;
        shot.y = y;
        // The box is given by its far corner here, where placeTarget gives a width and height.
        shot.hitBoxX2 = 4;
        shot.hitBoxY2 = 4;
        shot.hitPoints = 1.0f;
        // Negative because y grows downwards.
        shot.dy = -5.0f;
        return shot;
    }

    // A thing of `type` whose hit box and sprite box are both (x, y) to (x + 2hw, y + 2hh).
    static Thing &placeToucher (int slot, int type, float x, float y, int halfSize)
    {
        // With a halfSize of 8 at (104, 208) the box runs to (120, 224) and its centre is (112,
        // 216), exactly the ship's.
        Thing &thing = placeThing (slot, type);
        thing.x = x;
        thing.y = y;
        thing.halfWidth = halfSize;
        thing.halfHeight = halfSize;
        thing.hitBoxWidth = 2 * halfSize;
        thing.hitBoxHeight = 2 * halfSize;
        return thing;
    }

private:
    // Filled by SetUp and read by TearDown of the same object, as the test framework builds a new
    // fixture for each test.
    Saved mSaved {};
};
