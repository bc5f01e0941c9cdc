// Engine entry points whose behaviour arrives with later work (firing, moves,
// links, terrain and collisions, scoring, circles and shrapnel,
// the level script). Until then they do nothing, so the engine's core runs.
#pragma once

#include "engine/explosions.h"   // triggerExplosion, for the callers of these

void fireShot (int shooter, int shotRecord);
void startMove (int slot, int moveRecord);
void updateThingLink (int slot);
void checkThingTerrain (int slot);
void collideThingWithPlayer (int slot);
void collideShot (int slot);
void spawnShrapnel (int x, int y, int z, int shrapnelRecord, int source);
void attachCircles (int slot, int circleRecord);
void spawnLinks (int slot, int linkRecord);
void applyCancelModeKill (int slot);
void runScriptRow (int row);

// Optional observers for tests: when set, the placeholder above calls it with
// its own arguments.
extern void (*gFireShotHook) (int shooter, int shotRecord);
extern void (*gStartMoveHook) (int slot, int moveRecord);
extern void (*gUpdateThingLinkHook) (int slot);
extern void (*gCheckThingTerrainHook) (int slot);
extern void (*gCollideThingWithPlayerHook) (int slot);
extern void (*gCollideShotHook) (int slot);
extern void (*gSpawnShrapnelHook) (int x, int y, int z, int shrapnelRecord, int source);
extern void (*gAttachCirclesHook) (int slot, int circleRecord);
extern void (*gApplyCancelModeKillHook) (int slot);
extern void (*gRunScriptRowHook) (int row);
