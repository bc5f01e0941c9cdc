// The calls the tile layers and the delayed events make into the script and
// the spawners, gathered in one table so that tests can watch them.
#pragma once

struct StageCalls
{
    void (*runScriptRow) (int row);
    int (*spawnScriptThing) (int row);
    void (*spawnExplosionThings) (int x, int y, int z, int explosionRecord, int source);
};

// Holds the game's own routines unless a test replaces them.
extern StageCalls gStageCalls;
