// Bullet spawning: aim points, spawn points, velocities and angles against
// a double-precision model, the rules that drop a bullet, the template's
// set-up, copy 1, the extra bullet and the bad values that make none.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "common/game_modes.h"
#include "common/pictures.h"
#include "tests/engine/firing_world.h"

namespace {

// The model: a vector turned by `angle` 1/256 turns, clockwise on the
// screen, in double.
struct Vec
{
    // Screen pixels with y growing downward, so a positive y component points down. The model
    // keeps doubles because most results are compared with the engine's floats within a small
    // tolerance.
    double x;
    double y;
};

Vec turned (Vec v, double angle)
{
    // A full turn is 256 units, so 64 is a quarter turn: { 0, 1 }, straight down, becomes { -1, 0
    // }, straight left, which is clockwise when y grows downward.
    double radians = angle * 2 * std::numbers::pi / 256;
    return { v.x * std::cos (radians) - v.y * std::sin (radians), v.x * std::sin (radians) + v.y * std::cos (radians) };
}

// The sprite angle that faces (dx, dy) away: 0 down, -64 right, 64 left.
double facingModel (double dx, double dy)
{
    // The negated dx makes right negative: { 1, 0 } gives atan2 (-1, 0) = -pi / 2, times 128 / pi,
    // is -64. Straight up lies on the seam and may come out as 128 or -128, so results are
    // compared through sameDirection and not by value.
    return std::atan2 (-dx, dy) * 128 / std::numbers::pi;
}

// Two angles name the same direction (within 1/1000 of a unit).
::testing::AssertionResult sameDirection (double a, double b)
{
    // remainder folds the difference into -128 to 128, so 255.9999 against 0 counts as 0.0001
    // apart and -128 matches 128.
    double d = std::remainder (a - b, 256.0);
    if (std::fabs (d) < 1e-3)
        return ::testing::AssertionSuccess ();
    return ::testing::AssertionFailure () << a << " and " << b << " differ by " << d;
}

// The tests share one arrangement, a shooter in slot 3 firing shot record 7. They clear the thing
// table between cases, while the shot records survive that, so a case that needs default fields
// calls plainShot again.
class Bullets : public FiringWorld
{
protected:
    // The shooter at (100, 100), half size 8: plainShot spawns at (96, 94)
    // and aims at (100, 494), 4 right and 400 down.
    Thing &shooter ()
    {
        return placeShooter (3);
    }

    // Fires record 7 from slot 3 and returns the bullets made.
    std::vector<int> fire ()
    {
        // bulletSlots takes no argument and so cannot tell which shot made a bullet; a test that
        // fires again after making one clears the table first. In the tests with copies, the first
        // slot returned holds the template, and the last holds the extra bullet where there is
        // one.
        fireShot (3, 7);
        return bulletSlots ();
    }
};

// ---- Velocities ----

// count 7 with angleStep 999: eight indices 256 / 7 apart, the last one
// a whole turn from the first.
TEST_F (Bullets, aRingOf999TurnsEachIndexBy256OverTheCount)
{
    gSkill = 4;   // no doubled angle; speed factor 0.95
    shooter ();
    ShotDef &shot = plainShot (7);
    shot.speedCode = 0;
    shot.angleStep = 999;
    shot.count = 7;
    std::vector<int> made = fire ();
    // A count of 7 runs indices 0 to 7, one more than the count.
    ASSERT_EQ (made.size (), 8u);
    // speed code 0 is 60: |vx| + |vy| = 100 / 60 before the factor
    double m = (4.0 + 400.0) * 0.01 * 60;
    // With m = 404 x 0.01 x 60 = 242.4 the velocity is (0.0165, 1.650), whose parts sum to 100 /
    // 60 = 1.667; the skill factor brings that to 1.583. The speed is thus set on the sum of the
    // two parts, not on the vector's length.
    Vec aimed = { 4 / m * 0.95, 400 / m * 0.95 };
    EXPECT_NEAR (std::fabs (gThings[made[0]].dx) + std::fabs (gThings[made[0]].dy), 100.0 / 60 * 0.95, 1e-6);
    for (int k = 0; k < 8; k++)
    {
        // Each step is 256 / 7 = 36.57 units, so index 7 stands at exactly 256 and its velocity
        // falls back on that of index 0.
        Vec expected = turned (aimed, k * 256.0 / 7);
        EXPECT_NEAR (gThings[made[k]].dx, expected.x, 1e-5) << k;
        EXPECT_NEAR (gThings[made[k]].dy, expected.y, 1e-5) << k;
    }
    EXPECT_NEAR (gThings[made[7]].dx, gThings[made[0]].dx, 1e-5);
    EXPECT_NEAR (gThings[made[7]].dy, gThings[made[0]].dy, 1e-5);
}

// The plain expected factors follow 0.75 + 0.05 x skill, even below zero, where -2 gives 0.65;
// skill 7 is the exception at 1.0. At skill 4, maniac mode gives 1.4 and doom mode 1.1, while rank
// mode keeps 0.95. A shooter that is itself an enemy bullet, or fire condition 444, fixes the
// factor at 1.0, maniac mode included.
TEST_F (Bullets, theSkillFactorScalesSpeedUnlessTheShooterIsABulletOrTheConditionIs444)
{
    struct Case
    {
        int skill;
        int mode;
        int enemyBulletShooter;
        int condition;
        double factor;
    };
    const Case cases[] = {
        { 0, 0, 0, 0, 0.75 },  { 3, 0, 0, 0, 0.9 },   { 4, 0, 0, 0, 0.95 }, { 6, 0, 0, 0, 1.05 },
        { 7, 0, 0, 0, 1.0 },   { -2, 0, 0, 0, 0.65 }, { 4, GAME_MODE_MANIAC, 0, 0, 1.4 },
        { 4, GAME_MODE_DOOM, 0, 0, 1.1 }, { 4, GAME_MODE_RANK, 0, 0, 0.95 },
        { 4, 0, 1, 0, 1.0 },   { 4, GAME_MODE_MANIAC, 0, 444, 1.0 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.skill) + " mode " + std::to_string (c.mode));
        clearThingTable ();
        gSkill = c.skill;
        gGameMode = c.mode;
        // Written in each case, since the one case with a bullet shooter is followed by one that
        // needs an ordinary shooter.
        gTdefs[SHOOTER].enemyBullet = c.enemyBulletShooter;
        shooter ();
        ShotDef &shot = plainShot (7);
        // The aim x is 100 - 4 = 96, the spawn x itself, so the whole speed lies in dy and the
        // factor can be read straight from it.
        shot.anchorX = 100;   // straight down
        shot.fireCondition = c.condition;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        EXPECT_EQ (gThings[made[0]].dx, 0.0f);
        EXPECT_NEAR (gThings[made[0]].dy, 1.0 * c.factor, 1e-6);
    }
}

// Anchors of 100 are centred to (96, 94), which is exactly the spawn point. The aim sum is then 0,
// and dividing by it would give NaN; the expected result is a velocity of exactly 0.
TEST_F (Bullets, anAimPointOnTheSpawnPointGivesNoVelocity)
{
    shooter ();
    ShotDef &shot = plainShot (7);
    shot.anchorX = 100;
    shot.anchorY = 100;
    std::vector<int> made = fire ();
    ASSERT_EQ (made.size (), 1u);
    EXPECT_EQ (gThings[made[0]].dx, 0.0f);
    EXPECT_EQ (gThings[made[0]].dy, 0.0f);
}

// Speed codes act as slowness: in aim mode 0 the speed is 100 over the code, so code 120 gives
// 0.83 pixels a tick. A code of 30 is raised to 40, and -5 counts as 60. Step 905 adds 0.5 and not
// 905. In the drift row the indices have 50 + 5 = 55 and 55 - 30 = 25, the latter raised to 40.
TEST_F (Bullets, speedCodesStepsAndDriftsSetTheSpeed)
{
    struct Case
    {
        int aimMode;
        int speedCode;
        int speedStep;
        int speedDrift;   // the shooter's
        std::vector<double> speeds;   // the speed code of each index
    };
    const Case cases[] = {
        { 0, 100, 0, 0, { 100, 100 } },
        { 0, 100, 20, 0, { 100, 120 } },
        { 0, 100, 905, 0, { 100, 100.5 } },
        { 0, 30, 0, 0, { 40, 40 } },
        { 0, -5, 0, 0, { 60, 60 } },
        { 0, 50, -30, 5, { 55, 40 } },
        { 2, 100, 20, 0, { 100, 120 } },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.speedCode) + " step " + std::to_string (c.speedStep));
        clearThingTable ();
        // The drift belongs to the shooter and not to the record, and it is added to the code of
        // both indices.
        shooter ().speedDrift = c.speedDrift;
        ShotDef &shot = plainShot (7);
        shot.anchorX = 100;
        shot.aimMode = c.aimMode;
        shot.speedCode = c.speedCode;
        shot.speedStep = c.speedStep;
        shot.count = 1;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 2u);
        for (int k = 0; k < 2; k++)
        {
            // mode 0: 100 / s pixels a tick; mode 2: the 400 pixels over s
            double expected = c.aimMode == 0 ? 100 / c.speeds[k] : 400 / c.speeds[k];
            EXPECT_NEAR (gThings[made[k]].dy, expected, 1e-5) << k;
        }
    }
}

// The aim sum |vx| + |vy| is a double, as C's fabs gives it: on an aim 10^6
// pixels down with a fractional x the float sum would round it and change
// the last place of the velocity.
TEST_F (Bullets, theAimSumIsWorkedOutInDouble)
{
    // Near 10^6 a float moves in steps of 0.0625. For x = 100.04 the horizontal part is 3.96 and
    // the sum 999909.96, which a float sum would turn into 999909.9375.
    for (float x : { 100.04f, 100.27f, 100.35f })
    {
        clearThingTable ();
        shooter ().x = x;
        ShotDef &shot = plainShot (7);
        shot.anchorX = 104;   // 100 once the half width is taken
        // 1000000 is past the range in which anchors are centred, so the full value is the aim y
        // and only the spawn y of 94 is taken off below.
        shot.anchorY = 1000000;
        shot.speedCode = 60;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        float vx = 100 - (x - 4);
        float vy = 1000000 - 94.0f;
        // The sum and products are doubles and only the result is rounded to float. The
        // comparisons below are exact, so changing a type or the grouping here can make them fail
        // in the last place.
        float m = ((double) std::fabs (vx) + (double) std::fabs (vy)) * 0.01 * 60.0f;
        EXPECT_EQ (gThings[made[0]].dx, vx / m) << x;
        EXPECT_EQ (gThings[made[0]].dy, vy / m) << x;
    }
}

// aimMode 1: the anchors are the velocity in tenths, slowed to 0.8 above
// 24; other modes keep the previous index's velocity.
TEST_F (Bullets, fixedAndKeptVelocities)
{
    struct Case
    {
        int aimMode;
        int anchorX, anchorY;
        float scroll;
        double vx, vy;
    };
    const Case cases[] = {
        { 1, 30, -20, 0, 3.0, -2.0 },
        { 1, 300, 20, 0, 24.0, 1.6 },
        { 1, 20, 999, 2.5f, 2.0, 2.5 },
        // the velocity left from the index before: none for the first
        { 5, 300, 300, 0, 0.0, 0.0 },
    };
    for (const Case &c : cases)
    {
        clearThingTable ();
        gScrollSpeed = c.scroll;
        shooter ();
        ShotDef &shot = plainShot (7);
        shot.aimMode = c.aimMode;
        shot.anchorX = c.anchorX;
        shot.anchorY = c.anchorY;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        EXPECT_NEAR (gThings[made[0]].dx, c.vx, 1e-5) << c.aimMode << " " << c.anchorX;
        EXPECT_NEAR (gThings[made[0]].dy, c.vy, 1e-5) << c.aimMode << " " << c.anchorX;
    }
    // every index recomputes the fixed velocity and turns it by its step
    clearThingTable ();
    // Skill 4 shows that the factor reaches fixed velocities too: 10 tenths become 0.95. It also
    // keeps the angle from being doubled, so index 1 is turned by 16 and not 32.
    gSkill = 4;
    shooter ();
    ShotDef &shot = plainShot (7);
    shot.aimMode = 1;
    shot.anchorX = 0;
    shot.anchorY = 10;
    shot.count = 1;
    shot.angleStep = 16;
    std::vector<int> made = fire ();
    ASSERT_EQ (made.size (), 2u);
    Vec second = turned ({ 0, 0.95 }, 16);
    EXPECT_NEAR (gThings[made[1]].dx, second.x, 1e-6);
    EXPECT_NEAR (gThings[made[1]].dy, second.y, 1e-6);
}

// ---- Aim and spawn points ----

// aimMode 2 with speed code 100 at Expert (factor 1.0) makes the velocity
// (aim - spawn) / 100, so the aim point reads back from it.
TEST_F (Bullets, anchorCodesPlaceTheAimPoint)
{
    struct Case
    {
        const char *what;
        int anchorX, anchorY;
        double ax, ay;   // the aim point, before the bullet's centring
    };
    gPlayerX = 60.0f;
    gPlayerY = 250.0f;
    const Case cases[] = {
        { "plain, centred", 150, 450, 146, 444 },
        { "plain past 400 and 500", 401, 501, 401, 501 },
        { "the ship's centre", 700, 700, 60 + 12 - 4, 250 + 16 - 6 },
        { "the ship latched", 701, 701, 71 - 4, 261 - 6 },
        { "the shooter's centre", 702, 702, 108 - 4, 108 - 6 },
        { "the ship mirrored", 704, 704, 389 - 60 - 4, 284 - 250 - 6 },
        { "no group 80 thing", 715, 715, 200, 200 },
        { "repeats x 5", 150, 992, 146, 35 },
        { "150 - repeats, x 2", 150, 993, 146, 286 },
        { "repeats x 2", 150, 994, 146, 14 },
        { "repeats x 10 + 100", 150, 995, 146, 170 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        clearThingTable ();
        // The repeat count is read by codes 992 to 995; 7 gives each of them a different result.
        shooter ().repeatCount = 7;
        ShotDef &shot = plainShot (7);
        shot.aimMode = 2;
        shot.anchorX = c.anchorX;
        shot.anchorY = c.anchorY;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        // Undoes the mode 2 division: dx is (aim x - 96) / 100, so times 100 plus the spawn x is
        // the aim x again.
        EXPECT_NEAR (gThings[made[0]].dx * 100 + 96, c.ax, 1e-3);
        EXPECT_NEAR (gThings[made[0]].dy * 100 + 94, c.ay, 1e-3);
    }
    // 703 aims where 701 latched, even after the ship moved on
    EXPECT_EQ (gLatchedPlayerX, 71);
    EXPECT_EQ (gLatchedPlayerY, 261);
    // The ship is moved so that an aim read from its present position would show up as a different
    // x.
    gPlayerX = 0.0f;
    clearThingTable ();
    shooter ();
    plainShot (7).aimMode = 2;
    // Written through gShotDefs because another plainShot call would set the record up afresh and
    // lose the aim mode.
    gShotDefs[7].anchorX = 703;
    gShotDefs[7].anchorY = 703;
    std::vector<int> made = fire ();
    ASSERT_EQ (made.size (), 1u);
    EXPECT_NEAR (gThings[made[0]].dx * 100 + 96, 71 - 4, 1e-3);
    EXPECT_NEAR (gThings[made[0]].dy * 100 + 94, 261 - 6, 1e-3);
    // 715: the centre of the first thing of group 80 in state 0
    clearThingTable ();
    shooter ();
    placeShooter (9, 30.0f, 40.0f).group = 80;
    // Slot 5 comes before slot 9 and has the right group, but its state is not 0. The aim must
    // therefore pass it over and land on slot 9's centre, (30 + 8, 40 + 8), with no centring for
    // the bullet.
    placeShooter (5, 70.0f, 80.0f).group = 80;
    gThings[5].state = STATE_FIRING;
    gShotDefs[7].anchorX = 715;
    gShotDefs[7].anchorY = 715;
    made = fire ();
    ASSERT_EQ (made.size (), 1u);
    EXPECT_NEAR (gThings[made[0]].dx * 100 + 96, 38, 1e-3);
    EXPECT_NEAR (gThings[made[0]].dy * 100 + 94, 48, 1e-3);
}

TEST_F (Bullets, theSpawnPointFollowsOffsetsMirroringAndTheShootersTurn)
{
    shooter ();
    ShotDef &shot = plainShot (7);
    // Offset code 888 stands for 8 pixels here, half the shooter's width, which puts the bullet's
    // centre on the shooter's centre line: x = 100 + 8 - 4 = 104.
    shot.offsetX = 888;
    shot.offsetY = -3;
    std::vector<int> made = fire ();
    ASSERT_EQ (made.size (), 1u);
    EXPECT_EQ (gThings[made[0]].x, 100.0f + 8 - 4);
    EXPECT_EQ (gThings[made[0]].y, 100.0f - 3 - 6);

    // Mirrored: the sprite's width plus (2 - offsetX) x 2; an empty slot is 0 wide.
    BITMAP *saved = gThingSprites[1];
    gThingSprites[1] = create_bitmap (20, 10);
    clearThingTable ();
    shooter ().creationParam = CREATION_MIRRORED;
    gThings[3].frame = 1;
    shot.offsetX = 5;
    made = fire ();
    ASSERT_EQ (made.size (), 1u);
    // For a 20 pixel wide sprite this is 101 + 20 - 6 = 115. The unmirrored x would be 101, so the
    // mirrored shot leaves from the other side of the shooter.
    EXPECT_EQ (gThings[made[0]].x, 100.0f + 5 - 4 + 20 + (2 - 5) * 2);
    destroy_bitmap (gThingSprites[1]);
    // The destroyed bitmap must not stay in the table. The null slot then serves as the next case,
    // in which the width counts as 0 and x comes to 95.
    gThingSprites[1] = nullptr;
    clearThingTable ();
    shooter ().creationParam = CREATION_MIRRORED;
    gThings[3].frame = 1;
    made = fire ();
    ASSERT_EQ (made.size (), 1u);
    EXPECT_EQ (gThings[made[0]].x, 100.0f + 5 - 4 + 0 + (2 - 5) * 2);
    gThingSprites[1] = saved;

    // offsetTurn 1: the bullet's centre offset turns with the shooter
    clearThingTable ();
    // A newly placed shooter also drops the mirroring, so that only the turn acts on the offset.
    shooter ().angle = 64;
    shot.offsetX = 8;
    shot.offsetY = 28;   // 20 below the shooter's centre
    shot.offsetTurn = 1;
    made = fire ();
    ASSERT_EQ (made.size (), 1u);
    // The offset is taken from the shooter's centre (108, 108): a quarter turn takes (0, 20) to
    // (-20, 0), so the bullet's centre lands at (88, 108). Adding 4 and 6 to its corner below
    // gives that centre.
    Vec offset = turned ({ 0, 20 }, 64);
    EXPECT_NEAR (gThings[made[0]].x + 4, 108 + offset.x, 1e-4);
    EXPECT_NEAR (gThings[made[0]].y + 6, 108 + offset.y, 1e-4);
}

// ---- Whether a bullet is made ----

TEST_F (Bullets, theSpawnPointMustLieOnThePlayfield)
{
    struct Case
    {
        float x, y;
        bool made;
    };
    gCameraX = 40;
    // the spawn point is (x - 4, y - 6)
    const Case cases[] = {
        { 324, 100, true }, { 325, 100, false }, { 36, 100, true }, { 35, 100, false },
        { 100, 306, true }, { 100, 307, false }, { 100, -2, true }, { 100, -3, false },
    };
    for (const Case &c : cases)
    {
        clearThingTable ();
        placeShooter (3, c.x, c.y);
        plainShot (7);
        EXPECT_EQ (fire ().size (), c.made ? 1u : 0u) << c.x << ", " << c.y;
    }
}

// Condition 444 lifts the rules about the ship and also the playfield limits, as the case at x
// 2000 shows. Held fire still wins over it, so the last case makes nothing.
TEST_F (Bullets, noShipABlinkingShipOrHeldFireStopBulletsCondition444OnlyTheFirstTwo)
{
    struct Case
    {
        const char *what;
        int playerState;
        float blink;
        int holdFire;
        int condition;
        float x;
        bool made;
    };
    const Case cases[] = {
        { "blinking", 0, 3.0f, 0, 0, 100, false },
        { "blinking, 444", 0, 3.0f, 0, 444, 100, true },
        { "no ship", -1, 0, 0, 0, 100, false },
        { "no ship, 444", -1, 0, 0, 444, 100, true },
        { "off the playfield, 444", 0, 0, 0, 444, 2000, true },
        { "held fire", 0, 0, 1, 0, 100, false },
        { "held fire, 444", 0, 0, 1, 444, 100, false },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        clearThingTable ();
        // All three globals are set in each case, so no case inherits a blink or a missing ship
        // from the one before.
        gPlayerState = c.playerState;
        gPlayerBlink = c.blink;
        gHoldFire = c.holdFire;
        placeShooter (3, c.x);
        plainShot (7).fireCondition = c.condition;
        EXPECT_EQ (fire ().size (), c.made ? 1u : 0u);
    }
}

// ---- Angles ----

TEST_F (Bullets, formation888FiresOnOddRepeatsTurnedBy16PerRepeat)
{
    gSkill = 4;
    std::vector<int> counts;
    for (int repeats : { 5, 4, 3 })
    {
        clearThingTable ();
        shooter ().repeatCount = repeats;
        ShotDef &shot = plainShot (7);
        shot.anchorX = 100;
        shot.formation = 888;
        std::vector<int> made = fire ();
        counts.push_back ((int) made.size ());
        if (made.empty ())
            continue;
        Vec expected = turned ({ 0, 0.95 }, 16.0 * repeats);
        EXPECT_NEAR (gThings[made[0]].dx, expected.x, 1e-6) << repeats;
        EXPECT_NEAR (gThings[made[0]].dy, expected.y, 1e-6) << repeats;
    }
    // Checked after the loop because the loop skips a case without a bullet; this is what proves
    // that repeat 4 alone made none.
    EXPECT_EQ (counts, (std::vector<int> { 1, 0, 1 }));
}

// Skill 3 is the last that doubles: a base angle of 16 turns the bullet by 32 there and by 16 at
// skill 4. The speed factor changes with the skill as well, so each case carries both numbers.
TEST_F (Bullets, upToMediumTheBulletAngleCountsTwice)
{
    struct Case
    {
        int skill;
        double factor;
        double turn;
    };
    const Case cases[] = { { 3, 0.9, 32 }, { 0, 0.75, 32 }, { 4, 0.95, 16 }, { 6, 1.05, 16 } };
    for (const Case &c : cases)
    {
        clearThingTable ();
        gSkill = c.skill;
        shooter ();
        ShotDef &shot = plainShot (7);
        shot.anchorX = 100;
        shot.baseAngle = 16;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        Vec expected = turned ({ 0, c.factor }, c.turn);
        EXPECT_NEAR (gThings[made[0]].dx, expected.x, 1e-6) << c.skill;
        EXPECT_NEAR (gThings[made[0]].dy, expected.y, 1e-6) << c.skill;
    }
}

// The angle before the turn: base + drift + step x k, then the drift code
// and the formation's modulation, read back from the turned velocity.
TEST_F (Bullets, driftCodesAndModulationsSetTheBulletAngle)
{
    struct Case
    {
        const char *what;
        int angleDrift;
        float shooterDrift;
        int offsetTurn;
        int formation;
        int repeats;
        double angle;
    };
    const Case cases[] = {
        { "base and drift", 0, 3.0f, 0, 0, 0, 13 },
        { "-999 leaves the drift out", -999, 3.0f, 0, 0, 0, 10 },
        { "-998 negates", -998, 3.0f, 0, 0, 0, -13 },
        { "-997 zeroes", -997, 3.0f, 0, 0, 0, 0 },
        { "996 adds four drifts", 996, 3.0f, 0, 0, 0, 25 },
        { "999 negates the drift first", 999, 3.0f, 0, 0, 0, 7 },
        { "889", 0, 0, 0, 889, 5, 20 },
        { "890", 0, 0, 0, 890, 5, 30 },
        { "891", 0, 0, 0, 891, 5, 50 },
        { "892", 0, 0, 0, 892, 5, -10 },
        { "893", 0, 0, 0, 893, 5, 12 },
        { "894", 0, 0, 0, 894, 9, 11 },
        { "895", 0, 0, 0, 895, 25, 8 },
        { "896", 0, 0, 0, 896, 5, 0 },
        { "897 adds the drift again", 0, 3.0f, 0, 897, 5, 16 },
        { "900", 0, 0, 0, 900, 5, 5 },
        { "901", 0, 0, 0, 901, 5, 8 },
        { "902", 0, 0, 0, 902, 5, 0 },
        { "903", 0, 0, 0, 903, 5, 2.5 },
    };
    // Above skill 3 the angle counts once, so the velocity shows the angle itself and not its
    // double.
    gSkill = 4;
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        clearThingTable ();
        Thing &from = shooter ();
        from.angleDrift = c.shooterDrift;
        // The shooter's own angle is set to something other than 0 to show that it stays out of
        // the bullet angle: the first case still gives 13.
        from.angle = 30;
        from.repeatCount = c.repeats;
        ShotDef &shot = plainShot (7);
        shot.anchorX = 100;
        shot.baseAngle = 10;
        shot.angleDrift = c.angleDrift;
        shot.offsetTurn = c.offsetTurn;
        shot.formation = c.formation;
        std::vector<int> made = fire ();
        // The count is not pinned to 1 because some of these formations, 900, 901 and 903 among
        // them, leave a second copy. Only the first bullet is measured.
        ASSERT_FALSE (made.empty ());
        Vec expected = turned ({ 0, 0.95 }, c.angle);
        EXPECT_NEAR (gThings[made[0]].dx, expected.x, 1e-5);
        EXPECT_NEAR (gThings[made[0]].dy, expected.y, 1e-5);
    }
}

// The drifts are kept on the shooter and move once per index, so count 4 moves them five times.
// Code -996 adds 1 / 4 each time, 1.25 in all, and -991 takes off 8 / 4, ending at -10. A plain
// drift of 3 gives 15. A speed drift of 2 goes from 3 to 13, while -999 brings it to 0 and -998
// leaves it alone.
TEST_F (Bullets, theShootersDriftsMoveOnAfterEveryIndex)
{
    struct Case
    {
        int angleDrift;
        int speedDrift;
        double angleAfter;   // from 0 after five indices (count 4)
        int speedAfter;      // from 3
    };
    const Case cases[] = {
        { -996, 0, 1.25, 3 },  { -995, 0, -2.5, 3 }, { -994, 0, 5, 3 },   { -993, 0, 7.5, 3 },
        { -992, 0, 2.5, 3 },   { -991, 0, -10, 3 },  { -990, 0, 5, 3 },   { -989, 0, -1.25, 3 },
        { -988, 0, 1.25, 3 },  { -985, 0, 0.9375, 3 }, { 996, 0, 0, 3 },  { -997, 0, 0, 3 },
        { 3, 0, 15, 3 },       { 0, -999, 0, 0 },    { 0, -998, 0, 3 },   { 0, 2, 0, 13 },
    };
    for (const Case &c : cases)
    {
        clearThingTable ();
        Thing &from = shooter ();
        from.speedDrift = 3;
        ShotDef &shot = plainShot (7);
        // Type 0 makes no bullet, yet the indices still run, so the drifts can be watched without
        // filling the table.
        shot.thingType = 0;
        shot.count = 4;
        shot.angleDrift = c.angleDrift;
        shot.speedDrift = c.speedDrift;
        fire ();
        EXPECT_NEAR (from.angleDrift, c.angleAfter, 1e-6) << c.angleDrift;
        EXPECT_EQ (from.speedDrift, c.speedAfter) << c.speedDrift;
    }
}

// The fixed velocity is (1.0, 2.0). Code -987 turns both parts around, while -986 turns only x and
// leaves dy at 2.0.
TEST_F (Bullets, driftCodesMinus987AndMinus986ReverseTheVelocity)
{
    for (int code : { -987, -986 })
    {
        clearThingTable ();
        shooter ();
        ShotDef &shot = plainShot (7);
        shot.aimMode = 1;
        shot.anchorX = 10;
        shot.anchorY = 20;
        shot.angleDrift = code;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        // the reversal comes before the bullet is made
        EXPECT_NEAR (gThings[made[0]].dx, -1.0, 1e-6) << code;
        EXPECT_NEAR (gThings[made[0]].dy, code == -987 ? -2.0 : 2.0, 1e-6) << code;
    }
}

// Each bullet takes the counter's present value and then moves it on: 888 by 8, 887 by -8 and 886
// by -16. The counter wraps within 256, so 248 is followed by 0, and 4 by 252. It keeps its value
// after the shot, so the next one carries on where this one stopped.
TEST_F (Bullets, spriteAngleCodesTakeTheStageCountersInSteps)
{
    struct Case
    {
        int code;
        int start;
        std::vector<float> angles;
        int after;
    };
    const Case cases[] = {
        { 888, 100, { 100, 108, 116 }, 124 },
        { 888, 248, { 248, 0, 8 }, 16 },
        { 887, 4, { 4, 252, 244 }, 236 },
        { 886, 20, { 20, 4, 244 }, 228 },
    };
    for (const Case &c : cases)
    {
        clearThingTable ();
        // All three counters are lvalues of one type, so the reference names the global itself.
        // Setting it prepares the shot, and reading it later shows what the shot left there.
        int32_t &counter = c.code == 888 ? gTurnAngle888 : c.code == 887 ? gTurnAngle887 : gTurnAngle886;
        counter = c.start;
        shooter ();
        ShotDef &shot = plainShot (7);
        shot.spriteAngle = c.code;
        shot.count = 2;
        std::vector<float> angles;
        for (int slot : fire ())
            angles.push_back (gThings[slot].angle);
        EXPECT_EQ (angles, c.angles) << c.code;
        EXPECT_EQ (counter, c.after) << c.code;
    }
}

TEST_F (Bullets, spriteAnglesFromTheShooterAndFacingAPointMatchTheModel)
{
    gSkill = 4;
    gPlayerX = 150.0f;
    gPlayerY = 20.0f;
    struct Case
    {
        int code;
        double expected;   // NAN: facing, checked below
    };
    // The shooter stands at angle 30, and codes 889, 890, 891 and 885 add 0, -64, 64 and 128 to
    // it. The result is not wrapped: 890 gives -34 and not 222, and the comparison is exact.
    const Case cases[] = { { 37, 37 }, { 889, 30 }, { 890, 30 - 64 }, { 891, 30 + 64 }, { 885, 30 + 128 } };
    for (const Case &c : cases)
    {
        clearThingTable ();
        shooter ().angle = 30;
        plainShot (7).spriteAngle = c.code;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        EXPECT_EQ (gThings[made[0]].angle, c.expected) << c.code;
    }
    // 700: facing the ship's centre from the bullet's corner
    for (float playerX : { 150.0f, 40.0f, 92.0f })
    {
        clearThingTable ();
        gPlayerX = playerX;
        shooter ();
        plainShot (7).spriteAngle = 700;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        const Thing &b = gThings[made[0]];
        EXPECT_TRUE (sameDirection (b.angle, facingModel (playerX + 12 - b.x, 20 + 16 - b.y))) << playerX;
    }
    // 998: facing along the velocity
    for (int anchorX : { 300, 104, -50 })
    {
        clearThingTable ();
        shooter ();
        ShotDef &shot = plainShot (7);
        shot.spriteAngle = 998;
        shot.anchorX = anchorX;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        const Thing &b = gThings[made[0]];
        EXPECT_TRUE (sameDirection (b.angle, facingModel (b.dx, b.dy))) << anchorX;
    }
    // 999: facing the aim point turned by the bullet angle about the origin
    clearThingTable ();
    shooter ();
    ShotDef &shot = plainShot (7);
    shot.spriteAngle = 999;
    shot.baseAngle = 20;
    std::vector<int> made = fire ();
    ASSERT_EQ (made.size (), 1u);
    // The turn is about the screen's origin and not about the bullet, so the aim point itself
    // moves before the direction from (96, 94) is taken. At skill 4 the base angle of 20 counts
    // once.
    Vec aim = turned ({ 100, 494 }, 20);
    EXPECT_TRUE (sameDirection (gThings[made[0]].angle, facingModel (aim.x - 96, aim.y - 94)));
    // 892: facing the first other thing of group -offsetTurn, else 892
    clearThingTable ();
    // The shooter is in the searched group as well and must be skipped. Slot 40 is faced at its
    // centre, (10 + 8, 180 + 8).
    shooter ().group = 5;
    placeShooter (40, 10.0f, 180.0f).group = 5;
    // The record still holds the values of the 999 case, so the turn is cleared before it is used
    // again.
    shot.baseAngle = 0;
    shot.spriteAngle = 892;
    shot.offsetTurn = -5;
    made = fire ();
    ASSERT_EQ (made.size (), 1u);
    EXPECT_TRUE (sameDirection (gThings[made[0]].angle, facingModel (18 - 96, 188 - 94)));
    clearThingTable ();
    shooter ().group = 5;
    made = fire ();
    ASSERT_EQ (made.size (), 1u);
    // With no other thing of the group to face, the code stays in place as the angle.
    EXPECT_EQ (gThings[made[0]].angle, 892.0f);
    // a freed slot that still holds the group counts
    clearThingTable ();
    shooter ().group = 5;
    placeShooter (40, 10.0f, 180.0f).group = 5;
    gThings[40].state = STATE_FREE;
    made = fire ();
    ASSERT_EQ (made.size (), 1u);
    EXPECT_TRUE (sameDirection (gThings[made[0]].angle, facingModel (18 - 96, 188 - 94)));
}

// The facing angle as C works it out from float variables: float products
// and sum, the root in double stored to a float, the sine a float.
float facingInFloats (float x, float y, float tx, float ty)
{
    float dx = tx - x;
    float dy = ty - y;
    float r = std::sqrt ((double) (dx * dx + dy * dy));
    // When the squares underflow to 0 the distance is 0 although dy may not be; using dy itself
    // avoids the division by zero.
    float s = r == 0 ? dy : dy / r;
    // Float rounding can push the quotient past 1, where asin returns NaN, so it is held within -1
    // to 1 first.
    s = s > 1 ? 1 : s < -1 ? -1 : s;
    double q = std::asin ((double) s);
    // 40.74367 is about 128 / pi and turns radians into 1/256 turns. Straight down has q = pi / 2,
    // which gives 64 - 64 = 0; level to the right gives -64 and level to the left 64. With x equal
    // to tx the right-hand branch is used.
    return x <= tx ? 40.74367 * q - 64 : 64 - 40.74367 * q;
}

TEST_F (Bullets, facingAnglesAreWorkedOutInFloatVariables)
{
    gSkill = 4;
    gPlayerX = 150.0f;
    gPlayerY = 20.0f;
    // positions where a sine kept in double differs in the last place
    const float positions[][2] = { { 109.25f, 103.25f }, { 104.81f, 101.69f }, { 106.66f, 102.34f } };
    for (const auto &at : positions)
    {
        clearThingTable ();
        placeShooter (3, at[0], at[1]);
        plainShot (7).spriteAngle = 700;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        const Thing &b = gThings[made[0]];
        // Exact on purpose: the reference function repeats each rounding step, and a tolerance
        // would hide the last-place difference these positions were picked to show. The target
        // (162, 36) is the ship's corner plus (12, 16).
        EXPECT_EQ (b.angle, facingInFloats (b.x, b.y, 162.0f, 36.0f)) << at[0];
    }
    // A sine rounded just past 1: a tiny aim point below a bullet at y 0
    // whose square underflows. Facing straight down, not a NaN.
    clearThingTable ();
    placeShooter (3, 100.0f, 6.0f);
    ShotDef &shot = plainShot (7);
    shot.spriteAngle = 999;
    shot.aimMode = 1;
    shot.anchorX = 960;   // 96, the bullet's x
    shot.anchorY = 999;   // the scroll speed
    float scrollSpeed = gScrollSpeed;
    // dy is about 1.414246 x 2^-75. Its square rounds to 2^-149, the smallest float above 0, whose
    // root is about 1.414214 x 2^-75. The quotient is then about 1.00002, past the range of asin.
    gScrollSpeed = 0x1.6a0c08p-75f;
    std::vector<int> made = fire ();
    // Put back before the assertion below, which would leave the test early if it failed.
    gScrollSpeed = scrollSpeed;
    ASSERT_EQ (made.size (), 1u);
    EXPECT_EQ (gThings[made[0]].y, 0.0f);
    EXPECT_TRUE (std::isfinite (gThings[made[0]].angle));
    // The shortened constant makes this about 0.000007 and not 0, so the expected value is worked
    // out with the same formula.
    EXPECT_EQ (gThings[made[0]].angle, (float) (40.74367 * std::asin (1.0) - 64));
}

// ---- The template ----

TEST_F (Bullets, theTemplateTakesItsOwnerAxesPositionGroupAndLifetimeCodes)
{
    struct Case
    {
        const char *what;
        void (*shape) (ShotDef &);
        void (*check) (const Thing &);
    };
    const Case cases[] = {
        { "owner and hit points", [] (ShotDef &) {},
          [] (const Thing &b) {
              EXPECT_EQ (b.owner, 3);
              EXPECT_EQ (b.hitPoints, 0.25f);
              EXPECT_EQ (b.rotatedVelocity, 0);
              EXPECT_EQ (b.lifetime, 666);
          } },
        { "800 keeps x only", [] (ShotDef &s) { s.tempoCode = 800; s.anchorX = 300; },
          [] (const Thing &b) {
              EXPECT_EQ (b.dy, 0.0f);
              EXPECT_NE (b.dx, 0.0f);
          } },
        { "810 keeps y only", [] (ShotDef &s) { s.tempoCode = 810; s.anchorX = 300; },
          [] (const Thing &b) {
              EXPECT_EQ (b.dx, 0.0f);
              EXPECT_NE (b.dy, 0.0f);
          } },
        { "-777 places it", [] (ShotDef &s) { s.circleCode = -777; s.offsetX = 33; s.offsetY = 44; },
          [] (const Thing &b) {
              EXPECT_EQ (b.x, 33.0f);
              EXPECT_EQ (b.y, 44.0f);
          } },
        { "-780 joins group 80", [] (ShotDef &s) { s.circleCode = -780; },
          [] (const Thing &b) { EXPECT_EQ (b.group, 80); } },
        { "accelerations in whole thousandths", [] (ShotDef &s) { s.accelX = 2500; s.accelY = -999; },
          [] (const Thing &b) {
              EXPECT_EQ (b.ddx, 2.0f);
              EXPECT_EQ (b.ddy, 0.0f);
          } },
        { "a bullet that fires", [] (ShotDef &s) { s.offsetTurn = -12; },
          [] (const Thing &b) {
              EXPECT_EQ (b.shot, 12);
              EXPECT_EQ (b.cycleShot, 12);
              EXPECT_EQ (b.cyclePause, 8);
              EXPECT_EQ (b.fireDelay, 1);
              EXPECT_EQ (b.fireTimer, 0);
          } },
        { "a lifetime", [] (ShotDef &s) { s.lifetimeCode = -30; },
          [] (const Thing &b) {
              EXPECT_EQ (b.lifetime, 30);
              EXPECT_EQ (b.rotatedVelocity, 0);
          } },
        { "-888 turns its velocity", [] (ShotDef &s) { s.lifetimeCode = -888; },
          [] (const Thing &b) {
              EXPECT_EQ (b.lifetime, 320);
              EXPECT_EQ (b.rotatedVelocity, 1);
          } },
        { "a rotated-velocity flag", [] (ShotDef &s) { s.lifetimeCode = 2; },
          [] (const Thing &b) { EXPECT_EQ (b.rotatedVelocity, 2); } },
        { "hit points", [] (ShotDef &s) { s.formation = -7; },
          [] (const Thing &b) {
              EXPECT_EQ (b.hitPoints, 7.0f);
              EXPECT_EQ (b.maxHitPoints, 7.0f);
          } },
        { "spin in tenths", [] (ShotDef &s) { s.spin = 25; },
          [] (const Thing &b) {
              EXPECT_FLOAT_EQ (b.spin, 2.5f);
              EXPECT_EQ (b.lifetime, 666);
          } },
        { "a spinning turned bullet lives 420", [] (ShotDef &s) { s.spin = -3; s.lifetimeCode = 1; },
          [] (const Thing &b) { EXPECT_EQ (b.lifetime, 420); } },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        clearThingTable ();
        shooter ();
        // The record is set up again for each case, so one case's codes cannot reach the next.
        c.shape (plainShot (7));
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        c.check (gThings[made[0]]);
    }
}

// An offsetTurn of -12 names shot 12 when it comes from record 7, but 1000 + 12 = 1012 when it
// comes from record 1030.
TEST_F (Bullets, aBulletShooterOfARecordAbove1029FiresFrom1000Up)
{
    shooter ();
    ShotDef &shot = plainShot (1030);
    shot.offsetTurn = -12;
    // Called directly because fire is tied to record 7.
    fireShot (3, 1030);
    std::vector<int> made = bulletSlots ();
    ASSERT_EQ (made.size (), 1u);
    EXPECT_EQ (gThings[made[0]].shot, 1012);
}

// Three indices give spins of -2.5, 2.5 and -2.5. The toggle is global and is left at 1, so the
// alternation carries over from shot to shot. Mirroring turns the fixed x of 10 tenths into -1.0.
TEST_F (Bullets, spin888AlternatesAndAMirroredFixedAimTurnsX)
{
    shooter ().creationParam = CREATION_MIRRORED;
    ShotDef &shot = plainShot (7);
    shot.spin = 888;
    shot.count = 2;
    shot.aimMode = 1;
    shot.anchorX = 10;
    shot.anchorY = 10;
    std::vector<int> made = fire ();
    ASSERT_EQ (made.size (), 3u);
    EXPECT_EQ (gThings[made[0]].spin, -2.5f);
    EXPECT_EQ (gThings[made[1]].spin, 2.5f);
    EXPECT_EQ (gThings[made[2]].spin, -2.5f);
    EXPECT_EQ (gSpinToggle, 1);
    EXPECT_NEAR (gThings[made[0]].dx, -1.0, 1e-6);
}

// ---- Copy 1 and the extra bullet ----

bool sameRecord (const Thing &a, const Thing &b)
{
    // Compares the whole record byte by byte, so a field added to Thing is covered without a
    // change here. It is stricter than comparing values: 0.0 and -0.0 differ.
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// The formations from 900 up that are listed here leave a second bullet equal to the first in
// every byte, position and velocity included, while 899 and 0 leave one.
TEST_F (Bullets, codesWithoutAFormationLeaveCopy1AnExactDuplicate)
{
    struct Case
    {
        int formation;
        size_t bullets;
    };
    const Case cases[] = {
        { 900, 2 }, { 901, 2 }, { 903, 2 }, { 905, 2 }, { 907, 2 }, { 1000, 2 }, { 1500, 2 },
        { 899, 1 }, { 0, 1 },
    };
    for (const Case &c : cases)
    {
        clearThingTable ();
        shooter ();
        plainShot (7).formation = c.formation;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), c.bullets) << c.formation;
        if (c.bullets == 2)
        {
            EXPECT_TRUE (sameRecord (gThings[made[0]], gThings[made[1]])) << c.formation;
        }
    }
}

// Fire class 3 adds the extra bullet and class 1 does so only on an early level; class 2 does not
// on an early level, nor does class 3 when the shooter is itself a bullet. It comes on top of the
// formation's own copies: 905 makes the template, copy 1 and the extra, three in all.
TEST_F (Bullets, theExtraBulletIsATemplateCopyATenthFaster)
{
    struct Case
    {
        const char *what;
        int fireClass;
        int early;
        int enemyBulletShooter;
        int formation;
        size_t bullets;
    };
    const Case cases[] = {
        { "class 3", 3, 0, 0, 0, 2 },
        { "class 1 on an early level", 1, 1, 0, 0, 2 },
        { "class 1", 1, 0, 0, 0, 1 },
        { "class 2 on an early level", 2, 1, 0, 0, 1 },
        { "a bullet shooter", 3, 0, 1, 0, 1 },
        { "formation 904", 3, 0, 0, 904, 6 },
        { "copy 1 and the extra", 3, 0, 0, 905, 3 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        clearThingTable ();
        // The class, the level flag and the bullet flag are written in each case, since each
        // decides whether there is an extra bullet.
        gTacts[SHOOTER].fireClass = c.fireClass;
        gEarlyLevel = c.early;
        gTdefs[SHOOTER].enemyBullet = c.enemyBulletShooter;
        shooter ();
        ShotDef &shot = plainShot (7);
        shot.formation = c.formation;
        shot.anchorX = 300;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), c.bullets);
        if (c.bullets == 1)
            continue;
        // Taken by value so that its velocity can be replaced below without touching the table.
        // Once the velocities agree, the byte comparison shows that nothing else differs.
        Thing extra = gThings[made.back ()];
        const Thing &bullet = gThings[made[0]];
        EXPECT_FLOAT_EQ (extra.dx, (float) (bullet.dx * 1.1));
        EXPECT_FLOAT_EQ (extra.dy, (float) (bullet.dy * 1.1));
        extra.dx = bullet.dx;
        extra.dy = bullet.dy;
        EXPECT_TRUE (sameRecord (extra, bullet));
    }
}

// Formation 905 with fire class 3 would make three bullets, but only slot 20 is open. The template
// takes it and the two copies are dropped without pushing anything out, the shooter included.
TEST_F (Bullets, withNoSlotLeftTheCopiesAreSkipped)
{
    gTacts[SHOOTER].fireClass = 3;
    for (int slot = 1; slot < FIRST_RESERVED_THING; slot++)
        placeThing (slot, 9);
    freeSlot (20);
    // Replaces the filler in slot 3, so the number of open slots stays at one.
    Thing &from = placeShooter (3);
    ShotDef &shot = plainShot (7);
    shot.formation = 905;
    int before = gSpawnCounter;
    fire ();
    EXPECT_EQ (bulletSlots (), (std::vector<int> { 20 }));
    // The counter moves once, for the template; the skipped copies do not count.
    EXPECT_EQ (gSpawnCounter - before, 1);
    EXPECT_EQ (from.state, 0);
}

// Copies never name the template's circle records: each owns copies of
// them. (The template gets circles from its move, which the move scripts
// attach.)
TEST_F (Bullets, copiesOwnCopiesOfTheTemplatesCircles)
{
    markingCircle (2);
    gMoveDefs[4] = MoveDef {};
    gMoveDefs[4].circle = 2;
    gTacts[SHOOTER].fireClass = 3;
    shooter ();
    ShotDef &shot = plainShot (7);
    shot.moveCode = 4;
    shot.formation = 905;
    std::vector<int> made = fire ();
    ASSERT_EQ (made.size (), 3u);
    EXPECT_EQ (gThings[made[0]].circles[0], FIRST_FREE_CIRCLE);   // the move's orb
    for (int copy : { made[1], made[2] })
    {
        int own = gThings[copy].circles[0];
        ASSERT_TRUE (own >= FIRST_FREE_CIRCLE && own != gThings[made[0]].circles[0]) << copy;
        EXPECT_EQ (gCircles[own].owner, copy);
        EXPECT_EQ (gCircles[own].timer, 50);
    }
    // The two copies must differ from each other too, which the loop above does not check.
    EXPECT_NE (gThings[made[1]].circles[0], gThings[made[2]].circles[0]);
}

// ---- Bad values ----

TEST_F (Bullets, badTypesActsAndCountsMakeNothingAndWriteNothing)
{
    shooter ();
    // a free slot with marks the search would hand out first
    gThings[1].x = 123.0f;
    gThings[1].type = 77;
    for (int type : { 512, 600, -3, INT_MIN })
    {
        ShotDef &shot = plainShot (7);
        shot.thingType = type;
        // Condition 444 lifts the ship and playfield rules, so an empty result comes from the
        // type.
        shot.fireCondition = 444;
        EXPECT_TRUE (fire ().empty ()) << type;
    }
    // INT_MIN has no positive counterpart in an int, so it also covers the value that cannot
    // simply be negated.
    for (int actOverride : { -1024, -2000, INT_MIN })
    {
        plainShot (7).actOverride = actOverride;
        EXPECT_TRUE (fire ().empty ()) << actOverride;
    }
    // With no override in the record the act comes from the type's spawnAct, so that path is tried
    // with a number out of range as well.
    gTacts[BULLET].spawnAct = 5000;
    plainShot (7);
    EXPECT_TRUE (fire ().empty ());
    EXPECT_EQ (gThings[1].state, STATE_FREE);
    EXPECT_EQ (gThings[1].x, 123.0f);
    EXPECT_EQ (gThings[1].type, 77);
    // Restored so that the last part depends on the default act alone.
    gTacts[BULLET].spawnAct = BULLET_ACT;

    // a default act out of range gives half sizes 0
    gTdefs[BULLET].defaultAct = 5000;
    plainShot (7);
    std::vector<int> made = fire ();
    ASSERT_EQ (made.size (), 1u);
    // With half sizes of 0 nothing is taken off, and the bullet starts at the shooter's corner in
    // place of (96, 94).
    EXPECT_EQ (gThings[made[0]].x, 100.0f);
    EXPECT_EQ (gThings[made[0]].y, 100.0f);
}

// More indices than the table holds would only evict one another: a count
// near INT_MAX stops after a table's worth and the spawn counter wraps.
TEST_F (Bullets, aHugeCountMakesATableOfIndicesAndTheCounterWraps)
{
    shooter ();
    ShotDef &shot = plainShot (7);
    shot.count = INT_MAX;
    shot.thingType = 0;
    gSpawnCounter = INT_MAX - 10;
    fire ();
    // Eleven steps take the counter from INT_MAX - 10 to INT_MIN, so MAX_THINGS steps end at
    // INT_MIN + MAX_THINGS - 11. This also shows that an index counts even when type 0 makes no
    // bullet.
    EXPECT_EQ (gSpawnCounter, INT_MIN + MAX_THINGS - 11);
    // with bullets: every one made fits the table, the shooter kept
    clearThingTable ();
    shooter ();
    plainShot (7).count = INT_MAX;
    gShotDefs[7].anchorX = 100;
    std::vector<int> made = fire ();
    EXPECT_FALSE (made.empty ());
    EXPECT_LT (made.size (), (size_t) MAX_THINGS);
    // A full table must not cost the shooter its slot, since the shot is still reading from it.
    EXPECT_EQ (gThings[3].type, SHOOTER);
    EXPECT_EQ (gEngineNesting, 0);
}

// count 0 divides as 1 for the ring step and the drift codes.
TEST_F (Bullets, aCountOf0DividesAs1)
{
    for (int drift : { -996, -991, -985 })
    {
        clearThingTable ();
        Thing &from = shooter ();
        ShotDef &shot = plainShot (7);
        shot.count = 0;
        shot.angleStep = 999;
        shot.angleDrift = drift;
        shot.speedDrift = -999;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 1u);
        EXPECT_TRUE (std::isfinite (gThings[made[0]].dx) && std::isfinite (gThings[made[0]].dy)) << drift;
        EXPECT_TRUE (std::isfinite (from.angleDrift)) << drift;
        // Whole-number division: 1 / 1 takes off 1 here, while with count 4 the same code takes
        // off 1 / 4 = 0.
        EXPECT_EQ (from.speedDrift, -1) << "0 - 1 / 1";
    }
    clearThingTable ();
    Thing &from = shooter ();
    plainShot (7).angleDrift = -988;
    gShotDefs[7].count = 0;
    fire ();
    // One index adds 1 / 1 = 1, where count 4 adds a quarter for each of its five indices.
    EXPECT_EQ (from.angleDrift, 1.0f);
}

}
