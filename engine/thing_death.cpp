// Removing things from the table: destruction (quiet) and death (with its
// row, sound, circles, explosions, shrapnel and the fate of linked things).
#include "engine/thing_death.h"

#include "common/definitions.h"
#include "common/player.h"
#include "common/script.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/explosions.h"
#include "engine/moves.h"
#include "engine/scoring.h"
#include "engine/shrapnel.h"
#include "engine/thing_alloc.h"
#include "engine/thing_circles.h"
#include "engine/thing_update.h"
#include "services/saturate.h"
#include "services/sound.h"
#include "session/level_script.h"

constexpr float KILLED_HIT_POINTS = -999.0f;


namespace {

int busyKind (int slot)
{
    return gThingBusy[slot] & THING_BUSY_KIND;
}

// What was held on a slot whose own call has returned: the kill first, then
// the destroy (a kill asked for after a destroy was never held).
void carryOutHeld (int slot, int held)
{
    // A thing that left the table meanwhile has nothing left to kill.
    if ((held & THING_HELD_KILL) && gThings[slot].state != STATE_FREE)
        killThing (slot);
    if (held & THING_HELD_DESTROY)
        destroyThing (slot);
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
    return gLinkDefs[link].parentDiesWithChild == PARENT_DIES_WITH_CHILD;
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
        noteThingSlotFreed (slot);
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
        // A child busy in its own call dies later: its destroy waits behind
        // the held kill, so it does not stay dying for good.
        if (diesWithParent && (thing.state == STATE_DYING || (gThingBusy[child] & THING_HELD_KILL)))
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
    if (tdef.fallsWhenDying == FALLS_WHEN_DYING)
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
    if (previousMark == THING_IDLE)
        gThingBusy[slot] = THING_OWN_CALL;
    return previousMark;
}

// An inner release leaves the mark as it is, with what is held on it; the
// outermost one clears it and then carries out what was held.
void restoreThingBusy (int slot, int previousMark)
{
    if (previousMark != THING_IDLE)
        return;
    int held = gThingBusy[slot];
    gThingBusy[slot] = THING_IDLE;
    carryOutHeld (slot, held);
}

void releaseThingCircles (int slot)
{
    Thing &thing = gThings[slot];
    for (int i = 0; i < THING_CIRCLE_SLOTS; i++)
    {
        int circle = thing.circles[i];
        if (circle == -1)
            continue;
        if (circleInRange (circle))
            gCircles[circle].timer = CIRCLE_TIMER_FREE;
        thing.circles[i] = -1;
    }
}

// The ending mark ends cycles in link trees and bounds the recursion: every
// level of it holds a different slot.
void destroyThing (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    Thing &thing = gThings[slot];
    if (thing.state == STATE_FREE)
        return;
    switch (busyKind (slot))
    {
    case THING_IDLE:
        break;
    case THING_OWN_CALL:
    case THING_LAST_STEP:
        gThingBusy[slot] |= THING_HELD_DESTROY;
        return;
    default:
        return;
    }
    gThingBusy[slot] = THING_ENDING;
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
    noteThingSlotFreed (slot);
    gThingBusy[slot] = THING_IDLE;
}

// A kill asked for during the thing's own call is held, so it is never lost;
// one asked for while its kill or destroy runs does nothing (the cascade, a
// parent, a child or the death row cannot start it again).
void killThing (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    int busy = busyKind (slot);
    if (busy == THING_OWN_CALL && !(gThingBusy[slot] & THING_HELD_DESTROY))
        gThingBusy[slot] |= THING_HELD_KILL;
    if (busy != THING_IDLE)
        return;
    Thing &thing = gThings[slot];
    gThingBusy[slot] = THING_ENDING;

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
        noteThingSlotFreed (slot);
    }
    else
    {
        // Still marked: a spawn of the death act's move cannot evict the
        // dying thing, and the destroy that the death act's command 777 or
        // the death move asks for follows once the kill is done.
        gThingBusy[slot] = THING_LAST_STEP;
        startDeathAct (slot);
    }
    gThingsChanged = 1;
    int held = gThingBusy[slot];
    gThingBusy[slot] = THING_IDLE;
    if (held & THING_HELD_DESTROY)
        destroyThing (slot);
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
