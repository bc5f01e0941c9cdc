// The act switch: what an act gives a thing, its move, and each act command.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "tests/engine/thing_world.h"

namespace {

using ThingActs = ThingWorld;

// A held act with a command.
Act &commandAct (int number, int command, int param1 = 0)
{
    // heldAct fills in an act that shows its own number as picture and names itself as successor.
    // The casts cut command and parameter to 16 bits, so larger values would change. Handing back
    // the reference lets a test set the move or length in the same statement.
    Act &act = heldAct (number);
    act.command = (int16_t) command;
    act.param1 = (int16_t) param1;
    return act;
}

TEST_F (ThingActs, anActGivesThePictureBoxLengthAndSuccessor)
{
    Act &act = heldAct (12);
    act.frame = 77;
    act.length = 9;
    act.nextAct = 13;
    act.offsetX = 5;
    act.offsetY = -6;
    act.halfWidth = 11;
    act.halfHeight = 7;
    act.boxX1 = -2;
    act.boxY1 = 3;
    act.boxX2 = 20;
    act.boxY2 = 15;
    Thing &thing = placeThing (2);
    // Starting an act must set this back to 0, or the new act would begin partly used up.
    thing.actTicks = 40;
    startAct (2, 12);
    EXPECT_EQ (thing.act, 12);
    EXPECT_EQ (thing.actTicks, 0);
    EXPECT_EQ (thing.frame, 77);
    EXPECT_EQ (thing.actLength, 9);
    EXPECT_EQ (thing.nextAct, 13);
    EXPECT_EQ (thing.spriteOffsetX, 5);
    EXPECT_EQ (thing.spriteOffsetY, -6);
    EXPECT_EQ (thing.halfWidth, 11);
    EXPECT_EQ (thing.halfHeight, 7);
    EXPECT_EQ (thing.hitBoxX1, -2);
    EXPECT_EQ (thing.hitBoxX2, 20);
    // The size comes from the box edges, 20 - (-2) = 22 and 15 - 3 = 12, and not from the half
    // sizes.
    EXPECT_EQ (thing.hitBoxWidth, 22);
    EXPECT_EQ (thing.hitBoxY1, 3);
    EXPECT_EQ (thing.hitBoxY2, 15);
    EXPECT_EQ (thing.hitBoxHeight, 12);
}

TEST_F (ThingActs, anUnmirroredOddVariantKeepsItsOwnXPair)
{
    Act &act = heldAct (12);
    act.boxX1 = 1;
    act.boxX2 = 5;
    act.boxY1 = 2;
    act.boxY2 = 4;
    Thing &thing = placeThing (2);
    thing.creationParam = -120;   // a score tag's negated points
    // Set before the act starts, because this variant keeps the x edges it already has and takes
    // only the y edges from the act.
    thing.hitBoxX1 = 30;
    thing.hitBoxX2 = 70;
    startAct (2, 12);
    EXPECT_EQ (thing.hitBoxX1, 30);
    EXPECT_EQ (thing.hitBoxX2, 70);
    // Measured on the kept pair, 70 - 30 = 40; the act's own pair would give 5 - 1 = 4.
    EXPECT_EQ (thing.hitBoxWidth, 40);
    EXPECT_EQ (thing.hitBoxY1, 2);
    EXPECT_EQ (thing.hitBoxHeight, 2);
}

TEST_F (ThingActs, negativeActsCountFromAThousandAndActsOutsideTheTableAreIgnored)
{
    heldAct (1005);
    heldAct (1023);
    heldAct (7);
    struct Case
    {
        int code;
        int act;   // the act afterwards; 7 means ignored
    };
    // Code -n means act 1000 + n: -5 is 1005 and -23 is 1023, the last one, so -24 falls just
    // outside. Act 0 cannot be started either. INT_MIN is included because its negation does not
    // fit an int.
    const Case cases[] = { { -5, 1005 },  { -23, 1023 }, { -24, 7 },      { -50, 7 },  { 5000, 7 },
                           { 1024, 7 },   { 0, 7 },      { INT_MIN, 7 },  { INT_MAX, 7 }, { 1023, 1023 } };
    for (const Case &c : cases)
    {
        Thing &thing = placeThing (2);
        startAct (2, 7);
        // An ignored call leaves these 3 ticks alone, while one that started act 7 again would set
        // them to 0.
        thing.actTicks = 3;
        startAct (2, c.code);
        EXPECT_EQ (thing.act, c.act) << c.code;
        EXPECT_EQ (thing.frame, c.act) << c.code;
        EXPECT_EQ (thing.actTicks, c.act == 7 ? 3 : 0) << c.code;
    }
    startAct (-1, 7);
    startAct (MAX_THINGS, 7);
}

TEST_F (ThingActs, anActsMoveStartsOrStopsTheMoveTimer)
{
    heldAct (12).move = 31;
    soundingMove (31);
    heldAct (13).move = MOVE_STOP_TIMER;
    heldAct (14).move = 0;
    Thing &thing = placeThing (2);
    engineEvents ().clear ();
    // A marker for the timer. Move 0 leaves it at 50, while MOVE_STOP_TIMER writes 666; neither
    // starts a move, so neither makes a sound.
    thing.moveTimeLimit = 50;
    startAct (2, 14);
    EXPECT_TRUE (engineEvents ().empty ());
    EXPECT_EQ (thing.moveTimeLimit, 50);
    startAct (2, 13);
    EXPECT_TRUE (engineEvents ().empty ());
    EXPECT_EQ (thing.moveTimeLimit, 666);
    startAct (2, 12);
    const std::vector<std::string> expected = { "sound 31 128" };
    EXPECT_EQ (engineEvents (), expected);
}

TEST_F (ThingActs, commandOneSetsTheHitPoints)
{
    commandAct (12, ACT_HP, 35);
    // The value is stored as it stands. A negative one neither gets raised to 0 nor kills the
    // thing here, and the maximum stays untouched.
    commandAct (13, ACT_HP, -3);
    Thing &thing = placeThing (2);
    startAct (2, 12);
    EXPECT_EQ (thing.hitPoints, 35.0f);
    startAct (2, 13);
    EXPECT_EQ (thing.hitPoints, -3.0f);
    EXPECT_EQ (thing.maxHitPoints, 10.0f);
}

TEST_F (ThingActs, commandTwoLengthensTheActByHalfItsParameter)
{
    struct Case
    {
        int length;
        int param;
        int lengthAfter;
    };
    // The half is cut towards 0: 9 adds 4, -9 takes off 4, and 1 adds nothing. A length of 666
    // marks a held act and is left alone.
    const Case cases[] = { { 10, 9, 14 }, { 10, -9, 6 }, { 10, 1, 10 }, { 10, 0, 10 }, { 666, 20, 666 } };
    for (const Case &c : cases)
    {
        commandAct (12, ACT_LONGER, c.param).length = c.length;
        Thing &thing = placeThing (2);
        startAct (2, 12);
        EXPECT_EQ (thing.actLength, c.lengthAfter) << c.length << " + " << c.param;
    }
}

TEST_F (ThingActs, commandThreeJumpsFromTheSecondTimeInAStage)
{
    commandAct (12, ACT_JUMP, 20);
    heldAct (20);
    Thing &thing = placeThing (2);
    startAct (2, 12);
    EXPECT_EQ (thing.act, 12);
    // The first start only sets the toggle and stays in the act; each later start finds it at 1
    // and jumps.
    EXPECT_EQ (gCycleVars[CYCLE_VAR_ACT_JUMP_TOGGLE], 1);
    startAct (2, 12);
    EXPECT_EQ (thing.act, 20);
    EXPECT_EQ (thing.frame, 20);
    // The toggle is the stage's, not the thing's.
    Thing &other = placeThing (3);
    startAct (3, 12);
    EXPECT_EQ (other.act, 20);
    EXPECT_EQ (gCycleVars[CYCLE_VAR_ACT_JUMP_TOGGLE], 1);
    // A new stage zeroes it.
    gCycleVars[CYCLE_VAR_ACT_JUMP_TOGGLE] = 0;
    startAct (3, 12);
    EXPECT_EQ (other.act, 12);
}

TEST_F (ThingActs, aJumpRunsTheWholeActSwitchForItsTarget)
{
    Act &jump = commandAct (12, ACT_JUMP, -5);   // act 1005
    jump.move = 40;
    Act &target = commandAct (1005, ACT_LIFETIME, 90);
    target.move = 41;
    target.length = 30;
    soundingMove (40);
    soundingMove (41);
    // With the toggle already set, the first start jumps at once. Act 1005 then goes through the
    // full switch, so its length, its move and its own command all take effect.
    gCycleVars[CYCLE_VAR_ACT_JUMP_TOGGLE] = 1;
    Thing &thing = placeThing (2);
    engineEvents ().clear ();
    startAct (2, 12);
    EXPECT_EQ (thing.act, 1005);
    EXPECT_EQ (thing.actLength, 30);
    EXPECT_EQ (thing.lifetime, 90);
    // The jumping act's own move has started before the jump.
    const std::vector<std::string> expected = { "sound 40 128", "sound 41 128" };
    EXPECT_EQ (engineEvents (), expected);
}

TEST_F (ThingActs, jumpsToActsOutsideTheTableStayInTheJumpingAct)
{
    gCycleVars[CYCLE_VAR_ACT_JUMP_TOGGLE] = 1;
    // A jump target follows the same rules as a code given to startAct: -50 would be act 1050 and
    // 1024 is one past the end. Such a jump is dropped, and the thing stays in act 12, which it
    // has already entered.
    for (int target : { 0, -50, 5000, 1024 })
    {
        commandAct (12, ACT_JUMP, target);
        Thing &thing = placeThing (2);
        startAct (2, 12);
        EXPECT_EQ (thing.act, 12) << target;
    }
}

TEST_F (ThingActs, chainsOfJumpsAreFollowedAndCyclesEndAfter1024Jumps)
{
    gCycleVars[CYCLE_VAR_ACT_JUMP_TOGGLE] = 1;
    // The thing's x therefore counts the acts entered.
    soundingMove (1).jumpX = 1;   // each move started moves the thing one pixel right
    // 12 -> 13 -> 14, which is a plain act.
    commandAct (12, ACT_JUMP, 13).move = 1;
    commandAct (13, ACT_JUMP, 14).move = 1;
    heldAct (14).move = 1;
    Thing &thing = placeThing (2);
    thing.x = 0.0f;
    startAct (2, 12);
    EXPECT_EQ (thing.act, 14);
    EXPECT_EQ (thing.x, 3.0f);

    // 20 <-> 21 for ever in the data; each act entered starts move 1.
    commandAct (20, ACT_JUMP, 21).move = 1;
    commandAct (21, ACT_JUMP, 20).move = 1;
    // Following the data blindly would never end, so the number of jumps is capped. The cap cuts
    // off no honest chain: with acts 1 to 1023 to choose from, one without a repeat is always
    // shorter.
    thing.x = 0.0f;
    startAct (2, 20);
    EXPECT_EQ (thing.x, 1025.0f);   // the first act and 1,024 jumps
    EXPECT_EQ (thing.act, 20);                  // an even number of jumps

    // An act that jumps to itself.
    commandAct (30, ACT_JUMP, 30).move = 1;
    thing.x = 0.0f;
    startAct (2, 30);
    EXPECT_EQ (thing.x, 1025.0f);
    EXPECT_EQ (thing.act, 30);
}

TEST_F (ThingActs, commandFourSetsTheLifetime)
{
    commandAct (12, ACT_LIFETIME, 120);
    Thing &thing = placeThing (2);
    startAct (2, 12);
    EXPECT_EQ (thing.lifetime, 120);
}

TEST_F (ThingActs, commandFiveSetsTheStateAndLengthensEvenAHeldAct)
{
    struct Case
    {
        int length;
        int state;
        int lengthAfter;
    };
    // The act grows by half the state, cut to a whole number: 3 adds 1, 7 adds 3, 1 adds nothing.
    // A length of 666 gets no exception here, unlike in command two, and becomes 667.
    const Case cases[] = { { 666, 3, 667 }, { 10, 3, 11 }, { 10, 2, 11 }, { 10, 0, 10 }, { 10, 7, 13 }, { 10, 1, 10 } };
    for (const Case &c : cases)
    {
        commandAct (12, ACT_STATE, c.state).length = c.length;
        Thing &thing = placeThing (2);
        startAct (2, 12);
        EXPECT_EQ (thing.state, c.state) << c.state;
        EXPECT_EQ (thing.actLength, c.lengthAfter) << c.length << " state " << c.state;
    }
}

TEST_F (ThingActs, commandFiveToTheFreeStateLeavesNothingTiedToTheSlot)
{
    commandAct (12, ACT_STATE, -1);
    Thing &thing = placeThing (9);
    // The slots used are not adjacent, so the clean-up has to go through all of them. Circle 22
    // belongs to no slot of this thing and must keep its timer.
    thing.circles[0] = 20;
    thing.circles[3] = 21;
    gCircles[20].timer = -2;
    gCircles[21].timer = 40;
    gCircles[22].timer = 40;
    gBossThing = 9;
    gThingsChanged = 0;
    startAct (9, 12);
    EXPECT_EQ (thing.state, -1);
    EXPECT_EQ (gCircles[20].timer, -1);
    EXPECT_EQ (gCircles[21].timer, -1);
    EXPECT_EQ (gCircles[22].timer, 40);
    for (int circle : thing.circles)
        EXPECT_EQ (circle, -1);
    // The boss reference is dropped with the thing, or the slot's next user would be taken for the
    // boss.
    EXPECT_EQ (gBossThing, -1);
    EXPECT_EQ (gThingsChanged, 1);

    // Another state leaves the boss bar and the circles alone.
    commandAct (13, ACT_STATE, 2);
    Thing &boss = placeThing (10);
    boss.circles[0] = 23;
    gCircles[23].timer = 5;
    gBossThing = 10;
    startAct (10, 13);
    EXPECT_EQ (gBossThing, 10);
    EXPECT_EQ (gCircles[23].timer, 5);
}

TEST_F (ThingActs, commandFiveThatFreesAThingInItsTimersEndsItsTick)
{
    Act &first = heldAct (11);
    // The act runs out on the first tick, so its successor frees the thing in the middle of
    // updateThings.
    first.length = 1;
    first.nextAct = 12;
    commandAct (12, ACT_STATE, -1);
    createThing (2, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 11, 10);
    Thing &thing = gThings[2];
    // The shot and the speed are both due in this same tick. Neither a logged event nor a changed
    // x may follow, because the rest of the tick has to be skipped once the slot is free.
    thing.fireDelay = 1;
    thing.shot = 3;
    thing.dx = 1.0f;
    updateThings ();
    EXPECT_EQ (thing.state, -1);
    EXPECT_EQ (thing.x, 0.0f);
    EXPECT_TRUE (engineEvents ().empty ());
}

TEST_F (ThingActs, command666PlacesTheCircles)
{
    // Parameters 2 and 3 are the position for the circle in slot 1, parameters 4 and 5 for the one
    // in slot 2.
    Act &act = commandAct (12, ACT_CIRCLES);
    act.param2 = 3;
    act.param3 = 4;
    act.param4 = 5;
    act.param5 = 6;
    struct Case
    {
        int slot0;
        int slot1;
        int slot2;
        bool movesSlot1;
        bool movesSlot2;
    };
    // A circle moves only if the slot before it is in use as well. With slot 0 empty, slot 2 still
    // moves because slot 1 is filled; with slot 1 empty, nothing moves. The circle in slot 0 is
    // never placed.
    const Case cases[] = {
        { 30, 31, 32, true, true },    { -1, 31, 32, false, true }, { 30, -1, 32, false, false },
        { 30, 31, -1, true, false },   { -1, -1, 32, false, false },
    };
    for (const Case &c : cases)
    {
        for (int circle = 30; circle <= 32; circle++)
            gCircles[circle].x = gCircles[circle].y = 99;
        Thing &thing = placeThing (2);
        thing.circles[0] = c.slot0;
        thing.circles[1] = c.slot1;
        thing.circles[2] = c.slot2;
        startAct (2, 12);
        EXPECT_EQ (gCircles[31].x, c.movesSlot1 ? 3 : 99) << c.slot0 << " " << c.slot1 << " " << c.slot2;
        EXPECT_EQ (gCircles[31].y, c.movesSlot1 ? 4 : 99);
        EXPECT_EQ (gCircles[32].x, c.movesSlot2 ? 5 : 99) << c.slot0 << " " << c.slot1 << " " << c.slot2;
        EXPECT_EQ (gCircles[32].y, c.movesSlot2 ? 6 : 99);
        EXPECT_EQ (gCircles[30].x, 99);
    }
}

TEST_F (ThingActs, command666SkipsCircleIndexesOutsideThePool)
{
    commandAct (12, ACT_CIRCLES).param2 = 3;
    Thing &thing = placeThing (2);
    thing.circles[0] = 1;
    // Used as an index, this would write past the end of the circle pool, and the -7 below would
    // write before its start.
    thing.circles[1] = MAX_CIRCLES + 40;
    thing.circles[2] = -7;
    startAct (2, 12);
    EXPECT_EQ (thing.act, 12);
}

TEST_F (ThingActs, command777EndsTheThingByItsState)
{
    gTacts[1].destroyExplosion = 4;
    gTacts[1].deathExplosion = 6;
    commandAct (12, ACT_END);
    struct Case
    {
        int state;
        std::vector<std::string> events;
    };
    // State 1 is destroyed and shows the destroy explosion 4. States 0 and 3 are killed, which
    // shows the death explosion 6 and, without a death act, frees the slot. A slot that is already
    // free produces nothing.
    const Case cases[] = { { 1, { "explosion 2 4" } },
                           { 0, { "explosion 2 6" } },
                           { 3, { "explosion 2 6" } },
                           { -1, {} } };
    for (const Case &c : cases)
    {
        Thing &thing = placeThing (2);
        thing.state = c.state;
        engineEvents ().clear ();
        startAct (2, 12);
        EXPECT_EQ (engineEvents (), c.events) << c.state;
        EXPECT_EQ (thing.state, -1) << c.state;
    }
}

// The kill holds the slot while it starts the death act; the act's 777 asks
// for the destroy of the now dying thing, which follows once the kill is done.
TEST_F (ThingActs, aDeathActEndingInCommand777EndsTheThingOnceTheKillIsDone)
{
    gTacts[1].deathAct = 13;
    gTacts[1].deathExplosion = 6;
    gTacts[1].destroyExplosion = 4;
    Act &death = commandAct (13, ACT_END);
    death.length = 5;
    death.nextAct = 0;
    commandAct (12, ACT_END);
    const std::vector<std::string> expected = { "explosion 2 6", "explosion 2 4" };
    // The kill is reached once through act 12's own command and once directly, and both ways must
    // end the same.
    for (bool byAct : { true, false })
    {
        Thing &thing = placeThing (2);
        engineEvents ().clear ();
        gThingsChanged = 0;
        if (byAct)
            startAct (2, 12);
        else
            killThing (2);
        EXPECT_EQ (engineEvents (), expected) << byAct;
        EXPECT_EQ (thing.state, -1) << byAct;
        EXPECT_EQ (thing.act, 13) << byAct;
        EXPECT_EQ (thing.hitPoints, -999.0f) << byAct;
        EXPECT_EQ (gThingBusy[2], 0) << byAct;
        // Kill and destroy together free the slot once, so the change is counted once.
        EXPECT_EQ (gThingsChanged, 1) << byAct;
    }
}

TEST_F (ThingActs, otherCommandsDoNothing)
{
    // The parameter of 9 is not 0, so a number wrongly treated as one of the real commands would
    // leave a trace.
    for (int command : { 0, 6, 42, 665, 778, -1 })
    {
        commandAct (12, command, 9).length = 10;
        Thing &thing = placeThing (2);
        // The copy gets the four expected changes below, and then the whole thing is compared byte
        // by byte, so a stray write to any other field shows up.
        Thing before = thing;
        startAct (2, 12);
        before.act = 12;
        before.frame = 12;
        before.actLength = 10;
        before.nextAct = 12;
        EXPECT_EQ (std::memcmp (&before, &thing, sizeof thing), 0) << command;
    }
}

}
