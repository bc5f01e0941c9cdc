// The ship's fire: tap and hold weapons, autofire, main-shot bursts and their
// shot patterns, weapon slots, the reflect shield and the speed boost.
#include <gtest/gtest.h>

#include "tests/session/player_world.h"

namespace {

using PlayerFireTest = PlayerWorld;

TEST_F (PlayerFireTest, heldFireTakesTheTapWeaponForEightStepsThenTheHoldWeapon)
{
    // Twelve steps reach past the change on both sides: step 8 still has gWeaponSetA, and step 9
    // is the first with gWeaponSetB.
    for (int held = 1; held <= 12; held++)
    {
        step (FIRE);
        EXPECT_EQ (gWeaponIndex, held > 8 ? gWeaponSetB : gWeaponSetA) << "step " << held;
    }
    step ();
    EXPECT_EQ (gWeaponIndex, gWeaponSetA) << "a release goes back to the tap weapon";

    // Autofire alone never reaches the hold weapon.
    for (int held = 1; held <= 20; held++)
    {
        step (AUTOFIRE);
        EXPECT_EQ (gWeaponIndex, gWeaponSetA) << "autofire step " << held;
    }
}

TEST_F (PlayerFireTest, aWeaponChangeClearsTheSwingOfBothSlots)
{
    // Both slots start with a swing and a direction, so a clear shows in either. From 2.5 in steps
    // of 1.0 the angle of slot 0 goes 1.5, 0.5, -0.5 and so steps over 0. The check after eight
    // steps therefore cannot meet a 0 by chance.
    gWeaponSlots[0].swingAngle = 2.5f;
    gWeaponSlots[0].swingDirection = 1;
    gWeaponSlots[1].swingAngle = -1.0f;
    gWeaponSlots[1].swingDirection = 1;
    steps (8, FIRE);
    EXPECT_NE (gWeaponSlots[0].swingAngle, 0.0f) << "slot 0 swings while it is current";
    // This is the ninth held step, the one that changes the weapon. The clear is expected in this
    // same step, not one step later.
    step (FIRE);
    ASSERT_EQ (gWeaponIndex, 1);
    EXPECT_EQ (gWeaponSlots[0].swingAngle, 0.0f);
    EXPECT_EQ (gWeaponSlots[0].swingDirection, 0);
    // Slot 1 was cleared, then swung once by its own record.
    EXPECT_FLOAT_EQ (gWeaponSlots[1].swingAngle, 0.5f);
}

TEST_F (PlayerFireTest, theSwingWidensToItsLimitThenNarrowsToMinusItsLimit)
{
    // Slot 0: 1.0 a step, limit 3.
    const float expected[] = { 1, 2, 3, 2, 1, 0, -1, -2, -3, -2 };
    // The direction turns in the step that reaches a limit, not in the step after: angle 3 already
    // comes with direction 1, and -3 with direction 0. Direction 0 adds to the angle and 1 takes
    // from it.
    const int directions[] = { 0, 0, 1, 1, 1, 1, 1, 1, 0, 0 };
    for (int n = 0; n < 10; n++)
    {
        // No controls are set, so this also shows that the current slot swings while the ship
        // holds its fire.
        updatePlayer ();
        EXPECT_FLOAT_EQ (gWeaponSlots[0].swingAngle, expected[n]) << n;
        EXPECT_EQ (gWeaponSlots[0].swingDirection, directions[n]) << n;
    }
}

// The steps of a long hold on which main volleys leave.
std::vector<int> volleySteps (int count)
{
    std::vector<int> steps;
    int before = 0;
    // The limit of 1000 steps ends the loop when no volleys come. The list is then shorter than
    // asked for, so a caller must check its size before it indexes the list.
    for (int n = 0; (int) steps.size () < count && n < 1000; n++)
    {
        PlayerWorld::step (FIRE);
        // A volley is seen as a change in the number of live main shots. This holds only as long
        // as no shot leaves the table between two steps, since a removal would be counted as a
        // volley too.
        int shots = countThingsOfType (SHOT_A_TYPE) + countThingsOfType (SHOT_B_TYPE);
        if (shots != before)
            steps.push_back (n);
        before = shots;
    }
    return steps;
}

TEST_F (PlayerFireTest, theEighthVolleyOfABurstWaitsTwiceTheInterval)
{
    // Seventeen volleys give sixteen gaps, just enough to see the pause twice. The long gaps are n
    // = 8 and n = 16, that is from the eighth volley to the ninth and from the sixteenth to the
    // seventeenth, so the count of eight starts again.
    const std::vector<int> steps = volleySteps (17);
    ASSERT_EQ (steps.size (), 17u);
    for (int n = 1; n < 17; n++)
        EXPECT_EQ (steps[n] - steps[n - 1], n == 8 || n == 16 ? 2 * MAIN_INTERVAL : MAIN_INTERVAL) << "volley " << n;
}

TEST_F (PlayerFireTest, oddVolleysFireOneShotAndEvenVolleysTwo)
{
    // Round numbers make the offsets easy to read: the single shot starts at the ship plus (8,
    // -3), the pair at plus (1, 6) and plus (17, 6).
    gPlayerX = 100;
    gPlayerY = 200;
    step (FIRE);
    std::vector<int> a = slotsOfType (SHOT_A_TYPE);
    ASSERT_EQ (a.size (), 1u);
    EXPECT_EQ (gThings[a[0]].x, 108);
    EXPECT_EQ (gThings[a[0]].y, 197);
    EXPECT_EQ (gThings[a[0]].dy, -5);
    // SHOT_B_TYPE serves both the pair of an even volley and the shot fired downwards, so none may
    // exist after the first volley when there is no target.
    EXPECT_EQ (countThingsOfType (SHOT_B_TYPE), 0) << "nothing below the ship";
    EXPECT_EQ (countEvents (soundEvent (MAIN_SHOT_SOUND)), 1);
    EXPECT_EQ (gCircles[0].timer, 16) << "muzzle flashes";
    EXPECT_EQ (gCircles[2].timer, 16);

    // The first volley left on the step above, so exactly MAIN_INTERVAL more steps bring the
    // second and no third.
    steps (MAIN_INTERVAL, FIRE);
    std::vector<int> b = slotsOfType (SHOT_B_TYPE);
    ASSERT_EQ (b.size (), 2u);
    EXPECT_EQ (gThings[b[0]].x, 101);
    EXPECT_EQ (gThings[b[1]].x, 117);
    for (int slot : b)
    {
        EXPECT_EQ (gThings[slot].y, 206);
        EXPECT_EQ (gThings[slot].dy, -5);
        EXPECT_EQ (gThings[slot].z, gPlayerZ);
        EXPECT_EQ (gThings[slot].state, 0);
        EXPECT_EQ (gThings[slot].hitPoints, 0.25f) << "hit-point code 1";
    }
}

TEST_F (PlayerFireTest, aLiveTargetBelowTheShipDrawsAShotDownwards)
{
    struct Case
    {
        const char *name;
        float y, z, hitPoints;
        int state, hittable, frozen;
        bool shotDown;
    };
    // Each row changes one thing against the first. The ship is at y 200, so 228 is exactly 28
    // below and not enough, while 240 is. State 2 still draws the shot, but state 1 does not.
    const Case cases[] = {
        { "below", 240, 0, 5, 0, 1, 0, true },
        { "just 28 below", 228, 0, 5, 0, 1, 0, false },
        { "off the bottom", 300, 0, 5, 0, 1, 0, false },
        { "dying", 240, 0, 5, 1, 1, 0, false },
        { "firing", 240, 0, 5, 2, 1, 0, true },
        { "unhittable", 240, 0, 5, 0, 0, 0, false },
        { "frozen", 240, 0, 5, 0, 1, 1, false },
        { "no hit points", 240, 0, 0, 0, 1, 0, false },
        { "deeper", 240, 10, 5, 0, 1, 0, false },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case needs an empty table and a fresh ship. A shot left from the case before would
        // be counted, and a running cooldown or volley count would change what the single step
        // fires.
        resetWorld ();
        placeShipAtStageStart ();
        gPlayerY = 200;
        Thing &target = placeThing (60, ENEMY_TYPE);
        target.y = c.y;
        target.z = c.z;
        target.hitPoints = c.hitPoints;
        target.state = c.state;
        target.hittable = c.hittable;
        target.frozen = c.frozen;
        step (FIRE);
        // One step fires only the first volley, which has no SHOT_B_TYPE shots of its own, so
        // whatever is found here is the shot fired at the target.
        std::vector<int> down = slotsOfType (SHOT_B_TYPE);
        ASSERT_EQ (down.size (), c.shotDown ? 1u : 0u);
        if (c.shotDown)
        {
            EXPECT_EQ (gThings[down[0]].x, 197);
            EXPECT_EQ (gThings[down[0]].y, 210);
            EXPECT_EQ (gThings[down[0]].dy, 5);
        }
    }
}

TEST_F (PlayerFireTest, doomAddsAFanOfNineToEveryVolley)
{
    gGameMode = GAME_MODE_DOOM;
    gPlayerX = 100;
    gPlayerY = 200;
    step (FIRE);
    std::vector<int> fan = slotsOfType (FAN_TYPE);
    ASSERT_EQ (fan.size (), 9u);
    // The nine shots share their place and speed and differ only in the angle, which runs from 0
    // to 256 in steps of 32. The loop relies on the slots being listed in the order in which the
    // shots were made.
    for (int k = 0; k < 9; k++)
    {
        const Thing &shot = gThings[fan[k]];
        EXPECT_EQ (shot.angle, 32 * k);
        EXPECT_EQ (shot.dy, -3);
        EXPECT_EQ (shot.rotatedVelocity, 1);
        EXPECT_EQ (shot.x, 108);
        EXPECT_EQ (shot.y, 212);
    }
}

TEST_F (PlayerFireTest, theWeaponSlotFiresTwoSwungShotsAfterItsDelay)
{
    gPlayerX = 100;
    gPlayerY = 200;
    // The first held step sets a delay of 15 that counts down from that step on.
    int firstShot = -1;
    float swing = 0;
    for (int n = 0; n < 30 && firstShot < 0; n++)
    {
        swing = gWeaponSlots[1].swingAngle;   // the step's shots take it before it swings on
        step (FIRE);
        if (countThingsOfType (WEAPON_0_TYPE) + countThingsOfType (WEAPON_1_TYPE) > 0)
            firstShot = n;
    }
    // The loop counts from 0, so 14 is the fifteenth held step: the delay of 15 is already counted
    // down once in the step that sets it.
    EXPECT_EQ (firstShot, 14);
    std::vector<int> shots = slotsOfType (WEAPON_1_TYPE);
    ASSERT_EQ (shots.size (), 2u) << "by then the hold weapon is current";
    EXPECT_NE (swing, 0.0f);
    for (int slot : shots)
    {
        EXPECT_EQ (gThings[slot].x, 100 + 12 - SHOT_HALF_WIDTH);
        EXPECT_EQ (gThings[slot].y, 197);
        EXPECT_EQ (gThings[slot].dy, -6);
        EXPECT_EQ (gThings[slot].rotatedVelocity, 1);
    }
    // The pair mirrors one swing angle, one shot to each side. The value was read before the step
    // because the slot has already swung on by now.
    EXPECT_EQ (gThings[shots[0]].angle, swing);
    EXPECT_EQ (gThings[shots[1]].angle, -swing);
    EXPECT_EQ (gWeaponSlots[1].cooldown, WEAPON_INTERVAL - 1) << "counted down once in the same step";

    // During the overdrive the interval is one shorter.
    gOverdriveTimer = 100;
    // With the cooldown at 0 the slot fires on the next step. The shorter interval is
    // WEAPON_INTERVAL - 1, and the countdown of the same step takes off one more.
    gWeaponSlots[1].cooldown = 0;
    step (FIRE);
    EXPECT_EQ (gWeaponSlots[1].cooldown, WEAPON_INTERVAL - 2);
}

TEST_F (PlayerFireTest, autofireWaitsTenStepsForTheWeaponSlot)
{
    int firstShot = -1;
    for (int n = 0; n < 30 && firstShot < 0; n++)
    {
        step (AUTOFIRE);
        if (countThingsOfType (WEAPON_0_TYPE) > 0)
            firstShot = n;
    }
    // This is the tenth step, against the fifteenth for held fire. Only WEAPON_0_TYPE is counted
    // because autofire alone stays with the tap weapon.
    EXPECT_EQ (firstShot, 9);
    EXPECT_GT (countThingsOfType (SHOT_A_TYPE), 0) << "main shots from the first step";
}

TEST_F (PlayerFireTest, fireGoesOnForNineStepsAfterARelease)
{
    step (FIRE);
    int firing = 0;
    for (int n = 0; n < 20; n++)
    {
        int before = countThingsOfType (SHOT_A_TYPE) + countThingsOfType (SHOT_B_TYPE);
        // Clearing the cooldown on every pass lets a volley leave on each step that still fires.
        // The sum then counts firing steps and not main intervals.
        gMainShotCooldown = 0;
        step ();
        firing += countThingsOfType (SHOT_A_TYPE) + countThingsOfType (SHOT_B_TYPE) != before;
    }
    // Only the released steps are counted. The step with FIRE before the loop fires too but is not
    // among these eight.
    EXPECT_EQ (firing, 8);
    EXPECT_EQ (gMainShotCount, 0) << "a volley count left idle starts again";
}

TEST_F (PlayerFireTest, fireWithAutofireAndAFullGaugeStartsTheOverdrive)
{
    struct Case
    {
        int mode, gauge, autoOverdrive;
        unsigned char controls;
        bool starts;
    };
    // The rows cover both sides of the full gauge, 720 and 719, and a mode in which a full gauge
    // starts nothing. With gAutoOverdrive at 1 FIRE alone is not enough; at 0 either input will
    // do.
    const Case cases[] = {
        { GAME_MODE_ORIGINAL, 720, 1, FIRE | AUTOFIRE, true },
        { GAME_MODE_ORIGINAL, 720, 1, FIRE, false },
        { GAME_MODE_ORIGINAL, 720, 0, FIRE, true },       // Auto Overdrive forces autofire on
        { GAME_MODE_ORIGINAL, 720, 0, AUTOFIRE, true },   // and fire
        { GAME_MODE_ORIGINAL, 719, 0, FIRE | AUTOFIRE, false },
        { GAME_MODE_MANIAC, 720, 0, FIRE | AUTOFIRE, false },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.mode << " " << c.gauge << " " << c.autoOverdrive << " "
                                          << (int) c.controls);
        resetWorld ();
        placeShipAtStageStart ();
        gGameMode = c.mode;
        gGrazeGauge = c.gauge;
        gAutoOverdrive = c.autoOverdrive;
        step (c.controls);
        EXPECT_EQ (gOverdriveTimer > 0, c.starts);
        EXPECT_EQ (countEvents (soundEvent (OVERDRIVE_START_SOUND)), c.starts ? 1 : 0);
        if (c.starts)
        {
            EXPECT_EQ (gGrazeGauge, 0);
            EXPECT_EQ (gOverdriveTimer, 599) << "600, counted down once";
        }
    }
}

TEST_F (PlayerFireTest, theOverdriveEndsWithItsSample)
{
    // From 2 the first step leaves 1 and stays silent, and the second reaches 0 and plays the
    // sample. The third finds the timer already at 0 and must not play it again.
    gOverdriveTimer = 2;
    step ();
    EXPECT_EQ (countEvents (soundEvent (OVERDRIVE_END_SOUND)), 0);
    step ();
    EXPECT_EQ (gOverdriveTimer, 0);
    EXPECT_EQ (countEvents (soundEvent (OVERDRIVE_END_SOUND)), 1);
    step ();
    EXPECT_EQ (countEvents (soundEvent (OVERDRIVE_END_SOUND)), 1);
}

TEST_F (PlayerFireTest, aSecondShieldPressWhileTheRingRunsDoesNothing)
{
    gCombo = 400;
    step (SHIELD);
    EXPECT_EQ (gBlastRings[0].state, 0);
    EXPECT_EQ (gShieldStock, 2);
    EXPECT_EQ (gCombo, 200) << "the shield halves the combo";
    EXPECT_EQ (countEvents (soundEvent (SHIELD_SOUND)), 1);
    // Held through the ring's end, the input raises no second shield.
    while (gBlastRings[0].state != BLAST_RING_FREE)
        step (SHIELD);
    // The ring is gone and stock remains, so only the unbroken hold keeps a second shield from
    // rising. The released step that follows is what makes the next press count.
    steps (5, SHIELD);
    EXPECT_EQ (gShieldStock, 2);
    EXPECT_EQ (countEvents (soundEvent (SHIELD_SOUND)), 1);
    step ();
    step (SHIELD);
    EXPECT_EQ (gShieldStock, 1);
    EXPECT_EQ (gBlastRings[0].state, 0);

    // A fresh press while that ring runs does nothing either.
    step ();
    step (SHIELD);
    EXPECT_EQ (gShieldStock, 1);
    EXPECT_EQ (countEvents (soundEvent (SHIELD_SOUND)), 2);
}

TEST_F (PlayerFireTest, aShieldCostsByModeAndRankCharges)
{
    struct Case
    {
        int mode, skill, combo;
        int stockAfter, comboAfter;
    };
    // In the original mode 501 halves to 250, rounded down, while Doom keeps its combo. Rank gives
    // the shield free of stock at a high enough combo: at skill 6 that is 1000, and 999 still
    // pays.
    const Case cases[] = {
        { GAME_MODE_ORIGINAL, 3, 501, 2, 250 },
        { GAME_MODE_DOOM, 3, 500, 2, 500 },
        { GAME_MODE_RANK, 5, 500, 3, 500 },
        { GAME_MODE_RANK, 6, 999, 2, 999 },
        { GAME_MODE_RANK, 6, 1000, 3, 1000 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.mode << " skill " << c.skill << " combo " << c.combo);
        resetWorld ();
        placeShipAtStageStart ();
        gGameMode = c.mode;
        gSkill = c.skill;
        gCombo = c.combo;
        // The value -1 is a marker. It must survive in every mode but Rank, where the combo at the
        // moment of the shield is stored for the ring to score with.
        gRankShieldCombo = -1;
        setControlsFromByte (SHIELD);
        // The fire code is called by itself so that the ring is seen with its starting radius and
        // growth, before a ring update changes them.
        updatePlayerFire ();
        EXPECT_EQ (gBlastRings[0].state, 0);
        EXPECT_EQ (gBlastRings[0].radius, 24);
        EXPECT_EQ (gBlastRings[0].growth, 5);
        EXPECT_EQ (gShieldStock, c.stockAfter);
        EXPECT_EQ (gCombo, c.comboAfter);
        EXPECT_EQ (gRankShieldCombo, c.mode == GAME_MODE_RANK ? c.combo : -1);
    }
}

TEST_F (PlayerFireTest, noShieldWithoutStock)
{
    gShieldStock = 0;
    step (SHIELD);
    EXPECT_EQ (gBlastRings[0].state, BLAST_RING_FREE);
    EXPECT_EQ (countEvents (soundEvent (SHIELD_SOUND)), 0);
}

TEST_F (PlayerFireTest, theBoostTakesTheBoostSpeedsWhileHeld)
{
    step (BOOST | RIGHT);
    EXPECT_EQ (gBoostActive, 1);
    // Both boosted speeds are one and a half times the normal ones: 2.5 becomes 3.75 and 1.75
    // becomes 2.625.
    EXPECT_EQ (gShipSpeedStraight, 3.75f);
    EXPECT_EQ (gShipSpeedDiagonal, 2.625f);
    EXPECT_EQ (gPlayerX, 188 + 2.5f) << "the move used the speed before the boost";
    step (BOOST | RIGHT);
    EXPECT_EQ (gPlayerX, 188 + 2.5f + 3.75f);
    step (RIGHT);
    EXPECT_EQ (gBoostActive, 0);
    EXPECT_EQ (gShipSpeedStraight, 2.5f);
    EXPECT_EQ (gShipSpeedDiagonal, 1.75f);
}

TEST_F (PlayerFireTest, shotTypesAndActsFromDamagedDataMakeNoShot)
{
    // These values lie outside the tables they index. The slot number in gWeaponSetB comes into
    // use only after eight held steps, and the bad act only when weapon slot 0 fires.
    gMainShotTypeA = MAX_TDEFS;
    gMainShotTypeB = -1;
    gTdefs[WEAPON_0_TYPE].defaultAct = MAX_ACTS;
    gWeaponSetB = MAX_WEAPON_SLOTS + 1;
    // Forty steps outlast both the change to the hold weapon and the first delay of the weapon
    // slot, which is 15 for held fire and 10 for autofire, so each bad value gets its turn.
    steps (40, FIRE);
    steps (40, AUTOFIRE);
    for (const Thing &thing : gThings)
        EXPECT_EQ (thing.state, -1);
}

}
