// Player parameters copied out of "data/play.def", and the weapon slots.
#pragma once

#include <cstdint>

struct WeaponSlot
{
    int32_t shotType;
    int32_t cooldown;        // ticks
    int32_t interval;        // ticks
    int32_t swingDirection;  // 0 widening, 1 narrowing
    float swingAngle;        // 1/256 turn
    float damage;
};

constexpr int MAX_WEAPON_SLOTS = 8;

// The ship's position; its centre is (gPlayerX + 12, gPlayerY + 16).
extern float gPlayerX;
extern float gPlayerY;
extern float gPlayerZ;

extern WeaponSlot gWeaponSlots[MAX_WEAPON_SLOTS];
extern int gWeaponIndex;
extern int gWeaponSetA;   // the tap weapon, 0 at a new game
extern int gWeaponSetB;   // the hold weapon, 1 at a new game

extern int gMainShotTypeA;
extern int gMainShotTypeB;
extern int gFanShotType;
extern int gPlayerShotType;
extern int gItemTypes[3];

// play.act animations of the ship
extern int gPlayerIdleAct;
extern int gPlayerBankLeftAct;
extern int gPlayerBankRightAct;
extern int gPlayerUnbankLeftAct;
extern int gPlayerUnbankRightAct;

extern float gMainShotDamageA;
extern float gMainShotDamageB;
extern int gMainShotInterval;
extern float gFanShotDamage;
extern float gReflectShotDamage;

// ---- The ship's state for a run and for a stage ----

constexpr int PLAYER_CIRCLE_SLOTS = 6;
constexpr int PLAYER_CIRCLES = 4;          // gCircles records 0 to 3 are the ship's
constexpr int PLAYER_FULL_ARMOUR = 16;
constexpr int PLAYER_DESTROYED = -1;       // gPlayerState while the ship is gone
constexpr int LEVEL_STATE_CONTINUE = -1;   // gLevelState during the continue prompt

extern int gPlayerState;           // -1 destroyed, 0 level, 3 banking left, 4 banking right
extern float gPlayerDepthSpeed;    // the three values after the depth, 0 at a stage start
extern float gPlayerDepthTarget;
extern float gPlayerDepthRate;
extern float gShipSpeedStraight;   // the active speeds
extern float gShipSpeedDiagonal;
extern float gShipSpeedNormal[2];  // straight, diagonal
extern float gShipSpeedBoost[2];   // 1.5 times the normal pair
extern int gPlayerCircles[PLAYER_CIRCLE_SLOTS];   // gCircles records, -1 empty

extern int gScore;
extern int gBestScore;
extern int gExtendsGiven;
extern int gCombo;
extern int gContinues;
extern int gExplosionExtra;        // from the Explosions option
extern int gShieldStock;
extern int gPlayerArmour;
extern int gArmourHitTimer;
extern int gPlayerBlink;
extern int gPerfectBroken;
extern int gShotTimer;
extern int gShotCount;
extern int gShotCycleLength;
extern int gWeaponChoice[2];       // the weapon-choice words
extern int gShieldInUse;
extern int gBankCounter;
extern int gChainTimer;
extern int gHoldFire;
extern int gGrazeGauge;
extern int gGrazeGaugeMax;
extern int gGrazeCount;
extern int gOverdriveTimer;
extern int gHitboxColourCycle;
extern int gPlayerFlash;           // written by drawing only
