// Firing delayed events: countdown, events queued while the pass runs,
// explosions at a position or an owner, repeated waves with the Massacre
// rule and the pause, and bad records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/delayed_events.h"
#include "common/script.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/event_queue.h"
#include "session/delayed_events.h"
#include "session/stage_calls.h"

namespace {

struct Call
{
    std::string what;
    std::vector<int> values;

    bool operator== (const Call &other) const { return what == other.what && values == other.values; }
};

std::ostream &operator<< (std::ostream &out, const Call &call)
{
    out << call.what << "(";
    for (int value : call.values)
        out << value << " ";
    return out << ")";
}

std::vector<Call> gCalls;
void (*gOnRow) (int row);
int gNextSlot;

void recordRow (int row)
{
    gCalls.push_back ({ "row", { row } });
    if (gOnRow)
        gOnRow (row);
}

// Makes a thing of the row's type in the next slot; records the row's copy count.
int recordSpawn (int row)
{
    const ScriptEntry &entry = gScriptEntries[row];
    int type = entry.args[0];
    gCalls.push_back ({ "spawn", { row, entry.args[9] } });
    if (type == 0)
        return 0;
    int slot = gNextSlot++;
    Thing &thing = gThings[slot];
    thing.state = STATE_NORMAL;
    thing.type = type;
    thing.tdef = &gTdefs[type];
    thing.hitPoints = 10.0f;
    thing.maxHitPoints = 10.0f;
    thing.dy = 2.0f;
    thing.deathEvent = entry.args[10];
    return slot;
}

void recordExplosion (int x, int y, int z, int record, int source)
{
    gCalls.push_back ({ "explosion", { x, y, z, record, source } });
}

class DelayedEventTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        mCalls = gStageCalls;
        mGameMode = gGameMode;
        clearWorld ();
    }

    // Every case starts here; the state the test found is saved only once.
    static void clearWorld ()
    {
        gStageCalls = { recordRow, recordSpawn, recordExplosion };
        gCalls.clear ();
        gOnRow = nullptr;
        gNextSlot = 10;
        gInterlude = 0;
        gSpawnPaused = 0;
        gGameMode = 0;
        clearDelayedEvents ();
        for (Thing &thing : gThings)
        {
            std::memset (&thing, 0, sizeof thing);
            thing.state = STATE_FREE;
        }
        std::memset (gScriptEntries, 0, sizeof gScriptEntries);
        std::memset (gTdefs, 0, sizeof gTdefs);
        std::memset (gTacts, 0, sizeof gTacts);
        std::memset (gActs, 0, sizeof gActs);
        std::memset (gExpDefs, 0, sizeof gExpDefs);
    }

    void TearDown () override
    {
        clearDelayedEvents ();
        for (Thing &thing : gThings)
        {
            std::memset (&thing, 0, sizeof thing);
            thing.state = STATE_FREE;
        }
        gStageCalls = mCalls;
        gGameMode = mGameMode;
        gSpawnPaused = 0;
        gInterlude = 0;
    }

    // Steps until the first call, or `limit` steps; returns the steps taken.
    static int stepsUntilACall (int limit)
    {
        for (int step = 1; step <= limit; step++)
        {
            updateEvents ();
            if (!gCalls.empty ())
                return step;
        }
        return 0;
    }

    StageCalls mCalls;
    int mGameMode;
};

TEST_F (DelayedEventTest, aRowFiresWhenItsDelayRunsOutAndFreesItsEntry)
{
    queueDelayedEvent (3, 7, 0, 0, 0, 0);
    queueDelayedEvent (0, 9, 0, 0, 0, 4);   // stored as 1
    updateEvents ();
    EXPECT_EQ (gCalls, (std::vector<Call> {{"row", {9}}}));
    EXPECT_EQ (gDelayedEvents[1].delay, EVENT_FREE);
    gCalls.clear ();
    updateEvents ();
    EXPECT_TRUE (gCalls.empty ());
    updateEvents ();
    EXPECT_EQ (gCalls, (std::vector<Call> {{"row", {7}}}));
    EXPECT_EQ (gDelayedEvents[0].delay, EVENT_FREE);
}

TEST_F (DelayedEventTest, nothingCountsDownDuringTheInterlude)
{
    queueDelayedEvent (1, 7, 0, 0, 0, 0);
    gInterlude = 3;
    updateEvents ();
    EXPECT_TRUE (gCalls.empty ());
    EXPECT_EQ (gDelayedEvents[0].delay, 1);
    gInterlude = 0;
    updateEvents ();
    EXPECT_EQ (gCalls, (std::vector<Call> {{"row", {7}}}));
}

// An entry queued by a firing row is counted down in the same pass when it
// lies after the one being handled, from the next step when before it; the
// handled entry stays taken while its row runs.
TEST_F (DelayedEventTest, eventsQueuedMidPassCountFromTheirPlace)
{
    queueDelayedEvent (100, 1, 0, 0, 0, 0);   // entry 0, freed below
    queueDelayedEvent (1, 7, 0, 0, 0, 0);     // entry 1
    gDelayedEvents[0].delay = EVENT_FREE;
    gOnRow = [] (int row) {
        if (row != 7)
            return;
        EXPECT_EQ (queueDelayedEvent (1, 20, 0, 0, 0, 0), 0);   // before: next step
        EXPECT_EQ (queueDelayedEvent (1, 21, 0, 0, 0, 0), 2);   // after: this pass
        EXPECT_EQ (queueDelayedEvent (2, 22, 0, 0, 0, 0), 3);   // after, counted once now
    };
    updateEvents ();
    EXPECT_EQ (gCalls, (std::vector<Call> {{"row", {7}}, {"row", {21}}}));
    EXPECT_EQ (gDelayedEvents[0].delay, 1);
    EXPECT_EQ (gDelayedEvents[3].delay, 1);
    gCalls.clear ();
    updateEvents ();
    EXPECT_EQ (gCalls, (std::vector<Call> {{"row", {20}}, {"row", {22}}}));
}

TEST_F (DelayedEventTest, explosionsFireAtTheirPositionOrTheirOwner)
{
    ExpDef &centred = gExpDefs[12];
    centred.thingType = 30;
    centred.offsetX = 888;
    centred.offsetY = 999;
    centred.offsetZ = -6;
    centred.areaWidth = 21;    // halved to 10
    centred.areaHeight = -9;   // halved to -4
    gTacts[30].spawnAct = 44;
    gActs[44].halfWidth = 5;
    gActs[44].offsetX = -2;
    gActs[44].halfHeight = 7;
    gActs[44].offsetY = 3;
    ExpDef &plain = gExpDefs[13];
    plain.offsetX = -15;
    plain.offsetY = 25;
    plain.offsetZ = 4;
    Thing &owner = gThings[40];
    owner.state = STATE_HIT;
    owner.x = 100.75f;
    owner.y = -50.5f;
    owner.z = 8.5f;
    owner.halfWidth = 16;
    owner.halfHeight = 12;

    struct Case
    {
        const char *what;
        int row;
        int x, y, z, owner;
        std::vector<Call> calls;
    };
    const std::vector<Case> cases = {
        {"free-standing", 912, 3, -4, 5, EVENT_NO_OWNER, {{"explosion", {3, -4, 5, 12, 0}}}},
        // x: 100.75 + 16 - 10 - (5 - 2); y: -50.5 + 12 - (3 + 7) - (-4); z: 8.5 - 6
        {"centred on the owner", 912, 0, 0, 0, 40, {{"explosion", {103, -44, 2, 12, 40}}}},
        {"offset from the owner", 913, 0, 0, 0, 40, {{"explosion", {85, -25, 12, 13, 40}}}},
        {"owner free", 913, 0, 0, 0, 41, {}},
        {"record 0", 900, 0, 0, 0, EVENT_NO_OWNER, {}},
        {"record 256", 1156, 0, 0, 0, EVENT_NO_OWNER, {}},
        {"owner past the table", 913, 0, 0, 0, MAX_THINGS, {}},
        {"owner below -1", 913, 0, 0, 0, -2, {}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        gCalls.clear ();
        queueDelayedEvent (1, c.row, c.x, c.y, c.z, c.owner);
        updateEvents ();
        EXPECT_EQ (gCalls, c.calls);
        EXPECT_EQ (gDelayedEvents[0].delay, EVENT_FREE) << "fired or dropped, the entry is free";
    }

    // A type or spawn act outside its table centres with an empty act.
    centred.thingType = MAX_TDEFS;
    gCalls.clear ();
    queueDelayedEvent (1, 912, 0, 0, 0, 40);
    updateEvents ();
    EXPECT_EQ (gCalls, (std::vector<Call> {{"explosion", {106, -34, 2, 12, 40}}}));
}

TEST_F (DelayedEventTest, aRepeatedWaveSpawnsOneCopyWithTheMassacreRule)
{
    const int BOSS = 3;
    const int PLAIN = 4;
    gTdefs[BOSS].bossClass = 2;
    struct Case
    {
        const char *what;
        int mode;
        int type;
        int z;
        int things;           // things spawned
        float firstHitPoints;
        float secondDy;
    };
    const Case cases[] = {
        {"original", 0, PLAIN, 0, 1, 10.0f, 0.0f},
        {"massacre boss", 3, BOSS, 0, 1, (float) (10.0f * 1.3), 0.0f},
        {"massacre plain", 3, PLAIN, 0, 2, 10.0f, (float) (2.0f * 1.125)},
        {"massacre at depth", 3, PLAIN, 5, 1, 10.0f, 0.0f},
        {"massacre, nothing spawned", 3, 0, 0, 0, 0.0f, 0.0f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        clearWorld ();
        gTdefs[BOSS].bossClass = 2;
        gGameMode = c.mode;
        ScriptEntry &row = gScriptEntries[30];
        row.args[0] = c.type;
        row.args[3] = c.z;
        row.args[9] = 4;       // copy count, 0 while the wave spawns
        row.args[10] = 77;     // death row
        queueDelayedEvent (1, 30, 0, 0, 0, EVENT_REPEATED_WAVE);
        updateEvents ();
        std::vector<Call> expected (c.things == 2 ? 2 : 1, Call {"spawn", {30, 0}});
        EXPECT_EQ (gCalls, expected);
        EXPECT_EQ (row.args[9], 4) << "the copy count is put back";
        EXPECT_EQ (gDelayedEvents[0].delay, EVENT_FREE);
        EXPECT_EQ (gDelayedEvents[0].owner, 0);
        if (c.things >= 1)
        {
            EXPECT_EQ (gThings[10].hitPoints, c.firstHitPoints);
            EXPECT_EQ (gThings[10].maxHitPoints, c.firstHitPoints);
            EXPECT_EQ (gThings[10].deathEvent, 77);
        }
        if (c.things == 2)
        {
            EXPECT_EQ (gThings[11].dy, c.secondDy);
            EXPECT_EQ (gThings[11].deathEvent, 0) << "the extra copy has no death row";
        }
    }
}

// While spawning is paused a due wave ends the pass and keeps its place; it
// is tried once more on the next step and then dropped if still paused.
TEST_F (DelayedEventTest, aPausedWaveIsTriedOnceMoreThenDropped)
{
    struct Case
    {
        const char *what;
        int pausedOnSecondStep;
        std::vector<Call> secondStep;
        int rowFiresAfter;   // further steps until entry 1 fires
    };
    const Case cases[] = {
        {"still paused", 1, {}, 2},
        {"resumed", 0, {{"spawn", {30, 0}}}, 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        clearWorld ();
        gScriptEntries[30].args[0] = 4;
        queueDelayedEvent (1, 30, 0, 0, 0, EVENT_REPEATED_WAVE);   // entry 0
        queueDelayedEvent (2, 8, 0, 0, 0, 0);                      // entry 1, held back with it
        gSpawnPaused = 1;
        updateEvents ();
        EXPECT_TRUE (gCalls.empty ());
        EXPECT_EQ (gDelayedEvents[0].delay, 0);
        EXPECT_EQ (gDelayedEvents[1].delay, 2) << "the entries after it wait";

        gSpawnPaused = c.pausedOnSecondStep;
        updateEvents ();
        EXPECT_EQ (gCalls, c.secondStep);
        EXPECT_EQ (gDelayedEvents[0].delay, EVENT_FREE);
        gCalls.clear ();
        gSpawnPaused = 0;
        EXPECT_EQ (stepsUntilACall (5), c.rowFiresAfter);
        EXPECT_EQ (gCalls, (std::vector<Call> {{"row", {8}}}));
        gCalls.clear ();
        EXPECT_EQ (stepsUntilACall (5), 0) << "the wave is gone";
    }
}

// A retried wave's entry stays taken while it spawns, so an event its spawn
// queues gets an entry of its own.
TEST_F (DelayedEventTest, anEventQueuedByARetriedWavesSpawnIsKept)
{
    gScriptEntries[30].args[0] = 4;
    queueDelayedEvent (1, 30, 0, 0, 0, EVENT_REPEATED_WAVE);
    gSpawnPaused = 1;
    updateEvents ();
    gSpawnPaused = 0;
    gStageCalls.spawnScriptThing = [] (int row) {
        queueDelayedEvent (2, 9, 0, 0, 0, 0);
        return recordSpawn (row);
    };
    updateEvents ();
    EXPECT_EQ (gCalls, (std::vector<Call> {{"spawn", {30, 0}}}));
    EXPECT_EQ (gDelayedEvents[0].delay, EVENT_FREE);
    EXPECT_EQ (gDelayedEvents[1].row, 9);
    gCalls.clear ();
    EXPECT_EQ (stepsUntilACall (5), 1) << "queued after the wave, it counted down in the same pass";
    EXPECT_EQ (gCalls, (std::vector<Call> {{"row", {9}}}));
}

TEST_F (DelayedEventTest, aWaveOfARowOutsideTheScriptSpawnsNothing)
{
    queueDelayedEvent (1, 256, 0, 0, 0, EVENT_REPEATED_WAVE);
    queueDelayedEvent (1, -5, 0, 0, 0, EVENT_REPEATED_WAVE);
    updateEvents ();
    EXPECT_TRUE (gCalls.empty ());
    EXPECT_EQ (gDelayedEvents[0].delay, EVENT_FREE);
    EXPECT_EQ (gDelayedEvents[1].delay, EVENT_FREE);
}

}
