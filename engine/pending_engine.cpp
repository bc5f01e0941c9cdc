/*
 * Forwards engine calls to replaceable functions: all but spawnLinks test one global pointer and,
 * when it is set, pass their arguments straight through. The pointers start null, so an unset one
 * makes the call return with no effect. A hook runs inside the call, before the caller goes on,
 * and each pointer holds one function, so setting it again replaces the earlier one.
 */
#include "engine/pending_engine.h"

void (*gFireShotHook) (int, int);

void fireShot (int shooter, int shotRecord)
{
    if (gFireShotHook)
        gFireShotHook (shooter, shotRecord);
}

void (*gStartMoveHook) (int, int);

void startMove (int slot, int moveRecord)
{
    if (gStartMoveHook)
        gStartMoveHook (slot, moveRecord);
}

void (*gUpdateThingLinkHook) (int);

void updateThingLink (int slot)
{
    if (gUpdateThingLinkHook)
        gUpdateThingLinkHook (slot);
}

void (*gCheckThingTerrainHook) (int);

void checkThingTerrain (int slot)
{
    if (gCheckThingTerrainHook)
        gCheckThingTerrainHook (slot);
}

void (*gCollideThingWithPlayerHook) (int);

void collideThingWithPlayer (int slot)
{
    if (gCollideThingWithPlayerHook)
        gCollideThingWithPlayerHook (slot);
}

void (*gCollideShotHook) (int);

void collideShot (int slot)
{
    if (gCollideShotHook)
        gCollideShotHook (slot);
}

void (*gSpawnShrapnelHook) (int, int, int, int, int);

void spawnShrapnel (int x, int y, int z, int shrapnelRecord, int source)
{
    if (gSpawnShrapnelHook)
        gSpawnShrapnelHook (x, y, z, shrapnelRecord, source);
}

void (*gAttachCirclesHook) (int, int);

void attachCircles (int slot, int circleRecord)
{
    if (gAttachCirclesHook)
        gAttachCirclesHook (slot, circleRecord);
}

// Has no pointer to consult, so both arguments are dropped whatever a test has set.
void spawnLinks (int, int) {}

void (*gApplyCancelModeKillHook) (int);

void applyCancelModeKill (int slot)
{
    if (gApplyCancelModeKillHook)
        gApplyCancelModeKillHook (slot);
}

void (*gRunScriptRowHook) (int);

void runScriptRow (int row)
{
    if (gRunScriptRowHook)
        gRunScriptRowHook (row);
}
