// Removing things from the table: destruction (quiet) and death (with its
// row, sound, circles, explosions, shrapnel and the fate of linked things).
#include "engine/things.h"

#include "common/definitions.h"
#include "common/player.h"
#include "common/script.h"
#include "engine/pending_engine.h"
#include "services/saturate.h"
#include "services/sound.h"

constexpr float KILLED_HIT_POINTS = -999.0f;

constexpr int SCRIPT_SPAWN = 1;
constexpr int SCRIPT_GROUP_COMMAND = 41;
constexpr int AT_DYING_THING = 999;   // a spawn row's x that means "at the thing's centre"

constexpr int LINK_MODE_FREE = 1;      // link modes whose children outlive the parent
constexpr int LINK_MODE_DETACHED = 10;
constexpr int LINK_MODE_NONE = -1;
constexpr int LINK_ROLE_DIES_WITH_PARENT = 0;

namespace {

int thingSlotInRange (int slot)
{
    return slot >= 0 && slot < MAX_THINGS;
}

int panOf (const Thing &thing)
{
    return clampToByte (saturateToInt ((thing.x + thing.halfWidth - gPlayerX) * 0.25 + 128));
}

int parentDiesWithChild (int parent)
{
    int link = gThings[parent].birthLink;
    if (link < 1 || link >= MAX_LINK_DEFS)
        return 0;
    return gLinkDefs[link].parentDiesWithChild == 1;
}

void runDeathRow (int slot)
{
    Thing &thing = gThings[slot];
    int row = thing.deathEvent;
    if (row < 1 || row >= MAX_SCRIPT_ROWS)
        return;
    ScriptEntry &entry = gScriptEntries[row];
    if (entry.command == SCRIPT_GROUP_COMMAND && entry.args[0] == thing.group)
    {
        // Out of its group while the row counts the group's members.
        thing.state = STATE_FREE;
        runScriptRow (row);
        thing.state = STATE_NORMAL;
    }
    else if (entry.command == SCRIPT_SPAWN && entry.args[1] == AT_DYING_THING)
    {
        entry.args[1] = saturateToInt (thing.x + thing.halfWidth);
        entry.args[2] = saturateToInt (thing.y + thing.halfHeight);
        entry.args[3] = saturateToInt (thing.z);
        runScriptRow (row);
        // Only x is put back: y and z keep the last death's centre.
        entry.args[1] = AT_DYING_THING;
    }
    else
        runScriptRow (row);
}

// Children of a dying parent go with it, unless their link mode lets them
// fly on; those the parent's type does not keep are destroyed at once.
void killChildren (int slot)
{
    int parentHasDeathAct = tactOfThing (gThings[slot]).deathAct != 0;
    for (int child = 0; child < MAX_THINGS; child++)
    {
        Thing &thing = gThings[child];
        if (thing.state == STATE_FREE || thing.parent != slot)
            continue;
        if (thing.linkMode == LINK_MODE_FREE || thing.linkMode == LINK_MODE_DETACHED
            || thing.linkMode == LINK_MODE_NONE)
            continue;
        if (!parentHasDeathAct)
            thing.parent = -1;
        int diesWithParent = tdefOfThing (thing).linkRole == LINK_ROLE_DIES_WITH_PARENT;
        if (thing.state == STATE_DYING)
        {
            if (diesWithParent)
                destroyThing (child);
            continue;
        }
        int sound = tactOfThing (thing).deathSound;
        if (sampleSlotInRange (sound))
            gSoundCooldowns[sound] = 1;
        killThing (child);
        if (thing.state == STATE_DYING && diesWithParent)
            destroyThing (child);
    }
}

void startDeathAct (int slot)
{
    Thing &thing = gThings[slot];
    const Tdef &tdef = tdefOfThing (thing);
    const Tact &tact = tactOfThing (thing);
    thing.state = STATE_DYING;
    thing.fireDelay = NEVER;
    thing.moveTimeLimit = NEVER;
    if (tdef.fallsWhenDying == 1)
        thing.dy = gScrollSpeed;
    if (tdef.keepShadowWhenDying == 0)
        thing.shadowLayer = -1;
    startAct (slot, tact.deathAct);
    if (tact.deathMove != 0)
        startMove (slot, tact.deathMove);
}

}

int markThingBusy (int slot)
{
    int previousMark = gThingBusy[slot];
    if (previousMark == 0)
        gThingBusy[slot] = THING_BUSY;
    return previousMark;
}

// An inner release leaves the mark as it is, with any destroy held on it; the
// outermost one clears it and then carries out that destroy.
void restoreThingBusy (int slot, int previousMark)
{
    if (previousMark != 0)
        return;
    int destroyPending = gThingBusy[slot] == THING_DESTROY_PENDING;
    gThingBusy[slot] = 0;
    if (destroyPending)
        destroyThing (slot);
}

void releaseThingCircles (int slot)
{
    Thing &thing = gThings[slot];
    for (int i = 0; i < THING_CIRCLE_SLOTS; i++)
    {
        int circle = thing.circles[i];
        if (circle == -1)
            continue;
        if (circle >= 0 && circle < MAX_CIRCLES)
            gCircles[circle].timer = -1;
        thing.circles[i] = -1;
    }
}

// The busy mark ends cycles in link trees and bounds the recursion: every
// level of it holds a different slot. A destroy of a thing whose own code is
// running (its kill, its death act, its shot) waits until that code is done.
void destroyThing (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    Thing &thing = gThings[slot];
    if (thing.state == STATE_FREE)
        return;
    if (gThingBusy[slot])
    {
        gThingBusy[slot] = THING_DESTROY_PENDING;
        return;
    }
    int previousMark = markThingBusy (slot);
    releaseThingCircles (slot);
    if (gBossThing == slot)
        gBossThing = -1;
    int explosion = tactOfThing (thing).destroyExplosion;
    if (explosion > 0)
        triggerExplosion (slot, explosion);
    if (thing.birthLink > 0 || thing.damageLink > 0 || thing.linkDef > 0)
        for (int other = 0; other < MAX_THINGS; other++)
        {
            const Thing &linked = gThings[other];
            if (other != slot
                && (linked.parent == slot || linked.chainEnd == slot || linked.chainEnd2 == slot))
                destroyThing (other);
        }
    gThingsChanged = 1;
    thing.state = STATE_FREE;
    restoreThingBusy (slot, previousMark);
}

void killThing (int slot)
{
    if (!thingSlotInRange (slot) || gThingBusy[slot])
        return;
    Thing &thing = gThings[slot];
    int previousMark = markThingBusy (slot);

    applyCancelModeKill (slot);
    if (gBossThing == slot)
        gBossThing = -1;
    if (thing.group != 0)
    {
        int highWater = gThingHighWater < MAX_THINGS ? gThingHighWater : MAX_THINGS;
        for (int other = 0; other < highWater; other++)
            if (gThings[other].targetThing == slot)
                gThings[other].moveTimeLimit = NEVER;
    }
    if (thing.deathEvent != 0)
        runDeathRow (slot);
    releaseThingCircles (slot);

    const Tact &tact = tactOfThing (thing);
    if (tact.deathSound > 0 && sampleSlotInRange (tact.deathSound))
        playSound (tact.deathSound, panOf (thing));
    if (tact.deathCircle > 0)
        attachCircles (slot, tact.deathCircle);
    if (tact.deathExplosion > 0)
        triggerExplosion (slot, tact.deathExplosion);
    if (tact.deathExplosion2 > 0)
        triggerExplosion (slot, tact.deathExplosion2);
    if (tact.deathShrapnel > 0)
        spawnShrapnel (saturateToInt (thing.x + thing.halfWidth), saturateToInt (thing.y + thing.halfHeight),
                       saturateToInt (thing.z), tact.deathShrapnel, slot);

    int parent = thing.parent;
    if (parent != -1 && thingSlotInRange (parent) && parentDiesWithChild (parent)
        && gThings[parent].state != STATE_DYING && gThings[parent].state != STATE_FREE)
        killThing (parent);
    if (thing.birthLink != 0 || thing.damageLink != 0)
        killChildren (slot);

    thing.hitPoints = KILLED_HIT_POINTS;
    if (tact.deathAct == 0)
    {
        // The death circle goes with the slot, not to the slot's next thing.
        releaseThingCircles (slot);
        thing.state = STATE_FREE;
    }
    else
    {
        // Still marked: a spawn of the death act's move cannot evict the
        // dying thing, and an act command 777 in it ends the thing only once
        // the kill is done.
        startDeathAct (slot);
    }
    gThingsChanged = 1;
    restoreThingBusy (slot, previousMark);
}

void killThingIfAlive (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    int state = gThings[slot].state;
    if (state == STATE_DYING || state == STATE_FREE)
        return;
    killThing (slot);
}
