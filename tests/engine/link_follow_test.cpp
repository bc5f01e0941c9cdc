// Link following over many ticks of a parent that moves and turns, missing
// parents and anchors, and the damage states every thing runs.
#include <cmath>
#include <random>
#include <vector>

#include "services/geometry.h"
#include "tests/engine/link_world.h"

namespace {

// A parent in slot 10 moving down-right and turning 3 per tick, anchors at
// (6, -4) on it and on every child.
class LinkFollow : public LinkWorld
{
protected:
    void SetUp () override
    {
        // The base set-up runs first, so the anchors written here are the ones the tests see. They
        // outlast the clearThingTable calls inside the tests: the divisor test clears the table
        // and still expects the child at 50 + 6 = 56.
        LinkWorld::SetUp ();
        gTacts[PARENT].linkAnchorX = 6;
        gTacts[PARENT].linkAnchorY = -4;
        gTacts[CHILD].linkAnchorX = 6;
        gTacts[CHILD].linkAnchorY = -4;
    }

    static Thing &movingParent ()
    {
        Thing &parent = placeParent (10);
        // All four rates are exact binary fractions, so adding them tick after tick brings no
        // rounding error at these sizes. Several tests rely on that when they compare positions
        // with EXPECT_EQ instead of a tolerance.
        parent.dx = 1.5f;
        parent.dy = 0.5f;
        parent.dz = 0.25f;
        parent.spin = 3.0f;
        return parent;
    }

    // One step of the table, as the session runs it.
    static void step ()
    {
        // The walk goes up the slots, so a parent in slot 10 has already moved when its child in
        // slot 11 follows it, while a thing in a higher slot still stands where the last tick left
        // it. The counter goes up only afterwards, so the whole walk sees one tick number.
        updateThings ();
        gFrameCounter++;
    }
};

using DamageStates = LinkFollow;

// x and y mark a corner, so two things of different size that share a centre have different x and
// y. The tests of turned offsets and ship links compare centres for that reason.
float centreX (const Thing &thing)
{
    return thing.x + thing.halfWidth;
}

float centreY (const Thing &thing)
{
    return thing.y + thing.halfHeight;
}

}

TEST_F (LinkFollow, copiedMotionAndRigidLinksKeepTheirOffsetFromAMovingParent)
{
    for (int mode : { 0, 1, 2 })
    {
        SCOPED_TRACE (mode);
        // Emptying the table for each mode makes the child land in slot 11 again, right behind the
        // parent. The fixed slot numbers below depend on this.
        clearThingTable ();
        LinkDef &def = linkRecord (1);
        def.linkMode = mode;
        def.offsetX = 30;
        def.offsetY = -12;
        def.offsetZ = 4;
        Thing &parent = movingParent ();
        spawnLinks (10, 1);
        const Thing &child = gThings[11];
        for (int tick = 0; tick < 120; tick++)
        {
            if (tick == 60)
                parent.dx = -2.0f;   // a turn of course part-way
            step ();
            // Copied motion is last tick's: the turn opens the gap once.
            float lag = mode != 2 && tick >= 60 ? 3.5f : 0.0f;
            // In the tick of the turn the parent already moves by -2 while the child still moves
            // by the 1.5 it copied before. The gap grows by 1.5 + 2 = 3.5, from 30 to 33.5, and
            // stays there because both move by -2 from then on.
            EXPECT_NEAR (child.x - parent.x, 30.0f + lag, 1e-3) << tick;
            EXPECT_NEAR (child.y - parent.y, -12.0f, 1e-3) << tick;
            EXPECT_NEAR (child.z - parent.z, 4.0f, 1e-3) << tick;
            if (mode != 2)
            {
                // The speeds agree at the end of the very tick in which the parent turned, so the
                // copy happens after the child's own move. Mode 2 is left out because it is
                // checked by position alone.
                EXPECT_EQ (child.dx, parent.dx) << tick;
            }
        }
    }
}

TEST_F (LinkFollow, aChainLiesOnTheLineBetweenTheAnchorsOfItsParentAndFarEnd)
{
    // A count of 3 gives four children, in slots 11 to 14, as the count is the highest child
    // index. The 888 in next carries the spawn on to record 2, whose single child lands in slot 15
    // and becomes the chain's far end.
    linkRecord (1, 3).linkMode = 4;
    gLinkDefs[1].next = 888;
    // The far end: the next record's child, 100 to the right, moving rigidly.
    LinkDef &tail = linkRecord (2);
    tail.offsetX = 100;
    tail.linkMode = 2;
    Thing &parent = movingParent ();
    spawnLinks (10, 1);
    const Thing &end = gThings[15];
    ASSERT_EQ (gThings[11].chainEnd, 15);
    for (int tick = 0; tick < 120; tick++)
    {
        // The far end moves after the children in the slot walk.
        float endX = end.x, endY = end.y, endZ = end.z;
        // The far anchor is turned by the far end's angle, so that angle must be saved before the
        // step together with the position. Reading it afterwards would mix two ticks.
        float endAngle = end.angle;
        step ();
        rotatePoint (6, -4, parent.angle);
        // rotatePoint leaves its result in two globals that the second call below overwrites, so
        // the parent's anchor is copied out first. It is also cut to whole units, while the far
        // end's anchor keeps its fraction.
        float ax = std::trunc (gRotatedX), ay = std::trunc (gRotatedY);
        EXPECT_EQ (gThings[11].x, parent.x + ax) << tick;   // child 0 on the parent's anchor
        EXPECT_EQ (gThings[11].y, parent.y + ay) << tick;
        rotatePoint (6, -4, endAngle);
        // Slot 13 holds child 2 of four, so its share of the way is 2 / 4 and it lies midway
        // between the two anchors. Depth has no anchor part and is simply the mean of both z
        // values.
        EXPECT_NEAR (gThings[13].x, (parent.x + ax + endX + gRotatedX) / 2, 1e-3) << tick;
        EXPECT_NEAR (gThings[13].y, (parent.y + ay + endY + gRotatedY) / 2, 1e-3) << tick;
        EXPECT_NEAR (gThings[13].z, (parent.z + endZ) / 2, 1e-3) << tick;
    }
}

TEST_F (LinkFollow, trailingChildrenTakeTheirSuccessorsPlaceATickLate)
{
    // A count of 2 makes three children in slots 11 to 13, and record 2 adds one more in slot 14.
    // Each one's successor is the next slot up, which ends at the head in slot 15.
    LinkDef &def = linkRecord (1, 2);
    def.linkMode = 5;
    def.spacingY = 10;
    linkRecord (2).linkMode = 5;
    gLinkDefs[1].next = 888;
    // The head the snake follows: the last child of record 2 trails slot 15,
    // a free-flying thing.
    movingParent ();
    spawnLinks (10, 1);
    Thing &head = placeThing (15, CHILD);
    head.dx = 2.0f;
    head.spin = 5.0f;
    ASSERT_EQ (gThings[11].chainEnd, 12);
    ASSERT_EQ (gThings[14].chainEnd, 15);
    for (int tick = 0; tick < 120; tick++)
    {
        // The copy takes slots 11 to 15, so index 0 is slot 11 and the successor of a slot is
        // found at slot + 1 - 11. For slot 14 that is index 4, the head itself.
        std::vector<Thing> before (gThings + 11, gThings + 16);
        step ();
        // Each slot updates before its successor, so it takes where that one was.
        for (int slot = 11; slot < 15; slot++)
        {
            EXPECT_EQ (gThings[slot].x, before[slot + 1 - 11].x) << tick << " " << slot;
            EXPECT_EQ (gThings[slot].angle, before[slot + 1 - 11].angle) << tick << " " << slot;
        }
    }
    // The head turns 5 * 120 = 600 in all, and slot 14 is one tick behind with 595. Passing 500
    // shows that the turn reaches the chain and that the angle is handed on without being wrapped.
    EXPECT_GT (gThings[14].angle, 500.0f);
}

TEST_F (LinkFollow, snakeSegmentsStartOnTheParentAndStayFinite)
{
    for (int mode : { 6, 8 })
    {
        clearThingTable ();
        linkRecord (1, 3).linkMode = mode;
        gLinkDefs[1].next = 888;
        linkRecord (2).linkMode = 2;
        gLinkDefs[2].offsetX = 80;
        Thing &parent = movingParent ();
        spawnLinks (10, 1);
        for (int tick = 0; tick < 120; tick++)
        {
            step ();
            // At t = 0 the first segment takes the parent's own x, without the anchor of 6 that a
            // chain in mode 4 would add. The segments further on are only required to be finite.
            EXPECT_EQ (gThings[11].x, parent.x) << tick;   // child 0: t = 0
            EXPECT_EQ (gThings[11].z, parent.z) << tick;
            for (int slot = 12; slot < 15; slot++)
            {
                EXPECT_TRUE (std::isfinite (gThings[slot].x) && std::isfinite (gThings[slot].angle)) << slot;
            }
        }
    }
}

TEST_F (LinkFollow, aSpringChildGainsSpeedTowardsTheParentUpToThree)
{
    LinkDef &def = linkRecord (1);
    def.linkMode = 7;
    // The child starts 3000 to the right of and below a parent that stands still. At a top speed
    // of 3 it covers at most 360 in 120 ticks, so it cannot pass the parent and the pull keeps its
    // direction throughout.
    def.offsetX = 3000;
    def.offsetY = 3000;
    placeParent (10);
    spawnLinks (10, 1);
    const Thing &child = gThings[11];
    float dx = 0.0f;
    for (int tick = 0; tick < 120; tick++)
    {
        step ();
        // The subtraction is done in double and rounded to float once per tick. At 0.04 a tick the
        // limit of -3 is reached after about 75 ticks, which leaves some 45 ticks to show that the
        // speed holds there.
        dx = std::fmax (dx - 0.04, -3.0f);
        EXPECT_FLOAT_EQ (child.dx, dx) << tick;
        EXPECT_LT (child.dy, 0.0f) << tick;   // below the parent: pulled up
    }
    EXPECT_EQ (child.dx, -3.0f);
    EXPECT_EQ (child.dy, -3.0f);
}

TEST_F (LinkFollow, turnedOffsetChildrenCircleTheTurningParentsCentre)
{
    for (int mode : { 9, 10 })
    {
        clearThingTable ();
        LinkDef &def = linkRecord (1);
        def.linkMode = mode;
        def.offsetX = 50;
        def.offsetY = 21;   // centre offset (50 + 9 - 20, 21 + 5 - 30) = (39, -4)
        Thing &parent = movingParent ();
        spawnLinks (10, 1);
        const Thing &child = gThings[11];
        for (int tick = 0; tick < 120; tick++)
        {
            step ();
            // The expected offset is turned by the angle the parent has after the step, since the
            // parent is updated before its child. A child that used last tick's angle would be 3
            // units of turn behind and miss the tolerance.
            rotatePoint (39, -4, parent.angle);
            EXPECT_NEAR (centreX (child) - centreX (parent), gRotatedX, 1e-3) << tick;
            EXPECT_NEAR (centreY (child) - centreY (parent), gRotatedY, 1e-3) << tick;
        }
        // Without this the test could pass on a parent that hardly turned. The angle gains 3 * 120
        // = 360 and is not wrapped, so a limit above one full turn can be checked directly.
        EXPECT_GT (parent.angle, 300.0f);   // more than a full turn
    }
}

TEST_F (LinkFollow, aShipLinkSitsOnTheShipsCentreAndDepth)
{
    linkRecord (1).linkMode = 999;
    movingParent ();
    spawnLinks (10, 1);
    const Thing &child = gThings[11];
    for (int tick = 0; tick < 120; tick++)
    {
        // The ship's position is set before the step, so the link must read it in the same tick.
        // The parent in slot 10 moves along its own path, and a child that followed it instead
        // would fail at once.
        gPlayerX = 100.0f + tick;
        gPlayerY = 200.0f - 0.5f * tick;
        gPlayerZ = tick % 7;
        step ();
        EXPECT_EQ (centreX (child), gPlayerX + 12) << tick;
        EXPECT_EQ (centreY (child), gPlayerY + 16) << tick;
        EXPECT_EQ (child.z, gPlayerZ) << tick;
    }
}

TEST_F (LinkFollow, rotationModesTurnTheChildWithItsParent)
{
    struct Case
    {
        int rotationMode;
        float turn;        // child angle - parent angle, when it follows
        bool followsAngle;
        bool followsDepth;
    };
    // Modes 1 and 889 both copy the parent's angle, 3 copies only its depth and 4 does both. Modes
    // 5 to 7 add a fixed turn to the parent's angle, while 888 and 0 leave the child alone.
    const Case cases[] = {
        { 1, 0, true, false },   { 889, 0, true, false }, { 3, 0, false, true },
        { 4, 0, true, true },    { 5, 64, true, false },  { 6, 128, true, false },
        { 7, -64, true, false }, { 888, 0, false, false }, { 0, 0, false, false },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.rotationMode);
        clearThingTable ();
        LinkDef &def = linkRecord (1);
        def.linkMode = 3;       // its own motion: only the rotation mode acts
        def.rotationMode = c.rotationMode;
        // With the parent at depth 10 when the child is spawned, the child starts at 10 + 9 = 19
        // and at angle 20. A mode that leaves one of these alone must still show that starting
        // value after every tick.
        def.offsetZ = 9;
        def.angle = 20;
        Thing &parent = movingParent ();
        spawnLinks (10, 1);
        const Thing &child = gThings[11];
        for (int tick = 0; tick < 120; tick++)
        {
            step ();
            EXPECT_EQ (child.angle, c.followsAngle ? parent.angle + c.turn : 20.0f) << tick;
            EXPECT_EQ (child.z, c.followsDepth ? parent.z : 19.0f) << tick;
        }
    }
}

TEST_F (LinkFollow, rotationModeTwoTakesTheChainEndsAngleAndKeepsItsOwnWithoutOne)
{
    LinkDef &def = linkRecord (1);
    def.linkMode = 3;
    def.rotationMode = 2;
    def.angle = 20;
    placeParent (10);
    spawnLinks (10, 1);
    Thing &child = gThings[11];
    for (int chainEnd : { -1, 30, 5000, -7 })
    {
        child.chainEnd = chainEnd;   // none, a free slot, outside the table
        // Calling the link update directly keeps the child's own motion and every other slot out
        // of the result, so a changed angle can come only from the rotation mode.
        updateThingLink (11);
        EXPECT_EQ (child.angle, 20.0f) << chainEnd;
    }
    // Slot 30 was already named in the loop above and ignored while it was free. The same number
    // now supplies an angle, so what decides is whether the slot is in use, not only whether it
    // lies in the table.
    placeThing (30, CHILD).angle = 77.0f;
    child.chainEnd = 30;
    updateThingLink (11);
    EXPECT_EQ (child.angle, 77.0f);
}

TEST_F (LinkFollow, aMissingParentOrAnchorLeavesTheChildWhereItIs)
{
    struct Case
    {
        int mode, parent, chainEnd, chainEnd2, linkRole;
        bool moves;
    };
    // Mode 6 needs both chain ends in use before it moves the child. A link role of 2 lets modes 5
    // and 999 work without a parent, but not mode 7, which still has nothing to pull towards.
    const Case cases[] = {
        { 2, 40, -1, -1, 0, false },     // a free parent
        { 2, 5000, -1, -1, 0, false },   // one outside the table
        { 2, -9, -1, -1, 0, false },
        { 2, 10, -1, -1, 0, true },
        { 4, 10, -1, -1, 0, false },     // no far end (never filled)
        { 4, 10, 40, -1, 0, false },     // a far end that is free
        { 5, 10, 40, -1, 0, false },
        { 5, -1, 12, -1, 2, true },      // a type with no parent still trails
        { 5, -1, 12, -1, 0, false },     // others without a parent do nothing
        { 6, 10, 12, -1, 0, false },
        { 6, 10, 12, 40, 0, false },
        { 6, 10, 12, 12, 0, true },
        { 7, -1, -1, -1, 2, false },
        { 999, -1, -1, -1, 2, true },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.mode << " " << c.parent << " " << c.chainEnd << " " << c.chainEnd2);
        clearThingTable ();
        gTdefs[CHILD].linkRole = c.linkRole;
        gPlayerX = 300.0f;
        Thing &parent = placeParent (10);
        // targetZ of the parent is the divisor for a chain child's share of the way. It gets a
        // usable value here so that the mode 4 rows stay put because of their far end and not
        // because of the divisor.
        parent.targetZ = 2.0f;
        Thing &anchor = placeThing (12, CHILD);
        anchor.x = 200.0f;
        Thing &child = placeThing (11, CHILD);
        // The start position differs on every axis from the parent, the anchor thing and the ship,
        // so any placement by a link shows up as a change.
        child.x = 7.0f;
        child.y = 8.0f;
        child.z = 9.0f;
        child.linkIndex = 1;
        child.linkMode = c.mode;
        child.parent = c.parent;
        child.chainEnd = c.chainEnd;
        child.chainEnd2 = c.chainEnd2;
        parent.x = 100.0f;
        updateThingLink (11);
        // Speeds count as movement too, because a spring changes dx and dy and a single link
        // update need not shift the position.
        bool moved = child.x != 7.0f || child.y != 8.0f || child.z != 9.0f || child.dx != 0 || child.dy != 0;
        EXPECT_EQ (moved, c.moves);
        EXPECT_TRUE (std::isfinite (child.x) && std::isfinite (child.y) && std::isfinite (child.z));
    }
}

TEST_F (LinkFollow, aChainDivisorNotAboveZeroOrNotFiniteKeepsTheChildAtTheParentsAnchor)
{
    // Child 2 would lie 2 / divisor of the way to slot 12. For 0, a negative or a non-finite
    // divisor the share is taken as 0, which leaves the parent's anchor: 50 + 6 = 56, 60 - 4 = 56,
    // and depth 10.
    for (float divisor : { 0.0f, -3.0f, NAN, INFINITY, -INFINITY })
    {
        SCOPED_TRACE (divisor);
        clearThingTable ();
        Thing &parent = placeParent (10);
        parent.targetZ = divisor;
        placeThing (12, CHILD).x = 300.0f;
        Thing &child = placeThing (11, CHILD);
        child.linkMode = 4;
        child.parent = 10;
        child.chainEnd = 12;
        child.linkIndex = 2;
        updateThingLink (11);
        EXPECT_EQ (child.x, 56.0f);
        EXPECT_EQ (child.y, 56.0f);
        EXPECT_EQ (child.z, 10.0f);
    }
    // A first record of count -1 gives the divisor 0 to the chain after it.
    clearThingTable ();
    // The divisor is the first record's count plus one, here -1 + 1 = 0, and that record makes no
    // child. Record 2 then fills slots 11 to 13 and record 3 slot 14, the far end of all three.
    linkRecord (1, -1).next = 888;
    linkRecord (2, 2).linkMode = 4;
    linkRecord (3).offsetX = 90;
    gLinkDefs[2].next = 888;
    gLinkDefs[3].linkMode = 3;
    Thing &parent = movingParent ();
    spawnLinks (10, 1);
    EXPECT_EQ (parent.targetZ, 0.0f);
    for (int tick = 0; tick < 20; tick++)
        step ();
    for (int slot = 11; slot < 14; slot++)
    {
        EXPECT_EQ (gThings[slot].chainEnd, 14);
        EXPECT_TRUE (std::isfinite (gThings[slot].x) && std::isfinite (gThings[slot].y)) << slot;
        // With a share of 0 the index no longer matters, so the three children lie on one spot
        // instead of being spread along the line.
        EXPECT_EQ (gThings[slot].x, gThings[11].x) << slot;
    }
}

TEST_F (LinkFollow, copiedMotionFollowsTheParentsScrollDrift)
{
    struct Case
    {
        int parentDrift, childDrift;
        float y;
    };
    // Drift 1 adds 0.93 of the scroll speed and drift 2 all of it, so a speed of 2 gives 1.86 and
    // 2. Where the child's type has the same drift, nothing is added, or it would be carried
    // twice.
    const Case cases[] = {
        { 1, 0, (float) (0.0f + 0.93 * 2.0f) }, { 1, 1, 0 }, { 2, 0, 2 }, { 2, 2, 0 }, { 0, 1, 0 },
    };
    for (const Case &c : cases)
    {
        clearThingTable ();
        gScrollSpeed = 2.0f;
        gTdefs[PARENT].scrollDrift = c.parentDrift;
        gTdefs[CHILD].scrollDrift = c.childDrift;
        Thing &parent = placeParent (10);
        parent.ddx = 0.5f;
        parent.creationParam = 1;
        Thing &child = placeThing (11, CHILD);
        child.parent = 10;
        updateThingLink (11);
        EXPECT_EQ (child.y, c.y) << c.parentDrift << c.childDrift;
        EXPECT_EQ (child.ddx, 0.5f);
        EXPECT_EQ (child.creationParam, 1);
    }
}

TEST_F (LinkFollow, unhittablePartsFlashWithTheirParentButNotUnderSlotZero)
{
    struct Case
    {
        int parentSlot, hittable, parentFlash;
        int flash;
    };
    // The flash passes on only from a parent whose hitFlash is exactly 1, to a child that cannot
    // be hit, and not from slot 0. Each row after the first breaks one of these conditions.
    const Case cases[] = { { 10, 0, 1, 1 }, { 10, 1, 1, 0 }, { 10, 0, 2, 0 }, { 0, 0, 1, 0 } };
    for (const Case &c : cases)
    {
        clearThingTable ();
        placeParent (c.parentSlot).hitFlash = c.parentFlash;
        Thing &child = placeThing (11, CHILD);
        child.parent = c.parentSlot;
        child.linkMode = 3;
        child.hittable = c.hittable;
        updateThingLink (11);
        EXPECT_EQ (child.hitFlash, c.flash) << c.parentSlot << c.hittable << c.parentFlash;
    }
}

TEST_F (DamageStates, aThingHitBelowHalfBlinksEvery32StepsAndSpawnsItsDamageLinkOnce)
{
    linkRecord (5);
    Thing &thing = placeParent (10);
    thing.hitPoints = thing.maxHitPoints = 100.0f;
    thing.damageLink = 5;
    std::vector<int> stateChanges, flashes;
    for (uint32_t tick = 0; tick < 110; tick++)
    {
        gFrameCounter = tick;
        if (tick == 3)
            thing.hitPoints = 40.0f;
        int state = thing.damageState;
        // Clearing the flash before each update makes a nonzero value afterwards belong to this
        // tick alone.
        thing.hitFlash = 0;
        updateThingLink (10);
        if (thing.damageState != state)
            stateChanges.push_back (tick);
        if (thing.hitFlash)
            flashes.push_back (tick);
    }
    // The hit points drop at tick 3 but the state changes at 6, so the thresholds are not tested
    // in every tick. In the next test the two changes fall at 6 and 12 in the same way.
    EXPECT_EQ (stateChanges, std::vector<int> ({ 6 }));
    EXPECT_EQ (thing.damageState, 1);
    // The blink counts from the step after the change.
    EXPECT_EQ (flashes, std::vector<int> ({ 6 + 32, 6 + 64, 6 + 96 }));
    EXPECT_EQ (liveCount (CHILD), 1);
}

TEST_F (DamageStates, belowAQuarterTheBlinkQuickensAndTheDamageMoveStarts)
{
    struct Case
    {
        int damageMove;
        int sounds;
    };
    for (const Case &c : { Case { 5, 1 }, Case { 4, 0 }, Case { 0, 0 } })
    {
        clearThingTable ();
        soundingMove (4);
        soundingMove (5);
        gTacts[PARENT].damageMove = c.damageMove;
        linkRecord (5);
        Thing &thing = placeParent (10);
        thing.hitPoints = thing.maxHitPoints = 100.0f;
        thing.damageLink = 5;
        thing.hitPoints = 25.0f;   // a quarter exactly, at once
        std::vector<int> stateChanges, flashes;
        for (uint32_t tick = 1; tick < 80; tick++)
        {
            gFrameCounter = tick;
            int state = thing.damageState;
            thing.hitFlash = 0;
            updateThingLink (10);
            if (thing.damageState != state)
                stateChanges.push_back (tick);
            if (thing.hitFlash)
                flashes.push_back (tick);
        }
        // Hit points that are low enough for state 2 from the start still pass through state 1.
        // Each test moves the state on by one, so the damage link is spawned twice. The blink
        // count is not restarted at the second change.
        EXPECT_EQ (stateChanges, std::vector<int> ({ 6, 12 }));
        EXPECT_EQ (thing.damageState, 2);
        // The blink counts from step 7; in state 2 every 22nd flashes.
        EXPECT_EQ (flashes, std::vector<int> ({ 6 + 22, 6 + 44, 6 + 66 }));
        EXPECT_EQ ((int) eventsNamed ("sound").size (), c.sounds) << c.damageMove;
        EXPECT_EQ (liveCount (CHILD), 2) << c.damageMove;   // the damage link at both changes
    }
}

TEST_F (DamageStates, aThingKilledInOneBlowPassesBothStatesWhileItsDeathActPlays)
{
    for (int condition : { 0, 1 })
    {
        clearThingTable ();
        // Both passes of the loop play the same sound, and a cooldown left from the first could
        // swallow it in the second.
        clearSoundCooldowns ();
        heldAct (2);
        gTacts[PARENT].deathAct = 2;
        gTacts[PARENT].damageMove = 5;
        soundingMove (5);
        linkRecord (5).condition = condition;
        Thing &thing = placeParent (10);
        thing.hitPoints = thing.maxHitPoints = 100.0f;
        thing.damageLink = 5;
        killThing (10);
        ASSERT_EQ (thing.state, STATE_DYING);
        // A killed thing is left at -999 hit points, below both thresholds. The held death act
        // keeps it in its slot for the 12 ticks that the two state changes take.
        ASSERT_EQ (thing.hitPoints, -999.0f);
        for (uint32_t tick = 1; tick <= 12; tick++)
        {
            gFrameCounter = tick;
            updateThingLink (10);
        }
        EXPECT_EQ (thing.damageState, 2) << condition;
        EXPECT_EQ (eventsNamed ("sound").size (), 1u) << condition;
        // Condition 1 spawns nothing under a dying parent.
        EXPECT_EQ (liveCount (CHILD), condition == 1 ? 0 : 2) << condition;
    }
}

TEST_F (LinkFollow, seededRandomLinkTablesRunSixHundredSteps)
{
    // A fixed seed repeats the run on one standard library, but others may draw different numbers
    // from it. The checks below are therefore rules that hold for any table, not exact results.
    std::mt19937 random (20261231);
    auto pick = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };
    const int codes[] = { 888, 889, 890, 891, 999, 0, -1, 256, 5000, -5000 };
    // About one value in six is a special code or lies far outside the table, and the rest are
    // ordinary. That mix lets most chains grow while some records still point nowhere.
    auto field = [&] (int low, int high) { return pick (0, 5) == 0 ? codes[pick (0, 9)] : pick (low, high); };
    for (int run = 0; run < 4; run++)
    {
        SCOPED_TRACE (run);
        clearThingTable ();
        for (int type = 1; type <= 6; type++)
        {
            heldAct (type + 10).halfWidth = pick (0, 20);
            gActs[type + 10].halfHeight = pick (0, 20);
            gActs[type + 10].length = pick (0, 3) == 0 ? pick (1, 40) : NEVER;
            gTacts[type].spawnAct = type + 10;
            gTacts[type].linkAnchorX = pick (-10, 10);
            gTacts[type].linkAnchorY = pick (-10, 10);
            gTacts[type].damageMove = pick (0, 8);
            gTdefs[type].birthLink = pick (0, 2) == 0 ? pick (1, 12) : 0;
            gTdefs[type].damageLink = pick (0, 12);
            gTdefs[type].linkRole = pick (0, 2);
            gTdefs[type].scrollDrift = pick (0, 2);
        }
        for (int record = 1; record <= 12; record++)
        {
            LinkDef &def = linkRecord (record, field (-1, 4), field (1, 6));
            def.offsetX = field (-30, 30);
            def.offsetY = field (-30, 30);
            def.offsetZ = field (-5, 5);
            def.dx = pick (-20, 20);
            def.dy = pick (-20, 20);
            def.offsetRotation = pick (0, 2);
            def.condition = pick (0, 3);
            def.angle = field (0, 255);
            def.spin = pick (-30, 30);
            def.act = pick (0, 3) == 0 ? field (11, 16) : 0;
            def.paramOrLifetime = pick (-60, 3);
            def.hitPoints = pick (1, 50);
            def.move = pick (0, 4) == 0 ? pick (1, 8) : 0;
            def.next = field (0, 12);
            def.rotationMode = field (0, 7);
            def.spreadX = field (-8, 8);
            def.spreadY = field (-8, 8);
            def.spreadZ = field (-8, 8);
            def.actJitter = field (-3, 5);
            const int modes[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 999, 11, -1 };
            def.linkMode = modes[pick (0, 13)];
            def.spacingY = pick (-10, 10);
            def.spacingZ = pick (-3, 3);
        }
        for (int move = 1; move <= 8; move++)
        {
            gMoveDefs[move] = MoveDef {};
            gMoveDefs[move].link = pick (0, 12);
            gMoveDefs[move].velX = pick (-20, 20);
            gMoveDefs[move].spin = pick (-10, 10);
        }
        for (int tick = 0; tick < 600; tick++)
        {
            if (tick % 50 == 0)
            {
                // A full table is no failure here: without a free slot above 0 this round simply
                // adds no new parent.
                int slot = findFreeThingSlot ();
                if (slot > 0)
                {
                    createThing (slot, (float) pick (0, 300), 60.0f, 10.0f, 1.5f, 0.5f, 0.25f, 0, PARENT, 0, 1, 100);
                    gThings[slot].spin = 3.0f;
                    gThings[slot].damageLink = pick (1, 12);
                    spawnLinks (slot, pick (1, 12));
                }
            }
            int target = pick (1, 400);
            if (gThings[target].state != STATE_FREE)
            {
                int what = pick (0, 9);
                if (what < 6)
                    gThings[target].hitPoints -= 10;
                else if (what == 6)
                    killThing (target);
                else if (what == 7)
                    destroyThing (target);
            }
            step ();
            ASSERT_EQ (gEngineNesting, 0);
        }
        int live = 0;
        for (const Thing &thing : gThings)
        {
            if (thing.state == STATE_FREE)
                continue;
            live++;
            // Records may hold numbers such as 5000, but a live thing's references must be -1 or a
            // slot of the table, whatever it was spawned from.
            for (int reference : { thing.parent, thing.chainEnd, thing.chainEnd2 })
                EXPECT_TRUE (reference >= -1 && reference < MAX_THINGS) << reference;
        }
        EXPECT_GT (live, 0);
        for (int slot = 0; slot < MAX_THINGS; slot++)
            ASSERT_EQ (gThingBusy[slot], THING_IDLE) << slot;
    }
}
