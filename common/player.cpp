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
