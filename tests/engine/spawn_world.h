// The thing world for the spawner tests: a random table whose entry i holds
// i (so each value shows where it was drawn), real explosion records, and
// the run globals the spawners read, all put back afterwards.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "common/delayed_events.h"
#include "common/player.h"
#include "common/screen.h"
#include "common/script.h"
#include "common/stage.h"
#include "common/random_table.h"
#include "engine/event_queue.h"
#include "engine/nesting_bound.h"
#include "services/random_table.h"
#include "tests/engine/thing_world.h"

class SpawnWorld : public ThingWorld
{
protected:
    void SetUp () override
    {
        std::memcpy (mRandomTable, gRandomTable, sizeof mRandomTable);
        std::memcpy (mExpDefs, gExpDefs, sizeof mExpDefs);
        std::memcpy (mScript, gScriptEntries, sizeof mScript);
        std::memcpy (mPlayDefs, gPlayDefs, sizeof mPlayDefs);
        std::memcpy (mItemTypes, gItemTypes, sizeof mItemTypes);
        std::memcpy (mTileLayers, gTileLayers, sizeof mTileLayers);
        mSkill = gSkill;
        mPlayerX = gPlayerX;
        mPlayerY = gPlayerY;
        mShake = gShake;
        ThingWorld::SetUp ();
        for (int i = 0; i < RANDOM_TABLE_SIZE; i++)
            gRandomTable[i] = i;
        resetRandomCursors ();
        std::memset (gExpDefs, 0, sizeof gExpDefs);
        std::memset (gScriptEntries, 0, sizeof gScriptEntries);
        std::memset (gPlayDefs, 0, sizeof gPlayDefs);
        std::memset (gItemTypes, 0, sizeof gItemTypes);
        for (Circle &circle : gCircles)
            circle.timer = CIRCLE_TIMER_FREE;
        clearDelayedEvents ();
        gSkill = 5;
        gPlayerX = 188.0f;
        gPlayerY = 256.0f;
        gShake = 0.0f;
        gExplosionExtra = 0;
        gOverdriveTimer = 0;
        gEnemiesSpawned = 0;
        gSpawnCounter = 1;
        gFrameCounter = 0;
        gEngineNesting = 0;
        for (int record = 1; record < MAX_CIRCLE_DEFS; record++)
            markingCircle (record);   // an orb of size r that lives 50 ticks
        gThingHighWater = MAX_THINGS;
    }

    void TearDown () override
    {
        ThingWorld::TearDown ();
        std::memcpy (gRandomTable, mRandomTable, sizeof mRandomTable);
        std::memcpy (gExpDefs, mExpDefs, sizeof mExpDefs);
        std::memcpy (gScriptEntries, mScript, sizeof mScript);
        std::memcpy (gPlayDefs, mPlayDefs, sizeof mPlayDefs);
        std::memcpy (gItemTypes, mItemTypes, sizeof mItemTypes);
        std::memcpy (gTileLayers, mTileLayers, sizeof mTileLayers);
        resetRandomCursors ();
        gSkill = mSkill;
        gPlayerX = mPlayerX;
        gPlayerY = mPlayerY;
        gShake = mShake;
        gExplosionExtra = 0;
        gOverdriveTimer = 0;
        gEnemiesSpawned = 0;
        gSpawnCounter = 1;
        gFrameCounter = 0;
        gEngineNesting = 0;
        clearDelayedEvents ();
    }

    // Empties the thing table, the circles, the queue and the log and rewinds
    // the random cursors, leaving the definition tables as the test set them.
    static void clearThings ()
    {
        clearThingTable ();
        for (Circle &circle : gCircles)
        {
            circle.owner = 0;
            circle.timer = CIRCLE_TIMER_FREE;
        }
        resetRandomCursors ();
        gShake = 0.0f;
        gSpawnCounter = 1;
        gEnemiesSpawned = 0;
        gEngineNesting = 0;
    }

    // The slots in use, in slot order.
    static std::vector<int> thingsInUse ()
    {
        std::vector<int> slots;
        for (int slot = 0; slot < MAX_THINGS; slot++)
            if (gThings[slot].state != STATE_FREE)
                slots.push_back (slot);
        return slots;
    }

private:
    int32_t mRandomTable[RANDOM_TABLE_SIZE];
    ExpDef mExpDefs[MAX_EXP_DEFS];
    ScriptEntry mScript[MAX_SCRIPT_ROWS];
    PlayDef mPlayDefs[MAX_PLAY_DEFS];
    int mItemTypes[3];
    TileLayer mTileLayers[MAX_TILE_LAYERS];
    int mSkill = 0;
    float mPlayerX = 0.0f;
    float mPlayerY = 0.0f;
    float mShake = 0.0f;
};
