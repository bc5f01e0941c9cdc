/*
 * Holds the ship's position, weapons, score and run counters as shared globals. Those without an
 * initialiser start at zero; the others need a different start value.
 */
#include "common/player.h"

float gPlayerX;
float gPlayerY;
float gPlayerZ;

WeaponSlot gWeaponSlots[MAX_WEAPON_SLOTS];
int gWeaponIndex;
int gWeaponSetA;
int gWeaponSetB = 1;

int gMainShotTypeA;
int gMainShotTypeB;
int gFanShotType;
int gPlayerShotType;
int gItemTypes[3];

int gPlayerIdleAct;
int gPlayerBankLeftAct;
int gPlayerBankRightAct;
int gPlayerUnbankLeftAct;
int gPlayerUnbankRightAct;

float gMainShotDamageA;
float gMainShotDamageB;
int gMainShotInterval;
float gFanShotDamage;
float gReflectShotDamage;

int gCameraX;
int gPlayerState;
int gPlayerAct;
int gPlayerNextAct;
int gPlayerActTimer;
int gPlayerActLength;
int gPlayerPicture;
int gPlayerFrameOffset[2];
// Zero would name circle record 0, so empty entries hold -1.
int gPlayerCircles[PLAYER_CIRCLE_SLOTS] = { -1, -1, -1, -1, -1, -1 };
float gPlayerDepthSpeed;
float gPlayerDepthTarget;
float gPlayerDepthRate;
float gShipSpeedStraight;
float gShipSpeedDiagonal;
float gShipSpeedNormal[2];
float gShipSpeedBoost[2];
int gBoostActive;
float gPlayerBlink;
float gOverdriveTimer;
float gArmourHitTimer;
int gHitboxColourCycle;
int gPlayerFlash;
// Zero is not the "none" value, so this must be set explicitly.
int gPlayerShadowLayer = NO_SHADOW_LAYER;
// State 0 means running, so an entry left out here would start as a live ring.
BlastRing gBlastRings[MAX_BLAST_RINGS] = {
    { BLAST_RING_FREE, 0, 0 }, { BLAST_RING_FREE, 0, 0 }, { BLAST_RING_FREE, 0, 0 }, { BLAST_RING_FREE, 0, 0 },
};

// SCORE_CAP is above 2,147,483,647, the largest signed 32-bit value, so scores must stay unsigned.
uint32_t gScore;
uint32_t gBestScore;
int gExtendsGiven;
int gCombo;
int gContinues;
int gShieldStock;
int gPlayerArmour = PLAYER_FULL_ARMOUR;
int gPerfectBroken;
int gMainShotCooldown;
int gMainShotCount;
int gMainShotBurst;
int gFireHoldCount;
int gFireCountdown;
int gAutofireLatch;
int gWeaponDelay;
int gShieldLatch;
int gRankShieldCombo;
int gBankCounter;
int gChainTimer;
int gHoldFire;
int gGrazeGauge;
int gGrazeGaugeMax;
int gGrazeCount;
