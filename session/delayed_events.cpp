#include "session/delayed_events.h"

#include "common/definitions.h"
#include "common/delayed_events.h"
#include "common/game_modes.h"
#include "common/script.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/thing_alloc.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/saturate.h"
#include "session/stage_calls.h"

namespace {

// A delayed record centres its burst for either offset code.
int centredOffset (int code)
{
    return code == EXP_OFFSET_CENTRED || code == EXP_OFFSET_IN_HIT_BOX;
}

// The act the record's thing type starts with; all zero for a type or act
// outside its table. A spawn act of 0 reads the table's first record.
Act spawnActOf (const ExpDef &def)
{
    if (def.thingType < 0 || def.thingType >= MAX_TDEFS)
        return Act {};
    int act = gTacts[def.thingType].spawnAct;
    if (act != 0 && !actInRange (act))
        return Act {};
    return gActs[act];
}

void fireExplosion (const DelayedEvent &event)
{
    int record = event.row - EVENT_EXPLOSION_ROW;
    if (!expDefInRange (record))
        return;
    if (event.owner == EVENT_NO_OWNER)
    {
        gStageCalls.spawnExplosionThings (event.x, event.y, event.z, record, 0);
        return;
    }
    if (!thingSlotInRange (event.owner))
        return;
    const Thing &owner = gThings[event.owner];
    if (owner.state == STATE_FREE)
        return;

    const ExpDef &def = gExpDefs[record];
    Act act = spawnActOf (def);
    float x = centredOffset (def.offsetX)
                  ? owner.x + owner.halfWidth - def.areaWidth / 2 - (act.halfWidth + act.offsetX)
                  : owner.x + def.offsetX;
    float y = centredOffset (def.offsetY)
                  ? owner.y + owner.halfHeight - (act.offsetY + act.halfHeight) - def.areaHeight / 2
                  : owner.y + def.offsetY;
    float z = owner.z + def.offsetZ;
    gStageCalls.spawnExplosionThings (saturateToInt (x), saturateToInt (y), saturateToInt (z), record,
                                      event.owner);
}

// One copy of a repeated wave: a single thing, whatever the row's copy count.
void fireWaveCopy (int row)
{
    if (row < 0 || row >= MAX_SCRIPT_ROWS)
        return;
    ScriptEntry &entry = gScriptEntries[row];
    int32_t count = entry.args[SCRIPT_COUNT];
    entry.args[SCRIPT_COUNT] = 0;
    int slot = gStageCalls.spawnScriptThing (row);
    if (gGameMode == GAME_MODE_MASSACRE && entry.args[SCRIPT_Z] == 0 && slot > 0 && thingSlotInRange (slot))
    {
        Thing &thing = gThings[slot];
        if (tdefOfThing (thing).bossClass != 0)
        {
            thing.hitPoints = thing.hitPoints * 1.3;
            thing.maxHitPoints = thing.maxHitPoints * 1.3;
        }
        else
        {
            int copy = gStageCalls.spawnScriptThing (row);
            if (copy > 0 && thingSlotInRange (copy))
            {
                gThings[copy].dy = gThings[copy].dy * 1.125;
                gThings[copy].deathEvent = 0;
            }
        }
    }
    entry.args[SCRIPT_COUNT] = count;
}

}

void updateEvents ()
{
    if (gInterlude > 0)
        return;
    // Entries queued by an event's row count down in this pass when they lie after it.
    for (int index = 0; index < MAX_DELAYED_EVENTS; index++)
    {
        DelayedEvent &event = gDelayedEvents[index];
        if (event.delay == EVENT_FREE)
            continue;
        event.delay--;
        if (event.delay > 0)
            continue;

        int wave = event.row < EVENT_EXPLOSION_ROW && event.owner == EVENT_REPEATED_WAVE;
        // A wave held back: due again next step, when its delay of -1 frees
        // it if spawning is still paused. The rest of the queue waits too.
        if (wave && gSpawnPaused == 1)
            return;
        // Taken while it fires (a retried wave's delay is already -1), so
        // nothing its row or spawn queues lands in it and is overwritten.
        event.delay = 0;
        if (event.row >= EVENT_EXPLOSION_ROW)
            fireExplosion (event);
        else if (wave)
        {
            fireWaveCopy (event.row);
            event.owner = 0;
        }
        else
            gStageCalls.runScriptRow (event.row);
        event.delay = EVENT_FREE;
    }
}
