// The engine tests' one world: a clean thing table and definition tables,
// one way to place a thing, and one event log of the engine's calls and
// the sounds played (a script row shows in it by the sound it plays); circle
// and shrapnel records that show where they were attached or thrown.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/delayed_events.h"
#include "common/run_state.h"
#include "common/player.h"
#include "common/script.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/collisions.h"
#include "engine/event_queue.h"
#include "engine/explosions.h"
#include "engine/firing.h"
#include "engine/link_follow.h"
#include "engine/moves.h"
#include "engine/scoring.h"
#include "engine/shrapnel.h"
#include "engine/terrain.h"
#include "engine/thing_alloc.h"
#include "engine/thing_circles.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/sound.h"
#include "session/level_script.h"
#include "session/stage_calls.h"

// Each entry is the call's name and its numbers, e.g. "explosion 5 2".
// Every explosion record is made delayed and attached, so what
// triggerExplosion did is read back from the delayed-event queue, in order,
// into the same log.
inline std::vector<std::string> gEngineEventLog;
inline int gExplosionsLogged;

inline void logQueuedExplosions ()
{
    while (gExplosionsLogged < MAX_DELAYED_EVENTS && gDelayedEvents[gExplosionsLogged].delay != EVENT_FREE)
    {
        const DelayedEvent &event = gDelayedEvents[gExplosionsLogged++];
        if (event.row < EVENT_EXPLOSION_ROW)
            continue;   // a queued script row, not an explosion
        gEngineEventLog.push_back ("explosion " + std::to_string (event.owner) + " " +
                                   std::to_string (event.row - EVENT_EXPLOSION_ROW));
    }
}

inline std::vector<std::string> &engineEvents ()
{
    logQueuedExplosions ();
    return gEngineEventLog;
}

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
// Run with the sample slot after a played sample is logged, so a test can
// act inside the code that played it (a shot, a death).
inline std::function<void (int)> gOnSamplePlayed;

inline void noteEvent (const char *what, std::initializer_list<int> values)
{
    std::string text = what;
    for (int value : values)
        text += " " + std::to_string (value);
    engineEvents ().push_back (text);
}

// Circle record `record` made an orb of size `record` that lives 50 ticks,
// so circlesAttached shows where it went.
inline CircleDef &markingCircle (int record)
{
    CircleDef &def = gCircleDefs[record];
    def = CircleDef {};
    def.size = record;
    def.timer = 50;
    return def;
}

// Every circle record ever taken since the world was reset, in record order:
// "circles <owner> <size>" (a record let go again still shows).
inline std::vector<std::string> circlesAttached ()
{
    std::vector<std::string> attached;
    for (int circle = FIRST_FREE_CIRCLE; circle < MAX_CIRCLES; circle++)
        if (gCircles[circle].size != 0)
            attached.push_back ("circles " + std::to_string (gCircles[circle].owner) + " " +
                                std::to_string (gCircles[circle].size));
    return attached;
}

// Shrapnel record `record` made to throw one still particle whose life is
// the record number (at the world's Explosions setting 2).
inline ShrapDef &markingShrapnel (int record)
{
    ShrapDef &def = gShrapDefs[record];
    def = ShrapDef {};
    def.count = 1;
    def.lifeBase = record;
    return def;
}

inline void freeShrapnel ()
{
    for (ShrapnelParticle &particle : gShrapnel)
    {
        particle = ShrapnelParticle {};
        particle.shape = SHRAPNEL_FREE;
    }
}

// The particles in use, in pool order: "shrapnel <x> <y> <z> <life>".
inline std::vector<std::string> shrapnelThrown ()
{
    std::vector<std::string> thrown;
    for (const ShrapnelParticle &particle : gShrapnel)
        if (particle.shape != SHRAPNEL_FREE)
            thrown.push_back ("shrapnel " + std::to_string (particle.x / 65536) + " " +
                              std::to_string (particle.y / 65536) + " " + std::to_string (particle.z / 65536) +
                              " " + std::to_string (particle.life));
    return thrown;
}

inline int sampleSlotOf (const SAMPLE *sample)
{
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
        if (gSamples[slot] == sample)
            return slot;
    return -1;
}

inline int logSample (const SAMPLE *sample, int, int pan, int, int)
{
    noteEvent ("sound", { sampleSlotOf (sample), pan });
    if (gOnSamplePlayed)
        gOnSamplePlayed (sampleSlotOf (sample));
    return 0;
}

// An act that holds (length 666) and shows its own number as the frame.
inline Act &heldAct (int number)
{
    Act &act = gActs[number];
    act.frame = number;
    act.length = 666;
    act.nextAct = number;
    return act;
}

// An empty slot: a cleared record in state -1 holding no circle.
inline void freeSlot (int slot)
{
    Thing &thing = gThings[slot];
    std::memset (&thing, 0, sizeof thing);
    thing.state = -1;
    for (int &circle : thing.circles)
        circle = -1;
}

// A thing of `type` as createThing makes it, in act 1 (a held act unless
// the test gave act 1 a length) with 10 hit points. Placing it is the
// test's setting, so gThingsChanged keeps its value.
inline Thing &placeThing (int slot, int type = 1, int state = 0)
{
    if (gActs[1].length == 0)
        heldAct (1);
    int changed = gThingsChanged;
    createThing (slot, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, type, state, 1, 10);
    gThingsChanged = changed;
    return gThings[slot];
}

// A circle record fastened to the thing's first empty circle slot.
inline void fastenCircle (int slot, int circle, int timer)
{
    Thing &thing = gThings[slot];
    for (int i = 0; i < THING_CIRCLE_SLOTS; i++)
        if (thing.circles[i] == -1)
        {
            thing.circles[i] = circle;
            gCircles[circle].owner = slot;
            gCircles[circle].slot = i;
            gCircles[circle].timer = timer;
            return;
        }
}

inline void giveSample (int slot)
{
    if (!gSamples[slot])
        gSamples[slot] = create_sample (8, 0, 11025, 16);
}

// A move record (1 to 127) that changes nothing but plays its own sample, so
// the log shows where it started: "sound <record> <pan>".
inline MoveDef &soundingMove (int record)
{
    MoveDef &move = gMoveDefs[record];
    move = MoveDef {};
    move.keepTimer = 1;
    move.maxSpeed = move.velX = move.velY = move.velZ = 702;
    move.angle = move.spin = 702;
    move.accelX = move.accelY = move.accelZ = move.spinAccel = 702;
    move.mode = record;
    giveSample (record);
    return move;
}

// The sample of soundingShot, so the log shows where the shot fired.
constexpr int SHOT_SAMPLE = 40;

// Shot record `record` made to play SHOT_SAMPLE and nothing more: it makes
// no bullets and names itself with no delay, so it leaves the shooter's
// fireTimer 0, fireDelay 1 and shot `record`.
inline ShotDef &soundingShot (int record)
{
    ShotDef &shot = gShotDefs[record];
    shot = ShotDef {};
    shot.nextShot = -999;
    shot.count = -1;
    shot.soundCode = -SHOT_SAMPLE;
    giveSample (SHOT_SAMPLE);
    return shot;
}

// The logged calls of one name, e.g. every "shrapnel ..." entry, in order.
inline std::vector<std::string> eventsNamed (const std::string &what)
{
    std::vector<std::string> named;
    for (const std::string &e : engineEvents ())
        if (e.rfind (what + " ", 0) == 0)
            named.push_back (e);
    return named;
}

inline int countEvents (const std::string &event)
{
    int n = 0;
    for (const std::string &e : engineEvents ())
        n += e == event;
    return n;
}

// Every global the engine reads or writes is set to a known start before
// each test and put back after it; the definition tables the sample
// scenarios load are saved around the test.
class ThingWorld : public ::testing::Test
{
protected:
    void SetUp () override
    {
        std::memcpy (sSavedActs, gActs, sizeof gActs);
        std::memcpy (sSavedTdefs, gTdefs, sizeof gTdefs);
        std::memcpy (sSavedTacts, gTacts, sizeof gTacts);
        std::memcpy (sSavedLinkDefs, gLinkDefs, sizeof gLinkDefs);
        std::memcpy (sSavedMoveDefs, gMoveDefs, sizeof gMoveDefs);
        std::memcpy (sSavedShotDefs, gShotDefs, sizeof gShotDefs);
        std::memcpy (sSavedExpDefs, gExpDefs, sizeof gExpDefs);
        std::memcpy (sSavedCircleDefs, gCircleDefs, sizeof gCircleDefs);
        std::memcpy (sSavedShrapDefs, gShrapDefs, sizeof gShrapDefs);
        mExplosions = gExplosions;
        mGameMode = gGameMode;
        mFrameParity = gFrameParity;
        mPlaySample = gPlaySampleHook;
        mSoundVolume = gSoundVolume;
        gPlaySampleHook = logSample;
        gSoundVolume = 200;
        resetWorld ();
    }

    void TearDown () override
    {
        resetWorld ();
        gPlaySampleHook = mPlaySample;
        gSoundVolume = mSoundVolume;
        gGameMode = mGameMode;
        gFrameParity = mFrameParity;
        std::memcpy (gActs, sSavedActs, sizeof gActs);
        std::memcpy (gTdefs, sSavedTdefs, sizeof gTdefs);
        std::memcpy (gTacts, sSavedTacts, sizeof gTacts);
        std::memcpy (gLinkDefs, sSavedLinkDefs, sizeof gLinkDefs);
        std::memcpy (gMoveDefs, sSavedMoveDefs, sizeof gMoveDefs);
        std::memcpy (gShotDefs, sSavedShotDefs, sizeof gShotDefs);
        std::memcpy (gExpDefs, sSavedExpDefs, sizeof gExpDefs);
        std::memcpy (gCircleDefs, sSavedCircleDefs, sizeof gCircleDefs);
        std::memcpy (gShrapDefs, sSavedShrapDefs, sizeof gShrapDefs);
        gExplosions = mExplosions;
        gExplosionExtra = 0;
    }

public:
    // Every slot free and idle, the delayed queue and the log empty; the
    // definition tables are left as they are.
    static void clearThingTable ()
    {
        for (int slot = 0; slot < MAX_THINGS; slot++)
            freeSlot (slot);
        std::memset (gThingBusy, 0, sizeof gThingBusy);
        clearDelayedEvents ();
        gExplosionsLogged = 0;
        gEngineEventLog.clear ();
    }

    static void resetWorld ()
    {
        clearThingTable ();
        std::memset (gTdefs, 0, sizeof gTdefs);
        std::memset (gTacts, 0, sizeof gTacts);
        std::memset (gActs, 0, sizeof gActs);
        std::memset (gLinkDefs, 0, sizeof gLinkDefs);
        std::memset (gMoveDefs, 0, sizeof gMoveDefs);
        std::memset (gShotDefs, 0, sizeof gShotDefs);
        std::memset (gScriptEntries, 0, sizeof gScriptEntries);
        std::memset (gCircles, 0, sizeof gCircles);
        for (Circle &circle : gCircles)
            circle.timer = CIRCLE_TIMER_FREE;
        std::memset (gCircleDefs, 0, sizeof gCircleDefs);
        std::memset (gShrapDefs, 0, sizeof gShrapDefs);
        freeShrapnel ();
        gShrapnelHighWater = MAX_SHRAPNEL;
        gExplosions = 2;
        gExplosionExtra = 0;
        std::memset (gCycleVars, 0, sizeof gCycleVars);
        for (TileLayer &layer : gTileLayers)
        {
            layer = TileLayer {};
            layer.active = LAYER_INACTIVE;
        }
        gLayerOrderCount = 0;
        gFrameCounter = 0;
        gThingHighWater = 64;
        gThingsChanged = 0;
        gBossThing = -1;
        gDrawCount = 0;
        gTransitionType = 0;
        gScrollSpeed = 0.0f;
        gPlayerX = 0.0f;
        gPlayerZ = 0.0f;
        gGameMode = 0;
        gFrameParity = 0;
        gSpawnPaused = 0;
        gStageCalls = sStageCalls;
        releaseAllSamples ();
        clearSoundCooldowns ();
        delayEveryExplosion ();
        engineEvents ().clear ();
        gOnSamplePlayed = nullptr;
    }

private:
    static inline Act sSavedActs[MAX_ACTS];
    static inline Tdef sSavedTdefs[MAX_TDEFS];
    static inline Tact sSavedTacts[MAX_TDEFS];
    static inline LinkDef sSavedLinkDefs[MAX_LINK_DEFS];
    static inline MoveDef sSavedMoveDefs[MAX_MOVE_DEFS];
    static inline ShotDef sSavedShotDefs[MAX_SHOT_DEFS];
    static inline ExpDef sSavedExpDefs[MAX_EXP_DEFS];
    static inline CircleDef sSavedCircleDefs[MAX_CIRCLE_DEFS];
    static inline ShrapDef sSavedShrapDefs[MAX_SHRAP_DEFS];
    static inline const StageCalls sStageCalls = gStageCalls;
    int mGameMode = 0;
    int mExplosions = 0;
    int mFrameParity = 0;
    int (*mPlaySample) (const SAMPLE *, int, int, int, int) = nullptr;
    int mSoundVolume = 0;
};
