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
int gPlayerPicture;
int gPlayerCircles[PLAYER_CIRCLES] = { 0, 1, 2, 3 };
float gPlayerBlink;
float gOverdriveTimer;
float gArmourHitTimer;
int gHitboxColourCycle;
int gPlayerFlash;
int gPlayerShadowLayer = NO_SHADOW_LAYER;
BlastRing gBlastRings[MAX_BLAST_RINGS] = {
    { BLAST_RING_FREE, 0, 0 }, { BLAST_RING_FREE, 0, 0 }, { BLAST_RING_FREE, 0, 0 }, { BLAST_RING_FREE, 0, 0 },
};
