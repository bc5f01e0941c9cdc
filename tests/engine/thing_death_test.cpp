// Destroying and killing things: the order of the death effects, link trees,
// re-entrant kills, the death row and the sample enemies' deaths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/thing_world.h"
#include "tests/support/packed_archive.h"

namespace {

std::string join (std::initializer_list<int> values)
{
    std::string text;
    for (int value : values)
        text += (text.empty () ? "" : " ") + std::to_string (value);
    return text;
}

class ThingDeath : public ThingWorld
{
protected:
    void SetUp () override
    {
        ThingWorld::SetUp ();
        for (Circle &circle : gCircles)
            circle.timer = -1;
        gScrollSpeed = 0.8f;
    }
};

constexpr int ENEMY = 70;
constexpr int CHILD = 71;
constexpr int OTHER = 72;

TEST_F (ThingDeath, killRunsEveryDeathEffectInItsOrderAndFreesASlotWithoutDeathAct)
{
    Tact &tact = gTacts[ENEMY];
    tact.deathSound = 17;
    tact.deathCircle = 3;
    tact.deathExplosion = 2;
    tact.deathExplosion2 = 4;
    tact.deathShrapnel = 6;
    giveSample (17);
    giveSample (3);
    gScriptEntries[9].command = SCRIPT_SOUND;   // shows as "sound 3 128"
    gScriptEntries[9].args[0] = 3;
    gScriptEntries[9].args[1] = 128;
    Thing &thing = placeThing (5, ENEMY);
    thing.x = 100.75f;
    thing.y = 50.5f;
    thing.z = -3.5f;
    thing.halfWidth = 8;
    thing.halfHeight = 12;
    thing.deathEvent = 9;
    gPlayerX = 60.0f;
    markingCircle (3);
    markingShrapnel (6);

    killThing (5);

    // pan = int ((100.75 + 8 - 60) x 0.25 + 128) = 140; the centre truncates toward zero
    std::vector<std::string> expected = {
        "sound 3 128", "sound 17 140", "explosion 5 2", "explosion 5 4",
    };
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (circlesAttached (), std::vector<std::string> { "circles 5 3" });
    EXPECT_EQ (shrapnelThrown (), std::vector<std::string> { "shrapnel 108 62 -3 6" });
    EXPECT_EQ (thing.state, -1);
    EXPECT_EQ (thing.hitPoints, -999.0f);
    EXPECT_EQ (gThingsChanged, 1);
    EXPECT_EQ (gThingBusy[5], 0);
}

TEST_F (ThingDeath, killWithADeathActStartsTheDyingStateThenTheDeathMove)
{
    struct Case
    {
        int fallsWhenDying;
        int keepShadow;
        float expectedDy;
        int expectedShadow;
    };
    const Case cases[] = {
        {1, 0, 0.8f, -1},
        {0, 1, 1.5f, 888},
        {2, 0, 1.5f, -1},   // only 1 makes a dying thing fall with the scroll
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.fallsWhenDying);
        engineEvents ().clear ();
        clearSoundCooldowns ();
        soundingMove (7);
        gTdefs[ENEMY].fallsWhenDying = c.fallsWhenDying;
        gTdefs[ENEMY].keepShadowWhenDying = c.keepShadow;
        gTacts[ENEMY].deathAct = 30;
        gTacts[ENEMY].deathMove = 7;
        gTacts[ENEMY].deathExplosion = 2;
        gActs[30] = {};
        gActs[30].length = 4;
        gActs[30].nextAct = 0;
        gActs[30].frame = 40;
        Thing &thing = placeThing (5, ENEMY);
        thing.dy = 1.5f;
        thing.shadowLayer = 888;
        thing.fireDelay = 30;
        thing.moveTimeLimit = 90;

        killThing (5);

        EXPECT_EQ (thing.state, 1);
        EXPECT_EQ (thing.hitPoints, -999.0f);
        EXPECT_EQ (thing.fireDelay, 666);
        EXPECT_EQ (thing.moveTimeLimit, 666);
        EXPECT_EQ (thing.dy, c.expectedDy);
        EXPECT_EQ (thing.shadowLayer, c.expectedShadow);
        EXPECT_EQ (thing.act, 30);
        EXPECT_EQ (thing.frame, 40);
        std::vector<std::string> expected = {"explosion 5 2", "sound 7 128"};
        EXPECT_EQ (engineEvents (), expected);
    }
}

TEST_F (ThingDeath, thePanFollowsTheThingsCentreAndIsClampedToTheSampleRange)
{
    struct Case
    {
        float x;
        int expectedPan;
    };
    const Case cases[] = {
        {-8.0f, 128}, {91.0f, 152}, {-10.0f, 127}, {-508.0f, 3}, {-600.0f, 0}, {3000.0f, 255}, {1.0e30f, 255}, {-1.0e30f, 0},
    };
    giveSample (17);
    gTacts[ENEMY].deathSound = 17;
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.x);
        engineEvents ().clear ();
        clearSoundCooldowns ();
        Thing &thing = placeThing (5, ENEMY);
        thing.x = c.x;
        thing.halfWidth = 8;
        killThing (5);
        ASSERT_EQ (engineEvents ().size (), 1u);
        EXPECT_EQ (engineEvents ()[0], "sound 17 " + std::to_string (c.expectedPan));
    }
}

TEST_F (ThingDeath, deathSoundsOutsideTheSampleSlotsAreNotPlayedAndNothingIsWritten)
{
    // Slot 0 holds a sample: a bad number must not reach it by wrapping.
    giveSample (0);
    giveSample (127);
    for (int sound : {500, -3, 128})
    {
        SCOPED_TRACE (sound);
        engineEvents ().clear ();
        clearSoundCooldowns ();
        gTacts[ENEMY].deathSound = sound;
        gTacts[CHILD].deathSound = sound;
        Thing &parent = placeThing (5, ENEMY);
        parent.birthLink = 1;
        Thing &child = placeThing (6, CHILD);
        child.parent = 5;

        killThing (5);

        EXPECT_EQ (child.state, -1);   // killed as a child, its death sound silenced by number
        EXPECT_EQ (child.hitPoints, -999.0f);
        std::vector<std::string> expected = {};
        EXPECT_EQ (engineEvents (), expected);
        for (int slot = 0; slot < MAX_SAMPLES; slot++)
            ASSERT_EQ (gSoundCooldowns[slot], 0) << slot;
    }
}

TEST_F (ThingDeath, aDeathCircleIsReleasedBeforeItsSlotIsFreed)
{
    gTacts[ENEMY].deathCircle = 3;
    markingCircle (3);   // taken into record 8, the first free
    Thing &thing = placeThing (5, ENEMY);
    fastenCircle (5, 9, -2);   // a permanent circle the thing carried in life

    killThing (5);

    EXPECT_EQ (thing.state, -1);
    EXPECT_EQ (gCircles[9].timer, -1);
    EXPECT_EQ (gCircles[8].timer, -1);
    for (int circle : thing.circles)
        EXPECT_EQ (circle, -1);
}

TEST_F (ThingDeath, aDyingThingKeepsItsDeathCircleUntilItIsDestroyed)
{
    gTacts[ENEMY].deathCircle = 3;
    gTacts[ENEMY].deathAct = 30;
    gActs[30].length = 4;
    markingCircle (3);   // taken into record 8, the first free
    Thing &thing = placeThing (5, ENEMY);
    fastenCircle (5, 9, -2);

    killThing (5);

    EXPECT_EQ (thing.state, 1);
    EXPECT_EQ (gCircles[9].timer, -1);   // the circles of its life go at once
    EXPECT_EQ (gCircles[8].timer, 50);
    EXPECT_EQ (thing.circles[0], 8);

    destroyThing (5);
    EXPECT_EQ (thing.state, -1);
    EXPECT_EQ (gCircles[8].timer, -1);
    EXPECT_EQ (thing.circles[0], -1);
}

TEST_F (ThingDeath, destroyReleasesCirclesAndFiresOnlyTheDestroyExplosion)
{
    Tact &tact = gTacts[ENEMY];
    tact.destroyExplosion = 5;
    tact.deathExplosion = 2;
    tact.deathSound = 17;
    giveSample (17);
    Thing &thing = placeThing (5, ENEMY);
    thing.deathEvent = 9;
    thing.hitPoints = 4.0f;
    fastenCircle (5, 11, 30);
    fastenCircle (5, 12, -2);
    gCircles[40].timer = 7;   // someone else's circle

    destroyThing (5);

    std::vector<std::string> expected = {"explosion 5 5"};
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (thing.state, -1);
    EXPECT_EQ (thing.hitPoints, 4.0f);
    EXPECT_EQ (gCircles[11].timer, -1);
    EXPECT_EQ (gCircles[12].timer, -1);
    EXPECT_EQ (gCircles[40].timer, 7);
    EXPECT_EQ (thing.circles[0], -1);
    EXPECT_EQ (thing.circles[1], -1);
    EXPECT_EQ (gThingsChanged, 1);
}

TEST_F (ThingDeath, destroyOfAFreeSlotAndKillIfAliveOfADyingOrFreeThingDoNothing)
{
    gTacts[ENEMY].destroyExplosion = 5;
    gTacts[ENEMY].deathExplosion = 2;
    Thing &dying = placeThing (5, ENEMY);
    dying.state = 1;
    Thing &free = placeThing (6, ENEMY);
    free.state = -1;

    destroyThing (6);
    killThingIfAlive (5);
    killThingIfAlive (6);
    killThingIfAlive (-1);
    killThingIfAlive (MAX_THINGS);
    destroyThing (MAX_THINGS);
    killThing (-7);

    EXPECT_TRUE (engineEvents ().empty ());
    EXPECT_EQ (dying.state, 1);
    EXPECT_EQ (gThingsChanged, 0);

    for (int state : {0, 2, 3})
    {
        SCOPED_TRACE (state);
        engineEvents ().clear ();
        Thing &thing = placeThing (7, ENEMY);
        thing.state = state;
        killThingIfAlive (7);
        std::vector<std::string> expected = {"explosion 7 2"};
        EXPECT_EQ (engineEvents (), expected);
        EXPECT_EQ (thing.state, -1);
    }
}

TEST_F (ThingDeath, theBossThingIsClearedByKillAndByDestroy)
{
    for (int destroy : {0, 1})
    {
        SCOPED_TRACE (destroy);
        placeThing (5, ENEMY);
        placeThing (6, ENEMY);
        gBossThing = 5;
        if (destroy)
            destroyThing (6);
        else
            killThing (6);
        EXPECT_EQ (gBossThing, 5);
        if (destroy)
            destroyThing (5);
        else
            killThing (5);
        EXPECT_EQ (gBossThing, -1);
    }
}

TEST_F (ThingDeath, movesAimedAtTheThingStopUnlessItsGroupIsZero)
{
    struct Case
    {
        int group;
        int expectedLimit;
    };
    const Case cases[] = {{-1, 666}, {3, 666}, {0, 120}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.group);
        Thing &target = placeThing (5, ENEMY);
        target.group = c.group;
        Thing &hunter = placeThing (8, OTHER);
        hunter.targetThing = 5;
        hunter.moveTimeLimit = 120;
        Thing &other = placeThing (9, OTHER);
        other.targetThing = 6;
        other.moveTimeLimit = 120;
        Thing &beyond = placeThing (70, OTHER);   // above the high-water mark of 64
        beyond.targetThing = 5;
        beyond.moveTimeLimit = 120;

        killThing (5);

        EXPECT_EQ (hunter.moveTimeLimit, c.expectedLimit);
        EXPECT_EQ (other.moveTimeLimit, 120);
        EXPECT_EQ (beyond.moveTimeLimit, 120);
    }
}

// Row 12 runs row 13, which plays sample 3, when it finds group 4 gone.
TEST_F (ThingDeath, aGroupRowNamingTheThingsGroupSeesTheThingAsGone)
{
    giveSample (3);
    ScriptEntry &check = gScriptEntries[12];
    check.args[0] = 4;
    check.args[1] = 13;
    gScriptEntries[13] = ScriptEntry {};
    gScriptEntries[13].command = SCRIPT_SOUND;
    gScriptEntries[13].args[0] = 3;
    gScriptEntries[13].args[1] = 128;

    struct Case
    {
        int command;
        int state;
        int deathAct;
        int sawItGone;
        int after;
    };
    const Case cases[] = {
        {SCRIPT_GROUP_COMMAND, 3, 0, 1, -1},    // its own group: free while the row runs
        {SCRIPT_GROUP_COMMAND, 2, 30, 1, 1},    // state 0 after the row, then dying
        {SCRIPT_GROUP_GONE_ONCE, 3, 0, 0, -1},  // any other row sees it as it was
    };
    gActs[30].length = 4;
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.command);
        engineEvents ().clear ();
        clearSoundCooldowns ();
        check.command = c.command;
        gTacts[ENEMY].deathAct = c.deathAct;
        Thing &thing = placeThing (5, ENEMY);
        thing.group = 4;
        thing.state = c.state;
        thing.deathEvent = 12;
        killThing (5);
        EXPECT_EQ (countEvents ("sound 3 128"), c.sawItGone);
        EXPECT_EQ (thing.state, c.after);
    }
}

// The spawner's calls as the script makes them, with the row's position words at that moment.
std::vector<std::string> gSpawnsSeen;

int recordSpawn (int row)
{
    const ScriptEntry &entry = gScriptEntries[row];
    gSpawnsSeen.push_back (join ({row, entry.args[1], entry.args[2], entry.args[3]}));
    return 0;
}

TEST_F (ThingDeath, aSpawnRowAtX999SpawnsAtTheDyingThingsCentre)
{
    ScriptEntry &row = gScriptEntries[20];
    row.command = SCRIPT_SPAWN;
    row.args[0] = 60;
    row.args[1] = AT_DYING_THING;
    row.args[2] = 30;
    row.args[3] = 40;
    gSpawnsSeen.clear ();
    gStageCalls.spawnScriptThing = recordSpawn;
    Thing &thing = placeThing (5, ENEMY);
    thing.x = 100.75f;
    thing.y = 50.5f;
    thing.z = -3.5f;
    thing.halfWidth = 8;
    thing.halfHeight = 12;
    thing.deathEvent = 20;

    killThing (5);

    std::vector<std::string> expected = {"20 108 62 -3"};
    EXPECT_EQ (gSpawnsSeen, expected);
    EXPECT_EQ (row.args[0], 60);
    EXPECT_EQ (row.args[1], 999);
    EXPECT_EQ (row.args[2], 62);   // y and z keep the centre of this death
    EXPECT_EQ (row.args[3], -3);

    // Any other x is run as written.
    row.args[1] = 150;
    gSpawnsSeen.clear ();
    placeThing (5, ENEMY).deathEvent = 20;
    killThing (5);
    expected = {"20 150 62 -3"};
    EXPECT_EQ (gSpawnsSeen, expected);
}

TEST_F (ThingDeath, deathRowsOutsideTheScriptAreNotRun)
{
    for (int row : {256, -4, 100000})
    {
        SCOPED_TRACE (row);
        engineEvents ().clear ();
        placeThing (5, ENEMY).deathEvent = row;
        killThing (5);
        EXPECT_EQ (gThings[5].hitPoints, -999.0f);
        std::vector<std::string> expected = {};
        EXPECT_EQ (engineEvents (), expected);
    }
}

// The row spawns a thing in the first slot the allocator gives. The dying
// thing in slot 1 is out of its group while the row runs (state -1), so only
// the busy mark keeps its slot from being handed out.
TEST_F (ThingDeath, aDeathRowThatSpawnsNeverGetsTheDyingThingsSlot)
{
    gScriptEntries[12].command = SCRIPT_GROUP_COMMAND;
    gScriptEntries[12].args[0] = 4;
    gActs[40].length = 666;
    gActs[40].frame = 50;
    gActs[30].length = 4;
    gTacts[ENEMY].deathAct = 30;
    gTacts[ENEMY].deathExplosion = 2;
    // Row 12 finds group 4 gone and runs spawn row 13.
    gScriptEntries[12].args[1] = 13;
    gScriptEntries[13].command = SCRIPT_SPAWN;
    static int spawned;
    spawned = -1;
    gStageCalls.spawnScriptThing = [] (int) {
        spawned = allocThing ();
        createThing (spawned, 10.0f, 20.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0, OTHER, 0, 40, 5);
        return spawned;
    };
    Thing &thing = placeThing (1, ENEMY);
    thing.group = 4;
    thing.deathEvent = 12;

    killThing (1);

    EXPECT_NE (spawned, 1);
    ASSERT_GE (spawned, 2);
    EXPECT_EQ (gThings[1].type, ENEMY);
    EXPECT_EQ (gThings[1].state, 1);
    EXPECT_EQ (gThings[1].act, 30);
    EXPECT_EQ (gThings[spawned].type, OTHER);
    EXPECT_EQ (gThings[spawned].state, 0);
    EXPECT_EQ (gThings[spawned].hitPoints, 5.0f);
    EXPECT_EQ (gThings[spawned].act, 40);
    std::vector<std::string> expected = {"explosion 1 2"};
    EXPECT_EQ (engineEvents (), expected);
}

TEST_F (ThingDeath, aRowThatKillsOrDestroysTheDyingThingDoesNotReenterIt)
{
    gTacts[ENEMY].deathExplosion = 2;
    gTacts[ENEMY].destroyExplosion = 5;
    // Row 12 plays sample 3, then kills every ENEMY (row 13) and destroys group 7 (row 14).
    giveSample (3);
    gScriptEntries[12].command = SCRIPT_SOUND;
    gScriptEntries[12].args[0] = 3;
    gScriptEntries[12].args[1] = 128;
    gScriptEntries[12].next = SCRIPT_NEXT_ROW;
    gScriptEntries[13].command = SCRIPT_KILL_TYPE;
    gScriptEntries[13].args[0] = ENEMY;
    gScriptEntries[13].next = SCRIPT_NEXT_ROW;
    gScriptEntries[14].command = SCRIPT_END_GROUP;
    gScriptEntries[14].args[0] = 7;
    gScriptEntries[14].args[1] = 1;
    Thing &dying = placeThing (5, ENEMY);
    dying.deathEvent = 12;
    dying.group = 7;

    killThing (5);

    std::vector<std::string> expected = {"sound 3 128", "explosion 5 2"};
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (gThings[5].state, -1);

    // With a death act the thing lives on dying: the destroy the row asked
    // for is part of the kill, and does nothing.
    gTacts[ENEMY].deathAct = 30;
    gActs[30].length = 8;
    engineEvents ().clear ();
    clearSoundCooldowns ();
    placeThing (5, ENEMY).deathEvent = 12;
    gThings[5].group = 7;

    killThing (5);

    expected = {"sound 3 128", "explosion 5 2"};
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (gThings[5].state, 1);
    EXPECT_EQ (gThings[5].act, 30);
    EXPECT_EQ (gThingBusy[5], 0);
}

// A tree: 1 is the root (a birth link), 2 and 3 its children, 4 a child of
// 2, 6 chained to 1 and 3, 7 ends a chain at 4. 2 has link records, 4 has
// none, so 8 (parent 4) stays; 9 has no tie to the tree.
TEST_F (ThingDeath, destroyTakesWholeLinkTreesInSlotOrder)
{
    gTacts[ENEMY].destroyExplosion = 5;
    gTacts[CHILD].destroyExplosion = 6;
    Thing &root = placeThing (1, ENEMY);
    root.birthLink = 1;
    Thing &two = placeThing (2, CHILD);
    two.parent = 1;
    two.linkDef = 1;
    placeThing (3, CHILD).parent = 1;
    Thing &four = placeThing (4, CHILD);
    four.parent = 2;
    Thing &six = placeThing (6, CHILD);
    six.chainEnd = 3;
    six.chainEnd2 = 1;
    placeThing (7, CHILD).chainEnd2 = 4;
    placeThing (8, CHILD).parent = 4;
    placeThing (9, CHILD);
    placeThing (10, CHILD).parent = 3;   // 3 has no link records either

    destroyThing (1);

    std::vector<std::string> expected = {
        "explosion 1 5", "explosion 2 6", "explosion 4 6", "explosion 3 6", "explosion 6 6",
    };
    EXPECT_EQ (engineEvents (), expected);
    for (int slot : {1, 2, 3, 4, 6})
        EXPECT_EQ (gThings[slot].state, -1) << slot;
    for (int slot : {7, 8, 9, 10})
        EXPECT_EQ (gThings[slot].state, 0) << slot;
}

TEST_F (ThingDeath, destroyOfAThingWithoutLinkRecordsLeavesItsLinkedThings)
{
    placeThing (1, ENEMY);
    placeThing (2, CHILD).parent = 1;
    destroyThing (1);
    EXPECT_EQ (gThings[2].state, 0);
}

TEST_F (ThingDeath, linkTreesThatNameEachOtherAndLongChainsEnd)
{
    // 1 and 2 are each other's parent.
    placeThing (1, ENEMY).birthLink = 1;
    Thing &two = placeThing (2, ENEMY);
    two.linkDef = 1;
    two.parent = 1;
    gThings[1].parent = 2;
    destroyThing (1);
    EXPECT_EQ (gThings[1].state, -1);
    EXPECT_EQ (gThings[2].state, -1);

    // A ring through every ordinary slot: each is the parent of the next,
    // and the last the parent of the first.
    const int last = FIRST_RESERVED_THING - 1;
    for (int slot = 1; slot <= last; slot++)
    {
        Thing &thing = placeThing (slot, ENEMY);
        thing.linkDef = 1;
        thing.parent = slot == 1 ? last : slot - 1;
    }
    destroyThing (last);
    for (int slot = 1; slot <= last; slot++)
        ASSERT_EQ (gThings[slot].state, -1) << slot;
}

class ParentAndChild : public ThingDeath
{
protected:
    // Parent in slot 10 (birth link 2), child in slot 11; both explode and
    // play a sound when they die.
    void makePair (int parentDiesWithChild, int childLinkRole)
    {
        gLinkDefs[2].parentDiesWithChild = parentDiesWithChild;
        gTdefs[CHILD].linkRole = childLinkRole;
        gTacts[ENEMY].deathExplosion = 2;
        gTacts[ENEMY].destroyExplosion = 5;
        gTacts[ENEMY].deathSound = 17;
        gTacts[CHILD].deathExplosion = 3;
        gTacts[CHILD].destroyExplosion = 6;
        gTacts[CHILD].deathSound = 18;
        giveSample (17);
        giveSample (18);
        placeThing (10, ENEMY).birthLink = 2;
        Thing &child = placeThing (11, CHILD);
        child.parent = 10;
        child.linkDef = 2;
    }
};

TEST_F (ParentAndChild, killingTheChildKillsTheParentWhichDoesNotKillTheChildAgain)
{
    makePair (1, 2);

    killThing (11);

    std::vector<std::string> expected = {
        "sound 18 128", "explosion 11 3",
        "sound 17 128", "explosion 10 2",
    };
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (gThings[10].state, -1);
    EXPECT_EQ (gThings[11].state, -1);
    EXPECT_EQ (gThings[10].hitPoints, -999.0f);
    EXPECT_EQ (gThings[11].hitPoints, -999.0f);
    EXPECT_EQ (gThingBusy[10] + gThingBusy[11], 0);
}

TEST_F (ParentAndChild, killingTheParentKillsTheChildWhichDoesNotKillTheParentAgain)
{
    makePair (1, 2);

    killThing (10);

    // The child's sound is silenced before its kill; the parent's was heard.
    std::vector<std::string> expected = {
        "sound 17 128", "explosion 10 2", "explosion 11 3",
    };
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (gSoundCooldowns[18], 1);
    EXPECT_EQ (gThings[10].state, -1);
    EXPECT_EQ (gThings[11].state, -1);
    EXPECT_EQ (gThings[11].parent, -1);   // the parent had no death act
}

TEST_F (ParentAndChild, mutualKillsWithDeathActsEndWithEachEffectOnce)
{
    for (int first : {10, 11})
    {
        SCOPED_TRACE (first);
        engineEvents ().clear ();
        clearSoundCooldowns ();
        makePair (1, 0);
        gTacts[ENEMY].deathAct = 30;
        gTacts[CHILD].deathAct = 30;
        gActs[30].length = 8;

        killThing (first);

        EXPECT_EQ (countEvents ("explosion 10 2"), 1);
        EXPECT_EQ (countEvents ("explosion 11 3"), 1);
        EXPECT_LE (countEvents ("explosion 11 6"), 1);
        EXPECT_EQ (countEvents ("explosion 10 5"), 0);
        EXPECT_EQ (gThings[10].state, 1);
        EXPECT_EQ (gThings[10].hitPoints, -999.0f);
        EXPECT_EQ (gThings[11].hitPoints, -999.0f);
    }
}

TEST_F (ParentAndChild, aChildOfLinkRoleZeroIsKilledThenDestroyedSilently)
{
    makePair (0, 0);
    gTacts[CHILD].deathAct = 30;
    gTacts[ENEMY].deathAct = 30;
    gActs[30].length = 8;

    killThing (10);

    std::vector<std::string> expected = {
        "sound 17 128", "explosion 10 2", "explosion 11 3", "explosion 11 6",
    };
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (gThings[10].state, 1);
    EXPECT_EQ (gThings[11].state, -1);
    EXPECT_EQ (gThings[11].parent, 10);   // a parent with a death act keeps its children's reference
}

TEST_F (ParentAndChild, theChildrenThatGoDependOnLinkModeStateAndRole)
{
    makePair (0, 2);
    gTdefs[OTHER].linkRole = 0;
    gTacts[OTHER].deathAct = 30;
    gTacts[OTHER].deathExplosion = 4;
    gTacts[OTHER].destroyExplosion = 7;
    gTacts[CHILD].deathAct = 30;
    gActs[30].length = 8;
    struct Case
    {
        int slot;
        int type;
        int linkMode;
        int state;
        int expectedState;
        int expectedParent;
    };
    const Case cases[] = {
        {11, CHILD, 0, 0, 1, -1},    // role 2: killed, plays its death act
        {12, CHILD, 1, 0, 0, 10},    // link modes 1, 10 and -1 fly on
        {13, CHILD, 10, 0, 0, 10},
        {14, CHILD, -1, 0, 0, 10},
        {15, OTHER, 0, 1, -1, -1},   // already dying, role 0: destroyed
        {16, CHILD, 0, 1, 1, -1},    // already dying, role 2: left dying
        {17, OTHER, 3, 0, -1, -1},   // role 0 with a death act: killed, then destroyed
        {18, OTHER, 0, -1, -1, 10},  // free: left alone
    };
    for (const Case &c : cases)
    {
        Thing &thing = placeThing (c.slot, c.type);
        thing.parent = 10;
        thing.linkMode = c.linkMode;
        thing.state = c.state;
    }

    killThing (10);

    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.slot);
        EXPECT_EQ (gThings[c.slot].state, c.expectedState);
        EXPECT_EQ (gThings[c.slot].parent, c.expectedParent);
    }
    std::vector<std::string> expected = {
        "sound 17 128", "explosion 10 2",
        "explosion 11 3",
        "explosion 15 7",
        "explosion 17 4", "explosion 17 7",
    };
    EXPECT_EQ (engineEvents (), expected);
}

TEST_F (ParentAndChild, theParentDiesWithTheChildOnlyWhenItsBirthLinkSaysSo)
{
    struct Case
    {
        int parentDiesWithChild;
        int birthLink;
        int parentState;
        int parentKilled;
    };
    const Case cases[] = {
        {1, 2, 0, 1}, {1, 2, 3, 1}, {0, 2, 0, 0}, {2, 2, 0, 0},
        {1, 2, 1, 0},       // already dying
        {1, 0, 0, 0},       // no birth link
        {1, 300, 0, 0},     // a link record outside the table
        {1, -5, 0, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.birthLink * 10 + c.parentDiesWithChild);
        engineEvents ().clear ();
        makePair (c.parentDiesWithChild, 2);
        gThings[10].birthLink = c.birthLink;
        gThings[10].state = c.parentState;
        killThing (11);
        EXPECT_EQ (countEvents ("explosion 10 2"), c.parentKilled);
    }
    // A parent reference outside the table is passed over.
    engineEvents ().clear ();
    clearSoundCooldowns ();
    placeThing (11, CHILD).parent = 5000;
    killThing (11);
    std::vector<std::string> expected = {"sound 18 128", "explosion 11 3"};
    EXPECT_EQ (engineEvents (), expected);
}

// ---- Kills and destroys asked for while the thing's own code runs ----

// What the shooter's own shot does to it, one letter a request: k kill,
// d destroy, f set free by an act (command 5 with state -1), o kill
// another thing (slot 3).
std::string gShotRequests;
int gShooterStateWhileFiring;
int gOtherStateWhileFiring;

void shotThatEndsItsShooter (int slot)
{
    for (char request : gShotRequests)
        if (request == 'k')
            killThing (slot);
        else if (request == 'd')
            destroyThing (slot);
        else if (request == 'f')
            startAct (slot, 41);
        else if (request == 'o')
            killThing (3);
    gShooterStateWhileFiring = gThings[slot].state;
    gOtherStateWhileFiring = gThings[3].state;
}

class HeldEnding : public ThingDeath
{
protected:
    // A shooter in slot 2 whose shot is due this tick; it dies into act 30
    // with death move 7 when it has a death act.
    Thing &makeShooter (int deathAct)
    {
        gTacts[ENEMY].deathAct = deathAct;
        gTacts[ENEMY].deathMove = deathAct ? 7 : 0;
        soundingMove (7);
        clearSoundCooldowns ();
        gTacts[ENEMY].deathExplosion = 2;
        gTacts[ENEMY].destroyExplosion = 5;
        gActs[30].length = 8;
        gActs[30].frame = 30;
        heldAct (41).command = ACT_STATE;
        gActs[41].param1 = -1;
        Thing &shooter = placeThing (2, ENEMY);
        shooter.fireDelay = 1;
        shooter.shot = 8;
        soundingShot (8);
        clearSoundCooldowns ();
        gOnSamplePlayed = [] (int sample) {
            if (sample == SHOT_SAMPLE)
                shotThatEndsItsShooter (2);
        };
        return shooter;
    }
};

TEST_F (HeldEnding, aKillOrDestroyByTheShootersOwnShotIsCarriedOutOnceTheShotReturns)
{
    struct Case
    {
        const char *requests;
        int deathAct;
        int expectedState;
        std::vector<std::string> expectedEvents;
    };
    const Case cases[] = {
        {"k", 0, -1, {"sound 40 128", "explosion 2 2"}},
        {"k", 30, 1, {"sound 40 128", "explosion 2 2", "sound 7 128"}},
        {"kk", 30, 1, {"sound 40 128", "explosion 2 2", "sound 7 128"}},
        {"kd", 30, -1, {"sound 40 128", "explosion 2 2", "sound 7 128", "explosion 2 5"}},
        {"kd", 0, -1, {"sound 40 128", "explosion 2 2"}},
        {"dk", 30, -1, {"sound 40 128", "explosion 2 5"}},
        {"dd", 30, -1, {"sound 40 128", "explosion 2 5"}},
        // freed by its own act meanwhile: nothing is left to kill
        {"kf", 30, -1, {"sound 40 128"}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::string (c.requests) + " death act " + std::to_string (c.deathAct));
        engineEvents ().clear ();
        Thing &shooter = makeShooter (c.deathAct);
        gShotRequests = c.requests;
        gShooterStateWhileFiring = -2;

        updateThingTimers (2);

        EXPECT_EQ (gShooterStateWhileFiring, c.requests[1] == 'f' ? -1 : 0);
        EXPECT_EQ (shooter.state, c.expectedState);
        EXPECT_EQ (engineEvents (), c.expectedEvents);
        EXPECT_EQ (gThingBusy[2], 0);
        if (c.expectedState == 1)
        {
            EXPECT_EQ (shooter.act, 30);
            EXPECT_EQ (shooter.hitPoints, -999.0f);
        }
    }
}

// Only the shooter's own ending waits: another thing its shot kills dies at
// once, inside the shot.
TEST_F (HeldEnding, aShotThatKillsAnotherThingKillsItAtOnce)
{
    makeShooter (0);
    placeThing (3, OTHER);
    gShotRequests = "o";
    gOtherStateWhileFiring = -2;

    updateThingTimers (2);

    EXPECT_EQ (gOtherStateWhileFiring, -1);
    std::vector<std::string> expected = {"sound 40 128"};
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (gThings[3].hitPoints, -999.0f);
    EXPECT_EQ (gThings[2].state, 0);
}

// The firing act the shot starts ends in command 777: the shooter is killed
// after the shot, with its death act and effects once.
TEST_F (HeldEnding, aFiringActEndingInCommand777KillsItsShooterAfterTheShot)
{
    Thing &shooter = makeShooter (30);
    heldAct (40).command = ACT_END;
    gTacts[ENEMY].firingAct = 40;
    gOnSamplePlayed = [] (int sample) {
        if (sample == SHOT_SAMPLE)
            gShooterStateWhileFiring = gThings[2].state;
    };

    updateThingTimers (2);

    EXPECT_EQ (gShooterStateWhileFiring, STATE_FIRING);
    std::vector<std::string> expected = {"sound 40 128", "explosion 2 2", "sound 7 128"};
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (shooter.state, 1);
    EXPECT_EQ (shooter.act, 30);
    EXPECT_EQ (gThingBusy[2], 0);
}

// A child's own shot kills its parent: the child's kill waits for the shot,
// and a child the parent's type does not keep is then destroyed as well.
TEST_F (ParentAndChild, aChildWhoseShotKillsItsParentGoesWithItOnceTheShotReturns)
{
    struct Case
    {
        int parentDeathAct;
        int childLinkRole;
        int expectedParentState;
        int expectedChildState;
        std::vector<std::string> expectedEvents;
    };
    const Case cases[] = {
        {30, 0, 1, -1,
         {"sound 40 128", "sound 17 128", "explosion 10 2", "explosion 11 3",
          "explosion 11 6"}},
        {0, 0, -1, -1,
         {"sound 40 128", "sound 17 128", "explosion 10 2", "explosion 11 3",
          "explosion 11 6"}},
        // role 2 keeps its death act
        {30, 2, 1, 1, {"sound 40 128", "sound 17 128", "explosion 10 2", "explosion 11 3"}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.parentDeathAct) + " role " + std::to_string (c.childLinkRole));
        engineEvents ().clear ();
        clearSoundCooldowns ();
        makePair (0, c.childLinkRole);
        gTacts[ENEMY].deathAct = c.parentDeathAct;
        gTacts[CHILD].deathAct = 30;
        gActs[30].length = 8;
        Thing &child = gThings[11];
        child.fireDelay = 1;
        child.shot = 8;
        soundingShot (8);
        gOnSamplePlayed = [] (int sample) {
            if (sample == SHOT_SAMPLE)
                killThing (10);
        };

        updateThingTimers (11);

        EXPECT_EQ (gThings[10].state, c.expectedParentState);
        EXPECT_EQ (child.state, c.expectedChildState);
        EXPECT_EQ (child.hitPoints, -999.0f);
        EXPECT_EQ (engineEvents (), c.expectedEvents);
        EXPECT_EQ (gThingBusy[10] + gThingBusy[11], 0);
    }
}

// Destroys asked for during a kill's own steps do nothing: the thing still
// dies into its death act and its destroy explosion never fires (the death
// row's case is tested with the rows above).
TEST_F (ParentAndChild, aDestroyThatTheKillsStepsBringAboutDoesNothing)
{
    // The cascade: the parent is chained to its child, whose destroy (role 0,
    // with a death act) would take the parent too.
    makePair (0, 0);
    gTacts[ENEMY].deathAct = 30;
    gActs[30].length = 8;
    gTacts[CHILD].deathAct = 30;
    gThings[10].chainEnd = 11;
    killThing (10);
    std::vector<std::string> expected = {"sound 17 128", "explosion 10 2", "explosion 11 3", "explosion 11 6"};
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (gThings[10].state, 1);
    EXPECT_EQ (gThings[10].act, 30);
    EXPECT_EQ (gThings[11].state, -1);
    EXPECT_EQ (gThingBusy[10] + gThingBusy[11], 0);
}

// The kill's last step starts the death act and the death move; a destroy
// that they ask for (command 777, group command 992 or 998) follows the kill.
TEST_F (ThingDeath, aDestroyByTheDeathActOrDeathMoveFollowsTheKill)
{
    enum MoveCommand { NONE = 0, DESTROY_992 = 992, END_998 = 998, KILL_994 = 994 };
    struct Case
    {
        const char *name;
        int actCommand;
        MoveCommand moveCommand;
        int expectedState;
        std::vector<std::string> expectedEvents;
    };
    const Case cases[] = {
        {"act 777", ACT_END, NONE, -1, {"explosion 5 2", "sound 7 128", "explosion 5 5"}},
        {"move 992", 0, DESTROY_992, -1, {"explosion 5 2", "sound 7 128", "explosion 5 5"}},
        {"move 998", 0, END_998, -1, {"explosion 5 2", "sound 7 128", "explosion 5 5"}},
        {"act 777 and move 992", ACT_END, DESTROY_992, -1,
         {"explosion 5 2", "sound 7 128", "explosion 5 5"}},
        // 994 kills only a thing that is neither dying nor free
        {"move 994", 0, KILL_994, 1, {"explosion 5 2", "sound 7 128"}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.name);
        engineEvents ().clear ();
        gTacts[ENEMY].deathAct = 30;
        gTacts[ENEMY].deathMove = 7;
        gTacts[ENEMY].deathExplosion = 2;
        gTacts[ENEMY].destroyExplosion = 5;
        heldAct (30).command = (int16_t) c.actCommand;
        soundingMove (7).groupCommand = c.moveCommand;
        clearSoundCooldowns ();
        Thing &thing = placeThing (5, ENEMY);
        fastenCircle (5, 9, 10);

        killThing (5);

        EXPECT_EQ (thing.state, c.expectedState);
        EXPECT_EQ (engineEvents (), c.expectedEvents);
        EXPECT_EQ (thing.hitPoints, -999.0f);
        EXPECT_EQ (gCircles[9].timer, -1);
        EXPECT_EQ (gThingBusy[5], 0);
    }
}

// The sample enemies from the packed sample archive: the popcorn craft
// enters, is killed, plays its explosion act and frees its slot.
TEST_F (ThingDeath, aSampleCraftKilledInFlightExplodesAndFreesItsSlot)
{
    loadSampleDefinitions ();
    giveSample (17);
    int slot = allocThing ();
    ASSERT_EQ (slot, 1);
    createThing (slot, 120.0f, 40.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0, ENEMY, 0, gTdefs[ENEMY].defaultAct, 2);
    Thing &craft = gThings[slot];
    ASSERT_EQ (craft.act, 43);
    gPlayerX = 120.0f;
    // 16 ticks of entrance, 6 of the first idle act; the entrance's move 2
    // flies it down at 1.5 a tick.
    for (int step = 0; step < 22; step++)
        updateThings ();
    ASSERT_EQ (craft.state, 0);
    EXPECT_EQ (craft.act, 41);
    EXPECT_EQ (craft.y, 73.0f);
    engineEvents ().clear ();
    markingShrapnel (2);   // in place of the sample's record 2, to show where it is thrown

    killThing (slot);

    // The centre is (120 + hw, 73 + hh); the pan is int ((120 + hw - 120) x 0.25 + 128).
    int hw = craft.halfWidth;
    int hh = craft.halfHeight;
    std::vector<std::string> expected = {
        "sound 17 " + std::to_string ((int) (hw * 0.25 + 128)),
    };
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (shrapnelThrown (), std::vector<std::string> { "shrapnel " + join ({ 120 + hw, 73 + hh, 0, 2 }) });
    EXPECT_EQ (craft.state, 1);
    EXPECT_EQ (craft.act, 30);
    // Explosion record 2: three explosion things in act 30 within its 12 x 12
    // area from the craft's corner.
    for (int burst = 2; burst <= 4; burst++)
    {
        const Thing &thing = gThings[burst];
        EXPECT_EQ (thing.state, 0) << burst;
        EXPECT_EQ (thing.type, 80) << burst;
        EXPECT_EQ (thing.act, 30) << burst;
        EXPECT_TRUE (thing.x >= 120.0f && thing.x < 132.0f) << burst;
        EXPECT_TRUE (thing.y >= 62.0f && thing.y < 74.0f) << burst;
    }
    EXPECT_EQ (gThings[5].state, -1);

    // Four frames of four ticks, the last with next act 0.
    for (int step = 1; step < 16; step++)
    {
        updateThings ();
        ASSERT_EQ (craft.state, 1) << step;
    }
    updateThings ();
    EXPECT_EQ (craft.state, -1);
    EXPECT_EQ (allocThing (), slot);
    for (int burst = 2; burst <= 4; burst++)
        EXPECT_EQ (gThings[burst].state, -1) << burst;
}

}
