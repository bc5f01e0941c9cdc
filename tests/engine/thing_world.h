// A clean thing table and definition tables for the update and act tests,
// with the engine's placeholder calls written into one event log.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/things.h"
#include "engine/pending_engine.h"
#include "engine/things.h"

struct EngineEvent
{
    std::string what;
    int slot;
    int record;

    bool operator== (const EngineEvent &other) const
    {
        return what == other.what && slot == other.slot && record == other.record;
    }
};

inline std::ostream &operator<< (std::ostream &out, const EngineEvent &event)
{
    return out << event.what << "(" << event.slot << ", " << event.record << ")";
}

inline std::vector<EngineEvent> gEngineEvents;

inline void logFireShot (int slot, int shot) { gEngineEvents.push_back ({ "fire", slot, shot }); }
inline void logStartMove (int slot, int move) { gEngineEvents.push_back ({ "move", slot, move }); }
inline void logLink (int slot) { gEngineEvents.push_back ({ "link", slot, 0 }); }
inline void logTerrain (int slot) { gEngineEvents.push_back ({ "terrain", slot, 0 }); }
inline void logCollidePlayer (int slot) { gEngineEvents.push_back ({ "player", slot, 0 }); }
inline void logCollideShot (int slot) { gEngineEvents.push_back ({ "shot", slot, 0 }); }
inline void logExplosion (int slot, int record) { gEngineEvents.push_back ({ "explosion", slot, record }); }
inline void logCancelKill (int slot) { gEngineEvents.push_back ({ "kill", slot, 0 }); }

class ThingWorld : public ::testing::Test
{
protected:
    void SetUp () override
    {
        mGameMode = gGameMode;
        mFrameParity = gFrameParity;
        resetWorld ();
    }

    void TearDown () override
    {
        resetWorld ();
        gGameMode = mGameMode;
        gFrameParity = mFrameParity;
    }

    static void resetWorld ()
    {
        for (Thing &thing : gThings)
        {
            std::memset (&thing, 0, sizeof thing);
            thing.state = -1;
        }
        std::memset (gThingBusy, 0, sizeof gThingBusy);
        std::memset (gTdefs, 0, sizeof gTdefs);
        std::memset (gTacts, 0, sizeof gTacts);
        std::memset (gActs, 0, sizeof gActs);
        std::memset (gCircles, 0, sizeof gCircles);
        std::memset (gCycleVars, 0, sizeof gCycleVars);
        gThingHighWater = 64;
        gThingsChanged = 0;
        gBossThing = -1;
        gTransitionType = 0;
        gScrollSpeed = 0.0f;
        gGameMode = 0;
        gFrameParity = 0;
        gEngineEvents.clear ();
        gFireShotHook = logFireShot;
        gStartMoveHook = logStartMove;
        gUpdateThingLinkHook = nullptr;
        gCheckThingTerrainHook = nullptr;
        gCollideThingWithPlayerHook = nullptr;
        gCollideShotHook = nullptr;
        gTriggerExplosionHook = logExplosion;
        gSpawnShrapnelHook = nullptr;
        gAttachCirclesHook = nullptr;
        gApplyCancelModeKillHook = logCancelKill;
        gRunScriptRowHook = nullptr;
    }

public:
    // An act that holds (length 666) and shows its own number as the frame.
    static Act &heldAct (int number)
    {
        Act &act = gActs[number];
        act.frame = number;
        act.length = 666;
        act.nextAct = number;
        return act;
    }

    // A plain live thing of `type` in `slot`, in a held act 1.
    static Thing &makeThing (int slot, int type = 1)
    {
        if (gActs[1].length == 0)
            heldAct (1);
        createThing (slot, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, type, 0, 1, 10);
        return gThings[slot];
    }

private:
    int mGameMode = 0;
    int mFrameParity = 0;
};
