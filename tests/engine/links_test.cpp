// Link spawning: which children a record makes, where, set up how, in which
// slots and order, and that data naming itself ends.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/engine/link_world.h"

using LinkSpawn = LinkWorld;

namespace {

// The scan runs upwards, so comparing the result with a literal list checks which slots were taken
// as well as how many. A free slot is passed over whatever its type field holds.
std::vector<int> slotsOfType (int type)
{
    std::vector<int> slots;
    for (int slot = 0; slot < MAX_THINGS; slot++)
        if (gThings[slot].state != STATE_FREE && gThings[slot].type == type)
            slots.push_back (slot);
    return slots;
}

}

// Count 2 makes children 0, 1 and 2 in slots 101 to 103, and count 1 makes two more in 104 and
// 105. Since the numbering restarts with the record, linkIndex identifies a child only together
// with linkDef.
TEST_F (LinkSpawn, aCountOfTwoMakesThreeNumberedChildrenAndTheNextRecordNumbersAgain)
{
    // A next of 888 leads to the record after this one, here 2. Record 2 keeps the next of 0 from
    // linkRecord, which ends the walk.
    linkRecord (1, 2).next = 888;
    linkRecord (2, 1).linkMode = 3;
    Thing &parent = placeParent (100);
    spawnLinks (100, 1);
    const std::vector<int> expected = { 101, 102, 103, 104, 105 };
    EXPECT_EQ (slotsOfType (CHILD), expected);
    const int records[] = { 1, 1, 1, 2, 2 }, numbers[] = { 0, 1, 2, 0, 1 };
    for (int i = 0; i < 5; i++)
    {
        const Thing &child = gThings[101 + i];
        EXPECT_EQ (child.linkDef, records[i]) << i;
        EXPECT_EQ (child.linkIndex, numbers[i]) << i;
        EXPECT_EQ (child.parent, 100) << i;
        EXPECT_EQ (child.linkMode, records[i] == 1 ? 0 : 3) << i;
    }
    EXPECT_EQ (parent.targetZ, 3.0f);   // the first record's count + 1 only
}

// Offset 888 gives the parent's position plus its half size, less k, which is half the child act's
// half width rounded down: 50 + 20 - 4 = 66 and 60 + 30 - 4 = 86. The width serves for y too, as
// the half height of 5 would give 88. A plain offset is added to the position, and child 1 adds
// one spacing: 55 + 7 = 62.
TEST_F (LinkSpawn, offsetCodesSpacingAndDepthPlaceTheChildren)
{
    struct Case
    {
        int offsetX, offsetY, offsetZ, spacingY, spacingZ, act;
        float x0, y0, z0, y1, z1;   // children 0 and 1
    };
    // Parent at (50, 60, 10), half size 20 x 30; the child act is 9 wide, so k = 4.
    const Case cases[] = {
        { 888, 888, 0, 0, 0, 0, 66, 86, 10, 86, 10 },
        { 3, -5, 888, 7, 2, 0, 53, 55, 20, 62, 22 },    // twice the parent's depth
        { 0, 0, 999, 0, 5, 0, 50, 60, 0, 60, 0 },       // depth 0 whatever the spacing
        { 888, 888, 0, 0, 0, 5000, 70, 90, 10, 90, 10 }, // an act out of the table: k = 0
        { 888, 888, 0, 0, 0, -24, 70, 90, 10, 90, 10 },  // -24 names act 1,024: k = 0
        { 888, 0, 0, 0, 0, -23, 68, 60, 10, 60, 10 },    // -23 names act 1,023
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.offsetX * 1000 + c.act);
        clearThingTable ();
        // A negative act field names act 1,000 minus the field. Field -23 therefore reads this
        // half width of 5, which makes k 2 and x 50 + 20 - 2 = 68.
        gActs[1023].halfWidth = 5;
        LinkDef &def = linkRecord (1, 1);
        def.offsetX = c.offsetX;
        def.offsetY = c.offsetY;
        def.offsetZ = c.offsetZ;
        def.spacingY = c.spacingY;
        def.spacingZ = c.spacingZ;
        def.act = c.act;
        def.linkMode = 3;
        placeParent (10);
        spawnLinks (10, 1);
        EXPECT_EQ (gThings[11].x, c.x0);
        EXPECT_EQ (gThings[11].y, c.y0);
        EXPECT_EQ (gThings[11].z, c.z0);
        EXPECT_EQ (gThings[12].y, c.y1);
        EXPECT_EQ (gThings[12].z, c.z1);
    }
}

// Rotation 1 turns the offset by the parent's angle, where 64 is a quarter turn. Rotation 2
// measures from the parent's far side once the angle is not 0: x is 50 plus the parent's width 40,
// less the child's width 18, less the offset 10, so 62, and y is 103 in the same way.
TEST_F (LinkSpawn, offsetsTurnWithTheParentOrMirrorWhenItIsTurned)
{
    struct Case
    {
        int rotation;
        float parentAngle, x, y;
    };
    const Case cases[] = {
        { 1, 64.0f, 50 - 7, 60 + 10 },          // a quarter turn: (10, 7) to (-7, 10)
        { 1, 0.0f, 60, 67 },
        { 2, 0.0f, 60, 67 },                    // no mirror at angle 0
        { 2, 5.0f, 50 + 40 - 18 - 10, 60 + 60 - 10 - 7 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.rotation * 1000 + (int) c.parentAngle);
        clearThingTable ();
        LinkDef &def = linkRecord (1);
        def.offsetX = 10;
        def.offsetY = 7;
        def.offsetRotation = c.rotation;
        def.linkMode = 3;
        placeParent (10).angle = c.parentAngle;
        spawnLinks (10, 1);
        EXPECT_NEAR (gThings[11].x, c.x, 1e-4);
        EXPECT_NEAR (gThings[11].y, c.y, 1e-4);
    }
}

// Velocities are in tenths, so 10 gives 1.0 and -4 gives -0.4. An add of 10 or -10 puts 0.5 on
// either, for 1.5 and 0.1: the sign is dropped, and the gain is upwards even against a negative
// velocity.
TEST_F (LinkSpawn, velocityAddsCountTheirMagnitude)
{
    for (int add : { -10, 10 })
    {
        clearThingTable ();
        LinkDef &def = linkRecord (1);
        def.dx = 10;
        def.dy = -4;
        def.dxAdd = add;
        def.dyAdd = add;
        def.linkMode = 3;
        placeParent (10);
        spawnLinks (10, 1);
        EXPECT_FLOAT_EQ (gThings[11].dx, 1.5f) << add;
        EXPECT_FLOAT_EQ (gThings[11].dy, 0.1f) << add;
    }
}

// Count 3 asks for four children. The far end, 106, is the next free slot after the last of them,
// so it holds none of this record's children.
TEST_F (LinkSpawn, aChainsChildrenTakeTheFreeSlotsAndAllNameTheSameFarEnd)
{
    for (int mode : { 4, 6, 8 })
    {
        SCOPED_TRACE (mode);
        clearThingTable ();
        linkRecord (1, 3).linkMode = mode;
        placeParent (100);
        // This fills a slot inside the chain's range, so an anchor worked out as slot + 1 would
        // fail: the second anchor of 101 must be 103.
        placeThing (102, PARENT);
        spawnLinks (100, 1);
        const std::vector<int> expected = { 101, 103, 104, 105 };
        ASSERT_EQ (slotsOfType (CHILD), expected);
        for (int slot : expected)
            EXPECT_EQ (gThings[slot].chainEnd, 106) << slot;
        if (mode != 4)   // the second anchor: the slot the next child takes
        {
            EXPECT_EQ (gThings[101].chainEnd2, 103);
            EXPECT_EQ (gThings[105].chainEnd2, 106);
        }
    }
}

// The far end is found by counting free slots after the parent, one for each child wanted and one
// more. With 4079, 4080 and 4081 free and two children wanted, that is 4081, although the second
// child is refused because 4080 is in the reserve. When the free slots run out first, chainEnd is
// -1.
TEST_F (LinkSpawn, aChainWithTooFewSlotsHasNoFarEndAndItsChildrenStay)
{
    struct Case
    {
        int parentSlot;
        std::vector<int> leftFree;
        std::vector<int> children;
        int farEnd;
    };
    const Case cases[] = {
        { 100, { 101 }, { 101 }, -1 },               // one free slot for two children
        { 4078, { 4079, 4080, 4081 }, { 4079 }, 4081 }, // the reserve counts for the far end only
        { 4079, { 4080, 4081, 4082 }, {}, -1 },       // children never take the reserve
        { 4095, {}, {}, -1 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.parentSlot);
        clearThingTable ();
        LinkDef &def = linkRecord (1, 1);
        def.linkMode = 4;
        def.offsetX = 5;
        placeParent (c.parentSlot);
        for (int slot = 1; slot < MAX_THINGS; slot++)
            if (slot != c.parentSlot && std::find (c.leftFree.begin (), c.leftFree.end (), slot) == c.leftFree.end ())
                placeThing (slot, PARENT);
        spawnLinks (c.parentSlot, 1);
        EXPECT_EQ (slotsOfType (CHILD), c.children);
        for (int slot : c.children)
        {
            EXPECT_EQ (gThings[slot].chainEnd, c.farEnd);
            if (c.farEnd != -1)
                continue;
            // Without a far end the child must be held at its plain place, the parent's x of 50
            // plus the offset 5, and -1 must not be used as a slot.
            updateThingLink (slot);
            EXPECT_EQ (gThings[slot].x, 55.0f);
            EXPECT_EQ (gThings[slot].y, 60.0f);
        }
    }
}

// A next outside 1 to 255 ends the walk as 0 does. A loop is not recognised as such: it is cut by
// the bound of 255 records, which at one child a record gives 255 children.
TEST_F (LinkSpawn, theWalkEndsAtZeroOutsideTheTableAndAfter255Records)
{
    struct Case
    {
        int next1, next2;
        int children;
    };
    const Case cases[] = {
        { 0, 0, 1 },
        { 256, 0, 1 },
        { -3, 0, 1 },
        { 888, 0, 2 },
        { 2, 1, 255 },   // two records naming each other
        { 1, 0, 255 },   // a record naming itself
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.next1);
        clearThingTable ();
        linkRecord (1).next = c.next1;
        linkRecord (2).next = c.next2;
        placeParent (10);
        spawnLinks (10, 1);
        EXPECT_EQ (liveCount (CHILD), c.children);
    }
    clearThingTable ();
    linkRecord (255).next = 888;
    placeParent (10);
    spawnLinks (10, 255);
    EXPECT_EQ (liveCount (CHILD), 1);
}

// Condition 1 needs a parent in state 0 with hit points above 0, and half a point is enough.
// Condition 2 needs a player who is neither destroyed nor blinking. Condition 3 passes with all of
// these against it. A free parent is refused even under condition 0, so that check does not depend
// on the condition.
TEST_F (LinkSpawn, nothingIsSpawnedForABadFirstRecordAFreeParentOrAnUnmetCondition)
{
    struct Case
    {
        int record, type, condition, parentState, playerState;
        float parentHitPoints, playerBlink;
        int children;
    };
    const Case cases[] = {
        { 1, CHILD, 0, 0, 0, 10, 0, 1 },
        { 0, CHILD, 0, 0, 0, 10, 0, 0 },
        { 256, CHILD, 0, 0, 0, 10, 0, 0 },
        { -1, CHILD, 0, 0, 0, 10, 0, 0 },
        { 1, 0, 0, 0, 0, 10, 0, 0 },
        { 1, CHILD, 0, -1, 0, 10, 0, 0 },
        { 1, CHILD, 1, 1, 0, 10, 0, 0 },                 // a dying parent
        { 1, CHILD, 1, 0, 0, 0, 0, 0 },                  // no hit points left
        { 1, CHILD, 1, 0, 0, 0.5f, 0, 1 },
        { 1, CHILD, 2, 0, PLAYER_DESTROYED, 10, 0, 0 },
        { 1, CHILD, 2, 0, 0, 10, 1, 0 },                 // the ship blinking
        { 1, CHILD, 2, 0, 0, 10, 0, 1 },
        { 1, CHILD, 3, 1, PLAYER_DESTROYED, 0, 1, 1 },   // other conditions: always
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.record << " " << c.type << " " << c.condition);
        clearThingTable ();
        // The guard keeps the set-up from writing outside gLinkDefs for records 256 and -1. Record
        // 0 is in the table and gets a valid child type, so its result of no children shows that
        // the number itself is refused.
        if (c.record >= 0 && c.record < MAX_LINK_DEFS)
            linkRecord (c.record, 0, c.type).condition = c.condition;
        Thing &parent = placeParent (10);
        parent.state = c.parentState;
        parent.hitPoints = c.parentHitPoints;
        gPlayerState = c.playerState;
        gPlayerBlink = c.playerBlink;
        spawnLinks (10, c.record);
        EXPECT_EQ (liveCount (CHILD), c.children);
    }
}

// A record that cannot be spawned uses up no slot: the child of record 2 still gets 11, the first
// after the parent.
TEST_F (LinkSpawn, aRecordOfABadTypeOrSpawnActMakesNoChildrenButTheWalkGoesOn)
{
    for (int type : { 600, 512, -3 })
    {
        clearThingTable ();
        linkRecord (1, 2, type).next = 888;
        linkRecord (2);
        placeParent (10);
        spawnLinks (10, 1);
        EXPECT_EQ (liveCount (CHILD), 1) << type;
        EXPECT_EQ (gThings[11].linkDef, 2) << type;
    }
    clearThingTable ();
    gTacts[GRANDCHILD].spawnAct = 5000;
    linkRecord (1, 0, GRANDCHILD).next = 888;
    linkRecord (2);
    placeParent (10);
    spawnLinks (10, 1);
    EXPECT_EQ (liveCount (GRANDCHILD), 0);
    EXPECT_EQ (liveCount (CHILD), 1);
    // An act of 5,000 on the record is ignored: the child stays in its spawn act.
    clearThingTable ();
    linkRecord (1).act = 5000;
    placeParent (10);
    spawnLinks (10, 1);
    EXPECT_EQ (gThings[11].act, CHILD_ACT);
}

// The cursor moves before the table is read, so the first draw is 1. Child 0 draws 1 to 4: x is 50
// + 1 % 5 = 51, y is 60 + 3 + 2 % 12 - 4 = 61 and the act lasts 40 + 4 % 3 = 41. Child 1 starts at
// 5 and gets 50, 65 and 42. An added, dropped or reordered draw would shift what later children
// get.
TEST_F (LinkSpawn, cursorADrawsOnlyForSetFieldsAndAlsoForChildrenWithoutASlot)
{
    LinkDef &def = linkRecord (1, 2);
    def.spreadX = 5;
    def.spreadY = 888;
    def.spreadZ = 888;
    def.actJitter = 3;
    def.linkMode = 3;
    gActs[CHILD_ACT].length = 40;
    Thing &parent = placeParent (10);
    // A thickness of 0 cannot be a divisor. Counted as 1 it leaves remainder 0, so z stays 10
    // although the draw is used up.
    parent.depthThickness = 0;   // counts as 1
    spawnLinks (10, 1);
    // Per child: x, y, z, then the act jitter; entry n of the table is n.
    for (int c = 0; c < 3; c++)
    {
        const Thing &child = gThings[11 + c];
        int first = 4 * c + 1;
        EXPECT_EQ (child.x, 50 + first % 5) << c;
        EXPECT_EQ (child.y, 60 + 3 + (first + 1) % 12 - 4) << c;
        EXPECT_EQ (child.z, 10.0f) << c;
        EXPECT_EQ (child.actLength, 40 + (first + 3) % 3) << c;
    }
    EXPECT_EQ (gRandCursorA, 12);

    // Without slots the spreads are still drawn, but no jitter.
    clearThingTable ();
    gRandCursorA = 0;
    placeParent (10);
    // Three spreads for three children make 9 draws. The jitter belongs to a child that exists, so
    // its three draws are missing from the 12 above.
    fillFrom (11);
    spawnLinks (10, 1);
    EXPECT_EQ (liveCount (CHILD), 0);
    EXPECT_EQ (gRandCursorA, 9);

    // A held act is not jittered; a negative spread draws by its magnitude.
    clearThingTable ();
    gRandCursorA = 0;
    gActs[CHILD_ACT].length = NEVER;
    // Record 1 still has its count of 2 and its jitter of 3. With one draw a child, the second
    // child draws 2 and lands at 50 + 2 = 52, to the right in spite of the minus sign.
    def.spreadX = -5;
    def.spreadY = def.spreadZ = 0;
    placeParent (10);
    spawnLinks (10, 1);
    EXPECT_EQ (gThings[11].actLength, NEVER);
    EXPECT_EQ (gThings[12].x, 52.0f);
    EXPECT_EQ (gRandCursorA, 3);
}

// A child's birth link is spawned before its next sibling, so the parts lie between the children:
// 102 belongs to 101 and 104 to 103. Record 3 follows at 105, once record 1 is done.
TEST_F (LinkSpawn, partsWithPartsOfTheirOwnAreSpawnedDepthFirst)
{
    linkRecord (1, 1).next = 3;
    linkRecord (2, 0, GRANDCHILD);
    linkRecord (3, 0, GRANDCHILD).linkMode = 3;
    gTdefs[CHILD].birthLink = 2;
    gTdefs[CHILD].damageLink = 9;
    placeParent (100);
    spawnLinks (100, 1);
    const int types[] = { CHILD, GRANDCHILD, CHILD, GRANDCHILD, GRANDCHILD };
    const int parents[] = { 100, 101, 100, 103, 100 };
    for (int i = 0; i < 5; i++)
    {
        EXPECT_EQ (gThings[101 + i].type, types[i]) << i;
        EXPECT_EQ (gThings[101 + i].parent, parents[i]) << i;
    }
    EXPECT_EQ (gThings[101].birthLink, 2);
    EXPECT_EQ (gThings[101].damageLink, 9);
    EXPECT_EQ (gThings[101].targetZ, 1.0f);   // as a parent of its own
    EXPECT_EQ (gThings[106].state, STATE_FREE);
}

// A birth link naming the record being spawned would recurse, and one naming its next would make
// the same parts twice, around the child and from the walk. Both are left out, but the number is
// still stored on the child.
TEST_F (LinkSpawn, aBirthLinkNamingTheRecordOrItsNextIsNotSpawnedAgain)
{
    for (int birthLink : { 1, 2 })
    {
        clearThingTable ();
        linkRecord (1).next = 2;
        linkRecord (2, 0, GRANDCHILD);
        gTdefs[CHILD].birthLink = birthLink;
        placeParent (10);
        spawnLinks (10, 1);
        EXPECT_EQ (liveCount (CHILD), 1) << birthLink;
        EXPECT_EQ (liveCount (GRANDCHILD), 1) << birthLink;   // from the walk only
        EXPECT_EQ (gThings[11].birthLink, birthLink);
    }
}

// Slot 11 is the one place left after the parent, so the child is made but no slot remains for its
// anchor. Its birth and damage links then become 0, though its type gives 2 for both.
TEST_F (LinkSpawn, anchorsTheModeCannotFindLeaveTheChildWithoutLinkRecords)
{
    for (int mode : { 5, 6, 8 })
    {
        clearThingTable ();
        linkRecord (1).linkMode = mode;
        linkRecord (2, 0, GRANDCHILD);
        gTdefs[CHILD].birthLink = 2;
        gTdefs[CHILD].damageLink = 2;
        placeParent (10);
        fillFrom (12);
        spawnLinks (10, 1);
        const Thing &child = gThings[11];
        EXPECT_EQ (child.type, CHILD) << mode;
        EXPECT_EQ (mode == 5 ? child.chainEnd : child.chainEnd2, -1) << mode;
        EXPECT_EQ (child.birthLink, 0) << mode;
        EXPECT_EQ (child.damageLink, 0) << mode;
    }
}

// Codes 888, 890 and 891 step through values in gCycleVars, so they run on across separate spawns.
// Code 889 copies the parent's angle and 45 is a plain angle, so these two repeat.
TEST_F (LinkSpawn, anglePresetsStepAcrossTheStage)
{
    struct Case
    {
        int code;
        std::vector<float> angles;
    };
    const Case cases[] = {
        { 888, { 0, 16, 32 } },
        { 890, { 0, 900, 0 } },
        { 891, { 0, 8, 16 } },
        { 889, { 33, 33, 33 } },
        { 45, { 45, 45, 45 } },
    };
    for (const Case &c : cases)
    {
        clearThingTable ();
        std::memset (gCycleVars, 0, sizeof gCycleVars);
        linkRecord (1).angle = c.code;
        placeParent (10).angle = 33.0f;
        std::vector<float> angles;
        for (int spawn = 0; spawn < 3; spawn++)
        {
            spawnLinks (10, 1);
            angles.push_back (gThings[11 + spawn].angle);
        }
        EXPECT_EQ (angles, c.angles) << c.code;
    }
    // 888 runs 0 to 256, then starts again at 0.
    clearThingTable ();
    std::memset (gCycleVars, 0, sizeof gCycleVars);
    // Count 17 makes 18 children: the 17 values from 0 to 256 in steps of 16, and one more to show
    // the restart.
    linkRecord (1, 17).angle = 888;
    placeParent (10);
    spawnLinks (10, 1);
    EXPECT_EQ (gThings[11 + 16].angle, 256.0f);
    EXPECT_EQ (gThings[11 + 17].angle, 0.0f);
}

// A delay of 998 stands for 36 and 999 for 64,000. At skills 0, 2 and 4 a delay is multiplied by
// 6, 4 and 2 and a pause by 10, 6 and 2, so 998 becomes 72 at skill 4. Boss grade keeps 36 and 7
// even at skill 0, and skill -1 changes nothing.
TEST_F (LinkSpawn, fireDelayAndPauseCodesScaleBySkillUnlessBossGrade)
{
    struct Case
    {
        int fireDelay, cyclePause, skill, bossClass;
        int expectedDelay, expectedPause;
    };
    const Case cases[] = {
        { 998, 7, 4, 0, 72, 14 },
        { 999, 7, 5, 0, 64000, 7 },
        { 998, 7, 0, 1, 36, 7 },
        { 10, 7, 0, 0, 60, 70 },
        { 10, 7, 2, 0, 40, 42 },
        { 10, 7, -1, 0, 10, 7 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.fireDelay * 100 + c.skill);
        clearThingTable ();
        LinkDef &def = linkRecord (1);
        def.fireDelay = c.fireDelay;
        def.cyclePause = c.cyclePause;
        def.cycleShot = -5;
        gTdefs[CHILD].bossClass = c.bossClass;
        gSkill = c.skill;
        placeParent (10);
        spawnLinks (10, 1);
        const Thing &child = gThings[11];
        EXPECT_EQ (child.fireDelay, c.expectedDelay);
        EXPECT_EQ (child.cyclePause, c.expectedPause);
        EXPECT_EQ (child.cycleShot, 1005);
        EXPECT_EQ (child.shot, 1005);
        EXPECT_EQ (child.fireTimer, 0);
    }
}

// The sign of paramOrLifetime picks its meaning: 1 becomes the creation parameter with a lifetime
// of NEVER, and -30 becomes a lifetime of 30 with parameter 0. Hit points are the record's 40 less
// the type's reduction of 15.
TEST_F (LinkSpawn, theRecordsOtherFieldsReachTheChild)
{
    LinkDef &def = linkRecord (1);
    def.paramOrLifetime = 1;
    def.hitPoints = 40;
    def.deathEvent = 17;
    def.group = 6;
    def.spin = 25;
    def.rotationMode = 888;
    def.linkMode = 2;
    gTdefs[CHILD].hpReduction = 15;
    placeParent (10);
    spawnLinks (10, 1);
    const Thing &child = gThings[11];
    EXPECT_EQ (child.creationParam, 1);
    EXPECT_EQ (child.lifetime, NEVER);
    EXPECT_EQ (child.hitPoints, 25.0f);
    EXPECT_EQ (child.maxHitPoints, 25.0f);
    EXPECT_EQ (child.deathEvent, 17);
    EXPECT_EQ (child.group, 6);
    EXPECT_FLOAT_EQ (child.spin, 2.5f);
    EXPECT_EQ (child.rotatedVelocity, 1);
    EXPECT_EQ (child.targetX, 50.0f);   // mode 2 keeps the parent's place
    EXPECT_EQ (child.targetY, 60.0f);
    EXPECT_EQ (child.targetZ, 10.0f);

    clearThingTable ();
    def.paramOrLifetime = -30;
    gTdefs[CHILD].linkRole = 2;   // such children get no parent
    def.linkMode = 0;
    Thing &parent = placeParent (10);
    parent.dx = 1.5f;
    parent.dz = -2.0f;
    spawnLinks (10, 1);
    EXPECT_EQ (gThings[11].lifetime, 30);
    EXPECT_EQ (gThings[11].creationParam, 0);
    EXPECT_EQ (gThings[11].parent, -1);
    EXPECT_EQ (gThings[11].dx, 1.5f);   // mode 0 takes the parent's motion
    EXPECT_EQ (gThings[11].dz, -2.0f);
}

// What is kept is the offset of the child's centre, 30 plus half width 9 and -4 plus half height
// 5. The same target fields hold the parent's position in mode 2.
TEST_F (LinkSpawn, modeNineAndTenKeepTheChildsCentreOffset)
{
    for (int mode : { 9, 10 })
    {
        clearThingTable ();
        LinkDef &def = linkRecord (1);
        def.offsetX = 30;
        def.offsetY = -4;
        def.linkMode = mode;
        placeParent (10);
        spawnLinks (10, 1);
        EXPECT_EQ (gThings[11].targetX, 30 + 9.0f) << mode;
        EXPECT_EQ (gThings[11].targetY, -4 + 5.0f) << mode;
    }
}

// The counter must return to its value on entry, here one below the bound, or later calls would
// run out of levels early.
TEST_F (LinkSpawn, pastTheNestingBoundNothingIsSpawned)
{
    linkRecord (1);
    placeParent (10);
    gEngineNesting = MAX_ENGINE_NESTING;
    spawnLinks (10, 1);
    EXPECT_EQ (liveCount (CHILD), 0);
    gEngineNesting = MAX_ENGINE_NESTING - 1;
    spawnLinks (10, 1);
    EXPECT_EQ (liveCount (CHILD), 1);
    EXPECT_EQ (gEngineNesting, MAX_ENGINE_NESTING - 1);
}

TEST_F (LinkSpawn, dataThatSpawnsItselfEndsWithinTheBounds)
{
    // A birth-link cycle: each type's birth link makes the other type.
    clearThingTable ();
    linkRecord (1, 1, CHILD);
    linkRecord (2, 1, GRANDCHILD);
    gTdefs[CHILD].birthLink = 2;
    gTdefs[GRANDCHILD].birthLink = 1;
    placeParent (10);
    spawnLinks (10, 1);
    EXPECT_GT (liveCount (CHILD) + liveCount (GRANDCHILD), MAX_ENGINE_NESTING);
    EXPECT_EQ (gEngineNesting, 0);

    // A child's move spawns the same record around the child.
    clearThingTable ();
    linkRecord (1, 1, CHILD).move = 3;
    gTdefs[CHILD].birthLink = 0;
    gTdefs[GRANDCHILD].birthLink = 0;
    gMoveDefs[3] = MoveDef {};
    gMoveDefs[3].link = 1;
    placeParent (10);
    spawnLinks (10, 1);
    EXPECT_GT (liveCount (CHILD), MAX_ENGINE_NESTING);
    EXPECT_EQ (gEngineNesting, 0);

    // A huge count fills the table and stops.
    clearThingTable ();
    // For this count, count + 1 does not fit in 32 bits, and the 2147483648 in targetZ shows that
    // the sum does not wrap. The children fill the slots from 11 up to the reserve.
    linkRecord (1, INT32_MAX, CHILD);
    placeParent (10);
    spawnLinks (10, 1);
    EXPECT_EQ (liveCount (CHILD), FIRST_RESERVED_THING - 11);
    EXPECT_EQ (gThings[10].targetZ, 2147483648.0f);
}

// The first child takes slot 11 and its part 12. The child is then killed, which frees 11 for the
// second child, whose part goes to 13. Both parts therefore name 11 as their parent, though they
// came from different children.
TEST_F (LinkSpawn, aChildItsSpawnActEndsIsSetUpInItsSlotAndThenKilled)
{
    // The kill waits until the child is made, so its slot cannot pass to
    // another thing meanwhile; its birth links still come first.
    gActs[CHILD_ACT].command = ACT_END;
    linkRecord (1, 1);
    linkRecord (2, 0, GRANDCHILD).linkMode = 1;   // outlives its parent
    gTdefs[CHILD].birthLink = 2;
    placeParent (10);
    spawnLinks (10, 1);
    EXPECT_EQ (liveCount (CHILD), 0);
    EXPECT_EQ (gThings[12].type, GRANDCHILD);
    EXPECT_EQ (gThings[12].parent, 11);
    EXPECT_EQ (gThings[13].type, GRANDCHILD);   // the second child took slot 11 again
    EXPECT_EQ (gThings[13].parent, 11);
    EXPECT_EQ (gThingBusy[11], THING_IDLE);
    EXPECT_EQ (gThingBusy[10], THING_IDLE);
}
