// The ship: movement and banking, its animation, the per-step counters,
// extends, terrain armour, blast rings, death, respawn and the game over.
#include <aldumb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "common/screen_requests.h"
#include "common/startup_state.h"
#include "common/tiles.h"
#include "services/music.h"
#include "services/settings_files.h"
#include "session/game_frame.h"
#include "session/level_upkeep.h"
#include "tests/session/level_fixture.h"
#include "tests/session/player_world.h"
#include "tests/session/render_world.h"
#include "tests/support/pictures.h"

namespace {

using PlayerTest = PlayerWorld;

// A type of its own lets the ring test set notCounted without changing ENEMY_TYPE, which the same
// test expects to be counted.
constexpr int UNCOUNTED_TYPE = 42;

TEST_F (PlayerTest, leftWinsOverRightAndBothAxesMoveDiagonally)
{
    struct Case
    {
        unsigned char controls;
        float dx, dy;
        int state, bank;
    };
    // A diagonal uses 1.75 on each axis in place of 2.5. With UP and DOWN together the ship stays
    // where it is but still banks by -10, so DOWN decides the bank. LEFT and RIGHT together do not
    // cancel: they count as LEFT, also for the diagonal.
    const Case cases[] = {
        { LEFT, -2.5f, 0, PLAYER_BANK_LEFT, 0 },
        { RIGHT, 2.5f, 0, PLAYER_BANK_RIGHT, 0 },
        { LEFT | RIGHT, -2.5f, 0, PLAYER_BANK_LEFT, 0 },
        { UP, 0, -2.5f, PLAYER_LEVEL, 10 },
        { DOWN, 0, 2.5f, PLAYER_LEVEL, -10 },
        { UP | DOWN, 0, 0, PLAYER_LEVEL, -10 },
        { UP | LEFT, -1.75f, -1.75f, PLAYER_BANK_LEFT, 10 },
        { DOWN | RIGHT, 1.75f, 1.75f, PLAYER_BANK_RIGHT, -10 },
        { UP | LEFT | RIGHT, -1.75f, -1.75f, PLAYER_BANK_LEFT, 10 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE ((int) c.controls);
        // Each case needs the start position (188, 256) and a bank counter of 0, since both are
        // changed by the move of the case before.
        placeShipAtStageStart ();
        setControlsFromByte (c.controls);
        movePlayer ();
        EXPECT_EQ (gPlayerX, 188 + c.dx);
        EXPECT_EQ (gPlayerY, 256 + c.dy);
        EXPECT_EQ (gPlayerState, c.state);
        EXPECT_EQ (gBankCounter, c.bank);
    }
}

TEST_F (PlayerTest, theShipStopsAtItsLimitsAStepPastThem)
{
    struct Case
    {
        unsigned char controls;
        float x, y, xAfter, yAfter;
    };
    // The limit is tested on the position before the move and the result is not clamped. At 270
    // DOWN does nothing, but at 269 the whole step is taken and the ship ends at 271.5. The same
    // holds for the other three sides.
    const Case cases[] = {
        { UP, 100, 0, 100, 0 },          { UP, 100, 1, 100, -1.5f },
        { DOWN, 100, 270, 100, 270 },    { DOWN, 100, 269, 100, 271.5f },
        { LEFT, 8, 100, 8, 100 },        { LEFT, 9, 100, 6.5f, 100 },
        { RIGHT, 368, 100, 368, 100 },   { RIGHT, 367, 100, 369.5f, 100 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << (int) c.controls << " from " << c.x << ", " << c.y);
        placeShipAtStageStart ();
        gPlayerX = c.x;
        gPlayerY = c.y;
        setControlsFromByte (c.controls);
        movePlayer ();
        EXPECT_EQ (gPlayerX, c.xAfter);
        EXPECT_EQ (gPlayerY, c.yAfter);
    }
    // At the top the ship does not bank up.
    placeShipAtStageStart ();
    gPlayerY = 0;
    step (UP);
    EXPECT_EQ (gBankCounter, 0);
}

TEST_F (PlayerTest, bankingStartsItsAnimationsOnceAndReturnsOnRelease)
{
    step (LEFT);
    EXPECT_EQ (gPlayerAct, BANK_LEFT_ACT);
    EXPECT_EQ (gPlayerPicture, 50 + BANK_LEFT_ACT);
    // An act starts with its timer at 0, so 7 is a marker that a restart would wipe out.
    gPlayerActTimer = 7;
    step (LEFT);
    EXPECT_EQ (gPlayerActTimer, 7) << "a held act is not restarted";
    // Going straight from left to right starts the right bank at once, with no unbank act between
    // the two.
    step (RIGHT);
    EXPECT_EQ (gPlayerAct, BANK_RIGHT_ACT);
    // The act to return with depends on the side the ship was banked to, and the state goes level
    // in the same step. That is why the next released step has nothing left to start.
    step ();
    EXPECT_EQ (gPlayerAct, UNBANK_RIGHT_ACT);
    EXPECT_EQ (gPlayerState, PLAYER_LEVEL);
    step ();
    EXPECT_EQ (gPlayerAct, UNBANK_RIGHT_ACT) << "a level ship starts nothing";
    step (LEFT);
    step ();
    EXPECT_EQ (gPlayerAct, UNBANK_LEFT_ACT);
}

TEST_F (PlayerTest, anAnimationRunsItsLengthAndTheLevelActLevelsTheShip)
{
    // The record is changed in place: three steps long, followed by the idle act. Its fields get
    // different values so that a mix-up among the circle positions below would show.
    Act &unbank = gPlayerActs[UNBANK_LEFT_ACT];
    unbank.length = 3;
    unbank.nextAct = IDLE_ACT;
    unbank.offsetX = -4;
    unbank.offsetY = 6;
    unbank.command = 2;
    unbank.param1 = 20;
    unbank.param2 = 3;
    unbank.param3 = 21;
    unbank.param4 = 9;
    unbank.param5 = -1;
    startPlayerAnimation (UNBANK_LEFT_ACT);
    EXPECT_EQ (gPlayerActLength, 3);
    EXPECT_EQ (gPlayerNextAct, IDLE_ACT);
    EXPECT_EQ (gPlayerFrameOffset[0], -4);
    EXPECT_EQ (gPlayerFrameOffset[1], 6);
    // The circles take their places from the fields of the act. Circle 3 is command and param1,
    // circle 1 is param2 and param3, and circle 2 is param4 and param5. Circle 0 sits one pixel to
    // the right of circle 2: 9 + 1 = 10.
    const int circles[4][2] = { { 10, -1 }, { 3, 21 }, { 9, -1 }, { 2, 20 } };
    for (int c = 0; c < 4; c++)
    {
        EXPECT_EQ (gCircles[c].x, circles[c][0]) << "circle " << c;
        EXPECT_EQ (gCircles[c].y, circles[c][1]) << "circle " << c;
    }

    // The state is set to banked so that the return to PLAYER_LEVEL can be seen. It comes only
    // when the act changes on the third update, as the timer reaches the length of 3.
    gPlayerState = PLAYER_BANK_LEFT;
    updatePlayer ();
    updatePlayer ();
    EXPECT_EQ (gPlayerAct, UNBANK_LEFT_ACT);
    EXPECT_EQ (gPlayerActTimer, 2);
    updatePlayer ();
    EXPECT_EQ (gPlayerAct, IDLE_ACT);
    EXPECT_EQ (gPlayerState, PLAYER_LEVEL);

    // A destroyed ship's animation stands still; 666 holds.
    startPlayerAnimation (UNBANK_LEFT_ACT);
    gPlayerState = PLAYER_DESTROYED;
    // The value 50 is in the middle of the hundred-step count after a death, and one life is left,
    // so neither a respawn nor the end of the game disturbs the check.
    gLevelState = 50;
    gLives = 1;
    updatePlayer ();
    EXPECT_EQ (gPlayerActTimer, 0);
    startPlayerAnimation (IDLE_ACT);
    gPlayerState = PLAYER_LEVEL;
    gLevelState = 0;
    updatePlayer ();
    EXPECT_EQ (gPlayerActTimer, 0);

    // A record outside the play.act table starts nothing.
    startPlayerAnimation (MAX_PLAYER_ACTS);
    // An index one past the table and one before it must both be refused. The act that was running
    // stays as it was.
    startPlayerAnimation (-1);
    EXPECT_EQ (gPlayerAct, IDLE_ACT);
}

TEST_F (PlayerTest, theCountersOfAStep)
{
    gArmourHitTimer = 2;
    gMainShotCooldown = 1;
    gWeaponSlots[0].cooldown = 3;
    gWeaponSlots[1].cooldown = 3;
    gPlayerBlink = 1;
    gHoldFire = 5;
    gGrazeCount = 9;
    // The cycle runs from 0 to 17: the step after 17 gives 0, and the one after that gives 1.
    gHitboxColourCycle = 17;
    updatePlayer ();
    EXPECT_EQ (gArmourHitTimer, 1);
    EXPECT_EQ (gMainShotCooldown, 0);
    EXPECT_EQ (gWeaponSlots[0].cooldown, 2);
    EXPECT_EQ (gWeaponSlots[1].cooldown, 3) << "only the current slot";
    EXPECT_EQ (gPlayerBlink, 0);
    EXPECT_EQ (gHoldFire, 4);
    EXPECT_EQ (gGrazeCount, 0);
    EXPECT_EQ (gHitboxColourCycle, 0);
    // The second update shows that counters already at 0 stay there and do not go negative.
    updatePlayer ();
    EXPECT_EQ (gMainShotCooldown, 0);
    EXPECT_EQ (gPlayerBlink, 0);
    EXPECT_EQ (gHitboxColourCycle, 1);
}

TEST_F (PlayerTest, aTimeOutTransitionHoldsTheShip)
{
    // Spent armour, a blink and a running level count would all change in a normal step. Under
    // this transition none of them may move.
    gTransitionType = TRANSITION_TIME_OUT;
    gPlayerArmour = 0;
    gPlayerBlink = 5;
    gLevelState = 40;
    updatePlayer ();
    EXPECT_EQ (gPlayerBlink, 5);
    EXPECT_EQ (gLevelState, 40);
    // With the level count back at 0 only the transition type keeps the spent armour from
    // destroying the ship. The change to TRANSITION_STAGE_END below confirms it, as nothing else
    // differs.
    gLevelState = 0;
    updatePlayer ();
    EXPECT_EQ (gPlayerState, PLAYER_LEVEL);
    gTransitionType = TRANSITION_STAGE_END;
    updatePlayer ();
    EXPECT_EQ (gPlayerState, PLAYER_DESTROYED);
    EXPECT_EQ (gPlayerBlink, 4);
}

TEST_F (PlayerTest, theChainTimerFallsByModeAndSkill)
{
    struct Case
    {
        int mode, skill, timer, combo;
        int timerAfter, comboAfter;
    };
    // In Massacre the fall per step grows as the skill goes down: 2 at skill 6, 3 at skill 5 and 4
    // at skill 4. A timer of 300 comes out as 116, so long timers are cut down as well. Once the
    // timer is at 0 the combo loses 1 a step, but not below 0.
    const Case cases[] = {
        { GAME_MODE_ORIGINAL, 3, 50, 10, 48, 10 },   { GAME_MODE_ORIGINAL, 3, 1, 10, 0, 10 },
        { GAME_MODE_MASSACRE, 6, 50, 10, 48, 10 },   { GAME_MODE_MASSACRE, 5, 50, 10, 47, 10 },
        { GAME_MODE_MASSACRE, 4, 50, 10, 46, 10 },   { GAME_MODE_MASSACRE, 3, 300, 10, 116, 10 },
        { GAME_MODE_MASSACRE, 3, 0, 10, 0, 9 },      { GAME_MODE_MASSACRE, 3, 0, 0, 0, 0 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.mode << " skill " << c.skill << " timer " << c.timer);
        // Every case writes all four values the result depends on, so the world need not be reset
        // between cases.
        gGameMode = c.mode;
        gSkill = c.skill;
        gChainTimer = c.timer;
        gCombo = c.combo;
        updatePlayer ();
        EXPECT_EQ (gChainTimer, c.timerAfter);
        EXPECT_EQ (gCombo, c.comboAfter);
    }
}

TEST_F (PlayerTest, theCameraFollowsTheShipWithinItsRange)
{
    const float xs[] = { -100, 0, 188, 388, 400 };
    for (float x : xs)
    {
        gPlayerX = x;
        updatePlayer ();
        // The camera covers 120 pixels while the ship's centre, x + 12, covers 400. At x = 188
        // that is 0.30003 * 200 = 60.006, cut to 60. At 400 the product is 123.6, held at 120, and
        // at -100 it is negative, held at 0.
        const int expected = std::clamp ((int) (0.3000300030003 * (x + 12)), 0, 120);
        EXPECT_EQ (gCameraX, expected) << x;
    }
}

TEST_F (PlayerTest, theScrollSpeedMovesToItsTargetAndSetsTheExhaust)
{
    gScrollSpeed = 1;
    gScrollTarget = 2;
    gScrollRate = 40;
    // A rate of 40 moves the speed by 0.4 a step. The third step would give 2.2 and must stop at
    // the target of 2.0 instead.
    const float speeds[] = { 1.4f, 1.8f, 2.0f, 2.0f };
    for (float speed : speeds)
    {
        updatePlayer ();
        EXPECT_FLOAT_EQ (gScrollSpeed, speed);
    }
    // Downwards the remaining 0.1 is less than one step of 0.4, so the speed lands on the target
    // at once and does not swing past it.
    gScrollTarget = 1.9f;
    updatePlayer ();
    EXPECT_FLOAT_EQ (gScrollSpeed, 1.9f);
    gBankCounter = -10;
    updatePlayer ();
    // The size of the exhaust joins the bank and the scroll speed: -10 + 6 * 1.9 = 1.4, cut to 1.
    // Circles 1 and 3 form a pair and must stay equal.
    EXPECT_EQ (gCircles[1].size, (int) (-10 + 6 * 1.9f));
    EXPECT_EQ (gCircles[3].size, gCircles[1].size);
}

TEST_F (PlayerTest, anExtendComesAtTwoScoresOnlyInCourseRuns)
{
    struct Case
    {
        int skill, singleLevel, bossRush;
        uint32_t score;
        int given, livesAfter, givenAfter;
    };
    // At skill 3 the extends come at 20000000 and 40000000, at skill 6 the first comes at
    // 35000000. One point less gives nothing, and with two already given not even 90000000 adds
    // another. The last two rows have the score but are a boss rush and a single level.
    const Case cases[] = {
        { 3, 0, 0, 19999999, 0, 3, 0 }, { 3, 0, 0, 20000000, 0, 4, 1 }, { 3, 0, 0, 39999999, 1, 3, 1 },
        { 3, 0, 0, 40000000, 1, 4, 2 }, { 3, 0, 0, 90000000, 2, 3, 2 }, { 6, 0, 0, 34999999, 0, 3, 0 },
        { 6, 0, 0, 35000000, 0, 4, 1 }, { 3, 0, 1, 40000000, 0, 3, 0 }, { 3, 1, 0, 40000000, 0, 3, 0 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "skill " << c.skill << " score " << c.score << " given " << c.given
                                          << " rush " << c.bossRush << " single " << c.singleLevel);
        // The sample is counted for each case, so the events of the case before must go. The
        // cooldown has to go with them, or a second extend so soon could stay silent.
        engineEvents ().clear ();
        clearSoundCooldowns ();
        gSkill = c.skill;
        gSingleLevelRun = c.singleLevel;
        gBossRush = c.bossRush;
        gScore = c.score;
        gExtendsGiven = c.given;
        gLives = 3;
        checkExtends ();
        EXPECT_EQ (gLives, c.livesAfter);
        EXPECT_EQ (gExtendsGiven, c.givenAfter);
        EXPECT_EQ (countEvents (soundEvent (EXTEND_SOUND)), c.livesAfter - 3);
    }
    // A skill from a damaged demo header does not overflow the threshold,
    // and no skill gives more than the two extends.
    gSingleLevelRun = gBossRush = 0;
    for (int skill : { 1000, INT_MAX })
    {
        gSkill = skill;
        // Even the highest score the game can hold must stay below the threshold. A product that
        // wrapped round could come out small or negative and hand out an extend.
        gScore = SCORE_CAP;
        gExtendsGiven = 0;
        checkExtends ();
        EXPECT_EQ (gExtendsGiven, 0) << skill;
    }
    // With the lowest skill and no score the exact number of extends is left open. Four calls only
    // have to stay within the limit of two.
    gSkill = INT_MIN;
    gScore = 0;
    gExtendsGiven = 0;
    for (int n = 0; n < 4; n++)
        checkExtends ();
    EXPECT_LE (gExtendsGiven, 2);
}

TEST_F (PlayerTest, atSkillOneASpentArmourRaisesTheShieldByItself)
{
    gSkill = 1;
    gPlayerArmour = 0;
    // A whole step is needed to raise the shield. The next test shows, at skill 0, that
    // updatePlayer by itself refills the armour and leaves the stock at 3.
    step ();
    EXPECT_EQ (gPlayerArmour, PLAYER_FULL_ARMOUR);
    EXPECT_EQ (gBlastRings[0].state, 0);
    EXPECT_EQ (gShieldStock, 2);
    EXPECT_EQ (gPlayerState, PLAYER_LEVEL);

    // At skill 3 the same armour destroys the ship.
    placeShipAtStageStart ();
    gPlayerArmour = 0;
    step ();
    // The stock is untouched, so the ship was lost although shields were left: at this skill they
    // are not used by themselves.
    EXPECT_EQ (gShieldStock, 3);
    EXPECT_EQ (gPlayerState, PLAYER_DESTROYED);
}

TEST_F (PlayerTest, armourIsRefilledWhileARingRunsOrAtLowSkillsWithAShield)
{
    // The ring is written as state, growth and radius: running, growing by 1, 30 wide. While it
    // runs, armour below 0 is refilled instead of destroying the ship, whatever the skill.
    gBlastRings[0] = { 0, 1, 30 };
    gPlayerArmour = -3;
    updatePlayer ();
    EXPECT_EQ (gPlayerArmour, PLAYER_FULL_ARMOUR);
    EXPECT_EQ (gPlayerState, PLAYER_LEVEL);

    placeShipAtStageStart ();
    gSkill = 0;
    gPlayerArmour = 0;
    updatePlayer ();
    EXPECT_EQ (gPlayerArmour, PLAYER_FULL_ARMOUR);
    EXPECT_EQ (gShieldStock, 3) << "the refill itself costs nothing";
}

TEST_F (PlayerTest, theShipDestroyedSequence)
{
    // Record 7 is set to make a thing of a type nothing else here creates, so the count further
    // down is the count of explosions.
    gExpDefs[7].thingType = ENEMY_TYPE;
    gExpDefs[7].act = 120;
    gExpDefs[7].count = 0;   // one thing
    gExpDefs[7].delay = 0;
    // Record 1 names the effects of the death: word 5 picks explosion record 7, and word 11 is the
    // shrapnel number that comes back as the last value in the event.
    gPlayDefs[1].words[5] = 7;
    gPlayDefs[1].words[11] = 9;
    markingShrapnel (9);
    gPlayerX = 100;
    gPlayerY = 200.5f;
    // The death keeps a quarter of the combo, rounded down: 403 / 4 gives 100. A multiple of 4
    // would not show the rounding.
    gCombo = 403;
    // All four fire counters and latches start set, so the sum of 0 below shows that a held button
    // does not carry over into the next ship.
    gFireCountdown = gFireHoldCount = gAutofireLatch = gShieldLatch = 1;
    gOverdriveTimer = 50;
    gPlayerArmour = 0;
    updatePlayer ();

    EXPECT_EQ (gPlayerState, PLAYER_DESTROYED);
    EXPECT_EQ (gPlayerArmour, -1);
    EXPECT_EQ (gLevelState, 1);
    EXPECT_EQ (gLives, 2);
    EXPECT_EQ (gPerfectBroken, 1);
    EXPECT_EQ (gCombo, 100);
    EXPECT_EQ (gOverdriveTimer, 0);
    EXPECT_EQ (gFireCountdown + gFireHoldCount + gAutofireLatch + gShieldLatch, 0);
    EXPECT_EQ (gPlayerAct, 1) << "the death animation";
    EXPECT_EQ (countEvents (soundEvent (DESTROYED_SOUND)), 1);
    // The shrapnel starts at the ship's centre, 100 + 12 = 112. The half pixel in the ship's y
    // does not reach the event, which holds whole numbers.
    EXPECT_EQ (shrapnelThrown (), std::vector<std::string> { "shrapnel 112 216 0 9" });
    EXPECT_EQ (countThingsOfType (ENEMY_TYPE), 2) << "the explosion record, twice";
    for (const BlastRing &ring : gBlastRings)
        EXPECT_EQ (ring.state, BLAST_RING_FREE);

    // The destroyed ship is not destroyed again, and a hundred lives are never lost.
    updatePlayer ();
    EXPECT_EQ (gLives, 2);
    placeShipAtStageStart ();
    gLives = 100;
    gPlayerArmour = 0;
    gGameMode = GAME_MODE_DOOM;
    gCombo = 403;
    updatePlayer ();
    EXPECT_EQ (gLives, 100);
    EXPECT_EQ (gCombo, 403) << "Doom keeps the combo";
}

TEST_F (PlayerTest, inRankTheDeathThrowsABurstOf325Shots)
{
    gGameMode = GAME_MODE_RANK;
    gPlayerX = 100;
    gPlayerY = 200;
    gPlayerArmour = 0;
    updatePlayer ();
    std::vector<int> burst = slotsOfType (FAN_TYPE);
    ASSERT_EQ (burst.size (), 325u);
    // The burst is 65 angles with five speeds each, 65 * 5 = 325.
    const float speeds[] = { -3, -2.5f, -2, -1.5f, -1 };
    for (size_t k = 0; k < burst.size (); k++)
    {
        const Thing &shot = gThings[burst[k]];
        // The division is a whole-number one, so five shots in a row share an angle. For k = 7
        // that is 4 * 1 = 4 with speeds[2] = -2, and the last angle is 4 * 64 = 256.
        EXPECT_EQ (shot.angle, 4 * (k / 5));
        EXPECT_EQ (shot.dy, speeds[k % 5]);
        EXPECT_EQ (shot.x, 109);
        EXPECT_EQ (shot.y, 197);
        EXPECT_EQ (shot.rotatedVelocity, 1);
        EXPECT_EQ (shot.lifetime, 240);
    }
}

TEST_F (PlayerTest, theShipRespawnsAHundredStepsOnByItsMode)
{
    struct Case
    {
        int mode;
        int shields, combo, holdFire;
    };
    // Rank and Doom bring the ship back with fewer shields, 2 and 1. Massacre and Doom drop the
    // combo, and Cancel alone holds the enemy fire, for 360 steps.
    const Case cases[] = {
        { GAME_MODE_ORIGINAL, 3, 77, 0 }, { GAME_MODE_MANIAC, 3, 77, 0 }, { GAME_MODE_MASSACRE, 3, 0, 0 },
        { GAME_MODE_CANCEL, 3, 77, 360 }, { GAME_MODE_RANK, 2, 77, 0 },   { GAME_MODE_DOOM, 1, 0, 0 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.mode);
        resetWorld ();
        placeShipAtStageStart ();
        gGameMode = c.mode;
        gPlayerArmour = 0;
        // The ship dies away from its starting height, so the 256 checked after the respawn must
        // have been set by the respawn.
        gPlayerY = 100;
        gMainShotCount = 5;
        gMainShotCooldown = 3;
        // Slot 3 is not the current slot, and only the current one counts down. The 0 at the end
        // therefore comes from the respawn, not from the steps between.
        gWeaponSlots[3].cooldown = 9;
        step ();
        ASSERT_EQ (gLevelState, 1);
        // The combo and the stock are set after the death step, because the death changes the
        // combo itself. What is checked later is the work of the respawn alone.
        gCombo = 77;
        gShieldStock = 0;
        // The death step left the count at 1, so 98 more bring it to 99. The step after that is
        // the hundredth and puts the ship back.
        steps (98);
        EXPECT_EQ (gLevelState, 99);
        step ();
        EXPECT_EQ (gLevelState, 0);
        EXPECT_EQ (gPlayerState, PLAYER_LEVEL);
        EXPECT_EQ (gPlayerArmour, PLAYER_FULL_ARMOUR);
        // The blink is still the full 200 here: the respawn step does not count it down, and the
        // first step of flight does.
        EXPECT_EQ (gPlayerBlink, 200);
        EXPECT_EQ (gPlayerY, 256);
        EXPECT_EQ (gShieldStock, c.shields);
        EXPECT_EQ (gCombo, c.combo);
        EXPECT_EQ (gHoldFire, c.holdFire);
        EXPECT_EQ (gMainShotCount, 0);
        EXPECT_EQ (gMainShotCooldown, 0);
        EXPECT_EQ (gWeaponSlots[3].cooldown, 0);
        step ();
        EXPECT_EQ (gPlayerBlink, 199) << "the ship flies again";
    }
}

TEST_F (PlayerTest, losingTheLastLifeEndsTheGameOnTheNextStep)
{
    gLives = 1;
    gPlayerArmour = 0;
    step ();
    EXPECT_EQ (gLives, 0);
    // The count is the same as before a respawn. Only at its end does it matter that no life is
    // left: the level state goes to LEVEL_STATE_CONTINUE and not to 0.
    steps (98);
    EXPECT_EQ (gLevelState, 99);
    step ();
    EXPECT_EQ (gLevelState, LEVEL_STATE_CONTINUE);
    EXPECT_EQ (gPaused, 1);
    EXPECT_EQ (gContinues, 0);
}

// ---- Terrain ----

class PlayerTerrainTest : public PlayerWorld
{
protected:
    static constexpr int COLUMNS = 25;
    static constexpr int ROWS = 40;
    static constexpr int TILE = 16;
    // The column is (188 + 12) / 16 = 12, and adding COLUMNS selects the second row of the tile
    // array.
    static constexpr int SHIP_CELL = 12 + COLUMNS;   // under the centre of a ship at (188, 256)
    // One number serves as the value in the tile array, the row in gTileDefs and the index in
    // gTileImages.
    static constexpr int IMAGE_ROW = 5;

    void SetUp () override
    {
        PlayerWorld::SetUp ();
        std::memset (mTiles, 0, sizeof mTiles);
        // The tile tables are global and shared with other tests, so they are copied here before
        // they are cleared and put back in TearDown.
        std::memcpy (mSavedDefs, gTileDefs, sizeof gTileDefs);
        std::memcpy (mSavedImages, gTileImages, sizeof gTileImages);
        std::memset (gTileImages, 0, sizeof gTileImages);
        for (TileDef &def : gTileDefs)
            def = TileDef { 0, 0, 0, NO_TILE_IMAGE, 0, 0, 0, 0 };
        mBitmap = create_bitmap (TILE, TILE);
        clear_to_color (mBitmap, 7);
        // get_rle_sprite makes a sprite of its own from the bitmap, so the fixture owns both and
        // has to destroy both.
        mImage = get_rle_sprite (mBitmap);
        gTileImages[IMAGE_ROW] = mImage;
        gTileDefs[IMAGE_ROW].currentImage = IMAGE_ROW;
        TileLayer &layer = gTileLayers[2];
        layer.active = LAYER_ACTIVE;
        // Both depths are 0, the same as the ship's z, so the ship counts as touching the layer
        // until a test moves one of them.
        layer.depth = 0;
        layer.depthFar = 0;
        layer.tileSize = TILE;
        layer.columns = COLUMNS;
        layer.rows = ROWS;
        layer.bufferRows = ROWS;
        // The division rounds down to 18 visible rows. The wrap width of 400 below is exactly 25
        // columns of 16 pixels, so a wrapped position still falls on a column of the array.
        layer.visibleRows = 300 / TILE;
        layer.wrapWidth = 400;
        layer.shadowMode = 1;
        // The layer points into the fixture itself, so it must be taken out of gTileLayers before
        // the fixture goes away.
        layer.tiles = mTiles;
    }

    void TearDown () override
    {
        // The global tables are put back before the sprite is destroyed, so that neither the layer
        // nor gTileImages is left pointing at freed memory.
        gTileLayers[2] = TileLayer {};
        gTileLayers[2].active = LAYER_INACTIVE;
        std::memcpy (gTileDefs, mSavedDefs, sizeof gTileDefs);
        std::memcpy (gTileImages, mSavedImages, sizeof gTileImages);
        destroy_rle_sprite (mImage);
        destroy_bitmap (mBitmap);
        PlayerWorld::TearDown ();
    }

    uint8_t mTiles[COLUMNS * ROWS];
    TileDef mSavedDefs[MAX_TILE_ROWS];
    RLE_SPRITE *mSavedImages[MAX_TILE_ROWS];
    BITMAP *mBitmap = nullptr;
    RLE_SPRITE *mImage = nullptr;
};

TEST_F (PlayerTerrainTest, aSolidCellUnderTheShipCostsTwoArmourAStep)
{
    mTiles[SHIP_CELL] = IMAGE_ROW;
    updatePlayer ();
    EXPECT_EQ (gPlayerArmour, 14);
    EXPECT_EQ (gArmourHitTimer, 5);
    EXPECT_EQ (countEvents (soundEvent (ARMOUR_HIT_SOUND)), 1);
    // The sample has a cooldown of its own, so it is cleared before the armour is worn down
    // further.
    clearSoundCooldowns ();
    // Full armour is 16. The first step left 14 and six more take 12, which leaves 2. The step
    // after the check then reaches exactly 0 and destroys the ship in that same step.
    for (int n = 0; n < 6; n++)
        updatePlayer ();
    EXPECT_EQ (gPlayerArmour, 2);
    // With the cooldown cleared, a missing sample can only mean that none was asked for.
    clearSoundCooldowns ();
    engineEvents ().clear ();
    updatePlayer ();
    EXPECT_EQ (gPlayerState, PLAYER_DESTROYED) << "armour 0 destroys the ship";
    EXPECT_EQ (countEvents (soundEvent (ARMOUR_HIT_SOUND)), 0) << "no hit sample once the armour is spent";
}

TEST_F (PlayerTerrainTest, whichCellsAndWhenTheTerrainHurts)
{
    struct Case
    {
        const char *name;
        int row, mode, cell;
        float blink, z;
        int interlude, bossRushStart, depth, depthFar;
        bool hurts;
    };
    // Mode 2 makes a tile harmless, and row 92 hurts although it has no image. The last three rows
    // are about depth: z 5 lies outside 0 to -10, z 0 lies inside 10 to -10, and z 0 lies outside
    // -1 to -10.
    const Case cases[] = {
        { "an image", IMAGE_ROW, 0, SHIP_CELL, 0, 0, 0, 0, 0, 0, true },
        { "a translucent image", IMAGE_ROW, 1, SHIP_CELL, 0, 0, 0, 0, 0, 0, true },
        { "an image of mode 2", IMAGE_ROW, 2, SHIP_CELL, 0, 0, 0, 0, 0, 0, false },
        { "row 92, invisible", 92, 0, SHIP_CELL, 0, 0, 0, 0, 0, 0, true },
        { "row 92 of mode 2", 92, 2, SHIP_CELL, 0, 0, 0, 0, 0, 0, false },
        { "an empty row", 6, 0, SHIP_CELL, 0, 0, 0, 0, 0, 0, false },
        { "a row past the table", 200, 0, SHIP_CELL, 0, 0, 0, 0, 0, 0, false },
        { "the next cell", IMAGE_ROW, 0, SHIP_CELL + 1, 0, 0, 0, 0, 0, 0, false },
        { "while blinking", IMAGE_ROW, 0, SHIP_CELL, 3, 0, 0, 0, 0, 0, false },
        { "during the interlude", IMAGE_ROW, 0, SHIP_CELL, 0, 0, 10, 0, 0, 0, false },
        { "while a boss rush starts", IMAGE_ROW, 0, SHIP_CELL, 0, 0, 0, 1, 0, 0, false },
        { "in front of the range", IMAGE_ROW, 0, SHIP_CELL, 0, 5, 0, 0, 0, -10, false },
        { "inside the range", IMAGE_ROW, 0, SHIP_CELL, 0, 0, 0, 0, 10, -10, true },
        { "behind the range", IMAGE_ROW, 0, SHIP_CELL, 0, 0, 0, 0, -1, -10, false },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.name);
        // One case uses the neighbouring cell, so a tile left from the case before would hurt the
        // ship there.
        std::memset (mTiles, 0, sizeof mTiles);
        placeShipAtStageStart ();
        mTiles[c.cell] = (uint8_t) c.row;
        // Row 200 fits in a tile byte but not in gTileDefs, so the test writes to record 0 instead
        // of past the end of the table. The line at the end of the loop sets the same record back.
        gTileDefs[c.row < MAX_TILE_ROWS ? c.row : 0].mode = c.mode;
        gPlayerBlink = c.blink;
        gPlayerZ = c.z;
        gInterlude = c.interlude;
        gBossRushStart = c.bossRushStart;
        gTileLayers[2].depth = c.depth;
        gTileLayers[2].depthFar = c.depthFar;
        updatePlayer ();
        EXPECT_EQ (gPlayerArmour, c.hurts ? 14 : 16);
        gTileDefs[c.row < MAX_TILE_ROWS ? c.row : 0].mode = 0;
    }
}

TEST_F (PlayerTerrainTest, theCellFollowsTheLayersPositionAndRow)
{
    // A layer moved 16 pixels left and one row on puts the ship one cell right and one row down.
    gTileLayers[2].xPos = 16;
    gTileLayers[2].currentRow = 1;
    mTiles[SHIP_CELL + 1 + COLUMNS] = IMAGE_ROW;
    updatePlayer ();
    EXPECT_EQ (gPlayerArmour, 14);

    // Past the wrap width the column wraps round.
    std::memset (mTiles, 0, sizeof mTiles);
    placeShipAtStageStart ();
    gTileLayers[2].xPos = 300;
    gTileLayers[2].currentRow = 0;
    // The position 200 + 300 = 500 is past the width of 400 and wraps to 100, which is column 6.
    mTiles[(200 + 300 - 400) / TILE + COLUMNS] = IMAGE_ROW;
    updatePlayer ();
    EXPECT_EQ (gPlayerArmour, 14);

    // Left of 0 it wraps round from the right, not into the row before.
    std::memset (mTiles, 0, sizeof mTiles);
    placeShipAtStageStart ();
    gTileLayers[2].xPos = -300;
    // Without the wrap, -100 / 16 = -6 added to the start of the second row would land in column
    // 19 of the first row. A tile there must not hurt.
    mTiles[COLUMNS + (200 - 300) / TILE] = IMAGE_ROW;
    updatePlayer ();
    EXPECT_EQ (gPlayerArmour, 16);
    // With the wrap, -100 + 400 = 300 gives column 18 of the second row, and this is the cell that
    // counts.
    mTiles[COLUMNS + (200 - 300 + 400) / TILE] = IMAGE_ROW;
    updatePlayer ();
    EXPECT_EQ (gPlayerArmour, 14);
}

TEST_F (PlayerTerrainTest, degenerateLayersEndClean)
{
    mTiles[SHIP_CELL] = IMAGE_ROW;
    gPlayerZ = 256;   // the divisor 256 - z is 0
    // The depth range of 300 to 0 takes in a z of 256, so the depth test does not end the work
    // before the divisor matters.
    gTileLayers[2].depth = 300;
    gTileLayers[2].depthFar = 0;
    updatePlayer ();
    gPlayerZ = 0;
    gTileLayers[2].depth = 0;
    // A tile size of 0 and, below, a row count of 0 would both be divisors in the cell
    // calculation. Such a layer has to be passed over.
    gTileLayers[2].tileSize = 0;
    updatePlayer ();
    gTileLayers[2].tileSize = TILE;
    gTileLayers[2].rows = 0;
    updatePlayer ();
    gTileLayers[2].rows = ROWS;
    gTileDefs[IMAGE_ROW].currentImage = 500;   // an image past the table is empty
    updatePlayer ();
    // One check covers all four updates, because armour lost in an earlier one would still be
    // missing here.
    EXPECT_EQ (gPlayerArmour, 16);
    // With the image put back the same cell hurts again. This proves that the ship was over a
    // solid tile all along and only the damaged values held off the harm.
    gTileDefs[IMAGE_ROW].currentImage = IMAGE_ROW;
    updatePlayer ();
    EXPECT_EQ (gPlayerArmour, 14);
}

TEST_F (PlayerTerrainTest, theShadowFallsOnTheLastLayerThatTakesIt)
{
    TileLayer &layer = gTileLayers[2];
    // Mode 0 takes the shadow only where the layer has an image under the ship. The depth of -20
    // puts the layer below the ship, which moves the cell away from the one the armour test uses.
    layer.shadowMode = 0;
    layer.depth = -20;
    layer.depthFar = -40;
    updatePlayer ();
    EXPECT_EQ (gPlayerShadowLayer, NO_SHADOW_LAYER) << "no image under the ship";

    // The shadow's cell is seen from the ship's corner at the layer's depth.
    const float scale = 256.0f / 276.0f;
    // The scale is 256 / (256 + 20), about 0.928, taken from the point (140, 150). That gives px
    // 184 and py 248, so column 11 and row 18 - 15 = 3.
    const int px = (int) ((188 - 140) * scale + 140);
    const int py = (int) ((256 - 150) * scale + 150);
    mTiles[px / TILE + (layer.visibleRows - py / TILE) * COLUMNS] = 92;
    updatePlayer ();
    EXPECT_EQ (gPlayerShadowLayer, 2);

    // The tiles are cleared so that mode 2 has to take the shadow with no image under the ship.
    std::memset (mTiles, 0, sizeof mTiles);
    layer.shadowMode = 2;
    // Layer 4 is a copy and shares the tile array. TearDown puts back only layer 2, so the test
    // resets layer 4 itself at the end.
    gTileLayers[4] = layer;
    gTileLayers[4].shadowMode = 1;
    updatePlayer ();
    EXPECT_EQ (gPlayerShadowLayer, 2) << "mode 2 takes the shadow anywhere, mode 1 never";
    // Now both layers take the shadow, and the one with the higher index gets it.
    gTileLayers[4].shadowMode = 2;
    updatePlayer ();
    EXPECT_EQ (gPlayerShadowLayer, 4);
    gTileLayers[4] = TileLayer {};
    gTileLayers[4].active = LAYER_INACTIVE;
}

// ---- Blast rings ----

TEST_F (PlayerTest, aRingGrowsSlowsAndShrinksAway)
{
    // The ring starts with a growth of 5 and a radius of 24, the values a shield gives it.
    gBlastRings[0] = { 0, 5, 24 };
    float radius = 24;
    float growth = 5;
    int stepsRun = 0;
    while (gBlastRings[0].state != BLAST_RING_FREE && stepsRun < 1000)
    {
        updatePlayer ();
        stepsRun++;
        // The order matters: the radius grows by the old growth, and only then does the growth
        // fall. It falls by 0.08 while positive, so the ring widens for about 63 steps, and by
        // 0.02 after that, so it shrinks much more slowly. The checks are exact, so this must
        // repeat the same mix of float and double.
        radius = radius + growth;
        growth = growth - (growth > 0 ? 0.08 : 0.02);
        // A ring is freed once its radius is no longer above 0, so its fields are compared only
        // before that.
        if (radius > 0)
        {
            EXPECT_EQ (gBlastRings[0].radius, radius) << stepsRun;
            EXPECT_EQ (gBlastRings[0].growth, growth) << stepsRun;
        }
    }
    EXPECT_LE (radius, 0);
    EXPECT_GT (stepsRun, 100);
    EXPECT_LT (stepsRun, 1000);
}

TEST_F (PlayerTest, aRingWearsDownTheThingsItCovers)
{
    struct Case
    {
        int mode, bossClass;
        float loss;
    };
    // Cancel doubles the loss of 0.2. Doom takes 0.8 from boss class 1 and nothing from class 0,
    // which still flashes. Class 2 neither loses anything nor flashes.
    const Case cases[] = {
        { GAME_MODE_ORIGINAL, 0, 0.2f }, { GAME_MODE_CANCEL, 0, 0.4f }, { GAME_MODE_DOOM, 1, 0.8f },
        { GAME_MODE_DOOM, 0, 0 },        { GAME_MODE_ORIGINAL, 2, 0 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "mode " << c.mode << " class " << c.bossClass);
        resetWorld ();
        placeShipAtStageStart ();
        gGameMode = c.mode;
        gTdefs[ENEMY_TYPE].bossClass = c.bossClass;
        Thing &enemy = placeThing (30, ENEMY_TYPE);
        enemy.x = 190;
        enemy.y = 260;
        enemy.hitPoints = 3;
        gBlastRings[0] = { 0, 0.5f, 24 };
        // Parity 1 is an odd step, on which the flash is set. The flash is then cleared by hand,
        // so that the even step can show it is not set again.
        gFrameParity = 1;
        updatePlayer ();
        EXPECT_FLOAT_EQ (enemy.hitPoints, 3 - c.loss);
        EXPECT_EQ (enemy.hitFlash, c.bossClass == 2 ? 0 : 1);
        gFrameParity = 0;
        enemy.hitFlash = 0;
        updatePlayer ();
        EXPECT_EQ (enemy.hitFlash, 0) << "flashes on odd steps only";
    }

    // One far away, one frozen and one unhittable are spared; one worn out is killed and counted.
    resetWorld ();
    placeShipAtStageStart ();
    Thing &far = placeThing (31, ENEMY_TYPE);
    far.x = 300;
    far.hitPoints = 3;
    Thing &frozen = placeThing (32, ENEMY_TYPE);
    frozen.x = 190;
    frozen.y = 260;
    frozen.frozen = 1;
    frozen.hitPoints = 3;
    Thing &plain = placeThing (33, ENEMY_TYPE);
    plain.x = 190;
    plain.y = 260;
    plain.hittable = 0;
    plain.hitPoints = 3;
    Thing &weak = placeThing (34, ENEMY_TYPE);
    weak.x = 190;
    weak.y = 260;
    // One step takes 0.2, more than the 0.1 this thing has left, so it is killed in the single
    // update below.
    weak.hitPoints = 0.1f;
    // A worn-out thing of a type the tally does not count is killed uncounted.
    defineType (UNCOUNTED_TYPE, 122);
    gTdefs[UNCOUNTED_TYPE].notCounted = 1;
    Thing &uncounted = placeThing (35, UNCOUNTED_TYPE);
    uncounted.x = 190;
    uncounted.y = 260;
    uncounted.hittable = 1;
    uncounted.hitPoints = 0.1f;
    gBlastRings[0] = { 0, 0.5f, 24 };
    updatePlayer ();
    EXPECT_EQ (far.hitPoints, 3);
    EXPECT_EQ (frozen.hitPoints, 3);
    EXPECT_EQ (plain.hitPoints, 3);
    EXPECT_NE (weak.state, 0) << "killed";
    EXPECT_NE (uncounted.state, 0) << "killed";
    // Two things die but only one is of a counted type.
    EXPECT_EQ (gEnemiesDestroyed, 1);
}

TEST_F (PlayerTest, inMassacreEveryRingHalvesTheComboEachStep)
{
    gGameMode = GAME_MODE_MASSACRE;
    // A running chain timer keeps the combo from losing the extra 1 that a timer of 0 costs in
    // this mode.
    gChainTimer = 100;
    gCombo = 1000;
    gBlastRings[0] = { 0, 5, 24 };
    // The two rings halve the combo one after the other, 1000 to 500 to 250. The free slot between
    // them must not end the search.
    gBlastRings[2] = { 0, 5, 24 };
    updatePlayer ();
    EXPECT_EQ (gCombo, 250);
}

// What the ring does to an enemy bullet by mode. The bullet conversions
// themselves belong to the scoring code.
class PlayerRingBulletTest : public PlayerWorld
{
protected:
    Thing &bulletInTheRing ()
    {
        // Rank and Doom put up a score tag for the bullet, and its type has to be defined for the
        // tag to be made.
        defineType (SCORE_TAG_TYPE, 130);
        Thing &bullet = placeThing (40, BULLET_TYPE);
        // The bullet is close to the ship's centre and well inside the radius of 24. It moves by
        // (1, 2), so a reflection shows on both axes with different numbers.
        bullet.x = 195;
        bullet.y = 265;
        bullet.dx = 1;
        bullet.dy = 2;
        gBlastRings[0] = { 0, 0.5f, 24 };
        return bullet;
    }
};

TEST_F (PlayerRingBulletTest, rankScoresTenTimesTheShieldsComboAndDestroysTheBullet)
{
    gGameMode = GAME_MODE_RANK;
    // The score comes from the combo stored when the shield was raised, 120 * 10 = 1200, and not
    // from the current combo of 4.
    gRankShieldCombo = 120;
    // Each bullet costs 6 of the combo in this mode, so 4 would go negative and is held at 0. The
    // next test shows the plain case, 20 to 14.
    gCombo = 4;
    Thing &bullet = bulletInTheRing ();
    updatePlayer ();
    EXPECT_EQ (gScore, 1200u);
    EXPECT_EQ (gCombo, 0);
    EXPECT_EQ (bullet.state, -1);
}

TEST_F (PlayerRingBulletTest, rankWithoutAComboScoresNothing)
{
    gGameMode = GAME_MODE_RANK;
    gRankShieldCombo = 0;
    gCombo = 20;
    bulletInTheRing ();
    updatePlayer ();
    EXPECT_EQ (gScore, 0u);
    EXPECT_EQ (gCombo, 14);
}

TEST_F (PlayerRingBulletTest, doomScores2000ABullet)
{
    gGameMode = GAME_MODE_DOOM;
    // Only 1000 points are left below the cap, so the 2000 of the bullet must stop at SCORE_CAP.
    gScore = SCORE_CAP - 1000;
    bulletInTheRing ();
    updatePlayer ();
    EXPECT_EQ (gScore, SCORE_CAP);
    gInterlude = 5;
    gScore = 0;
    // The same slot is filled again and the ring set back to its start, since the first bullet has
    // already been used up.
    Thing &bullet = bulletInTheRing ();
    updatePlayer ();
    EXPECT_EQ (gScore, 2000u);
    EXPECT_EQ (bullet.state, -1) << "destroyed during the interlude";
}

// These read what the scoring code makes of the bullet.
TEST_F (PlayerRingBulletTest, theOtherModesReflectTheBullet)
{
    Thing &bullet = bulletInTheRing ();
    updatePlayer ();
    EXPECT_EQ (bullet.type, REFLECTED_TYPE);
    // Both parts of the speed are turned round and made half as fast again: (1, 2) becomes (-1.5,
    // -3).
    EXPECT_FLOAT_EQ (bullet.dx, -1.5f);
    EXPECT_FLOAT_EQ (bullet.dy, -3.0f);
}

TEST_F (PlayerRingBulletTest, aBulletOfBossClassThreeIsNeutralized)
{
    gTdefs[BULLET_TYPE].bossClass = 3;
    gGameMode = GAME_MODE_RANK;
    // If the bullet were scored by the Rank rule it would give 50 * 10 = 500, so a score of 0
    // shows that the boss class is looked at first.
    gRankShieldCombo = 50;
    Thing &bullet = bulletInTheRing ();
    updatePlayer ();
    EXPECT_EQ (bullet.type, 151);
    EXPECT_EQ (gScore, 0u) << "whatever the mode";
}

TEST_F (PlayerRingBulletTest, cancelAndDoomTurnTheBulletIntoAnItem)
{
    for (int mode : { GAME_MODE_CANCEL, GAME_MODE_DOOM })
    {
        SCOPED_TRACE (mode);
        resetWorld ();
        placeShipAtStageStart ();
        gGameMode = mode;
        Thing &bullet = bulletInTheRing ();
        updatePlayer ();
        // No interlude runs here; during one the bullet is destroyed instead, as
        // doomScores2000ABullet shows.
        EXPECT_EQ (bullet.type, ITEM_TYPES[1]);
    }
}

TEST_F (PlayerRingBulletTest, rankAndDoomShowAScoreTag)
{
    for (int mode : { GAME_MODE_RANK, GAME_MODE_DOOM })
    {
        SCOPED_TRACE (mode);
        resetWorld ();
        placeShipAtStageStart ();
        gGameMode = mode;
        gRankShieldCombo = 30;
        bulletInTheRing ();
        updatePlayer ();
        std::vector<int> tags = slotsOfType (SCORE_TAG_TYPE);
        ASSERT_EQ (tags.size (), 1u);
        // The tag carries the points as a negative number: 30 * 10 gives -300 in Rank, and the
        // fixed 2000 gives -2000 in Doom.
        EXPECT_EQ (gThings[tags[0]].creationParam, mode == GAME_MODE_RANK ? -300 : -2000);
    }
}

TEST_F (PlayerRingBulletTest, rankRecomputesItsMultiplier)
{
    gGameMode = GAME_MODE_RANK;
    // The bullet first takes its 6 from the combo, and the 2000 left make a multiplier of 2.0. The
    // old 0.5 is a marker that must be replaced.
    gCombo = 2006;
    gRankMultiplier = 0.5f;
    bulletInTheRing ();
    updatePlayer ();
    EXPECT_EQ (gRankMultiplier, 2.0f);
}

// ---- The game over, through the session ----

ScreenRequest gHookAnswer;
int gHookCalls;
int gHookLevelState;

ScreenRequest countReturnToMenu ()
{
    gHookCalls++;
    // The level state is noted at the moment of the call, so a test can tell on which step of the
    // count the hook ran.
    gHookLevelState = gLevelState;
    return gHookAnswer;
}

// Installed as the controls hook, so that a real key or pad cannot change how many steps the
// session takes.
void noControls ()
{
    setControlsFromByte (0);
}

class GameOverTest : public PlayerWorld, protected LevelFixture
{
protected:
    void SetUp () override
    {
        PlayerWorld::SetUp ();
        openArchive ();
        // The hooks and music settings are global. They are saved before they are replaced, and
        // TearDown puts them back for the tests that follow.
        mReadControls = gReadControlsHook;
        mMusicStream = gStartMusicStreamHook;
        mMusicDisabled = gMusicDisabled;
        mMusicVolume = gMusicVolume;
        gReadControlsHook = noControls;
        gStartMusicStreamHook = noteMusicStream;
        // Music has to be on and audible, or the session might not reach the stream hook that
        // notes the tune.
        gMusicDisabled = 0;
        gMusicVolume = 100;
        gReturnToMenuHook = countReturnToMenu;
        gHookCalls = 0;
        gHookAnswer = SCREEN_HIGH_SCORE_ENTRY;
        // A length of -1 means that no tune was started.
        sStreamLength = -1;
        gTransition = TRANSITION_OVER;
        gScreenRequest = SCREEN_NONE;
        gCourse = 0;
    }

    void TearDown () override
    {
        gReadControlsHook = mReadControls;
        gStartMusicStreamHook = mMusicStream;
        gMusicDisabled = mMusicDisabled;
        gMusicVolume = mMusicVolume;
        gScreenRequest = SCREEN_NONE;
        PlayerWorld::TearDown ();
    }

    static AL_DUH_PLAYER *noteMusicStream (DUH *duh, int, long, float, long, int)
    {
        // Only the length is kept, and the tests compare it with that of a known module. Returning
        // nullptr means that nothing is played.
        sStreamLength = duh_get_length (duh);
        return nullptr;
    }

    // Session steps until one asks for another screen; returns their number.
    static int stepsToAnotherScreen (int most)
    {
        for (int n = 1; n <= most; n++)
        {
            // One tick for each call keeps calls and game steps one to one, which the exact step
            // counts below depend on.
            gTimerTicks = 1;
            runSessionStep ();
            if (gScreenRequest != SCREEN_NONE)
                return n;
        }
        // No screen was asked for in time. A result of -1 can match none of the step counts the
        // tests expect.
        return -1;
    }

    static inline long sStreamLength;
    void (*mReadControls) () = nullptr;
    AL_DUH_PLAYER *(*mMusicStream) (DUH *, int, long, float, long, int) = nullptr;
    int mMusicDisabled = 0;
    int mMusicVolume = 0;
};

TEST_F (GameOverTest, theLastDeathCountsToTheMenusThroughTheReturnHook)
{
    char name[HIGH_SCORE_NAME_SIZE];
    formatHighScoreFileName (name, sizeof name);
    // The file must be absent at the start, or finding it at the end would prove nothing about the
    // save.
    ASSERT_FALSE (std::filesystem::exists (name));
    gLives = 1;
    // The run's score is lower than its best score, so the 900 at the end shows that the best one
    // is handed on.
    gScore = 500;
    gBestScore = 900;
    gPlayerArmour = 0;
    // 99 steps to the respawn count's end, the prompt's step (which counts
    // -2 and -3 in the world's step), then -4 to -320.
    EXPECT_EQ (stepsToAnotherScreen (1000), 1 + 99 + 1 + 317);
    EXPECT_EQ (gScreenRequest, SCREEN_HIGH_SCORE_ENTRY);
    EXPECT_EQ (gHookCalls, 1);
    EXPECT_EQ (gHookLevelState, -320);
    EXPECT_EQ (gScore, 900u) << "the best score of the run";
    EXPECT_EQ (gPaused, 0);
    EXPECT_TRUE (std::filesystem::exists (name)) << "the high scores were saved";

    // The test loads the tune itself to learn its length, and has to unload its own copy.
    DUH *gameOver = readMusicModule ("mod/gameover.xm");
    ASSERT_NE (gameOver, nullptr);
    EXPECT_EQ (sStreamLength, duh_get_length (gameOver));
    unload_duh (gameOver);
}

int gTallyCalls;

ScreenRequest countTally ()
{
    gTallyCalls++;
    return SCREEN_TALLY;
}

// A ship destroyed during the stage-end transition: with lives left the
// transition's end hands over to the tally; with the last life lost, early
// (the game-over count runs) or late (the ship's count runs), the game goes
// on to the menus with its own tune.
TEST_F (GameOverTest, aShipLostAsTheStageEndsGetsItsTallyOnlyWithLivesLeft)
{
    struct Case
    {
        int lives, transition;
        int steps;
        ScreenRequest next;
        int tallies;
    };
    // With the last life lost the step count is the same 418 however far the transition had run.
    // With a life left the transition alone decides: 172 steps from its start, 11 from near its
    // end.
    const Case cases[] = {
        { 1, TRANSITION_START, 1 + 99 + 1 + 317, SCREEN_HIGH_SCORE_ENTRY, 0 },
        { 1, TRANSITION_END + 50, 1 + 99 + 1 + 317, SCREEN_HIGH_SCORE_ENTRY, 0 },
        { 2, TRANSITION_START, 172, SCREEN_TALLY, 1 },
        { 2, TRANSITION_END + 50, 11, SCREEN_TALLY, 1 },
    };
    // The tally hook is not among those the fixture saves, so this test keeps the old one and puts
    // it back at the end.
    ScreenRequest (*const savedTally) () = gLevelTallyHook;
    gLevelTallyHook = countTally;
    DUH *gameOver = readMusicModule ("mod/gameover.xm");
    ASSERT_NE (gameOver, nullptr);
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "lives " << c.lives << " transition " << c.transition);
        placeShipAtStageStart ();
        gTallyCalls = 0;
        gHookCalls = 0;
        sStreamLength = -1;
        gScreenRequest = SCREEN_NONE;
        gLives = c.lives;
        gPlayerArmour = 0;
        gTransitionType = TRANSITION_STAGE_END;
        gTransition = c.transition;
        EXPECT_EQ (stepsToAnotherScreen (1000), c.steps);
        EXPECT_EQ (gScreenRequest, c.next);
        EXPECT_EQ (gTallyCalls, c.tallies);
        // Exactly one of the two hooks runs in each case: the tally when a life is left, the
        // return to the menus when none is.
        EXPECT_EQ (gHookCalls, 1 - c.tallies);
        // The game-over tune may start only on the way to the menus. With a life left the marker
        // of -1 must remain.
        EXPECT_EQ (sStreamLength, c.tallies ? -1 : duh_get_length (gameOver));
    }
    unload_duh (gameOver);
    gLevelTallyHook = savedTally;
}

TEST_F (GameOverTest, aPlaybacksGameOverSavesNoHighScores)
{
    char name[HIGH_SCORE_NAME_SIZE];
    formatHighScoreFileName (name, sizeof name);
    gDemoPlayback = 1;
    // The test starts at the prompt itself, with the game paused as the last death leaves it. One
    // step then takes the count to -3, the point a normal run passes as well, but writes no file.
    gLevelState = LEVEL_STATE_CONTINUE;
    gPaused = 1;
    gPlayerState = PLAYER_DESTROYED;
    gTimerTicks = 1;
    runSessionStep ();
    EXPECT_EQ (gLevelState, -3);
    EXPECT_FALSE (std::filesystem::exists (name));
    gDemoPlayback = 0;
}

// ---- The level records of play.def ----

// Record 6 + level id: level 10's interlude backdrop is named by record 16.
TEST (PlayerLevelRecords, levelTenReadsTheSeventeenthRecord)
{
    RenderWorld world;
    BITMAP *backdrop = makeSprite (280, 300, 3);
    world.setPicture (40, backdrop);
    // Picture 41 has another colour and goes into word 11 of every record but 16, so a backdrop
    // read from a wrong record makes the buffers differ.
    world.setPicture (41, makeSprite (280, 300, 8));
    PlayDef saved[MAX_PLAY_DEFS];
    std::memcpy (saved, gPlayDefs, sizeof gPlayDefs);
    for (PlayDef &record : gPlayDefs)
        record.words[11] = 41;
    gPlayDefs[16].words[11] = 40;
    gLevelId = 10;
    gInterlude = 300;
    gCameraX = 50;
    // The expected picture starts as a copy of the back buffer, because the backdrop is drawn
    // translucently and depends on what lies under it.
    BitmapPtr expected = cloneBitmap (gBackBuffer);
    RLE_SPRITE *rle = get_rle_sprite (backdrop);
    // Allegro's translucent drawing looks its colours up in the global color_map, so it has to be
    // set before the calls below.
    color_map = &gTransMap128;
    // Copies of 300 lines stand one above the other without a gap. They are moved left by the
    // camera's 50 pixels, and the parts outside the buffer are clipped.
    for (int y : { -300, 0, 300 })
        draw_trans_rle_sprite (expected.get (), rle, -50, y);
    destroy_rle_sprite (rle);
    drawInterludeBackdrop ();
    EXPECT_EQ (firstDifference (expected.get (), gBackBuffer), "");
    std::memcpy (gPlayDefs, saved, sizeof gPlayDefs);
    gLevelId = 0;
    gInterlude = 0;
}

}
