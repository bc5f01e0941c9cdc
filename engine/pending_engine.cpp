#include "engine/pending_engine.h"

void fireShot (int, int) {}

void (*gStartMoveHook) (int, int);

void startMove (int slot, int moveRecord)
{
    if (gStartMoveHook)
        gStartMoveHook (slot, moveRecord);
}

void updateThingLink (int) {}
void checkThingTerrain (int) {}
void collideThingWithPlayer (int) {}
void collideShot (int) {}

void (*gTriggerExplosionHook) (int, int);

void triggerExplosion (int source, int explosionRecord)
{
    if (gTriggerExplosionHook)
        gTriggerExplosionHook (source, explosionRecord);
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
