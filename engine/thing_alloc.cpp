// Finding slots for new things, with the eviction order of a full table, and
// the depth-sorted draw list of everything the frame shows.
#include "engine/thing_alloc.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "common/definitions.h"
#include "common/player.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/nesting_bound.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/saturate.h"

constexpr int FIRST_SEARCHED_THING = 1;   // slot 0 is never handed out

uint16_t gSearchHeld[MAX_THINGS];

namespace {

// Every slot of 1 to gFreeSlotsFrom - 1 holds a thing, while the engine run
// that set it lasts: the shot search's free pass starts there. The engine's
// code that frees a slot lowers it; outside a run anything may write the
// table, so a new run starts from slot 1.
int gFreeSlotsFrom = FIRST_SEARCHED_THING;
unsigned gFreeSlotsRun;
bool gFreeSlotsKnown;

enum EvictionPass
{
    PASS_FREE,
    PASS_SCORE_TAG,
    PASS_DECORATION,
    PASS_ENEMY_BULLET,
    PASS_PLAYER_SHOT,
    PASS_THIRD_ITEM,
    PASS_FIRST_ITEM,
    PASS_SECOND_ITEM,
    PASS_WEAK,
    PASS_DYING,
};

const EvictionPass THING_PASSES[] = {
    PASS_FREE, PASS_SCORE_TAG, PASS_DECORATION, PASS_ENEMY_BULLET, PASS_PLAYER_SHOT,
    PASS_THIRD_ITEM, PASS_FIRST_ITEM, PASS_SECOND_ITEM, PASS_WEAK, PASS_DYING,
};
const EvictionPass SHOT_PASSES[] = {
    PASS_FREE, PASS_SCORE_TAG, PASS_DECORATION, PASS_PLAYER_SHOT,
};

constexpr int THING_PASS_COUNT = sizeof THING_PASSES / sizeof THING_PASSES[0];
constexpr int SHOT_PASS_COUNT = sizeof SHOT_PASSES / sizeof SHOT_PASSES[0];

// The passes that read the definition take only things whose type is above
// 0; the words come through the record's own pointer.
const Tdef *definedTdefOf (const Thing &thing)
{
    return thing.type > 0 ? &tdefOfThing (thing) : nullptr;
}

bool isScoreTag (const Thing &thing)
{
    return thing.type == SCORE_TAG_TYPE && thing.creationParam < 0;
}

bool isDecoration (const Thing &thing)
{
    const Tdef *tdef = definedTdefOf (thing);
    return tdef && tdef->boundsMode == DECORATION_BOUNDS_MODE && tdef->collisionClass == COLLIDES_NOT
           && tdef->castsShadow == 0;
}

bool isSearchable (int slot)
{
    return !gThingBusy[slot] && !(gSearchHeld[slot] && gThings[slot].state != STATE_FREE);
}

// The first slot of 1 to 4,079 that is not busy and matches. Busy slots are
// skipped by every pass: their thing's code is still running, and handing
// one out would let the rest of that code work on the newcomer.
template <typename Match>
int firstMatching (Match matches)
{
    for (int slot = FIRST_SEARCHED_THING; slot < FIRST_RESERVED_THING; slot++)
        if (isSearchable (slot) && matches (gThings[slot]))
            return slot;
    return -1;
}

int firstOfType (int type)
{
    return firstMatching ([type] (const Thing &thing) { return thing.type == type; });
}

int firstOfPass (EvictionPass pass)
{
    switch (pass)
    {
    case PASS_FREE:
        return firstMatching ([] (const Thing &thing) { return thing.state == STATE_FREE; });
    case PASS_SCORE_TAG:
        return firstMatching (isScoreTag);
    case PASS_DECORATION:
        return firstMatching (isDecoration);
    case PASS_ENEMY_BULLET:
        return firstMatching ([] (const Thing &thing) {
            const Tdef *tdef = definedTdefOf (thing);
            return tdef && tdef->enemyBullet != 0;
        });
    case PASS_PLAYER_SHOT:
        return firstOfType (gPlayerShotType);
    case PASS_THIRD_ITEM:
        return firstOfType (gItemTypes[2]);
    case PASS_FIRST_ITEM:
        return firstOfType (gItemTypes[0]);
    case PASS_SECOND_ITEM:
        return firstOfType (gItemTypes[1]);
    case PASS_WEAK:
        return firstMatching ([] (const Thing &thing) { return thing.maxHitPoints <= 1.0; });
    case PASS_DYING:
        return firstMatching ([] (const Thing &thing) { return thing.state == STATE_DYING; });
    }
    return -1;
}

bool isFreeForTaking (int slot)
{
    return gThings[slot].state == STATE_FREE && !gThingBusy[slot];
}

// An evicted thing is simply replaced, but its circles are let go: they
// would otherwise keep counting (permanent ones all stage) with no owner.
int evict (int slot)
{
    releaseThingCircles (slot);
    return slot;
}

int takeFromPasses (const EvictionPass *passes, int passCount)
{
    for (int p = 0; p < passCount; p++)
    {
        int slot = firstOfPass (passes[p]);
        if (slot >= 0)
            return passes[p] == PASS_FREE ? slot : evict (slot);
    }
    return -1;
}

int takeReserveSlot ()
{
    if (isFreeForTaking (FIRST_RESERVED_THING))
        return FIRST_RESERVED_THING;
    for (int slot = FIRST_RESERVED_THING + 1; slot < MAX_THINGS; slot++)
        if (isFreeForTaking (slot))
            return slot;
    if (!gThingBusy[FIRST_RESERVED_THING])
        return evict (FIRST_RESERVED_THING);
    for (int slot = FIRST_RESERVED_THING + 1; slot < MAX_THINGS; slot++)
        if (!gThingBusy[slot])
            return evict (slot);
    return -1;
}

// The depth sum is clamped before it becomes a whole number: a thing far out
// in z would otherwise overflow the conversion.
int drawKeyOf (const Thing &thing, const Tdef &tdef)
{
    int64_t key = saturateToInt (tdef.drawDepthBias + thing.z);
    if (tdef.enemyBullet == ENEMY_BULLET_IN_FRONT)
        key += 8;
    if (thing.state == STATE_DYING)
        key -= 2;
    return clampToInt (key);
}

void swapEntries (DrawListEntry &a, DrawListEntry &b)
{
    DrawListEntry held = a;
    a = b;
    b = held;
}

} // namespace

int allocThing ()
{
    int slot = takeFromPasses (THING_PASSES, THING_PASS_COUNT);
    if (slot >= 0)
        return slot;
    return takeReserveSlot ();
}

int allocShotThingPlain ()
{
    return takeFromPasses (SHOT_PASSES, SHOT_PASS_COUNT);
}

namespace {

int freeSearchStart ()
{
    if (gFreeSlotsKnown && gEngineNesting > 0 && gFreeSlotsRun == gEngineRuns)
        return gFreeSlotsFrom;
    return FIRST_SEARCHED_THING;
}

void setFreeSlotsFrom (int slot)
{
    gFreeSlotsFrom = slot;
    gFreeSlotsRun = gEngineRuns;
    gFreeSlotsKnown = gEngineNesting > 0;
}

// The first free slot from the hint; a free busy slot stops the hint, as it
// may be handed out once its code ends.
int firstFreeFromHint ()
{
    for (int slot = freeSearchStart (); slot < FIRST_RESERVED_THING; slot++)
        if (gThings[slot].state == STATE_FREE)
        {
            setFreeSlotsFrom (slot);
            if (!gThingBusy[slot])
                return slot;
            for (slot++; slot < FIRST_RESERVED_THING; slot++)
                if (isFreeForTaking (slot))
                    return slot;
            return -1;
        }
    setFreeSlotsFrom (FIRST_RESERVED_THING);
    return -1;
}

// Passes 2, 3 and 5 in one walk: the first score tag wins at once, else the
// first decoration, else the first player shot.
int firstEvictableForShot ()
{
    int decoration = -1;
    int playerShot = -1;
    for (int slot = FIRST_SEARCHED_THING; slot < FIRST_RESERVED_THING; slot++)
    {
        if (!isSearchable (slot))
            continue;
        const Thing &thing = gThings[slot];
        if (isScoreTag (thing))
            return slot;
        if (decoration < 0 && isDecoration (thing))
            decoration = slot;
        else if (playerShot < 0 && thing.type == gPlayerShotType)
            playerShot = slot;
    }
    return decoration >= 0 ? decoration : playerShot;
}

} // namespace

int allocShotThing ()
{
    int slot = firstFreeFromHint ();
    if (slot >= 0)
        return slot;
    slot = firstEvictableForShot ();
    return slot >= 0 ? evict (slot) : -1;
}

void noteThingSlotFreed (int slot)
{
    if (slot >= FIRST_SEARCHED_THING && slot < gFreeSlotsFrom)
        gFreeSlotsFrom = slot;
}

int findFreeThingFrom (int start)
{
    if (start < FIRST_SEARCHED_THING)
        start = FIRST_SEARCHED_THING;
    for (int slot = start; slot < FIRST_RESERVED_THING; slot++)
        if (isFreeForTaking (slot))
            return slot;
    return -1;
}

int findFreeThingSlot ()
{
    return findFreeThingFrom (FIRST_SEARCHED_THING);
}

void buildDrawList ()
{
    int count = 0;
    gDrawList[count++] = { saturateToInt (gPlayerZ + 8), PLAYER_DRAW_ID };
    gDrawList[count++] = { -16, SHRAPNEL_DRAW_ID };
    gDrawList[count++] = { 16, SHRAPNEL_DRAW_ID + 1 };
    gDrawList[count++] = { -8, SHRAPNEL_DRAW_ID + 2 };

    for (int layer = 0; layer < MAX_TILE_LAYERS; layer++)
        if (gTileLayers[layer].active != -1)
            gDrawList[count++] = { clampToInt ((int64_t) gTileLayers[layer].depth - 2),
                                   TILE_LAYER_DRAW_ID + layer };

    for (int slot = 0; slot < MAX_THINGS && count < MAX_THINGS; slot++)
    {
        const Thing &thing = gThings[slot];
        if (thing.state == STATE_FREE)
            continue;
        gDrawList[count++] = { drawKeyOf (thing, tdefOfThing (thing)), slot };
    }

    sortDrawList (gDrawList, count);
    gDrawCount = count;
}

namespace {

// Quicksort with the first entry as pivot. The exact scan and swap order
// matters: it settles the order of equal keys, so which of two things at the
// same depth is drawn on top.
void sortInWrittenOrder (DrawListEntry *entries, int count)
{
    while (count > 1)
    {
        int pivot = entries[0].key;
        int i = 1;
        int j = count;
        for (;;)
        {
            if (i < count && entries[i].key < pivot)
            {
                i++;
                continue;
            }
            j--;
            while (entries[j].key > pivot)
                j--;
            if (j <= i)
                break;
            swapEntries (entries[i], entries[j]);
            i++;
        }
        swapEntries (entries[0], entries[i - 1]);

        // The two parts are sorted apart, so which goes first changes nothing;
        // taking the smaller one by recursion bounds the depth (reversed keys
        // would otherwise recurse once per entry).
        int lowCount = i - 1;
        int highCount = count - i;
        if (lowCount <= highCount)
        {
            sortInWrittenOrder (entries, lowCount);
            entries += i;
            count = highCount;
        }
        else
        {
            sortInWrittenOrder (entries + i, highCount);
            count = lowCount;
        }
    }
}

// Scratch for the sort's fast path, so no frame allocates.
DrawListEntry gSortScratch[MAX_THINGS];

bool hasEqualNeighbours (const DrawListEntry *entries, int count)
{
    for (int k = 1; k < count; k++)
        if (entries[k].key == entries[k - 1].key)
            return true;
    return false;
}

} // namespace

// With no two keys equal only one order is sorted, so any sort gives the
// quicksort's result; only lists with ties need its own (quadratic on sorted
// runs) steps. Ties next to each other are caught before sorting the copy.
void sortDrawList (DrawListEntry *entries, int count)
{
    if (count <= 1)
        return;
    if (count > MAX_THINGS || hasEqualNeighbours (entries, count))
    {
        sortInWrittenOrder (entries, count);
        return;
    }
    std::copy (entries, entries + count, gSortScratch);
    std::sort (gSortScratch, gSortScratch + count,
               [] (const DrawListEntry &a, const DrawListEntry &b) { return a.key < b.key; });
    if (hasEqualNeighbours (gSortScratch, count))
    {
        sortInWrittenOrder (entries, count);
        return;
    }
    std::copy (gSortScratch, gSortScratch + count, entries);
}
