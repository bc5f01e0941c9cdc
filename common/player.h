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

enum PlayerState
{
    PLAYER_DESTROYED = -1,
    PLAYER_LEVEL = 0,
    PLAYER_BANK_LEFT = 3,
    PLAYER_BANK_RIGHT = 4,
};

constexpr int PLAYER_CIRCLES = 4;          // gCircles records 0 to 3 are the ship's
constexpr int PLAYER_CIRCLE_SLOTS = 6;     // gPlayerCircles: the four records, then two empty entries
constexpr int PLAYER_FULL_ARMOUR = 16;
constexpr int MAX_BLAST_RINGS = 4;
constexpr int BLAST_RING_FREE = -1;
constexpr int NO_SHADOW_LAYER = 888;

struct BlastRing
{
    int32_t state;          // BLAST_RING_FREE, 0 running
    float growth;
    float radius;
};

extern int gCameraX;               // 0 to 120: the view shows world x gCameraX to gCameraX + 280
extern int gPlayerState;           // PlayerState
extern int gPlayerAct;             // play.act record shown
extern int gPlayerNextAct;         // the record that follows it
extern int gPlayerActTimer;        // ticks into the record
extern int gPlayerActLength;       // ticks it lasts; 666 holds
extern int gPlayerPicture;         // gPictures slot of the ship
extern int gPlayerFrameOffset[2];  // the record's picture offset, x and y
extern int gPlayerCircles[PLAYER_CIRCLE_SLOTS];   // gCircles records, -1 empty
extern float gPlayerDepthSpeed;    // the three values after the depth, 0 at a stage start
extern float gPlayerDepthTarget;
extern float gPlayerDepthRate;
extern float gShipSpeedStraight;   // the active speeds
extern float gShipSpeedDiagonal;
extern float gShipSpeedNormal[2];  // straight, diagonal
extern float gShipSpeedBoost[2];   // 1.5 times the normal pair
extern int gBoostActive;           // 1 while the speed boost is held
extern float gPlayerBlink;         // invulnerability blink
extern float gOverdriveTimer;
extern float gArmourHitTimer;
extern int gHitboxColourCycle;
extern int gPlayerFlash;           // 1: one glow frame after a graze; the frame drawn clears it, no logic reads it
extern int gPlayerShadowLayer;     // tile layer under the ship, NO_SHADOW_LAYER none
extern BlastRing gBlastRings[MAX_BLAST_RINGS];

constexpr uint32_t SCORE_CAP = 3999999990u;   // no score goes higher
extern uint32_t gScore;            // unsigned, as the high-score files hold it
extern uint32_t gBestScore;
extern int gExtendsGiven;
extern int gCombo;
extern int gContinues;
extern int gShieldStock;
extern int gPlayerArmour;
extern int gPerfectBroken;
extern int gMainShotCooldown;      // steps until the next main volley
extern int gMainShotCount;         // volleys of the current burst
extern int gMainShotBurst;         // volleys per burst, 8 at a new game
extern int gFireHoldCount;         // steps fire has been held
extern int gFireCountdown;         // steps the fire goes on after its release
extern int gAutofireLatch;         // 1 from autofire's first step
extern int gWeaponDelay;           // steps before the weapon slot fires
extern int gShieldLatch;           // 1 until the shield input is released
extern int gRankShieldCombo;       // Rank: the combo when the shield went up
extern int gBankCounter;
extern int gChainTimer;
extern int gHoldFire;              // steps in which things fire no bullets
extern int gGrazeGauge;
extern int gGrazeGaugeMax;
extern int gGrazeCount;
