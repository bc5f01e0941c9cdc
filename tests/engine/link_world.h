// The link tests' world: the firing world plus a parent type, two child
// types and a random table whose entry n is n, so cursor A's draws read back
// as positions.
#pragma once

#include <cstring>

#include "common/random_table.h"
#include "engine/link_follow.h"
#include "engine/links.h"
#include "tests/engine/firing_world.h"

constexpr int PARENT = 1;       // act 1: half size 20 x 30, hit box (2, 3) 10 x 12
constexpr int CHILD = 3;        // spawn act 6: half size 9 x 5
constexpr int GRANDCHILD = 4;   // spawn act 7: half size 2 x 2
constexpr int CHILD_ACT = 6;
constexpr int GRANDCHILD_ACT = 7;

class LinkWorld : public FiringWorld
{
protected:
    void SetUp () override
    {
        FiringWorld::SetUp ();
        std::memcpy (mRandomTable, gRandomTable, sizeof gRandomTable);
        mCursorA = gRandCursorA;
        for (int i = 0; i < RANDOM_TABLE_SIZE; i++)
            gRandomTable[i] = i;
        gRandCursorA = 0;
        gThingHighWater = MAX_THINGS;
        Act &parentAct = heldAct (1);
        parentAct.halfWidth = 20;
        parentAct.halfHeight = 30;
        parentAct.boxX1 = 2;
        parentAct.boxX2 = 12;
        parentAct.boxY1 = 3;
        parentAct.boxY2 = 15;
        Act &childAct = heldAct (CHILD_ACT);
        childAct.halfWidth = 9;
        childAct.halfHeight = 5;
        gTacts[CHILD].spawnAct = CHILD_ACT;
        Act &grandchildAct = heldAct (GRANDCHILD_ACT);
        grandchildAct.halfWidth = 2;
        grandchildAct.halfHeight = 2;
        gTacts[GRANDCHILD].spawnAct = GRANDCHILD_ACT;
    }

    void TearDown () override
    {
        std::memcpy (gRandomTable, mRandomTable, sizeof gRandomTable);
        gRandCursorA = mCursorA;
        FiringWorld::TearDown ();
    }

    // A cleared record making count + 1 children of `type`, ending the walk.
    static LinkDef &linkRecord (int record, int count = 0, int type = CHILD)
    {
        LinkDef &def = gLinkDefs[record];
        def = LinkDef {};
        def.thingType = type;
        def.count = count;
        return def;
    }

    // The parent at (x, y, z) in `slot`.
    static Thing &placeParent (int slot, float x = 50.0f, float y = 60.0f, float z = 10.0f)
    {
        Thing &parent = placeThing (slot, PARENT);
        parent.x = x;
        parent.y = y;
        parent.z = z;
        return parent;
    }

    // Every slot from `from` to the table's end holds a thing, but those listed free.
    static void fillFrom (int from, std::initializer_list<int> leftFree = {})
    {
        for (int slot = from; slot < MAX_THINGS; slot++)
        {
            int keep = 0;
            for (int free : leftFree)
                keep |= free == slot;
            if (!keep)
                placeThing (slot, PARENT);
        }
    }

    static int liveCount (int type)
    {
        int n = 0;
        for (const Thing &thing : gThings)
            n += thing.state != STATE_FREE && thing.type == type;
        return n;
    }

private:
    int32_t mRandomTable[RANDOM_TABLE_SIZE];
    int mCursorA = 0;
};
