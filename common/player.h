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
