// Circles fastened to things: what a record chain attaches, the timers,
// growth and spin of each tick, and the rule that a live record is named by
// exactly its owner's slot, through attaches, kills, destroys and evictions.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/thing_alloc.h"
#include "engine/thing_circles.h"
#include "engine/thing_death.h"
#include "tests/engine/thing_world.h"

namespace {

constexpr int SLOT = 5;

// Fields that are not passed are zero, so x, y, angle and spin start at 0. Owner and slot go in
// unchecked, which lets a test plant records that point outside the thing table or past a thing's
// six slots.
Circle counting (int owner, int slot, int timer, int size = 0, int sizeStep = 0)
{
    Circle circle {};
    circle.owner = owner;
    circle.slot = slot;
    circle.timer = timer;
    circle.size = size;
    circle.sizeStep = sizeStep;
    return circle;
}

class ThingCircles : public ThingWorld
{
protected:
    // The two half sizes differ so that an offset with width and height swapped would fail the
    // test.
    Thing &owner ()
    {
        Thing &thing = placeThing (SLOT);
        thing.halfWidth = 11;
        thing.halfHeight = 7;
        return thing;
    }

    // The records the thing's slots name, in slot order (-1 empty).
    static std::vector<int> slotsOf (int slot)
    {
        const Thing &thing = gThings[slot];
        // This copies the array, so the result is a snapshot: a later attach or tick does not
        // change it.
        return std::vector<int> (thing.circles, thing.circles + THING_CIRCLE_SLOTS);
    }
};

TEST_F (ThingCircles, anOrbTakesItsRecordsWordsAndTheThingsHalfSizeFor888)
{
    Thing &thing = owner ();
    CircleDef &def = gCircleDefs[3];
    // The words are given by position, and their meaning depends on the kind. The two 99s sit
    // where a line keeps its angle and spin; the orb must leave them out, which is why its angle
    // is expected to be 0.
    def = { 888, 888, 21, 22, 140, 30, 2, 1, 25, 0, CIRCLE_ORB, 99, 99, 1, {} };
    attachCircles (SLOT, 3);
    // The record is 8 because the search for a free one starts there, and it goes into the thing's
    // first empty slot.
    EXPECT_EQ (slotsOf (SLOT), (std::vector<int> { 8, -1, -1, -1, -1, -1 }));
    const Circle &c = gCircles[8];
    EXPECT_EQ (c.owner, SLOT);
    EXPECT_EQ (c.slot, 0);
    EXPECT_EQ (c.kind, CIRCLE_ORB);
    EXPECT_EQ (c.x, 11);
    EXPECT_EQ (c.y, 7);
    EXPECT_EQ (c.haloColour, 21);
    EXPECT_EQ (c.coreColour, 22);
    EXPECT_EQ (c.size, 140);
    EXPECT_EQ (c.timer, 30);
    EXPECT_EQ (c.flicker, 2);
    EXPECT_EQ (c.layer, 1);
    EXPECT_EQ (c.sizeStep, 2);   // trunc (25 x 0.1)
    EXPECT_EQ (c.translucent, 1);
    EXPECT_EQ (c.angle, 0.0f);

    // A thing of frame 888 keeps 888 as the offset.
    thing.frame = 888;
    // Record 8 is still live, so the second attach takes record 9 and slot 1. The frame is read
    // when attaching, so changing it beforehand is enough.
    attachCircles (SLOT, 3);
    EXPECT_EQ (gCircles[9].x, 888);
    EXPECT_EQ (gCircles[9].y, 888);
    EXPECT_EQ (gCircles[9].slot, 1);
}

TEST_F (ThingCircles, aLineTakesItsEndColourAngleAndSpin)
{
    owner ();
    CircleDef &def = gCircleDefs[4];
    // A line reads the same words differently from an orb: 40 and -12 are its end point instead of
    // two colours, 77 is its colour instead of a size, and the 64 and 15 near the end are its
    // angle and spin.
    def = { -3, 5, 40, -12, 77, 888, 0, 0, -25, 0, CIRCLE_LINE, 64, 15, 0, {} };
    attachCircles (SLOT, 4);
    const Circle &c = gCircles[8];
    EXPECT_EQ (c.kind, CIRCLE_LINE);
    EXPECT_EQ (c.x, -3);
    EXPECT_EQ (c.y, 5);
    EXPECT_EQ (c.endX, 40);
    EXPECT_EQ (c.endY, -12);
    EXPECT_EQ (c.coreColour, 77);
    EXPECT_EQ (c.angle, 64.0f);
    // The spin word counts tenths, so 15 gives 1.5. The product is formed in double and then
    // narrowed, so that the exact float comparison holds.
    EXPECT_EQ (c.spin, (float) (15 * 0.1));
    EXPECT_EQ (c.timer, CIRCLE_TIMER_PERMANENT);
    // -25 x 0.1 is -2.5, which is cut toward zero to -2; rounding down would give -3.
    EXPECT_EQ (c.sizeStep, -2);
}

// Another kind sets no kind's fields: the record keeps what it last held.
TEST_F (ThingCircles, anUnknownKindSetsOnlyTheCommonFields)
{
    owner ();
    // Record 8 is the one the attach below will take. The values are planted while it is free, to
    // show that an attach does not wipe a record first.
    gCircles[8].size = 55;
    gCircles[8].endX = 66;
    gCircles[8].angle = 3.5f;
    CircleDef &def = markingCircle (2);
    def.kind = 2;
    def.flicker = 4;
    attachCircles (SLOT, 2);
    EXPECT_EQ (gCircles[8].kind, 2);
    EXPECT_EQ (gCircles[8].size, 55);
    EXPECT_EQ (gCircles[8].endX, 66);
    EXPECT_EQ (gCircles[8].angle, 3.5f);
    EXPECT_EQ (gCircles[8].flicker, 4);
    EXPECT_EQ (gCircles[8].timer, 50);
}

TEST_F (ThingCircles, timersBelowOneLiveOneTickAnd888IsPermanent)
{
    struct Case
    {
        int timer, expected;
    };
    // Anything below 1 becomes 1. That matters for -2, the value a permanent record holds: copied
    // as it stands, it would never run out. 888 is the one word that asks for permanence, and its
    // neighbour 887 is an ordinary count.
    const Case cases[] = { { 1, 1 }, { 0, 1 }, { -1, 1 }, { -2, 1 }, { INT32_MIN, 1 }, { 888, -2 }, { 887, 887 } };
    for (const Case &c : cases)
    {
        // Without the reset the next case would not get record 8 and slot 0 again, and the checks
        // below look at just those.
        resetWorld ();
        owner ();
        markingCircle (1).timer = c.timer;
        attachCircles (SLOT, 1);
        EXPECT_EQ (gCircles[8].timer, c.expected) << c.timer;
        // One tick takes a timer of 1 to free and clears the owner's slot. A count of 887 loses
        // one and a permanent record loses none, so both stay named.
        updateCircles ();
        if (c.expected == 1)
        {
            EXPECT_EQ (gCircles[8].timer, CIRCLE_TIMER_FREE) << c.timer;
            EXPECT_EQ (gThings[SLOT].circles[0], -1) << c.timer;
        }
        else
            EXPECT_EQ (gThings[SLOT].circles[0], 8) << c.timer;
    }
}

// (record, its next) pairs; what the thing's slots hold after attaching 1.
TEST_F (ThingCircles, chainsFollowNextUntilItEndsLeavesTheTableOrTheSlotsAreFull)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int>> chain;
        std::vector<int> sizes;   // the record numbers attached, in slot order
    };
    // A next leads on when it is 1 to 127 and is not the record itself. Longer loops are not
    // detected: with 1 and 2 naming each other, the thing's six slots are what ends the chain.
    const Case cases[] = {
        { "0 ends", { { 1, 0 } }, { 1 } },
        { "itself ends", { { 1, 1 } }, { 1 } },
        { "a chain of three", { { 1, 2 }, { 2, 3 }, { 3, 0 } }, { 1, 2, 3 } },
        { "next 128 is outside", { { 1, 128 } }, { 1 } },
        { "next -1 is outside", { { 1, -1 } }, { 1 } },
        { "next 127 is the last record", { { 1, 127 }, { 127, 0 } }, { 1, 127 } },
        { "a loop fills the six slots", { { 1, 2 }, { 2, 1 } }, { 1, 2, 1, 2, 1, 2 } },
        { "a longer chain is cut at six", { { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 7, 0 } },
          { 1, 2, 3, 4, 5, 6 } },
    };
    for (const Case &c : cases)
    {
        resetWorld ();
        owner ();
        for (auto [record, next] : c.chain)
            markingCircle (record).next = next;
        attachCircles (SLOT, 1);
        std::vector<int> sizes;
        // Each marking record's size is its own number, so the sizes tell which records were
        // attached, and reading them in slot order checks the order too.
        for (int circle : gThings[SLOT].circles)
            if (circle != -1)
                sizes.push_back (gCircles[circle].size);
        EXPECT_EQ (sizes, c.sizes) << c.name;
    }
}

TEST_F (ThingCircles, attachingNeedsALiveThingARecordNumberAndAFreeRecord)
{
    markingCircle (1);
    markingCircle (127);
    // The owner is placed further down, so at this point the slot is free and the attach must do
    // nothing.
    attachCircles (SLOT, 1);   // a free slot
    for (int slot : { -1, 0 - MAX_THINGS, MAX_THINGS })
        attachCircles (slot, 1);
    owner ();
    // Record 0 means no circle, and 128 is one past the last record.
    for (int record : { 0, 128, -1, INT32_MIN })
        attachCircles (SLOT, record);
    EXPECT_TRUE (circlesAttached ().empty ());
    attachCircles (SLOT, 127);
    // The text gives the thing's slot and then the record number.
    EXPECT_EQ (circlesAttached (), std::vector<std::string> { "circles 5 127" });

    // Records 8 to 511 all taken: nothing more, and the slots stay empty.
    for (int circle = FIRST_FREE_CIRCLE; circle < MAX_CIRCLES; circle++)
        if (gCircles[circle].timer == CIRCLE_TIMER_FREE)
            gCircles[circle].timer = CIRCLE_TIMER_PERMANENT;
    attachCircles (SLOT, 1);
    EXPECT_EQ (slotsOf (SLOT), (std::vector<int> { 8, -1, -1, -1, -1, -1 }));
    // A thing with six circles takes no more.
    placeThing (6);
    // Ten records are free for seven attaches, so it is the thing's six slots that run out. The
    // seventh attach must leave record 26 free instead of taking it and losing it.
    for (int circle = 20; circle < 30; circle++)
        gCircles[circle].timer = CIRCLE_TIMER_FREE;
    for (int i = 0; i < 7; i++)
        attachCircles (6, 1);
    EXPECT_EQ (slotsOf (6), (std::vector<int> { 20, 21, 22, 23, 24, 25 }));
    EXPECT_EQ (gCircles[26].timer, CIRCLE_TIMER_FREE);
}

TEST_F (ThingCircles, findFreeCircleSkipsTheFirstEightRecords)
{
    EXPECT_EQ (findFreeCircle (), 8);
    // Records 8 to 299 are busy and 0 to 7 are free, so 300 shows that the free ones at the front
    // are passed over.
    for (int circle = 0; circle < 300; circle++)
        gCircles[circle].timer = circle < 8 ? CIRCLE_TIMER_FREE : 4;
    EXPECT_EQ (findFreeCircle (), 300);
    gCircles[100].timer = CIRCLE_TIMER_FREE;
    EXPECT_EQ (findFreeCircle (), 100);
    for (Circle &circle : gCircles)
        circle.timer = CIRCLE_TIMER_PERMANENT;
    gCircles[7].timer = CIRCLE_TIMER_FREE;
    // 0 is the answer for a full table. It cannot be mistaken for a record, since the search
    // starts at 8.
    EXPECT_EQ (findFreeCircle (), 0);
    gCircles[511].timer = CIRCLE_TIMER_FREE;
    EXPECT_EQ (findFreeCircle (), 511);
}

TEST_F (ThingCircles, eachTickCountsDownGrowsAndTurnsLinesOnly)
{
    owner ();
    markingCircle (1).next = 2;
    gCircleDefs[1].timer = 3;
    gCircleDefs[1].sizeStep = 30;
    CircleDef &line = markingCircle (2);
    line.kind = CIRCLE_LINE;
    line.size = 9;   // the line colour
    line.timer = 888;
    line.lineAngle = 10;
    line.lineSpin = 5;
    gCircles[8].spin = 7.0f;   // an orb's spin is never used
    attachCircles (SLOT, 1);
    // With a timer of 1, these records would be freed by the first tick if the update began at
    // record 0.
    for (int circle : { 0, 3, 7 })
        gCircles[circle] = counting (SLOT, 0, 1, 100, 1);
    updateCircles ();
    updateCircles ();
    // After two ticks the timer went from 3 to 1 and the size grew by 3 each time, from the size
    // word of 30. The line turned by 0.5 a tick, from the spin word of 5.
    EXPECT_EQ (gCircles[8].timer, 1);
    EXPECT_EQ (gCircles[8].size, 1 + 2 * 3);
    EXPECT_EQ (gCircles[8].angle, 0.0f);
    EXPECT_EQ (gCircles[9].timer, CIRCLE_TIMER_PERMANENT);
    EXPECT_EQ (gCircles[9].angle, 10.0f + 0.5f + 0.5f);
    updateCircles ();
    EXPECT_EQ (gCircles[8].timer, CIRCLE_TIMER_FREE);
    // The emptied slot stays empty and record 9 is not moved down, because the record itself
    // stores slot 1 and the two must agree.
    EXPECT_EQ (slotsOf (SLOT), (std::vector<int> { -1, 9, -1, -1, -1, -1 }));
    for (int circle : { 0, 3, 7 })
    {
        EXPECT_EQ (gCircles[circle].timer, 1) << "the ship's and the unused records are not counted here";
        EXPECT_EQ (gCircles[circle].size, 100);
    }
    // A size at the end of the range stays there.
    gCircles[9].size = INT32_MAX;
    gCircles[9].sizeStep = 5;
    updateCircles ();
    EXPECT_EQ (gCircles[9].size, INT32_MAX);
}

// An evicted owner's record still names the slot; when it runs out it
// clears the slot only if the slot's new thing holds that very record.
TEST_F (ThingCircles, aRecordRunningOutClearsOnlyTheSlotThatNamesIt)
{
    owner ();
    gThings[SLOT].circles[2] = 40;
    // Four records run out in the same tick: one whose slot now holds record 40, one with a
    // negative owner, one with a slot index past the six, and one whose owner is just past the
    // table. The last three need a range check before the thing is looked up.
    gCircles[8] = counting (SLOT, 2, 1);
    gCircles[9] = counting (-7, 0, 1);
    gCircles[10] = counting (SLOT, 9, 1);
    gCircles[11] = counting (MAX_THINGS, 0, 1);
    updateCircles ();
    EXPECT_EQ (gThings[SLOT].circles[2], 40);
    for (int circle : { 8, 9, 10, 11 })
        EXPECT_EQ (gCircles[circle].timer, CIRCLE_TIMER_FREE) << circle;
}

// Every thing names only live records, each once, at the slot the record
// names; every live record is named so by its owner.
void expectOwnersAgree (int step)
{
    // The first pass notes which thing names each record; the second compares that with the owner
    // each live record stores. -1 stands for a record that nobody names.
    std::vector<int> namedBy (MAX_CIRCLES, -1);
    for (int slot = 0; slot < MAX_THINGS; slot++)
        for (int i = 0; i < THING_CIRCLE_SLOTS; i++)
        {
            int circle = gThings[slot].circles[i];
            if (circle == -1)
                continue;
            // The range comes first because the number is used as an index right below.
            ASSERT_TRUE (circle >= FIRST_FREE_CIRCLE && circle < MAX_CIRCLES) << "step " << step;
            ASSERT_EQ (namedBy[circle], -1) << "record " << circle << " named twice, step " << step;
            namedBy[circle] = slot;
            ASSERT_NE (gThings[slot].state, STATE_FREE) << "a free thing names " << circle << ", step " << step;
            ASSERT_NE (gCircles[circle].timer, CIRCLE_TIMER_FREE) << "slot " << slot << " step " << step;
            ASSERT_EQ (gCircles[circle].owner, slot) << "step " << step;
            ASSERT_EQ (gCircles[circle].slot, i) << "step " << step;
        }
    for (int circle = FIRST_FREE_CIRCLE; circle < MAX_CIRCLES; circle++)
    {
        if (gCircles[circle].timer == CIRCLE_TIMER_FREE)
            continue;
        // One comparison covers two faults: a live record named by the wrong thing, and one named
        // by nobody, where -1 is compared with its stored owner.
        ASSERT_EQ (namedBy[circle], gCircles[circle].owner) << "record " << circle << " step " << step;
    }
}

// Slots 1 to 40 hold the play, some weak so that a full table evicts them;
// the rest of the table is full of sturdy things.
TEST_F (ThingCircles, noRecordIsNamedTwiceOrFreeThroughAttachesKillsDestroysAndEvictions)
{
    // The fixed seed makes a failing step repeat. The standard leaves the distribution's algorithm
    // open, so another standard library may draw a different sequence.
    std::mt19937 rng (2106);
    auto pick = [&rng] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (rng); };
    const int timers[] = { 888, 1, 2, 3, 0, -1, 5, 20 };
    for (int record = 1; record <= 12; record++)
    {
        CircleDef &def = markingCircle (record);
        def.timer = timers[pick (0, 7)];
        // The range takes in -1 and 0, which end a chain, links to the record itself, loops, and
        // 13 and 14, which this loop does not fill.
        def.next = pick (-1, 14);
        def.kind = pick (0, 2);
    }
    for (int type = 1; type <= 3; type++)
    {
        gTacts[type].deathCircle = pick (0, 12);
        // Type 3 alone gets a death act, so kills are tried both with and without one.
        gTacts[type].deathAct = type == 3 ? 30 : 0;
    }
    heldAct (30);
    for (int slot = 41; slot < MAX_THINGS; slot++)
        placeThing (slot, 4);
    auto spawn = [&] (int slot)
    {
        Thing &thing = placeThing (slot, pick (1, 3));
        thing.maxHitPoints = pick (0, 1) ? 1.0f : 10.0f;
    };
    for (int slot = 1; slot <= 40; slot++)
        spawn (slot);
    gCircles[2] = counting (0, 0, 9, 77);   // a ship's record, out of reach
    for (int step = 0; step < 4000; step++)
    {
        int slot = pick (1, 40);
        switch (pick (0, 5))
        {
        case 0:
        case 1:
            // The thing may be free by now and the record may be 0; such attaches must change
            // nothing.
            attachCircles (slot, pick (0, 13));
            break;
        case 2:
            killThing (slot);
            break;
        case 3:
            destroyThing (slot);
            break;
        case 4:
        {
            int taken = allocThing ();   // a free slot, else an eviction
            // The slot may lie outside the 1 to 40 in play, and then it is left as the allocator
            // returned it.
            if (taken >= 1 && taken <= 40)
                spawn (taken);
            break;
        }
        default:
            updateCircles ();
            break;
        }
        expectOwnersAgree (step);
        // A failed ASSERT leaves just the helper it stands in, so the loop has to stop itself;
        // otherwise one broken link would be reported again at later steps.
        if (HasFatalFailure ())
            return;
    }
    // The loop ticks far more than nine times, so a timer still at 9 shows that the update never
    // reached this record.
    EXPECT_EQ (gCircles[2].size, 77);
    EXPECT_EQ (gCircles[2].timer, 9);
}

}
