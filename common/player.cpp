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

int gPlayerState;
float gPlayerDepthSpeed;
float gPlayerDepthTarget;
float gPlayerDepthRate;
float gShipSpeedStraight;
float gShipSpeedDiagonal;
float gShipSpeedNormal[2];
float gShipSpeedBoost[2];
int gPlayerCircles[PLAYER_CIRCLE_SLOTS] = { -1, -1, -1, -1, -1, -1 };

int gScore;
int gBestScore;
int gExtendsGiven;
int gCombo;
int gContinues;
int gExplosionExtra;
int gShieldStock;
int gPlayerArmour = PLAYER_FULL_ARMOUR;
int gArmourHitTimer;
int gPlayerBlink;
int gPerfectBroken;
int gShotTimer;
int gShotCount;
int gShotCycleLength;
int gWeaponChoice[2];
int gShieldInUse;
int gBankCounter;
int gChainTimer;
int gHoldFire;
int gGrazeGauge;
int gGrazeGaugeMax;
int gGrazeCount;
int gOverdriveTimer;
int gHitboxColourCycle;
int gPlayerFlash;
