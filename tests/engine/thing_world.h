// A clean thing table and definition tables for the update and act tests,
// with the engine's placeholder calls written into one event log. Every
// explosion record is delayed and attached, so what triggerExplosion did is
// read back from the delayed-event queue into the same log.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/delayed_events.h"
#include "common/settings.h"
#include "common/things.h"
#include "engine/event_queue.h"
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
inline int gExplosionsLogged;

// Moves the explosions queued since the last call into the log, as
// ("explosion", source, record).
inline void logQueuedExplosions ()
{
    while (gExplosionsLogged < MAX_DELAYED_EVENTS && gDelayedEvents[gExplosionsLogged].delay != EVENT_FREE)
    {
        const DelayedEvent &event = gDelayedEvents[gExplosionsLogged++];
        gEngineEvents.push_back ({ "explosion", event.owner, event.row - EVENT_EXPLOSION_ROW });
    }
}

inline const std::vector<EngineEvent> &loggedEvents ()
{
    logQueuedExplosions ();
    return gEngineEvents;
}

inline void clearLoggedEvents ()
{
    logQueuedExplosions ();
    gEngineEvents.clear ();
}

inline void logEvent (const char *what, int slot, int record)
{
    logQueuedExplosions ();
    gEngineEvents.push_back ({ what, slot, record });
}

inline void logFireShot (int slot, int shot) { logEvent ("fire", slot, shot); }
inline void logStartMove (int slot, int move) { logEvent ("move", slot, move); }
inline void logLink (int slot) { logEvent ("link", slot, 0); }
inline void logTerrain (int slot) { logEvent ("terrain", slot, 0); }
inline void logCollidePlayer (int slot) { logEvent ("player", slot, 0); }
inline void logCollideShot (int slot) { logEvent ("shot", slot, 0); }
inline void logCancelKill (int slot) { logEvent ("kill", slot, 0); }

// Every record queues itself for its source, one step later.
inline void delayEveryExplosion ()
{
    std::memset (gExpDefs, 0, sizeof gExpDefs);
    for (int record = 1; record < MAX_EXP_DEFS; record++)
    {
        gExpDefs[record].delay = 1;
        gExpDefs[record].attach = 1;
    }
    clearDelayedEvents ();
    gExplosionsLogged = 0;
}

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
        delayEveryExplosion ();
        gFireShotHook = logFireShot;
        gStartMoveHook = logStartMove;
        gUpdateThingLinkHook = nullptr;
        gCheckThingTerrainHook = nullptr;
        gCollideThingWithPlayerHook = nullptr;
        gCollideShotHook = nullptr;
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
