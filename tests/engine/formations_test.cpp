// Bullet formations: the rows' worked cases on hand-built templates, the
// formation stage through fireShot (copy 1, the extra bullet, the early
// twins, acts whose moves change the velocity), the copies' own circle
// records, and shots that fill the table or fire themselves again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/formations.h"
#include "tests/engine/firing_world.h"

namespace {

constexpr int SHOOTER_SLOT = 3;
constexpr int RECORD = 7;
constexpr int FILLER = 9;        // a type no shot search evicts
constexpr int DECORATION = 20;   // a type the shot search evicts

double headingOf (double dx, double dy)
{
    return std::atan2 (dy, dx) * 128 / std::numbers::pi;
}

double unitsBetween (double a, double b)
{
    return std::remainder (a - b, 256.0);
}

class Formations : public FiringWorld
{
protected:
    void SetUp () override
    {
        FiringWorld::SetUp ();
        for (int circle = FIRST_FREE_CIRCLE; circle < MAX_CIRCLES; circle++)
            gCircles[circle].timer = CIRCLE_TIMER_FREE;
        Tdef &decoration = gTdefs[DECORATION];
        decoration.boundsMode = DECORATION_BOUNDS_MODE;
        decoration.collisionClass = COLLIDES_NOT;
        decoration.castsShadow = 0;
    }

    void TearDown () override
    {
        for (int slot = 0; slot < MAX_THINGS; slot++)
            EXPECT_EQ (gSearchHeld[slot], 0) << slot;
        std::memset (gSearchHeld, 0, sizeof gSearchHeld);
        FiringWorld::TearDown ();
    }

    Thing &shooter ()
    {
        return placeShooter (SHOOTER_SLOT);
    }

    // Record 7 as plainShot, with the formation code and sprite angle.
    static ShotDef &formationShot (int formation, int spriteAngle = 700)
    {
        ShotDef &shot = plainShot (RECORD);
        shot.formation = formation;
        shot.spriteAngle = spriteAngle;
        return shot;
    }

    // The shooter's bullets standing, in slot order (932 retypes its copy).
    static std::vector<int> shotBullets ()
    {
        std::vector<int> slots;
        for (int slot = 0; slot < MAX_THINGS; slot++)
            if (gThings[slot].state != STATE_FREE && gThings[slot].owner == SHOOTER_SLOT)
                slots.push_back (slot);
        return slots;
    }

    std::vector<int> fire ()
    {
        fireShot (SHOOTER_SLOT, RECORD);
        return shotBullets ();
    }

    // Every slot of 1 to 4,079 holds a thing the shot search keeps, but the
    // shooter's and the `left` lowest others.
    static void fillTable (int left, int type = FILLER)
    {
        for (int slot = 1; slot < FIRST_RESERVED_THING; slot++)
            if (slot != SHOOTER_SLOT)
            {
                if (left > 0)
                {
                    freeSlot (slot);
                    left--;
                }
                else
                    placeThing (slot, type);
            }
    }

    // A bullet of the shooter at (100, 100) in `slot` with velocity v and
    // sprite angle a, as the firing code leaves a template.
    static Thing &handTemplate (int slot, float dx, float dy, float angle = 0)
    {
        Thing &bullet = placeThing (slot, BULLET);
        bullet.x = 100;
        bullet.y = 100;
        bullet.dx = dx;
        bullet.dy = dy;
        bullet.angle = angle;
        bullet.owner = SHOOTER_SLOT;
        return bullet;
    }

    // Copy 1 of the template in `copySlot`, then the row of the code.
    static void runOn (int templateSlot, int copySlot)
    {
        std::memcpy (&gThings[copySlot], &gThings[templateSlot], sizeof (Thing));
        copyThingCircles (templateSlot, copySlot);
        runFormation (SHOOTER_SLOT, RECORD, templateSlot, copySlot);
    }
};

// ---- Worked cases on hand-built templates ----
// The template stands in slot 1 and copy 1 in slot 2, so with the shooter
// in slot 3 the bullets in slot order are the template, copy 1, copy 2...

TEST_F (Formations, turnedCopiesFollowTheSpriteAngleRuleAndRecoilsClampTheirReturn)
{
    shooter ();
    struct Case
    {
        const char *what;
        int formation;
        int spriteAngle;
        float dx, dy, angle;
        int copy;                 // the bullet checked, by place among the shooter's bullets
        float wantDx, wantDy, wantAngle, wantDdy, wantMaxSpeed;
        double tolerance;
    };
    const Case cases[] = {
        { "985 +16 of straight down", 985, 700, 0, 3, 5, 1, -1.148050f, 2.771639f, 21, 0, 0, 1e-5 },
        { "985 -16", 985, 700, 0, 3, 5, 2, 1.148050f, 2.771639f, -11, 0, 0, 1e-5 },
        { "985 under sprite angle 699", 985, 699, 0, 3, 5, 1, -1.148050f, 2.771639f, 5, 0, 0, 1e-5 },
        { "997 recoil", 997, 700, 1, 3.5f, 0, 1, 1, -1.75f, 0, 0.035f, 3, 1e-6 },
        { "997 recoil of a slow template", 997, 700, 1, 0.75f, 0, 1, 1, -0.375f, 0, 0.0075f, 0, 1e-6 },
        { "997 recoil of dy -3.9", 997, 700, 1, -3.9f, 0, 1, 1, 1.95f, 0, -0.039f, 3, 1e-6 },
        { "947 recoil of dy -3.9", 947, 700, 1, -3.9f, 0, 1, 1, 2.34f, 0, -0.039f, 3, 1e-6 },
        { "909 thrown back +16", 909, 700, 0, 3, 64, 3, 1.148050f, -2.771639f, -48, 0, 0, 1e-5 },
        { "909 thrown back -16", 909, 700, 0, 3, 64, 4, -1.148050f, -2.771639f, -80, 0, 0, 1e-5 },
        { "982 of dx 0 and dy 0", 982, 700, 0, 0, 0, 1, -0.7f, 2, 0, 0, 0, 0 },
        { "982 of dx 0.3", 982, 700, 0.3f, 0, 0, 1, 0.7f, 2, 0, 0, 0, 0 },
        { "920 copy 1 +1.5", 920, 700, 0, 3, 0, 1, -0.110423f, 2.997967f, 1.5f, 0, 0, 1e-5 },
        { "920 template -1.5", 920, 700, 0, 3, 0, 0, 0.110423f, 2.997967f, -1.5f, 0, 0, 1e-5 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        clearThingTable ();
        shooter ();
        formationShot (c.formation, c.spriteAngle);
        handTemplate (1, c.dx, c.dy, c.angle);
        runOn (1, 2);
        std::vector<int> made = shotBullets ();
        ASSERT_GT ((int) made.size (), c.copy);
        const Thing &bullet = gThings[made[c.copy]];
        EXPECT_NEAR (bullet.dx, c.wantDx, c.tolerance);
        EXPECT_NEAR (bullet.dy, c.wantDy, c.tolerance);
        EXPECT_NEAR (bullet.angle, c.wantAngle, 1e-4);
        EXPECT_NEAR (bullet.ddy, c.wantDdy, 1e-7);
        EXPECT_EQ (bullet.maxSpeed, c.wantMaxSpeed);
    }
}

TEST_F (Formations, thrownBackCopiesReturnAlongTheirHeadingAndReplaceTheTemplate)
{
    shooter ();
    formationShot (959);
    handTemplate (10, 2, 2.5f);
    runOn (10, 11);
    EXPECT_EQ (shotBullets (), (std::vector<int> { 11 }));
    const Thing &copy = gThings[11];
    EXPECT_FLOAT_EQ (copy.ddx, 0.02f);
    EXPECT_FLOAT_EQ (copy.ddy, 0.025f);
    EXPECT_NEAR (copy.dx, -2, 1e-6);
    EXPECT_NEAR (copy.dy, -2.5, 1e-6);
    EXPECT_EQ (copy.maxSpeed, 2);
    EXPECT_FLOAT_EQ (copy.angle, 128);
}

// How many bullets each code leaves with every slot found, and with only a
// few further slots.
TEST_F (Formations, bulletCountsWithEverySlotAndWithFewSlots)
{
    struct Case
    {
        int formation;
        int spare;            // free slots after copy 1; -1 all
        size_t bullets;
        bool templateStands;
    };
    const Case cases[] = {
        { 904, -1, 5, true }, { 909, -1, 5, true }, { 911, -1, 12, false }, { 912, -1, 6, false },
        { 913, -1, 17, true }, { 914, -1, 9, true }, { 915, -1, 9, true }, { 916, -1, 8, false },
        { 927, -1, 4, false }, { 936, -1, 4, false }, { 948, -1, 4, true }, { 955, -1, 4, false },
        { 959, -1, 1, false }, { 962, -1, 5, true }, { 963, -1, 10, false }, { 964, -1, 8, true },
        { 965, -1, 6, true }, { 967, -1, 7, true }, { 983, -1, 2, true }, { 905, -1, 2, true },
        // 911 with room for five ring copies: copy 1 freed, the template kept
        { 911, 4, 6, true },
        // 963 with four: copies 2 to 5 and the template beside copy 1
        { 963, 4, 6, true },
        // 962 with none: copy 1's freed slot takes copy 2
        { 962, 0, 2, true },
        { 913, 0, 2, true },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.formation);
        clearThingTable ();
        if (c.spare >= 0)
            fillTable (c.spare + 2);   // the template's and copy 1's slots
        shooter ();
        formationShot (c.formation);
        handTemplate (1, 0.5f, 2);
        runOn (1, 2);
        std::vector<int> made = shotBullets ();
        EXPECT_EQ (made.size (), c.bullets);
        EXPECT_EQ (gThings[1].state != STATE_FREE, c.templateStands);
    }
}

// 972 speeds the template up before it asks for a copy, so a template
// that finds no slot for copy 2 still has its acceleration.
TEST_F (Formations, code972AcceleratesTheTemplateFirst)
{
    fillTable (2);
    shooter ();
    formationShot (972);
    handTemplate (1, 1, 2);
    runOn (1, 2);
    EXPECT_EQ (shotBullets (), (std::vector<int> { 1, 2 }));
    EXPECT_EQ (gThings[1].ddx, 0.01f);
    EXPECT_EQ (gThings[1].ddy, 0.02f);
    EXPECT_EQ (gThings[2].dx, (float) (1 * 0.9));
    EXPECT_EQ (gThings[2].ddx, 0.01f * (float) (1 * 0.9));
    EXPECT_EQ (gThings[2].ddy, 0.01f * (float) (2 * 0.9));
}

TEST_F (Formations, ringsStandOnACircleAroundTheTemplate)
{
    shooter ();
    formationShot (913);
    handTemplate (10, 0, 2);
    runOn (10, 11);
    std::vector<int> made = shotBullets ();
    ASSERT_EQ (made.size (), 17u);
    std::set<double> headings;
    for (int slot : made)
    {
        if (slot == 10)
            continue;
        const Thing &copy = gThings[slot];
        EXPECT_NEAR (std::hypot (copy.x - 100, copy.y - 100), 64, 1e-3);
        // heading back to where the template started, at its speed
        EXPECT_NEAR (copy.dx * 32, 100 - copy.x, 1e-3);
        EXPECT_NEAR (copy.dy * 32, 100 - copy.y, 1e-3);
        EXPECT_EQ (copy.angle, 0);
        headings.insert (std::round (headingOf (copy.dx, copy.dy)));
    }
    EXPECT_EQ (headings.size (), 16u);
}

// The radius is a multiple of the speed: a template at rest keeps every
// ring copy on its place, and the rings of 913 and 914 stand still.
TEST_F (Formations, ringsOfATemplateAtRestStandOnItsPlace)
{
    for (int formation : { 911, 912, 913, 914, 915, 916 })
    {
        SCOPED_TRACE (formation);
        clearThingTable ();
        shooter ();
        formationShot (formation, 699);
        handTemplate (1, 0, 0, 40);
        runOn (1, 2);
        for (int slot : shotBullets ())
        {
            EXPECT_EQ (gThings[slot].x, 100);
            EXPECT_EQ (gThings[slot].y, 100);
            EXPECT_EQ (gThings[slot].dx, 0);
            EXPECT_EQ (gThings[slot].dy, 0);
            EXPECT_EQ (gThings[slot].angle, 40);
        }
    }
}

TEST_F (Formations, theDiagonalCrossIsSteeredByTheShootersDrift)
{
    formationShot (955);
    for (float drift : { 0.0f, 16.0f })
    {
        SCOPED_TRACE (drift);
        clearThingTable ();
        shooter ().angleDrift = drift;
        handTemplate (1, 0, 0);
        runOn (1, 2);
        std::vector<int> made = shotBullets ();
        ASSERT_EQ (made.size (), 4u);
        EXPECT_EQ (gThings[1].state, STATE_FREE);
        for (size_t k = 0; k < made.size (); k++)
        {
            const Thing &copy = gThings[made[k]];
            EXPECT_NEAR (std::hypot (copy.dx, copy.dy), 0.5 * std::sqrt (2.0), 1e-6);
            double down = 32 - drift;   // 45 degrees, turned by the negated drift
            EXPECT_NEAR (unitsBetween (headingOf (copy.dx, copy.dy), k % 2 == 0 ? down : 128 - down), 0, 1e-3);
        }
    }
}

// ---- Through fireShot ----

TEST_F (Formations, noSlotForCopy1LeavesTheTemplateAlone)
{
    gTacts[SHOOTER].fireClass = 3;
    fillTable (1);
    shooter ();
    formationShot (913);
    EXPECT_EQ (fire (), (std::vector<int> { 1 }));
}

// The extra bullet copies the template as the formation left it.
TEST_F (Formations, theExtraBulletFollowsWhatTheFormationDidToTheTemplate)
{
    gTacts[SHOOTER].fireClass = 3;
    struct Case
    {
        int formation;
        size_t bullets;
    };
    for (Case c : { Case { 920, 3 }, Case { 910, 3 }, Case { 938, 3 }, Case { 969, 3 }, Case { 972, 5 } })
    {
        SCOPED_TRACE (c.formation);
        clearThingTable ();
        shooter ();
        ShotDef &shot = formationShot (c.formation);
        shot.anchorX = 300;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), c.bullets);
        const Thing &templ = gThings[made[0]];
        const Thing &extra = gThings[made.back ()];
        EXPECT_EQ (extra.dx, (float) (templ.dx * 1.1));
        EXPECT_EQ (extra.dy, (float) (templ.dy * 1.1));
        EXPECT_EQ (extra.ddx, templ.ddx);
        EXPECT_EQ (extra.ddy, templ.ddy);
        EXPECT_EQ (extra.angle, templ.angle);
        if (c.formation == 910 || c.formation == 938 || c.formation == 972)
        {
            EXPECT_NE (templ.ddx, 0);
        }
    }
}

TEST_F (Formations, after920TheExtraBulletFlies1Point5OffTheAimedHeading)
{
    gTacts[SHOOTER].fireClass = 3;
    shooter ();
    formationShot (0).anchorX = 300;
    std::vector<int> plain = fire ();
    ASSERT_EQ (plain.size (), 2u);
    double aimed = headingOf (gThings[plain[0]].dx, gThings[plain[0]].dy);
    clearThingTable ();
    shooter ();
    formationShot (920).anchorX = 300;
    std::vector<int> made = fire ();
    ASSERT_EQ (made.size (), 3u);
    const Thing &extra = gThings[made.back ()];
    EXPECT_NEAR (unitsBetween (headingOf (extra.dx, extra.dy), aimed), -1.5, 1e-3);
    EXPECT_NEAR (unitsBetween (headingOf (gThings[made[1]].dx, gThings[made[1]].dy), aimed), 1.5, 1e-3);
}

// A formation that destroyed its template asks for no slot for the extra
// bullet: the score tag in the one slot left stays.
TEST_F (Formations, aDestroyedTemplateAsksNoSlotForTheExtraBullet)
{
    gTacts[SHOOTER].fireClass = 3;
    struct Case
    {
        int formation;
        int slots;      // what the formation takes, copy 1 included
        size_t bullets;
    };
    const Case cases[] = {
        { 911, 14, 12 }, { 912, 8, 6 }, { 916, 10, 8 }, { 927, 5, 4 }, { 936, 5, 4 },
        { 955, 5, 4 }, { 959, 2, 1 }, { 963, 11, 10 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.formation);
        clearThingTable ();
        fillTable (c.slots + 1);
        shooter ();
        int tagSlot = 1;
        while (gThings[tagSlot].state == STATE_FREE)
            tagSlot++;
        tagSlot--;   // the highest free slot: taken last
        Thing &tag = placeThing (tagSlot, SCORE_TAG_TYPE);
        tag.creationParam = -50;
        formationShot (c.formation);
        std::vector<int> made = fire ();
        EXPECT_EQ (made.size (), c.bullets);
        EXPECT_EQ (gThings[tagSlot].type, SCORE_TAG_TYPE);
        EXPECT_EQ (gThings[tagSlot].state, 0);
    }
}

TEST_F (Formations, codesWithTheirOwnRuleGetNoExtraBullet)
{
    gTacts[SHOOTER].fireClass = 3;
    struct Case
    {
        int formation;
        size_t bullets;
    };
    for (Case c : { Case { 951, 5 }, Case { 956, 2 }, Case { 966, 5 }, Case { 974, 5 }, Case { 978, 5 },
                    Case { 967, 8 } })
    {
        SCOPED_TRACE (c.formation);
        clearThingTable ();
        shooter ();
        formationShot (c.formation);
        EXPECT_EQ (fire ().size (), c.bullets);
    }
}

// The early-level twins: a mirrored extra bullet of their own beside the
// plain one, only from fire class 1 on an early level.
TEST_F (Formations, earlyLevelTwinsOf948And983)
{
    struct Case
    {
        int formation;
        int fireClass;
        int early;
        size_t bullets;
    };
    const Case cases[] = {
        { 948, 1, 1, 6 }, { 948, 1, 0, 4 }, { 948, 3, 1, 5 }, { 948, 3, 0, 5 },
        { 983, 1, 1, 4 }, { 983, 1, 0, 2 }, { 983, 3, 1, 3 }, { 983, 3, 0, 3 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (std::to_string (c.formation) + " class " + std::to_string (c.fireClass) + " early " +
                      std::to_string (c.early));
        clearThingTable ();
        gTacts[SHOOTER].fireClass = c.fireClass;
        gEarlyLevel = c.early;
        shooter ();
        ShotDef &shot = formationShot (c.formation);
        shot.anchorX = 300;
        shot.spin = 30;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), c.bullets);
        const Thing &templ = gThings[made[0]];
        if (c.bullets == 6 || (c.bullets == 4 && c.formation == 983))
        {
            // the twin, then the plain extra bullet
            const Thing &twin = gThings[made[made.size () - 2]];
            const Thing &extra = gThings[made.back ()];
            EXPECT_EQ (twin.dx, (float) (templ.dx * -1.1));
            EXPECT_EQ (twin.dy, (float) (templ.dy * 1.1));
            EXPECT_EQ (extra.dx, (float) (templ.dx * 1.1));
            float sign = c.formation == 983 ? -1 : 1;
            EXPECT_EQ (twin.angle, sign * templ.angle);
            EXPECT_EQ (twin.spin, sign * templ.spin);
        }
    }
}

// 953 runs 904's steps; only 904's template angle carries 8 x the repeats.
TEST_F (Formations, code904Is953TurnedByEightTimesTheRepeats)
{
    std::vector<Thing> fired[2];
    for (int repeats : { 0, 2 })
    {
        SCOPED_TRACE (repeats);
        for (int which = 0; which < 2; which++)
        {
            clearThingTable ();
            shooter ().repeatCount = repeats;
            formationShot (which == 0 ? 904 : 953).anchorX = 300;
            fired[which].clear ();
            for (int slot : fire ())
                fired[which].push_back (gThings[slot]);
        }
        ASSERT_EQ (fired[0].size (), 5u);
        ASSERT_EQ (fired[1].size (), 5u);
        for (size_t k = 0; k < 5; k++)
        {
            double turn = unitsBetween (headingOf (fired[0][k].dx, fired[0][k].dy),
                                        headingOf (fired[1][k].dx, fired[1][k].dy));
            EXPECT_NEAR (turn, 8 * repeats, 1e-3) << k;
            if (repeats == 0)
            {
                EXPECT_EQ (fired[0][k].dx, fired[1][k].dx);
                EXPECT_EQ (fired[0][k].dy, fired[1][k].dy);
            }
        }
    }
}

// A move on act 587, 35 or 258 that sets the velocity to (1, 2): the row
// then works on that velocity, and reads the template's for its clamps.
TEST_F (Formations, debrisActsWhoseMoveChangesTheVelocity)
{
    MoveDef &move = soundingMove (12);
    move.velX = 10;
    move.velY = 20;
    for (int act : { 587, 35, 258 })
        heldAct (act).move = 12;
    struct Case
    {
        int formation;
        int repeats;
        int act;
        float dx, dy, ddy, spin, maxSpeedOfTemplate;
        int type;
    };
    const Case cases[] = {
        { 930, 0, 587, 1, (float) (2 * 0.9), 0, -10, -1, BULLET },
        { 931, 0, 587, -1, (float) (2 * 0.9), 0, 10, -1, BULLET },
        { 932, 0, 35, -1, (float) (2 * -0.7), 0.02f, 10, 0.4f, 39 },
        { 947, 0, 258, 1, (float) (2 * -0.6), 0.02f, 10, 0, BULLET },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.formation);
        clearThingTable ();
        shooter ().repeatCount = c.repeats;
        formationShot (c.formation);
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 2u);
        const Thing &templ = gThings[made[0]];
        const Thing &copy = gThings[made[1]];
        EXPECT_EQ (copy.act, c.act);
        EXPECT_FLOAT_EQ (copy.dx, c.dx);
        EXPECT_FLOAT_EQ (copy.dy, c.dy);
        EXPECT_FLOAT_EQ (copy.ddy, c.ddy);
        EXPECT_EQ (copy.spin, c.spin);
        EXPECT_EQ (copy.type, c.type);
        EXPECT_EQ (copy.angle, templ.angle);
        if (c.formation == 932)
        {
            EXPECT_FLOAT_EQ (copy.maxSpeed, (float) (0.4 * (std::fabs (templ.dx) + std::fabs (templ.dy))));
        }
        if (c.formation == 947)
        {
            EXPECT_EQ (copy.maxSpeed, std::fabs (std::trunc (templ.dy)));
        }
        EXPECT_EQ (templ.act, BULLET_ACT);
    }
}

// The repeats left turn 930's copy; with none it is only slowed.
TEST_F (Formations, code930AtRepeatCount0IsNotTurned)
{
    for (int repeats : { 0, 5 })
    {
        SCOPED_TRACE (repeats);
        clearThingTable ();
        shooter ().repeatCount = repeats;
        formationShot (930).anchorX = 300;
        std::vector<int> made = fire ();
        ASSERT_EQ (made.size (), 2u);
        const Thing &templ = gThings[made[0]];
        const Thing &copy = gThings[made[1]];
        double turn = unitsBetween (headingOf (copy.dx, copy.dy / 0.9), headingOf (templ.dx, templ.dy));
        EXPECT_NEAR (turn, repeats, 1e-3);
        EXPECT_EQ (copy.angle, templ.angle + repeats);
        if (repeats == 0)
        {
            EXPECT_EQ (copy.dx, templ.dx);
            EXPECT_EQ (copy.dy, (float) (templ.dy * 0.9));
        }
        EXPECT_EQ (copy.spin, -10);
    }
}

// ---- Circle records of copies ----

// No record is named twice, every named record is live and knows its owner
// and slot.
::testing::AssertionResult circlesOwnedOnce ()
{
    std::set<int> named;
    for (int slot = 0; slot < MAX_THINGS; slot++)
        for (int i = 0; i < THING_CIRCLE_SLOTS; i++)
        {
            int circle = gThings[slot].circles[i];
            if (circle == -1)
                continue;
            if (gThings[slot].state == STATE_FREE)
                return ::testing::AssertionFailure () << "free slot " << slot << " names " << circle;
            if (!circleInRange (circle) || gCircles[circle].timer == CIRCLE_TIMER_FREE)
                return ::testing::AssertionFailure () << "slot " << slot << " names free record " << circle;
            if (gCircles[circle].owner != slot || gCircles[circle].slot != i)
                return ::testing::AssertionFailure () << "record " << circle << " owned by "
                                                      << gCircles[circle].owner << ", named by " << slot;
            if (!named.insert (circle).second)
                return ::testing::AssertionFailure () << "record " << circle << " named twice";
        }
    return ::testing::AssertionSuccess ();
}

TEST_F (Formations, copyThingCirclesCopiesLiveRecordsIntoFreeOnes)
{
    Thing &from = handTemplate (10, 0, 1);
    fastenCircle (10, 8, 40);
    from.circles[1] = 30;   // names a record gone free: not copied
    gCircles[30].timer = CIRCLE_TIMER_FREE;
    fastenCircle (10, 12, CIRCLE_TIMER_PERMANENT);
    gCircles[8].size = 7;
    gCircles[12].haloColour = 99;
    std::memcpy (&gThings[11], &from, sizeof (Thing));
    copyThingCircles (10, 11);
    const Thing &to = gThings[11];
    EXPECT_EQ (to.circles[0], 9);
    EXPECT_EQ (to.circles[1], -1);
    EXPECT_EQ (to.circles[2], 10);
    EXPECT_EQ (gCircles[9].timer, 40);
    EXPECT_EQ (gCircles[9].size, 7);
    EXPECT_EQ (gCircles[9].owner, 11);
    EXPECT_EQ (gCircles[9].slot, 0);
    EXPECT_EQ (gCircles[10].timer, CIRCLE_TIMER_PERMANENT);
    EXPECT_EQ (gCircles[10].haloColour, 99);
    EXPECT_EQ (gCircles[10].slot, 2);
    from.circles[1] = -1;
    EXPECT_TRUE (circlesOwnedOnce ());

    // with one record free the second circle slot stays empty
    for (int circle = FIRST_FREE_CIRCLE; circle < MAX_CIRCLES; circle++)
        if (circle != 200 && gCircles[circle].timer == CIRCLE_TIMER_FREE)
            gCircles[circle].timer = 5;
    std::memcpy (&gThings[12], &from, sizeof (Thing));
    copyThingCircles (10, 12);
    EXPECT_EQ (gThings[12].circles[0], 200);
    EXPECT_EQ (gThings[12].circles[2], -1);
    EXPECT_TRUE (circlesOwnedOnce ());
}

// A template with two circles under 911, 913 and 963, with the extra
// bullet: every bullet owns its records, also after kills, destroys and
// evictions in any order.
TEST_F (Formations, everyBulletOwnsItsCirclesThroughKillsDestroysAndEvictions)
{
    gTacts[SHOOTER].fireClass = 3;
    for (int formation : { 911, 913, 963, 905 })
        for (unsigned seed = 1; seed <= 6; seed++)
        {
            SCOPED_TRACE (std::to_string (formation) + " seed " + std::to_string (seed));
            clearThingTable ();
            for (int circle = FIRST_FREE_CIRCLE; circle < MAX_CIRCLES; circle++)
                gCircles[circle] = Circle {};
            for (int circle = FIRST_FREE_CIRCLE; circle < MAX_CIRCLES; circle++)
                gCircles[circle].timer = CIRCLE_TIMER_FREE;
            shooter ();
            formationShot (formation);
            handTemplate (1, 0.5f, 2);
            fastenCircle (1, 8, 60);
            fastenCircle (1, 9, CIRCLE_TIMER_PERMANENT);
            runFormationStage (SHOOTER_SLOT, RECORD, 1);
            std::vector<int> made = shotBullets ();
            ASSERT_GE (made.size (), 3u);
            ASSERT_TRUE (circlesOwnedOnce ());
            for (int slot : made)
                for (int i = 0; i < 2; i++)
                {
                    int circle = gThings[slot].circles[i];
                    ASSERT_NE (circle, -1) << slot;
                    EXPECT_EQ (gCircles[circle].timer, i == 0 ? 60 : CIRCLE_TIMER_PERMANENT);
                }

            // then the rest of the table fills with things the thing search
            // keeps, so each search evicts a bullet
            for (int slot = 1; slot < MAX_THINGS; slot++)
                if (gThings[slot].state == STATE_FREE)
                    placeThing (slot, FILLER);
            std::mt19937 random (seed);
            std::shuffle (made.begin (), made.end (), random);
            for (size_t k = 0; k < made.size (); k++)
            {
                switch (random () % 3)
                {
                case 0:
                    killThing (made[k]);
                    break;
                case 1:
                    destroyThing (made[k]);
                    break;
                default:
                {
                    int slot = allocThing ();
                    ASSERT_GE (slot, 0);
                    placeThing (slot, FILLER);
                    break;
                }
                }
                ASSERT_TRUE (circlesOwnedOnce ()) << "after step " << k;
            }
        }
}

// ---- Tables that fill and shots that fire themselves ----

// Decoration bullets are what a full table's shot search evicts: the
// formation's own bullets are passed over, so the ring is whole.
TEST_F (Formations, aDecorationRingInAFullTableEvictsNoneOfItsOwn)
{
    gTacts[SHOOTER].fireClass = 3;
    gTdefs[BULLET] = gTdefs[DECORATION];
    gTdefs[BULLET].defaultAct = BULLET_ACT;
    fillTable (0, BULLET);
    for (int slot = 1; slot < FIRST_RESERVED_THING; slot++)
        gThings[slot].owner = -1;
    shooter ();
    formationShot (913).anchorX = 300;
    std::vector<int> made = fire ();
    EXPECT_EQ (made.size (), 18u);
    EXPECT_EQ (gThings[SHOOTER_SLOT].type, SHOOTER);
    std::set<int> distinct (made.begin (), made.end ());
    EXPECT_EQ (distinct.size (), made.size ());
    EXPECT_TRUE (circlesOwnedOnce ());
}

// Copy 1's act fires the shooter's group, so the same shot runs again
// inside the formation, down to the nesting bound; or destroys copy 1.
TEST_F (Formations, aCopyWhoseActFiresTheSameShotEnds)
{
    for (int command : { 80, 992 })
    {
        SCOPED_TRACE (command);
        clearThingTable ();
        MoveDef &move = soundingMove (12);
        move.groupCommand = command;
        heldAct (587).move = 12;
        Thing &from = shooter ();
        from.group = 80;
        from.shot = RECORD;
        formationShot (930).anchorX = 300;
        std::vector<int> made = fire ();
        EXPECT_GE (made.size (), command == 80 ? 3u : 1u);
        EXPECT_EQ (gEngineNesting, 0);
        EXPECT_TRUE (circlesOwnedOnce ());
        std::set<int> distinct (made.begin (), made.end ());
        EXPECT_EQ (distinct.size (), made.size ());
        if (command == 992)
        {
            EXPECT_EQ (made.size (), 1u);
        }
    }
}

// Every bullet fires a ring of 913 again: the table fills within a few
// ticks, and firing into the full table goes on quietly.
TEST_F (Formations, bulletsFiringRingsUntilTheTableIsFull)
{
    gThingHighWater = MAX_THINGS;
    gTacts[BULLET].fireClass = 3;
    heldAct (BULLET_ACT);
    shooter ();
    ShotDef &shot = formationShot (913);
    shot.offsetTurn = -RECORD;   // each bullet becomes a shooter of this record
    shot.anchorX = 300;
    shot.fireDelay = 2;
    fireShot (SHOOTER_SLOT, RECORD);
    int ticks = 0;
    while (findFreeThingSlot () >= 0 && ticks < 12)
    {
        updateThings ();
        ticks++;
    }
    EXPECT_EQ (findFreeThingSlot (), -1);
    for (int k = 0; k < 3; k++)
        updateThings ();
    EXPECT_TRUE (circlesOwnedOnce ());
    EXPECT_EQ (gEngineNesting, 0);
}

}
