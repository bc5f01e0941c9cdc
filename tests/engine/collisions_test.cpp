// Player shots against things (damage by shot type, point-blank and kill
// scores by mode, piercing, the spent shot), and things against the ship
// (grazes, bullets, pickups, armour, proximity moves).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/engine/combat_world.h"

namespace {

constexpr int SHOT = 5;
// These numbers come back as the first figure of the expected sound events, as in "sound 7 130";
// the second figure is the pan.
constexpr int HIT_SOUND = 7;
constexpr int ARMOUR_SOUND = 8;
constexpr int GAUGE_SOUND = 9;

class ShotCollision : public CombatWorld
{
protected:
    void SetUp () override
    {
        // The sample and the hit sound are added on top of the base's world, so the base is set up
        // first.
        CombatWorld::SetUp ();
        giveSample (HIT_SOUND);
        gTacts[TARGET].hitSound = HIT_SOUND;
    }
};

// (100, 150) centres the target at (108, 158): D = |112 - 108| + |216 - 158| = 62.
Thing &nearTarget (float hitPoints)
{
    // The target goes into slot 10 each time, so a test that loops over cases replaces its last
    // target instead of adding another.
    return CombatWorld::placeTarget (10, 100.0f, 150.0f, hitPoints);
}

Thing &shotAtNearTarget (int type)
{
    return CombatWorld::placeShot (SHOT, type, 104.0f, 154.0f);
}

TEST_F (ShotCollision, anInvulnerableTargetFlashesAndSoundsButTakesNoDamage)
{
    // 900000 hit points mark a target that cannot be hurt. It still flashes, sounds and uses up
    // the shot.
    Thing &target = nearTarget (900000.0f);
    Thing &shot = shotAtNearTarget (MAIN_SHOT_A);
    collideShot (SHOT);
    EXPECT_EQ (target.hitPoints, 900000.0f);
    EXPECT_EQ (target.hitFlash, 1);
    // pan trunc((100 + 8 - 100) x 0.25 + 128)
    const std::vector<std::string> expected = { "sound 7 130" };
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (gScore, 0u);
    // The shot still spent its one hit point, and was killed for it.
    EXPECT_EQ (shot.state, STATE_FREE);
    // -999 is what a kill leaves behind. A thing that is destroyed instead keeps its last count,
    // so the tests can tell the two ways of freeing a thing apart.
    EXPECT_EQ (shot.hitPoints, -999.0f);
}

TEST_F (ShotCollision, aPiercingShotDamagesTheFirstThreeOfFourTargetsInSlotOrder)
{
    // The slots are given out of order, so the result can follow from slot order alone and not
    // from the order of placing.
    for (int slot : { 60, 12, 40, 25 })
        placeTarget (slot, 100.0f, 150.0f, 5.0f);
    Thing &shot = placeShot (50, MAIN_SHOT_A, 104.0f, 154.0f);
    // Each target hit costs the shot one hit point. Three pay for slots 12, 25 and 40, and the
    // shot is gone before slot 60.
    shot.hitPoints = 3.0f;
    collideShot (50);
    EXPECT_EQ (gThings[12].hitPoints, 4.0f);
    EXPECT_EQ (gThings[25].hitPoints, 4.0f);
    EXPECT_EQ (gThings[40].hitPoints, 4.0f);
    EXPECT_EQ (gThings[60].hitPoints, 5.0f);
    EXPECT_EQ (shot.state, STATE_FREE);
}

TEST_F (ShotCollision, theDamageFollowsTheShotTypeAndTheTargetsBossClass)
{
    gTdefs[ENEMY_SHOT].playerDamage = 29;   // 29 / 10 = 2
    struct Case
    {
        int shotType;
        int bossClass;
        float blink;
        int mode;
        float hitPoints;
        // The chain timer expected after the hit, starting from 0.
        int chainTimer;
    };
    // The target starts at 10 hit points, so 8.5 means a damage of 1.5. In Massacre a main shot
    // adds 30 to the chain timer even when the blinking ship's shot does no damage to a class 2
    // target.
    const Case cases[] = {
        { SLOT_SHOT_0, 0, 0.0f, GAME_MODE_ORIGINAL, 8.0f, 0 },
        { SLOT_SHOT_1, 0, 0.0f, GAME_MODE_ORIGINAL, 7.0f, 0 },
        { MAIN_SHOT_A, 0, 0.0f, GAME_MODE_ORIGINAL, 9.0f, 0 },
        { MAIN_SHOT_B, 0, 0.0f, GAME_MODE_ORIGINAL, 8.5f, 0 },
        { FAN_SHOT, 0, 0.0f, GAME_MODE_ORIGINAL, 9.5f, 0 },
        { ENEMY_SHOT, 0, 0.0f, GAME_MODE_ORIGINAL, 8.0f, 0 },
        // class 2 is spared by the weapons while the ship blinks; other classes are not
        { SLOT_SHOT_0, 2, 5.0f, GAME_MODE_ORIGINAL, 10.0f, 0 },
        { MAIN_SHOT_A, 2, 5.0f, GAME_MODE_ORIGINAL, 10.0f, 0 },
        { MAIN_SHOT_A, 2, 0.0f, GAME_MODE_ORIGINAL, 9.0f, 0 },
        { MAIN_SHOT_A, 1, 5.0f, GAME_MODE_ORIGINAL, 9.0f, 0 },
        { ENEMY_SHOT, 2, 5.0f, GAME_MODE_ORIGINAL, 8.0f, 0 },
        // reflected bullets hurt only class 0
        { REFLECTED_SHOT, 0, 0.0f, GAME_MODE_ORIGINAL, 6.0f, 0 },
        { REFLECTED_SHOT, 1, 0.0f, GAME_MODE_ORIGINAL, 10.0f, 0 },
        { REFLECTED_SHOT, 3, 0.0f, GAME_MODE_ORIGINAL, 10.0f, 0 },
        // Massacre: the main shots feed the chain gauge
        { MAIN_SHOT_A, 0, 0.0f, GAME_MODE_MASSACRE, 9.0f, 30 },
        { MAIN_SHOT_B, 0, 0.0f, GAME_MODE_MASSACRE, 8.5f, 30 },
        { MAIN_SHOT_A, 2, 5.0f, GAME_MODE_MASSACRE, 10.0f, 30 },
        { SLOT_SHOT_0, 0, 0.0f, GAME_MODE_MASSACRE, 8.0f, 0 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "type " << c.shotType << " class " << c.bossClass << " blink "
                                          << c.blink << " mode " << c.mode);
        gGameMode = c.mode;
        gPlayerBlink = c.blink;
        // The timer adds up over hits, so it is cleared for each case to show what one hit gives.
        gChainTimer = 0;
        gTdefs[TARGET].bossClass = c.bossClass;
        Thing &target = nearTarget (10.0f);
        shotAtNearTarget (c.shotType);
        collideShot (SHOT);
        EXPECT_EQ (target.hitPoints, c.hitPoints);
        EXPECT_EQ (gChainTimer, c.chainTimer);
    }
}

TEST_F (ShotCollision, aGuardedBossHitByAReflectedBulletGainsHitPointsUpToItsMaximum)
{
    gTdefs[TARGET].bossClass = 2;
    struct Case
    {
        float hitPoints;
        float expected;
    };
    // 0.1 x the reflected damage of 4
    const Case cases[] = { { 5.0f, (float) (5.0f + 0.4) }, { 9.8f, 10.0f }, { 10.0f, 10.0f } };
    // 9.8 + 0.4 would pass 10, so it stops there, and a target already at 10 stays as it is.
    for (const Case &c : cases)
    {
        Thing &target = nearTarget (10.0f);
        // The hit points are lowered after placing, which leaves the target room to gain up to the
        // 10 it was placed with.
        target.hitPoints = c.hitPoints;
        shotAtNearTarget (REFLECTED_SHOT);
        collideShot (SHOT);
        EXPECT_EQ (target.hitPoints, c.expected) << c.hitPoints;
        // A gain must not start the hit act or a death.
        EXPECT_EQ (target.state, STATE_NORMAL);
    }
}

TEST_F (ShotCollision, reflectedBulletsHitOnlyOnTheFirstTickOfThree)
{
    Thing &target = nearTarget (10.0f);
    Thing &shot = shotAtNearTarget (REFLECTED_SHOT);
    // Off the first tick of three a reflected bullet is passed over entirely: the target is not
    // hurt, and the bullet does not spend its hit point either.
    gFrameOffThird = 1;
    collideShot (SHOT);
    EXPECT_EQ (target.hitPoints, 10.0f);
    EXPECT_EQ (shot.hitPoints, 1.0f);
    // Other shots hit on every call.
    shotAtNearTarget (MAIN_SHOT_A);
    collideShot (SHOT);
    EXPECT_EQ (target.hitPoints, 9.0f);
}

TEST_F (ShotCollision, onlyLiveUnfrozenHittableThingsThatTheShotOverlapsAreHit)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because the lambdas capture nothing; SHOT is a
        // constant and needs no capture.
        void (*arrange) (Thing &target, Thing &shot);
        bool hit;
    };
    // Each case changes one thing about a pair that would otherwise hit. The fraction of a
    // position does not count at the right edge: a shot at 116.9 still touches, one at 117.0 does
    // not.
    const Case cases[] = {
        { "plain", [] (Thing &, Thing &) {}, true },
        { "frozen", [] (Thing &target, Thing &) { target.frozen = 1; }, false },
        { "not hittable", [] (Thing &target, Thing &) { target.hittable = 0; }, false },
        { "hittable 2", [] (Thing &target, Thing &) { target.hittable = 2; }, false },
        { "dying", [] (Thing &target, Thing &) { target.state = STATE_DYING; }, false },
        { "hit state", [] (Thing &target, Thing &) { target.state = STATE_HIT; }, true },
        { "the shot's child", [] (Thing &target, Thing &) { target.parent = SHOT; }, false },
        // inclusive edges: the shot's box reaches x + hitBoxX2
        { "touching the left edge", [] (Thing &, Thing &shot) { shot.x = 96.0f; }, true },
        { "short of the left edge", [] (Thing &, Thing &shot) { shot.x = 95.5f; shot.hitBoxX2 = 3; }, false },
        { "touching the right edge", [] (Thing &, Thing &shot) { shot.x = 116.9f; }, true },
        { "past the right edge", [] (Thing &, Thing &shot) { shot.x = 117.0f; }, false },
        // depth counts only for a target off depth 0
        { "shot off depth, target at 0", [] (Thing &, Thing &shot) { shot.z = 100.0f; }, true },
        { "target deeper than the shot reaches",
          [] (Thing &target, Thing &shot) {
              // The shot keeps the depth it was placed with, and a thickness of 4 is too little to
              // reach a target at 50.
              target.z = 50.0f;
              target.depthThickness = 10;
              shot.depthThickness = 4;
          },
          false },
        { "target within the shot's depth",
          [] (Thing &target, Thing &shot) {
              target.z = 50.0f;
              target.depthThickness = 10;
              // 45 + 5 = 50 brings the shot just level with the target's depth, which is enough
              // for a hit.
              shot.z = 45.0f;
              shot.depthThickness = 5;
          },
          true },
    };
    for (const Case &c : cases)
    {
        // Both are placed afresh because a hit frees the shot and the arrangements overwrite
        // fields of either thing.
        Thing &target = nearTarget (10.0f);
        Thing &shot = shotAtNearTarget (MAIN_SHOT_A);
        c.arrange (target, shot);
        collideShot (SHOT);
        EXPECT_EQ (target.hitPoints, c.hit ? 9.0f : 10.0f) << c.name;
        // A miss must leave the shot flying, so its state is checked as well as the target's
        // damage.
        EXPECT_EQ (shot.state, c.hit ? STATE_FREE : STATE_NORMAL) << c.name;
    }
    // A hittable shot never hits itself.
    Thing &shot = placeShot (SHOT, MAIN_SHOT_A, 104.0f, 154.0f);
    // With a hit box of its own the shot overlaps itself, so it has to skip its own slot. The last
    // case's target still stands in slot 10 at depth 50; a different last case could leave a
    // target in this shot's way.
    shot.hittable = 1;
    shot.hitBoxWidth = 4;
    shot.hitBoxHeight = 4;
    collideShot (SHOT);
    EXPECT_EQ (shot.hitPoints, 1.0f);
}

// ---- Scores ----

struct PointBlankCase
{
    const char *name;
    int mode;
    int shotType;
    int combo;
    float maxHitPoints;
    uint32_t points;
};

// B = (300 - 62) x 3 = 714 (x combo / 200 above 200); P = trunc(damage x 10) x B / 200;
// 2P, or 4P from 250 hit points.
TEST_F (ShotCollision, aSurvivingTargetGivesPointBlankPointsByMode)
{
    // Each division drops its fraction before the next step. 7140 / 200 is 35.7, cut to 35, so
    // doubling gives 70 and not 71. The combo factor is whole too: 450 / 200 counts as 2, so B is
    // 1428, P is 71 and the points are 142. Points are given for maximum hit points from 1 to
    // 4000.
    const PointBlankCase cases[] = {
        { "Original", GAME_MODE_ORIGINAL, MAIN_SHOT_A, 0, 20.0f, 70 },    // P = 7140 / 200 = 35
        { "Sludge", GAME_MODE_SLUDGE, MAIN_SHOT_A, 0, 20.0f, 70 },
        { "Maniac", GAME_MODE_MANIAC, MAIN_SHOT_A, 0, 20.0f, 53 },        // 70 - 70 / 4
        { "Massacre", GAME_MODE_MASSACRE, MAIN_SHOT_A, 0, 20.0f, 35 },    // 70 - 70 / 2
        { "Cancel", GAME_MODE_CANCEL, MAIN_SHOT_A, 0, 20.0f, 0 },
        { "Rank", GAME_MODE_RANK, MAIN_SHOT_A, 0, 20.0f, 0 },
        { "Doom", GAME_MODE_DOOM, MAIN_SHOT_A, 0, 20.0f, 0 },
        { "combo 450", GAME_MODE_ORIGINAL, MAIN_SHOT_A, 450, 20.0f, 142 },   // B = 1428, P = 71
        { "combo 200", GAME_MODE_ORIGINAL, MAIN_SHOT_A, 200, 20.0f, 70 },
        { "250 hit points", GAME_MODE_ORIGINAL, MAIN_SHOT_A, 0, 250.0f, 140 },
        { "4000 hit points", GAME_MODE_ORIGINAL, MAIN_SHOT_A, 0, 4000.0f, 140 },
        { "4001 hit points", GAME_MODE_ORIGINAL, MAIN_SHOT_A, 0, 4001.0f, 0 },
        { "below 1 hit point", GAME_MODE_ORIGINAL, MAIN_SHOT_A, 0, 0.9f, 0 },
        { "damage 1.5", GAME_MODE_ORIGINAL, MAIN_SHOT_B, 0, 20.0f, 106 },   // P = 15 x 714 / 200 = 53
        { "Maniac, damage 1.5", GAME_MODE_MANIAC, MAIN_SHOT_B, 0, 20.0f, 80 },   // 106 - 26
    };
    for (const PointBlankCase &c : cases)
    {
        gGameMode = c.mode;
        gCombo = c.combo;
        // The score adds up, so without this a case would also see the points of the cases before
        // it.
        gScore = 0;
        Thing &target = nearTarget (20.0f);
        // The maximum picks the factor of 2 or 4. The current hit points stay at 20, so the target
        // survives the hit whatever the maximum is.
        target.maxHitPoints = c.maxHitPoints;
        shotAtNearTarget (c.shotType);
        collideShot (SHOT);
        EXPECT_EQ (gScore, c.points) << c.name;
    }
}

TEST_F (ShotCollision, noPointBlankPointsForAFallingShotARingABlinkOrAFarTarget)
{
    struct Case
    {
        const char *name;
        void (*arrange) (Thing &target, Thing &shot);
    };
    // In the 300 away case the target's centre is at y -84, so D is 4 + 300 and B is (300 - 304) x
    // 3 = -12. The score is unsigned, so a negative amount must not be added to it.
    const Case cases[] = {
        { "shot not rising", [] (Thing &, Thing &shot) { shot.dy = 0.0f; } },
        { "blast ring", [] (Thing &, Thing &) { gBlastRings[0].state = 0; } },
        { "blinking", [] (Thing &, Thing &) { gPlayerBlink = 1.0f; } },
        // D = 4 + 300: B below 0
        { "300 away",
          [] (Thing &target, Thing &shot) {
              target.y = -92.0f;
              shot.y = -88.0f;
          } },
        { "invulnerable", [] (Thing &target, Thing &) { target.hitPoints = 900000.0f; } },
    };
    for (const Case &c : cases)
    {
        // Two of the cases change these globals, and placing new things does not set them back.
        gBlastRings[0].state = BLAST_RING_FREE;
        gPlayerBlink = 0.0f;
        Thing &target = nearTarget (20.0f);
        Thing &shot = shotAtNearTarget (MAIN_SHOT_A);
        c.arrange (target, shot);
        collideShot (SHOT);
        EXPECT_EQ (gScore, 0u) << c.name;
        // This rules out a plain miss as the reason for the missing points.
        EXPECT_NE (shot.hitPoints, 1.0f) << c.name;   // it did hit
    }
}

struct KillCase
{
    const char *name;
    int mode;
    int shotType;
    int killScore;
    float maxHitPoints;
    uint32_t points;
    // The chain timer and the combo expected after the kill, from 40 and 250 before it.
    int chainTimer;
    int combo;
};

// A target of 1 hit point at D = 62, combo 250, chain timer 40, skill 3:
//   chain bonus 3 x 40 x (250 / 200) = 120; kill score (250 / 50 + 100) x 10 = 1050;
//   kill bonus B = (150 - 62) x 3 x (250 / 100) = 528, 4B = 2112 at 1 hit point.
TEST_F (ShotCollision, aKillScoresByModeAndShowsItsPointsOnATag)
{
    // The chain timer gains 20 from a kill in Original and Maniac, or 5 when the target has no
    // kill score. Without a kill score the bonus is also a single B of 528 instead of 4B. In
    // Massacre 40 + 30 + 70 would be 140, which is held at 120.
    const KillCase cases[] = {
        { "Original", GAME_MODE_ORIGINAL, MAIN_SHOT_A, 10, 1.0f, 120 + 1050 + 2112, 60, 250 },
        { "Maniac", GAME_MODE_MANIAC, MAIN_SHOT_A, 10, 1.0f, 120 + 1050 + 1584, 60, 250 },
        // combo 251, 251 x 10 x 3; (251 / 50 + 100) x 10; 2112 less a half; chain 40 + 30 + 70, at most 120
        { "Massacre", GAME_MODE_MASSACRE, MAIN_SHOT_A, 10, 1.0f, 7530 + 1050 + 1056, 120, 251 },
        // k = 5: combo 255, 255 x 30; 2B = 1056 less a half
        { "Massacre, 5 hit points", GAME_MODE_MASSACRE, MAIN_SHOT_A, 10, 5.0f, 7650 + 1050 + 528, 120, 255 },
        { "Sludge", GAME_MODE_SLUDGE, MAIN_SHOT_A, 10, 1.0f, 1050 + 2112, 40, 250 },
        { "Cancel", GAME_MODE_CANCEL, MAIN_SHOT_A, 10, 1.0f, 1050, 40, 250 },
        { "Rank", GAME_MODE_RANK, MAIN_SHOT_A, 10, 1.0f, 1050, 40, 250 },
        { "Doom", GAME_MODE_DOOM, MAIN_SHOT_A, 10, 1.0f, 1050, 40, 250 },
        { "Original, no kill score", GAME_MODE_ORIGINAL, MAIN_SHOT_A, 0, 1.0f, 120 + 528, 45, 250 },
        { "Original, 2 hit points", GAME_MODE_ORIGINAL, MAIN_SHOT_A, 10, 2.0f, 120 + 1050 + 1056, 60, 250 },
        // a reflected bullet's kill restarts the chain and earns no chain bonus
        { "Original, reflected", GAME_MODE_ORIGINAL, REFLECTED_SHOT, 10, 1.0f, 1050 + 2112, 20, 250 },
    };
    for (const KillCase &c : cases)
    {
        SCOPED_TRACE (c.name);
        // The last case's score tag would still sit in slot 1, and the check below expects the new
        // tag there.
        clearThingTable ();
        gGameMode = c.mode;
        gScore = 0;
        gCombo = 250;
        gChainTimer = 40;
        gEnemiesDestroyed = 0;
        gTdefs[TARGET].killScore = c.killScore;
        Thing &target = nearTarget (1.0f);
        // The maximum is set apart from the 1 hit point left, so one hit kills in each case while
        // the bonus still follows the maximum.
        target.maxHitPoints = c.maxHitPoints;
        shotAtNearTarget (c.shotType);
        collideShot (SHOT);
        EXPECT_EQ (gScore, c.points);
        EXPECT_EQ (gChainTimer, c.chainTimer);
        EXPECT_EQ (gCombo, c.combo);
        EXPECT_EQ (gEnemiesDestroyed, 1);
        EXPECT_EQ (target.hitPoints, -999.0f);
        // the tag takes the first free slot
        EXPECT_EQ (gThings[1].type, SCORE_TAG_TYPE);
        // The tag carries the whole sum of the kill, stored as a negative number: 3282 points
        // appear as -3282.
        EXPECT_EQ (gThings[1].creationParam, -(int) c.points);
    }
}

TEST_F (ShotCollision, aShotOfNoCullClassKillsUnscoredAndUncountedTargetsAreNotCounted)
{
    // With this class at 0 the shot still kills, but gives no points, no count and no tag.
    gTdefs[MAIN_SHOT_A].strictCull = 0;
    Thing &target = nearTarget (1.0f);
    shotAtNearTarget (MAIN_SHOT_A);
    collideShot (SHOT);
    EXPECT_EQ (target.hitPoints, -999.0f);
    EXPECT_EQ (gScore, 0u);
    EXPECT_EQ (gEnemiesDestroyed, 0);
    // Slot 1 is where a tag would have gone, so its being free shows that none was made.
    EXPECT_EQ (gThings[1].state, STATE_FREE);

    gTdefs[MAIN_SHOT_A].strictCull = 1;
    // The flag touches the count alone; the kill still scores in full.
    gTdefs[TARGET].notCounted = 1;
    nearTarget (1.0f);
    shotAtNearTarget (MAIN_SHOT_A);
    collideShot (SHOT);
    EXPECT_EQ (gEnemiesDestroyed, 0);
    // A combo of 0 does not wipe out the kill bonus: B is (150 - 62) x 3 = 264, taken four times.
    EXPECT_EQ (gScore, 1000u + 1056u);   // at combo 0: (0 + 100) x 10, and 4 x (150 - 62) x 3
}

TEST_F (ShotCollision, aKillJustBelowTheCapStopsAtItAndItsTagShowsEveryPointEarned)
{
    // The kill earns 3282 but just 10 points fit below the cap. These totals need an unsigned
    // 32-bit score, being beyond the range of a signed one.
    gScore = 3999999980u;
    gCombo = 250;
    gChainTimer = 40;
    nearTarget (1.0f);
    shotAtNearTarget (MAIN_SHOT_A);
    collideShot (SHOT);
    EXPECT_EQ (gScore, 3999999990u);
    // 120 + 1050 + 2112, the same sum as in the Original case of the kill table, not the 10 points
    // that were added.
    EXPECT_EQ (gThings[1].creationParam, -3282);
}

// Massacre adds the kills to the combo without its clamp: near INT_MAX it
// stops there, and the next pickup brings it down to the top of 90,000.
TEST_F (ShotCollision, aMassacreComboNearIntMaxStopsThereAndAPickupClampsIt)
{
    gGameMode = GAME_MODE_MASSACRE;
    gScore = 0;
    // A target with a maximum of 5 adds 5 to the combo, which would overflow from here.
    gCombo = INT_MAX - 2;
    Thing &target = nearTarget (1.0f);
    target.maxHitPoints = 5.0f;
    shotAtNearTarget (MAIN_SHOT_A);
    collideShot (SHOT);
    EXPECT_EQ (gCombo, INT_MAX);
    // The combo times 30 no longer fits in 32 bits, so a sum that wrapped around could land below
    // the cap.
    EXPECT_EQ (gScore, 3999999990u);
    // The score event is called directly, with no pickup placed; the shot's slot merely serves as
    // its thing.
    applyScoreEvent (SHOT, PICKUP_SMALL_ITEM);
    EXPECT_EQ (gCombo, 90000);
    EXPECT_EQ (gScore, 3999999990u);
}

// ---- The spent shot ----

TEST_F (ShotCollision, aSpentShotFallsAsAnItemInDoomAndRankOffAStandingTargetElseIsKilled)
{
    gTdefs[ITEM_0].defaultAct = 1;
    struct Case
    {
        const char *name;
        int mode;
        int shotType;
        // The target's centre is 8 below this y. At 33 it is 41, so D is 4 + 175 = 179; at 32 it
        // is 180, the first distance at which Rank no longer drops a slot shot.
        float targetY;        // 150: D = 62; 33: D = 179; 32: D = 180
        float hitPoints;
        float maxHitPoints;
        int targetState;
        bool item;
    };
    // Doom looks at the target: it must stand in its normal state, survive, and have a maximum
    // from 1 up to but not including 2000. Rank adds the distance limit for the slot shots but not
    // for the fan. Main shots fall in neither mode.
    const Case cases[] = {
        { "Doom, slot 0", GAME_MODE_DOOM, SLOT_SHOT_0, 150.0f, 10.0f, 10.0f, 0, true },
        { "Doom, slot 1", GAME_MODE_DOOM, SLOT_SHOT_1, 150.0f, 10.0f, 10.0f, 0, true },
        { "Doom, fan", GAME_MODE_DOOM, FAN_SHOT, 150.0f, 10.0f, 10.0f, 0, true },
        { "Doom, main", GAME_MODE_DOOM, MAIN_SHOT_A, 150.0f, 10.0f, 10.0f, 0, false },
        { "Doom, 1999 hit points", GAME_MODE_DOOM, SLOT_SHOT_0, 150.0f, 10.0f, 1999.0f, 0, true },
        { "Doom, 2000 hit points", GAME_MODE_DOOM, SLOT_SHOT_0, 150.0f, 10.0f, 2000.0f, 0, false },
        { "Doom, below 1 hit point", GAME_MODE_DOOM, SLOT_SHOT_0, 150.0f, 10.0f, 0.9f, 0, false },
        { "Doom, target in its hit act", GAME_MODE_DOOM, SLOT_SHOT_0, 150.0f, 10.0f, 10.0f, STATE_HIT, false },
        { "Doom, target killed", GAME_MODE_DOOM, SLOT_SHOT_0, 150.0f, 1.0f, 10.0f, 0, false },
        { "Rank, slot 0 near", GAME_MODE_RANK, SLOT_SHOT_0, 150.0f, 10.0f, 10.0f, 0, true },
        { "Rank, slot 1 at 179", GAME_MODE_RANK, SLOT_SHOT_1, 33.0f, 10.0f, 10.0f, 0, true },
        { "Rank, slot 0 at 180", GAME_MODE_RANK, SLOT_SHOT_0, 32.0f, 10.0f, 10.0f, 0, false },
        { "Rank, fan at 180", GAME_MODE_RANK, FAN_SHOT, 32.0f, 10.0f, 10.0f, 0, true },
        { "Rank, main", GAME_MODE_RANK, MAIN_SHOT_A, 150.0f, 10.0f, 10.0f, 0, false },
        { "Original, slot 0", GAME_MODE_ORIGINAL, SLOT_SHOT_0, 150.0f, 10.0f, 10.0f, 0, false },
    };
    for (const Case &c : cases)
    {
        gGameMode = c.mode;
        Thing &target = placeTarget (10, 100.0f, c.targetY, c.hitPoints);
        target.maxHitPoints = c.maxHitPoints;
        // The state is set after placing, so that the hit act case overrides the state a new
        // target starts in.
        target.state = c.targetState;
        // The shot is placed relative to the target, so the two overlap at each of the tested
        // heights.
        Thing &shot = placeShot (SHOT, c.shotType, 104.0f, c.targetY + 4);
        collideShot (SHOT);
        if (c.item)
        {
            // The shot turns into the item in its own slot, which is why the same reference is
            // read here.
            EXPECT_EQ (shot.type, ITEM_0) << c.name;
            EXPECT_EQ (shot.state, STATE_NORMAL) << c.name;
            EXPECT_EQ (shot.hitPoints, 0.2f) << c.name;
        }
        else
        {
            EXPECT_EQ (shot.state, STATE_FREE) << c.name;
            // The shot was killed and not just freed, as the -999 shows.
            EXPECT_EQ (shot.hitPoints, -999.0f) << c.name;
        }
    }
}

// The first target's death row kills the shot's type: the shot is busy, so
// its kill waits, the shot goes on to the second target, and it dies (with
// its death explosion) only when the call returns.
TEST_F (ShotCollision, aKillOfTheShotAskedForDuringItsCallFollowsWhenTheCallReturns)
{
    constexpr int ROW = 7;
    gScriptEntries[ROW].command = SCRIPT_KILL_TYPE;
    // Word 1 of the row holds the type to be killed, here the type of the very shot whose call is
    // running.
    setScriptWord (gScriptEntries[ROW], 1, MAIN_SHOT_A);
    gTacts[TARGET].deathExplosion = 2;
    gTacts[MAIN_SHOT_A].deathExplosion = 3;
    Thing &first = placeTarget (10, 100.0f, 150.0f, 1.0f);
    first.deathEvent = ROW;
    Thing &second = placeTarget (11, 100.0f, 150.0f, 5.0f);
    Thing &shot = shotAtNearTarget (MAIN_SHOT_A);
    // Two hit points let the shot go on after the first target. With one it would be spent there,
    // and the waiting kill could not be told from an ordinary end.
    shot.hitPoints = 2.0f;
    collideShot (SHOT);
    // The second target lost a hit point, so the shot was still at work after the row had asked
    // for its death.
    EXPECT_EQ (second.hitPoints, 4.0f);
    // The order is the point: the first target's explosion, the sound of the second target's hit,
    // and last the shot's own explosion, once its call is over.
    const std::vector<std::string> expected = { "explosion 10 2", "sound 7 130", "explosion 5 3" };
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (shot.state, STATE_FREE);
    // The busy mark must be back at 0, or later kills and destroys of this slot would go on
    // waiting.
    EXPECT_EQ (gThingBusy[SHOT], 0);
}

// The table is full but for one slot; the kill's revenge ring may evict
// reflected bullets, yet never the one whose call is running.
TEST_F (ShotCollision, nothingTheKillSpawnsTakesTheShotsSlot)
{
    constexpr int RING_BULLET = 39;
    constexpr int FILLER = 60;
    constexpr int SHOOTER = 101;
    // The one slot left free. It lets the ring place a first bullet, while the following ones find
    // the table full.
    constexpr int LAST_FREE = 3000;
    heldAct (627);
    gGameMode = GAME_MODE_CANCEL;
    gThingHighWater = MAX_THINGS;
    gTdefs[REFLECTED_SHOT].strictCull = 0;   // no score tag
    // Fillers take each slot below the reserved range but one. The shot and the shooter then
    // replace the fillers in slots 100 and 101.
    for (int slot = 1; slot < FIRST_RESERVED_THING; slot++)
        if (slot != LAST_FREE)
            placeThing (slot, FILLER);
    Thing &shooter = placeTarget (SHOOTER, 100.0f, 150.0f, 1.0f);
    shooter.cycleShot = 5;
    Thing &shot = placeShot (100, REFLECTED_SHOT, 104.0f, 154.0f);
    collideShot (100);
    EXPECT_EQ (shooter.hitPoints, -999.0f);
    // Without this check the test would also pass if no ring had been fired at all.
    EXPECT_EQ (gThings[LAST_FREE].type, RING_BULLET);   // the ring was fired
    // An evicted shot would have left its slot to a ring bullet, and the type would be 39.
    EXPECT_EQ (shot.type, REFLECTED_SHOT);
    EXPECT_EQ (shot.state, STATE_FREE);
    EXPECT_EQ (shot.hitPoints, -999.0f);
}

// ---- Things against the ship ----

class ShipCollision : public CombatWorld
{
protected:
    void SetUp () override
    {
        CombatWorld::SetUp ();
        giveSample (ARMOUR_SOUND);
        giveSample (GAUGE_SOUND);
        // Word 6 names the sound of an armour hit and word 8 the sound of the graze gauge filling
        // up.
        gPlayDefs[0].words[6] = ARMOUR_SOUND;
        gPlayDefs[0].words[8] = GAUGE_SOUND;
    }
};

// The ship's bullet box is (111, 217) to (113, 219); a bullet of half size 4
// at (108, 214) covers it.
Thing &bulletOnTheShip (int halfSize = 4)
{
    // At the default size the bullet spans (108, 214) to (116, 222), which takes in the whole of
    // the ship's box.
    return CombatWorld::placeToucher (3, BULLET, 108.0f, 214.0f, halfSize);
}

TEST_F (ShipCollision, aGrazeCountsOnlyInOriginalOutsideTheOverdriveUpTo32AStep)
{
    struct Case
    {
        const char *name;
        int mode;
        float overdrive;
        int count;
        int gauge;
        int gaugeAfter;
        bool sound;
    };
    // A count of 31 still allows one more graze, and 32 allows none. The gauge ends at 720, and
    // the sound belongs to the step that reaches it: a gauge already full gives no sound, no flash
    // and no count.
    const Case cases[] = {
        { "Original", GAME_MODE_ORIGINAL, 0.0f, 0, 0, 1, false },
        { "Maniac", GAME_MODE_MANIAC, 0.0f, 0, 0, 0, false },
        { "Massacre", GAME_MODE_MASSACRE, 0.0f, 0, 0, 0, false },
        { "Sludge", GAME_MODE_SLUDGE, 0.0f, 0, 0, 0, false },
        { "overdrive", GAME_MODE_ORIGINAL, 30.0f, 0, 0, 0, false },
        { "31st graze", GAME_MODE_ORIGINAL, 0.0f, 31, 0, 1, false },
        { "33rd graze", GAME_MODE_ORIGINAL, 0.0f, 32, 0, 0, false },
        { "gauge filled", GAME_MODE_ORIGINAL, 0.0f, 0, 719, 720, true },
        { "gauge full", GAME_MODE_ORIGINAL, 0.0f, 0, 720, 720, false },
    };
    for (const Case &c : cases)
    {
        gGameMode = c.mode;
        gOverdriveTimer = c.overdrive;
        gGrazeCount = c.count;
        gGrazeGauge = c.gauge;
        gPlayerFlash = 0;
        // Cooldowns outlast a case, so a sound from one could silence the same sound in the next.
        clearSoundCooldowns ();
        engineEvents ().clear ();
        // sprite box (120, 200) to (128, 208): inside the graze box, clear of the hit box
        placeToucher (3, BULLET, 120.0f, 200.0f, 4);
        collideThingWithPlayer (3);
        // The gauge decides whether a graze counted; the count and the ship's flash have to agree
        // with it.
        bool grazed = c.gaugeAfter != c.gauge;
        EXPECT_EQ (gGrazeGauge, c.gaugeAfter) << c.name;
        EXPECT_EQ (gGrazeCount, c.count + grazed) << c.name;
        EXPECT_EQ (gPlayerFlash, grazed ? 1 : 0) << c.name;
        EXPECT_EQ (engineEvents (), c.sound ? std::vector<std::string> { "sound 9 128" } : std::vector<std::string> {})
            << c.name;
        // The bullet passes beside the ship's small hit box, so a graze must not cost armour.
        EXPECT_EQ (gPlayerArmour, PLAYER_FULL_ARMOUR) << c.name;
    }
    // The graze box is 32 x 40 at (96, 196): a bullet just past it is no graze.
    gGameMode = GAME_MODE_ORIGINAL;
    // The gauge and the count are emptied so that neither limit hides a graze. The overdrive timer
    // is already 0 from the last case.
    gGrazeGauge = 0;
    gGrazeCount = 0;
    placeToucher (3, BULLET, 129.0f, 200.0f, 4);
    collideThingWithPlayer (3);
    placeToucher (3, BULLET, 120.0f, 237.0f, 4);
    collideThingWithPlayer (3);
    EXPECT_EQ (gGrazeGauge, 0);
    // The bullet's corner meets the graze box exactly at (128, 236), and the edge counts as
    // inside. One pixel further, as in the two placements above, there is no graze.
    placeToucher (3, BULLET, 128.0f, 236.0f, 4);
    collideThingWithPlayer (3);
    EXPECT_EQ (gGrazeGauge, 1);
}

TEST_F (ShipCollision, aBulletHitsTheArmourUnlessTheShipBlinksOrARingRuns)
{
    gTdefs[BULLET].playerDamage = 3;
    struct Case
    {
        const char *name;
        int armour;
        int damage;
        float blink;
        int ring;
        int armourAfter;
        bool sound;
    };
    // The sound and the hit timer need real damage and some armour left over: a hit that takes the
    // armour to 0 sets off neither. Negative damage is added back, so 10 with -2 becomes 12.
    const Case cases[] = {
        { "hit", 16, 3, 0.0f, BLAST_RING_FREE, 13, true },
        { "to 0", 3, 3, 0.0f, BLAST_RING_FREE, 0, false },
        { "harmless", 16, 0, 0.0f, BLAST_RING_FREE, 16, false },
        { "mending", 10, -2, 0.0f, BLAST_RING_FREE, 12, false },
        { "blinking", 16, 3, 0.5f, BLAST_RING_FREE, 16, false },
        { "ring", 16, 3, 0.0f, 0, 16, false },
    };
    for (const Case &c : cases)
    {
        gPlayerArmour = c.armour;
        // A hit sets this to 5, so it is cleared to keep one case's hit out of the next.
        gArmourHitTimer = 0.0f;
        gPlayerBlink = c.blink;
        gBlastRings[0].state = c.ring;
        gTdefs[BULLET].playerDamage = c.damage;
        clearSoundCooldowns ();
        engineEvents ().clear ();
        bulletOnTheShip ();
        collideThingWithPlayer (3);
        EXPECT_EQ (gPlayerArmour, c.armourAfter) << c.name;
        EXPECT_EQ (gArmourHitTimer, c.sound ? 5.0f : 0.0f) << c.name;
        EXPECT_EQ (engineEvents (), c.sound ? std::vector<std::string> { "sound 8 128" } : std::vector<std::string> {})
            << c.name;
    }
}

TEST_F (ShipCollision, maniacWidensTheShipsBulletBox)
{
    gTdefs[BULLET].playerDamage = 1;
    for (int mode : { GAME_MODE_ORIGINAL, GAME_MODE_MANIAC })
    {
        gPlayerArmour = 16;
        gGameMode = mode;
        // (114, 214) to (118, 218): past the 2 x 2 box at (111, 217), inside the 4 x 4 one at (110, 216)
        placeToucher (3, BULLET, 114.0f, 214.0f, 2);
        collideThingWithPlayer (3);
        // The wider box ends at x 114, exactly where the bullet begins, so this also relies on
        // edges that touch counting as a hit.
        EXPECT_EQ (gPlayerArmour, mode == GAME_MODE_MANIAC ? 15 : 16) << mode;
    }
}

TEST_F (ShipCollision, aSpentBulletGoesUnlessItIsBigAndAPickupDies)
{
    // The three explosion numbers differ, so the event shows whether a thing was killed or
    // destroyed.
    gTacts[BULLET].deathExplosion = 2;
    gTacts[BULLET].destroyExplosion = 4;
    gTacts[PICKUP].deathExplosion = 6;
    gTdefs[PICKUP].pickupEvent = PICKUP_SCORE_ITEM;
    struct Case
    {
        const char *name;
        int type;
        int halfWidth;
        int halfHeight;
        float hitPoints;
        int state;
        float hitPointsAfter;
        std::vector<std::string> events;
    };
    // Touching the ship costs two hit points: 3 leaves 1, and 1 leaves -1. A spent bullet is
    // destroyed while both half sizes are below 8; if either reaches 8 it stays in play with
    // nothing left. A pickup goes through a kill instead, hence its -999 and its death explosion.
    const Case cases[] = {
        { "small bullet", BULLET, 4, 4, 1.0f, STATE_FREE, -1.0f, { "explosion 3 4" } },
        { "7 x 7 bullet", BULLET, 7, 7, 2.0f, STATE_FREE, 0.0f, { "explosion 3 4" } },
        { "wide bullet", BULLET, 8, 4, 1.0f, STATE_NORMAL, -1.0f, {} },
        { "tall bullet", BULLET, 4, 8, 1.0f, STATE_NORMAL, -1.0f, {} },
        { "sturdy bullet", BULLET, 4, 4, 3.0f, STATE_NORMAL, 1.0f, {} },
        { "pickup", PICKUP, 4, 4, 1.0f, STATE_FREE, -999.0f, { "explosion 3 6" } },
    };
    for (const Case &c : cases)
    {
        engineEvents ().clear ();
        Thing &thing = placeToucher (3, c.type, 108.0f, 214.0f, c.halfWidth);
        thing.halfHeight = c.halfHeight;
        // The toucher is placed with a single half size, so the box has to be stretched to match
        // when the height differs.
        thing.hitBoxHeight = 2 * c.halfHeight;
        thing.hitPoints = c.hitPoints;
        collideThingWithPlayer (3);
        EXPECT_EQ (thing.state, c.state) << c.name;
        EXPECT_EQ (thing.hitPoints, c.hitPointsAfter) << c.name;
        EXPECT_EQ (engineEvents (), c.events) << c.name;
        // Only a thing with hit points left over flashes.
        EXPECT_EQ (thing.hitFlash, c.hitPointsAfter > 0.0f ? 1 : 0) << c.name;
    }
}

TEST_F (ShipCollision, aSurvivingThingStartsItsHitAct)
{
    heldAct (44);
    // The act is given to the type, and the contact has to start it because the bullet keeps 3 of
    // its 5 hit points.
    gTacts[BULLET].hitAct = 44;
    Thing &bullet = bulletOnTheShip ();
    bullet.hitPoints = 5.0f;
    collideThingWithPlayer (3);
    EXPECT_EQ (bullet.state, STATE_HIT);
    EXPECT_EQ (bullet.act, 44);
    EXPECT_EQ (bullet.hitPoints, 3.0f);
}

TEST_F (ShipCollision, aPickupRunsItsEventEvenWhileTheShipBlinks)
{
    gTdefs[PICKUP].pickupEvent = PICKUP_SMALL_ITEM;
    // Blinking shields the ship from bullets, as the armour test shows, but it must not keep
    // pickups away.
    gPlayerBlink = 3.0f;
    gCombo = 500;
    // the pickup box is 14 x 14 at (105, 212)
    placeToucher (3, PICKUP, 118.0f, 225.0f, 4);
    collideThingWithPlayer (3);
    EXPECT_EQ (gScore, 500u);
    EXPECT_EQ (gCombo, 506);
    // The pickup box ends at x 119, so 118 touches and 120 does not. The first item was well clear
    // of the small box used for bullets, so pickups are caught from further off.
    placeToucher (3, PICKUP, 120.0f, 225.0f, 4);
    collideThingWithPlayer (3);
    EXPECT_EQ (gScore, 500u);
}

// The pickup destroys itself inside its own call: the destroy waits for the
// call's end, and no kill follows it.
TEST_F (ShipCollision, aStagePickupEndsTheCallDestroyedAndFreezesTheRest)
{
    gTdefs[PICKUP].pickupEvent = PICKUP_STAGE;
    // A death explosion is set so that a kill after the destroy would leave an event behind; the
    // check for no events relies on it.
    gTacts[PICKUP].deathExplosion = 6;
    Thing &other = placeThing (30, TARGET);
    Thing &pickup = placeToucher (3, PICKUP, 108.0f, 214.0f, 4);
    collideThingWithPlayer (3);
    EXPECT_EQ (pickup.state, STATE_FREE);
    // The destroy left the hit points alone. -999 here would mean that the spent pickup had been
    // killed as well.
    EXPECT_NE (pickup.hitPoints, -999.0f);
    EXPECT_TRUE (engineEvents ().empty ());
    EXPECT_EQ (other.frozen, 1);
    EXPECT_EQ (gInterlude, 600);
    // The waiting destroy has been carried out and the slot is no longer marked busy.
    EXPECT_EQ (gThingBusy[3], 0);
}

TEST_F (ShipCollision, aProximityMoveStartsNearTheShipAndOnceIsCleared)
{
    struct Case
    {
        const char *name;
        float x;
        int once;
        int moveAfter;
    };
    // the square of side 40 about (112, 216) runs from (92, 196) to (132, 236)
    const Case cases[] = {
        { "near, once", 130.0f, 1, 0 },
        { "on the edge, once", 132.0f, 1, 0 },
        { "past the edge, once", 133.0f, 1, 9 },
        { "near, kept", 130.0f, 0, 9 },
        { "near, code 2", 130.0f, 2, 9 },
    };
    for (const Case &c : cases)
    {
        // Just the code 1 clears the move after it starts; 0 and 2 leave it in place.
        gTdefs[ITEM_0].proximityOnce = c.once;
        Thing &item = placeToucher (3, ITEM_0, c.x, 230.0f, 4);
        item.proximityMove = 9;
        // The range is the full side of the square, so it reaches 20 each way from the ship's
        // centre: 112 + 20 = 132, and 133 is outside.
        item.proximityRange = 40;
        collideThingWithPlayer (3);
        // A move that is kept and one that never started both leave 9, so this check sees the
        // clearing and not the start itself.
        EXPECT_EQ (item.proximityMove, c.moveAfter) << c.name;
    }
}

TEST_F (ShipCollision, withTheShipGoneAnItemStopsItsMoveAndNothingTouches)
{
    gPlayerState = PLAYER_DESTROYED;
    gTdefs[BULLET].playerDamage = 5;
    // The three item types are stopped; the bullet is there to show that other things keep their
    // motion.
    for (int type : { ITEM_0, ITEM_1, ITEM_2, BULLET })
    {
        Thing &thing = placeToucher (3, type, 108.0f, 214.0f, 4);
        thing.proximityMove = 9;
        thing.moveTimer = 12;
        thing.moveTimeLimit = 40;
        thing.angle = 30.0f;
        thing.spin = 2.0f;
        collideThingWithPlayer (3);
        bool item = type != BULLET;
        EXPECT_EQ (thing.moveTimer, item ? 0 : 12) << type;
        // The time limit becomes 666 while the timer goes back to 0, so the item's movement is
        // reset along with its angle and spin.
        EXPECT_EQ (thing.moveTimeLimit, item ? 666 : 40) << type;
        EXPECT_EQ (thing.angle, item ? 0.0f : 30.0f) << type;
        EXPECT_EQ (thing.spin, item ? 0.0f : 2.0f) << type;
        // The thing lies within reach of the ship's place, yet the proximity move is neither
        // started nor cleared.
        EXPECT_EQ (thing.proximityMove, 9) << type;
        EXPECT_EQ (thing.hitPoints, 10.0f) << type;
    }
    // The bullet lay right on the ship with a damage of 5, so full armour shows that contact is
    // skipped once the ship is gone.
    EXPECT_EQ (gPlayerArmour, PLAYER_FULL_ARMOUR);
}

}
