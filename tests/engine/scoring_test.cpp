// The score cap, pickup events with the Rank multiplier and the Doom shield,
// bullets turned into items, the reflect shield's two effects, score tags,
// and Cancel mode's conversion and revenge ring.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/combat_world.h"

namespace {

// Checks the scoring rules by setting the engine's globals, calling an engine function and reading
// back the globals, the slots of gThings and the log from engineEvents (). Scoring uses
// CombatWorld as it is, while Items and CancelMode add the tables that item conversion and the
// revenge ring need. State is global and lasts through a test, so a loop over cases has to set
// again whatever an earlier case may have changed. References from placeThing point into gThings,
// so the engine's changes show through them after the call.
constexpr int GAUGE_SOUND = 9;
constexpr int PICKUP_SOUND = 10;
constexpr int RING_BULLET = 39;
constexpr int RING_ACT = 627;

using Scoring = CombatWorld;

// The score stops at 3,999,999,990, which is below the 32-bit limit, and at 0. The first rows
// stand on both sides of the cap: 3,999,999,980 + 10 lands exactly on it and 3,999,999,979 + 10
// stays one below. The row with the largest int64_t needs care inside addToScore, because adding
// any positive score to that value would overflow even 64 bits.
TEST_F (Scoring, scoreAdditionsSaturateAtTheCapAndAtZeroWithoutWrapping)
{
    struct Case
    {
        uint32_t score;
        int64_t points;
        uint32_t expected;
    };
    const Case cases[] = {
        { 3999999980u, 100, 3999999990u },
        { 3999999980u, 10, 3999999990u },
        { 3999999979u, 10, 3999999989u },
        // 4,399,999,000 would wrap to 105,031,704 in 32 bits
        { 3999999000u, 400000000, 3999999990u },
        { 100, -30, 70 },
        { 20, -30, 0 },
        { 3999999990u, std::numeric_limits<int64_t>::max (), 3999999990u },
        { 3999999990u, std::numeric_limits<int64_t>::min (), 0 },
    };
    for (const Case &c : cases)
    {
        gScore = c.score;
        addToScore (c.points);
        EXPECT_EQ (gScore, c.expected) << c.score << " + " << c.points;
    }
    // A product that fits is returned as it is. 2^40 x 2^40 is 2^80, which no int64_t holds, so
    // the result sticks at the limit on the side of the product's sign. A wrapped product could
    // come out as 0 or change its sign.
    EXPECT_EQ (multiplyPoints (3, -7), -21);
    EXPECT_EQ (multiplyPoints (INT64_C (1) << 40, INT64_C (1) << 40), std::numeric_limits<int64_t>::max ());
    EXPECT_EQ (multiplyPoints (-(INT64_C (1) << 40), INT64_C (1) << 40), std::numeric_limits<int64_t>::min ());
}

// One event applied to a fresh score of 0, so `score` is exactly what the event added. `combo` and
// `stock` are the values before the event, and the two After fields are what must stand once it is
// done.
struct EventCase
{
    const char *name;
    int mode;
    int event;
    int combo;
    int stock;
    uint32_t score;
    int comboAfter;
    int stockAfter;
};

// The score takes the combo as it stood before the raise: a small item at combo 500 adds 500 and
// leaves 506. The raise depends on the mode, for example 30 for a big item in Original, 20 in
// Cancel, 24 in Rank and 120 in Doom. In Rank at combo 500 the small and big items add no score,
// but a score item still adds 500.
TEST_F (Scoring, pickupEventsAddTheComboAndRaiseItByMode)
{
    // The shield rows leave the combo alone: a stock of 5 becomes 6, and a stock already at 6
    // stays there and pays 100,000 points instead. The combo is held to 0 to 90,000 even for an
    // event number that does nothing else, so 95,000 drops to 90,000 and -4 rises to 0.
    const EventCase cases[] = {
        { "small", GAME_MODE_ORIGINAL, PICKUP_SMALL_ITEM, 500, 0, 500, 506, 0 },
        { "small, Maniac", GAME_MODE_MANIAC, PICKUP_SMALL_ITEM, 500, 0, 500, 506, 0 },
        { "small, Cancel", GAME_MODE_CANCEL, PICKUP_SMALL_ITEM, 500, 0, 500, 502, 0 },
        { "small, Rank", GAME_MODE_RANK, PICKUP_SMALL_ITEM, 500, 0, 0, 504, 0 },
        { "small, Doom", GAME_MODE_DOOM, PICKUP_SMALL_ITEM, 500, 0, 500, 506, 0 },
        { "big", GAME_MODE_ORIGINAL, PICKUP_BIG_ITEM, 500, 0, 500, 530, 0 },
        { "big, Cancel", GAME_MODE_CANCEL, PICKUP_BIG_ITEM, 500, 0, 500, 520, 0 },
        { "big, Doom", GAME_MODE_DOOM, PICKUP_BIG_ITEM, 500, 0, 500, 620, 0 },
        { "big, Rank", GAME_MODE_RANK, PICKUP_BIG_ITEM, 500, 0, 0, 524, 0 },
        { "score item", GAME_MODE_ORIGINAL, PICKUP_SCORE_ITEM, 500, 0, 500, 501, 0 },
        { "score item, Rank", GAME_MODE_RANK, PICKUP_SCORE_ITEM, 500, 0, 500, 501, 0 },
        { "shield", GAME_MODE_ORIGINAL, PICKUP_SHIELD, 500, 5, 0, 500, 6 },
        { "shield at a full stock", GAME_MODE_ORIGINAL, PICKUP_SHIELD, 500, 6, 100000, 500, 6 },
        { "combo at its top", GAME_MODE_ORIGINAL, PICKUP_SMALL_ITEM, 89998, 0, 89998, 90000, 0 },
        { "no such event", GAME_MODE_ORIGINAL, 9, 95000, 0, 0, 90000, 0 },
        { "no such event, below 0", GAME_MODE_ORIGINAL, 0, -4, 0, 0, 0, 0 },
        // a Massacre combo can stand at INT_MAX: the raise must not overflow
        { "small, Massacre at INT_MAX", GAME_MODE_MASSACRE, PICKUP_SMALL_ITEM, INT_MAX, 0, INT_MAX, 90000, 0 },
        { "big, Massacre at INT_MAX", GAME_MODE_MASSACRE, PICKUP_BIG_ITEM, INT_MAX - 10, 0, INT_MAX - 10, 90000, 0 },
        { "score item, Massacre at INT_MAX", GAME_MODE_MASSACRE, PICKUP_SCORE_ITEM, INT_MAX, 0, INT_MAX, 90000, 0 },
    };
    for (const EventCase &c : cases)
    {
        gGameMode = c.mode;
        gCombo = c.combo;
        gShieldStock = c.stock;
        gScore = 0;
        placeThing (3, PICKUP);
        applyScoreEvent (3, c.event);
        EXPECT_EQ (gScore, c.score) << c.name;
        EXPECT_EQ (gCombo, c.comboAfter) << c.name;
        EXPECT_EQ (gShieldStock, c.stockAfter) << c.name;
        // These events leave the pickup in its slot in the normal state. The stage pickup, tested
        // further down, frees its slot itself.
        EXPECT_EQ (gThings[3].state, STATE_NORMAL) << c.name;
    }
}

// In Rank the combo is raised, then capped at 2500, and the multiplier follows from the result:
// 0.5 below 1000, 1.0 from 1000 and 2.0 from 2000. A small item adds 4, so 995 ends at 999 with
// 0.5 while 996 ends at 1000 with 1.0. A multiplier taken from the combo before the raise would
// fail the second of these.
TEST_F (Scoring, rankCapsTheComboAt2500AndSetsTheMultiplierFromIt)
{
    gGameMode = GAME_MODE_RANK;
    struct Case
    {
        int combo;
        int event;
        int comboAfter;
        float multiplier;
    };
    const Case cases[] = {
        { 2576, PICKUP_BIG_ITEM, 2500, 2.0f }, { 2496, PICKUP_SMALL_ITEM, 2500, 2.0f },
        { 995, PICKUP_SMALL_ITEM, 999, 0.5f }, { 996, PICKUP_SMALL_ITEM, 1000, 1.0f },
        { 1996, PICKUP_SMALL_ITEM, 2000, 2.0f }, { 0, PICKUP_SMALL_ITEM, 4, 0.5f },
    };
    for (const Case &c : cases)
    {
        gCombo = c.combo;
        // A value the rule does not give in these cases, so a call that leaves the multiplier
        // untouched cannot pass on the result of the case before.
        gRankMultiplier = -1.0f;
        applyScoreEvent (3, c.event);
        EXPECT_EQ (gCombo, c.comboAfter) << c.combo;
        EXPECT_EQ (gRankMultiplier, c.multiplier) << c.combo;
    }
    // 1999 is the last combo with a multiplier of 1.0. It is tested through the direct call, which
    // takes gCombo as it stands and raises nothing.
    gCombo = 1999;
    setRankMultiplierFromCombo ();
    EXPECT_EQ (gRankMultiplier, 1.0f);
}

// A score item adds 1, and reaching the threshold takes the threshold off the combo and gives a
// shield. On level 0, 1499 + 1 - 1428 leaves 72, and 1427 + 1 reaches 1428 exactly and leaves 0.
// On level 1 a combo of 1632 is still a hair short, so the shield comes at 1633, with 1 left over.
// The stock is set to 1 rather than raised: 2 becomes 1. The sound is heard only when the stock
// was 0.
TEST_F (Scoring, doomGivesOneShieldForEachThresholdOfCombo)
{
    giveSample (GAUGE_SOUND);
    // The sample number is put in record 0 alone, yet the last case expects the sound on level 1
    // as well, so the lookup must not follow gLevelId.
    gPlayDefs[0].words[8] = GAUGE_SOUND;
    gGameMode = GAME_MODE_DOOM;
    // 1400 x 3 x 0.34 = 1428 on level 0; on level 1, 1600 x 3 x 0.34 is a hair above 1632
    struct Case
    {
        int level;
        int combo;
        int stock;
        int comboAfter;
        int stockAfter;
        bool sound;
    };
    const Case cases[] = {
        { 0, 1499, 0, 72, 1, true },
        { 0, 1499, 2, 72, 1, false },
        { 0, 1499, 1, 72, 1, false },
        { 0, 1427, 0, 0, 1, true },
        { 0, 1426, 0, 1427, 0, false },
        { 1, 1631, 0, 1632, 0, false },
        { 1, 1632, 0, 1, 1, true },
    };
    for (const Case &c : cases)
    {
        gLevelId = c.level;
        gCombo = c.combo;
        gShieldStock = c.stock;
        // The cases play the same sample one after another. A cooldown left by an earlier case
        // could silence the next one, and an old log entry would be taken for a new sound.
        clearSoundCooldowns ();
        engineEvents ().clear ();
        applyScoreEvent (3, PICKUP_SCORE_ITEM);
        EXPECT_EQ (gCombo, c.comboAfter) << c.combo << " " << c.stock;
        EXPECT_EQ (gShieldStock, c.stockAfter) << c.combo << " " << c.stock;
        EXPECT_EQ (engineEvents (), c.sound ? std::vector<std::string> { "sound 9 128" } : std::vector<std::string> {})
            << c.combo << " " << c.stock;
    }
}

// The threshold is base x skill x 0.34, with the base chosen by level. Levels 11 and 25 share the
// base 1600, so a level number past the listed stages still has a threshold.
TEST_F (Scoring, theDoomThresholdFollowsTheLevelAndTheSkill)
{
    gGameMode = GAME_MODE_DOOM;
    struct Case
    {
        int level;
        int base;
    };
    const Case cases[] = {
        { 0, 1400 }, { 1, 1600 }, { 2, 2000 }, { 3, 2400 }, { 4, 1600 }, { 5, 1800 }, { 6, 3200 },
        { 7, 2000 }, { 8, 2000 }, { 9, 1600 }, { 10, 2200 }, { 11, 1600 }, { 25, 1600 },
    };
    for (int skill : { 3, 6 })
        for (const Case &c : cases)
        {
            gSkill = skill;
            gLevelId = c.level;
            // Cutting to a whole number can land on either side of the engine's floating product,
            // so the two combos avoid an exact hit. With base 1800 and skill 6 the threshold is
            // 3672: 3670 ends at 3671 without a shield, and 3672 ends at 3673, gives one and keeps
            // 1.
            int threshold = (int) (c.base * skill * 0.34);
            // A score item brings the combo from below the threshold to 1 past it.
            for (int combo : { threshold - 2, threshold })
            {
                gCombo = combo;
                gShieldStock = 0;
                applyScoreEvent (3, PICKUP_SCORE_ITEM);
                bool shield = combo == threshold;
                EXPECT_EQ (gShieldStock, shield ? 1 : 0) << c.level << " " << skill << " " << combo;
                EXPECT_EQ (gCombo, shield ? 1 : combo + 1) << c.level << " " << skill << " " << combo;
            }
        }
}

// The pickup's slot is freed with its destroy explosion, the interlude counter starts at 600 and
// the things in use are frozen, a dying one included. Slot 11 is free and must stay unmarked. The
// log also fixes the order: the sound comes before the explosion.
TEST_F (Scoring, aStagePickupStartsTheInterludeAndFreezesEverything)
{
    giveSample (PICKUP_SOUND);
    gPlayDefs[6].words[9] = PICKUP_SOUND;
    // The two explosions have different numbers so that the log tells which was used. The expected
    // "explosion 3 4" is the destroy explosion; the death explosion would log a 6.
    gTacts[PICKUP].destroyExplosion = 4;
    gTacts[PICKUP].deathExplosion = 6;
    gLevelId = 3;   // the sample comes from record 6 whatever the level
    placeThing (3, PICKUP);
    Thing &normal = placeThing (7, TARGET);
    Thing &dying = placeThing (9, TARGET, STATE_DYING);
    // Particles are placed in the first and the last slot of the table, so a clearing loop that
    // misses either end is caught.
    gShrapnel[0].shape = 2;
    gShrapnel[MAX_SHRAPNEL - 1].shape = 0;
    applyScoreEvent (3, PICKUP_STAGE);
    EXPECT_EQ (gInterlude, 600);
    EXPECT_EQ (gThings[3].state, STATE_FREE);
    EXPECT_EQ (normal.frozen, 1);
    EXPECT_EQ (dying.frozen, 1);
    EXPECT_EQ (gThings[11].frozen, 0);
    for (const ShrapnelParticle &particle : gShrapnel)
        ASSERT_EQ (particle.shape, SHRAPNEL_FREE);
    const std::vector<std::string> expected = { "sound 10 128", "explosion 3 4" };
    EXPECT_EQ (engineEvents (), expected);
}

// ---- Items ----

class Items : public CombatWorld
{
protected:
    // Gives the item types their default acts and the item record its settings. The held acts 60,
    // 61 and 62 get lengths 10, 11 and 12, so a wrong act also shows as a wrong length. Type 45
    // shares act 60 and serves as a type that is named by its own number.
    void SetUp () override
    {
        CombatWorld::SetUp ();
        gTdefs[ITEM_0].defaultAct = 60;
        gTdefs[ITEM_1].defaultAct = 61;
        gTdefs[ITEM_2].defaultAct = 62;
        gTdefs[45].defaultAct = 60;
        for (int act : { 60, 61, 62 })
            heldAct (act).length = act - 50;
        // The tests below read these words back from the item: 15 as proximityMove, 16 as the base
        // of proximityRange, 17 in tenths as maxSpeed and 18 in hundredths as the downward
        // acceleration.
        int32_t *words = gPlayDefs[PLAY_DEF_ITEMS].words;
        words[15] = 7;
        words[16] = 25;
        words[17] = 30;
        words[18] = 5;
    }

    // A bullet with every field an item sets, and two circles.
    static Thing &busyBullet ()
    {
        // The slot is reused on purpose: placing the bullet again restarts slot 3 for the next
        // case, and the returned reference still names the thing once it has become an item.
        Thing &bullet = placeThing (3, BULLET);
        bullet.z = 5.0f;
        bullet.dx = 3.0f;
        bullet.dy = 4.0f;
        bullet.dz = 1.0f;
        bullet.ddx = 0.5f;
        bullet.angle = 40.0f;
        bullet.spin = 2.0f;
        bullet.terrainExplosion = 4;
        bullet.shadowLayer = SHADOW_LAYER_UNSET;
        bullet.fireDelay = 30;
        bullet.moveTimeLimit = 20;
        bullet.lifetime = 50;
        bullet.parent = 2;
        bullet.chainEnd = 8;
        bullet.chainEnd2 = 9;
        // One permanent circle and one with time left on its timer, because both kinds have to be
        // released. The first one fastened sits in circles[0], which a later test relies on.
        fastenCircle (3, 100, CIRCLE_TIMER_PERMANENT);
        fastenCircle (3, 103, 40);
        return bullet;
    }
};

// The conversion happens in place: the slot stays the same, and the type, both table pointers, the
// act, the motion and the links are replaced. The item starts with dy -1.0 and a ddy of 0.05, so
// it rises first and needs about 20 additions before it starts to fall.
TEST_F (Items, aThingBecomesAFallingItemAndLetsItsCirclesGo)
{
    Thing &item = busyBullet ();
    turnThingIntoItem (3, 0);
    EXPECT_EQ (item.type, ITEM_0);
    EXPECT_EQ (item.tdef, &gTdefs[ITEM_0]);
    EXPECT_EQ (item.tact, &gTacts[ITEM_0]);
    EXPECT_EQ (item.act, 60);
    // Act 60 is 10 long and the item gets 14, so 4 is added to the act's own length.
    EXPECT_EQ (item.actLength, 14);
    EXPECT_EQ (item.z, 0.0f);
    EXPECT_EQ (item.dx, 0.0f);
    EXPECT_EQ (item.dy, -1.0f);
    EXPECT_EQ (item.dz, 0.0f);
    EXPECT_EQ (item.ddx, 0.0f);
    // The expected value is worked out in double and then narrowed, as an exact comparison needs
    // the same rounding. The float product 5 * 0.01f might differ in its last bit.
    EXPECT_EQ (item.ddy, (float) (5 * 0.01));
    EXPECT_EQ (item.maxSpeed, (float) (30 * 0.1));
    EXPECT_EQ (item.angle, 0.0f);
    EXPECT_EQ (item.spin, 0.0f);
    EXPECT_EQ (item.hitPoints, 0.2f);
    EXPECT_EQ (item.terrainExplosion, 0);
    EXPECT_EQ (item.shadowLayer, -1);
    EXPECT_EQ (item.fireDelay, 666);
    EXPECT_EQ (item.moveTimeLimit, 666);
    EXPECT_EQ (item.lifetime, 666);
    EXPECT_EQ (item.rotatedVelocity, 1);
    EXPECT_EQ (item.proximityMove, 7);
    EXPECT_EQ (item.proximityRange, 25);
    EXPECT_EQ (item.parent, -1);
    EXPECT_EQ (item.chainEnd, -1);
    EXPECT_EQ (item.chainEnd2, -1);
    // A release has two sides: the thing forgets its circles here, and the circles themselves are
    // marked free below. With one side missing, a circle would be lost to the table or the item
    // would point at one that something else may take.
    for (int circle : item.circles)
        EXPECT_EQ (circle, -1);
    EXPECT_EQ (gCircles[100].timer, CIRCLE_TIMER_FREE);
    EXPECT_EQ (gCircles[103].timer, CIRCLE_TIMER_FREE);
    EXPECT_EQ (item.state, STATE_NORMAL);
}

// Kinds 0, 1 and 2 go through gItemTypes, while a larger kind such as 45 is taken as the type
// number itself. The reach starts from 25: Doom doubles it to 50, Rank halves it in whole numbers
// to 12, and Cancel leaves it.
TEST_F (Items, theKindNamesTheItemTypeAndTheModeItsReach)
{
    struct Case
    {
        int mode;
        int kind;
        int type;
        int act;
        int range;
    };
    const Case cases[] = {
        { GAME_MODE_ORIGINAL, 0, ITEM_0, 60, 25 }, { GAME_MODE_ORIGINAL, 1, ITEM_1, 61, 25 },
        { GAME_MODE_ORIGINAL, 2, ITEM_2, 62, 25 }, { GAME_MODE_ORIGINAL, 45, 45, 60, 25 },
        { GAME_MODE_DOOM, 0, ITEM_0, 60, 50 },     { GAME_MODE_RANK, 0, ITEM_0, 60, 12 },
        { GAME_MODE_CANCEL, 0, ITEM_0, 60, 25 },
    };
    for (const Case &c : cases)
    {
        gGameMode = c.mode;
        Thing &item = busyBullet ();
        turnThingIntoItem (3, c.kind);
        EXPECT_EQ (item.type, c.type) << c.mode << " " << c.kind;
        EXPECT_EQ (item.act, c.act) << c.mode << " " << c.kind;
        EXPECT_EQ (item.proximityRange, c.range) << c.mode << " " << c.kind;
    }
}

// A refusal has to come before the first change, which is why the velocity and the circle are
// checked along with the type. Kinds 1 and 2 are refused for the type their gItemTypes entry
// names, here 600 and 0, and the other kinds for their own number.
TEST_F (Items, aThingStaysAsItIsForATypeTheTablesLackOrThatItHasAlready)
{
    gItemTypes[1] = 600;
    gItemTypes[2] = 0;
    for (int kind : { 1, 2, 512, -3, 0 + 100000 })
    {
        Thing &bullet = busyBullet ();
        turnThingIntoItem (3, kind);
        EXPECT_EQ (bullet.type, BULLET) << kind;
        EXPECT_EQ (bullet.dx, 3.0f) << kind;
        EXPECT_EQ (bullet.circles[0], 100) << kind;
    }
    // A thing that already has the requested type is left alone too. Converting it again would
    // reset its dx and its lifetime of 50.
    Thing &bullet = busyBullet ();
    turnThingIntoItem (3, BULLET);
    EXPECT_EQ (bullet.dx, 3.0f);
    EXPECT_EQ (bullet.lifetime, 50);
}

// In both cases the thing is destroyed as what it still is: the explosion is the bullet's own
// number 4, and the freed slot keeps the type BULLET. The log is not cleared in between, so it
// holds one entry for each call.
TEST_F (Items, massacreAndTerrainExplosionMinusOneDestroyInstead)
{
    gTacts[BULLET].destroyExplosion = 4;
    gGameMode = GAME_MODE_MASSACRE;
    busyBullet ();
    turnThingIntoItem (3, 0);
    EXPECT_EQ (gThings[3].state, STATE_FREE);
    EXPECT_EQ (gCircles[100].timer, CIRCLE_TIMER_FREE);

    // Massacre has to be switched off again, or the second destruction would prove nothing about
    // terrainExplosion.
    gGameMode = GAME_MODE_ORIGINAL;
    busyBullet ().terrainExplosion = -1;
    turnThingIntoItem (3, 0);
    EXPECT_EQ (gThings[3].state, STATE_FREE);
    EXPECT_EQ (gThings[3].type, BULLET);
    const std::vector<std::string> expected = { "explosion 3 4", "explosion 3 4" };
    EXPECT_EQ (engineEvents (), expected);
}

// A length of 666 gets the same 4 added as any other, giving 670, so the item's act length no
// longer equals 666.
TEST_F (Items, aHeldActRunsOutOnceTheThingIsAnItem)
{
    gActs[60].length = 666;
    busyBullet ();
    turnThingIntoItem (3, 0);
    EXPECT_EQ (gThings[3].actLength, 670);
}

// ---- The reflect shield ----

// A bullet in slot 3 with a velocity, an acceleration, an angle and a spin.
Thing &flyingBullet ()
{
    // These numbers and their products with 1.5 are exact in binary, so the reflection can be
    // compared with EXPECT_EQ: 3.0 x -1.5 is exactly -4.5.
    Thing &bullet = placeThing (3, BULLET);
    bullet.z = 4.0f;
    bullet.dx = 2.0f;
    bullet.dy = 3.0f;
    bullet.ddx = 0.5f;
    bullet.ddy = 0.25f;
    bullet.angle = 40.0f;
    bullet.spin = 2.0f;
    return bullet;
}

// Velocity and acceleration are multiplied by -1.5. The angle and the spin change sign as well,
// unless rotatedVelocity is set, in which case they stay at 40 and 2. The lifetime depends on the
// skill: 68 at skill 3 but 8 at skill 6. The act is the spawn act of the new type, so that entry
// has to be filled first.
TEST_F (Scoring, aReflectedBulletTurnsBackFasterAsAPlayerShot)
{
    heldAct (61);
    gTacts[REFLECTED_SHOT].spawnAct = 61;
    struct Case
    {
        int skill;
        int rotated;
        int lifetime;
        float angle;
        float spin;
    };
    const Case cases[] = { { 6, 0, 8, -40.0f, -2.0f }, { 3, 0, 68, -40.0f, -2.0f }, { 3, 1, 68, 40.0f, 2.0f } };
    for (const Case &c : cases)
    {
        gSkill = c.skill;
        Thing &bullet = flyingBullet ();
        bullet.rotatedVelocity = c.rotated;
        bullet.parent = 4;
        bullet.fireDelay = 12;
        bullet.moveTimeLimit = 9;
        reflectBullet (3);
        EXPECT_EQ (bullet.type, REFLECTED_SHOT);
        EXPECT_EQ (bullet.tdef, &gTdefs[REFLECTED_SHOT]);
        EXPECT_EQ (bullet.act, 61);
        EXPECT_EQ (bullet.z, 0.0f);
        EXPECT_EQ (bullet.lifetime, c.lifetime) << c.skill;
        EXPECT_EQ (bullet.dx, -3.0f);
        EXPECT_EQ (bullet.dy, -4.5f);
        EXPECT_EQ (bullet.ddx, -0.75f);
        EXPECT_EQ (bullet.ddy, -0.375f);
        EXPECT_EQ (bullet.angle, c.angle) << c.rotated;
        EXPECT_EQ (bullet.spin, c.spin) << c.rotated;
        EXPECT_EQ (bullet.parent, -1);
        EXPECT_EQ (bullet.fireDelay, 666);
        EXPECT_EQ (bullet.moveTimeLimit, 666);
    }
}

// A bullet with chain links still changes its type, but it is stopped with a lifetime of 1 and its
// links are cut, so it does not fly back.
TEST_F (Scoring, aReflectedChainMemberGoesWhereItStands)
{
    Thing &bullet = placeThing (3, BULLET);
    bullet.dx = 2.0f;
    bullet.dy = 3.0f;
    bullet.ddy = 0.25f;
    bullet.chainEnd = 9;
    bullet.chainEnd2 = 10;
    reflectBullet (3);
    EXPECT_EQ (bullet.type, REFLECTED_SHOT);
    EXPECT_EQ (bullet.lifetime, 1);
    EXPECT_EQ (bullet.dx, 0.0f);
    EXPECT_EQ (bullet.dy, 0.0f);
    EXPECT_EQ (bullet.ddy, 0.0f);
    EXPECT_EQ (bullet.chainEnd, -1);
    EXPECT_EQ (bullet.chainEnd2, -1);

    // A reflected type the tables lack leaves the bullet alone.
    gPlayerShotType = MAX_TDEFS;
    // A fresh bullet in another slot, because slot 3 is a reflected shot by now and could not show
    // that nothing was changed.
    Thing &other = placeThing (4, BULLET);
    other.dx = 2.0f;
    reflectBullet (4);
    EXPECT_EQ (other.type, BULLET);
    EXPECT_EQ (other.dx, 2.0f);
}

// Unlike a reflected bullet, a neutralized one loses its motion: velocity, acceleration, angle and
// spin end at 0. It also drops its parent and chain links, and its type, table pointer and act
// change together.
TEST_F (Scoring, aNeutralizedBulletStopsAsASpark)
{
    heldAct (456);
    Thing &bullet = flyingBullet ();
    bullet.parent = 4;
    bullet.chainEnd = 5;
    bullet.chainEnd2 = 6;
    bullet.fireDelay = 12;
    neutralizeBullet (3);
    EXPECT_EQ (bullet.type, 151);
    EXPECT_EQ (bullet.tact, &gTacts[151]);
    EXPECT_EQ (bullet.act, 456);
    for (float value : { bullet.z, bullet.dx, bullet.dy, bullet.ddx, bullet.ddy, bullet.angle, bullet.spin })
        EXPECT_EQ (value, 0.0f);
    EXPECT_EQ (bullet.parent, -1);
    EXPECT_EQ (bullet.chainEnd, -1);
    EXPECT_EQ (bullet.chainEnd2, -1);
    EXPECT_EQ (bullet.fireDelay, 666);
    EXPECT_EQ (bullet.moveTimeLimit, 666);
}

// ---- Score tags ----

TEST_F (Scoring, aScoreTagIsCentredByItsDigitsAndRisesForItsModesTime)
{
    // The left edge is the thing's centre minus 4 for each digit. For 12345 that is 108 - 5 x 4 =
    // 88, and for 2147483647, with ten digits, it is 68. Rank and Doom show a tag for 15, the
    // other modes tested here for 30.
    struct Case
    {
        int mode;
        int points;
        float x;
        int lifetime;
    };
    // the thing's centre is x 108
    const Case cases[] = {
        { GAME_MODE_ORIGINAL, 12345, 88.0f, 30 }, { GAME_MODE_ORIGINAL, 9, 104.0f, 30 },
        { GAME_MODE_ORIGINAL, 10, 100.0f, 30 },   { GAME_MODE_ORIGINAL, 2147483647, 68.0f, 30 },
        { GAME_MODE_RANK, 500, 96.0f, 15 },        { GAME_MODE_DOOM, 500, 96.0f, 15 },
        { GAME_MODE_CANCEL, 500, 96.0f, 30 },
    };
    for (const Case &c : cases)
    {
        // With the table empty but for slot 20, the tag takes slot 1, which is where the checks
        // below look for it.
        clearThingTable ();
        gGameMode = c.mode;
        Thing &thing = placeThing (20, TARGET);
        thing.x = 100.0f;
        thing.y = 50.0f;
        thing.halfWidth = 8;
        spawnScoreTag (20, c.points);
        const Thing &tag = gThings[1];
        EXPECT_EQ (tag.type, SCORE_TAG_TYPE) << c.points;
        // The points are carried as a negative creation parameter, so 500 points are stored as
        // -500.
        EXPECT_EQ (tag.creationParam, -c.points);
        EXPECT_EQ (tag.x, c.x) << c.points;
        EXPECT_EQ (tag.y, 38.0f);
        EXPECT_EQ (tag.dy, -0.2f);
        EXPECT_EQ (tag.lifetime, c.lifetime) << c.mode;
        EXPECT_EQ (tag.act, 1);
    }
}

TEST_F (Scoring, noTagForNoPointsOrNoFreeSlot)
{
    placeThing (20, TARGET);
    for (int points : { 0, -5 })
    {
        spawnScoreTag (20, points);
        EXPECT_EQ (gThings[1].state, STATE_FREE) << points;
    }
    // Fills the slots from 1 up to the reserved ones; slot 20 is already taken. Slot 0 and the
    // reserved slots are left as they are, and the search below covers them too, as a tag must not
    // fall back on them.
    for (int slot = 1; slot < FIRST_RESERVED_THING; slot++)
        if (slot != 20)
            placeThing (slot, BULLET);
    spawnScoreTag (20, 100);
    for (int slot = 0; slot < MAX_THINGS; slot++)
        ASSERT_NE (gThings[slot].type, SCORE_TAG_TYPE) << slot;
}

// ---- Cancel mode ----

class CancelMode : public CombatWorld
{
protected:
    static constexpr int SHOOTER = 20;

    void SetUp () override
    {
        CombatWorld::SetUp ();
        gGameMode = GAME_MODE_CANCEL;
        gTdefs[ITEM_0].defaultAct = 1;
        heldAct (RING_ACT);
    }

    // A shooter of `hitPoints` at (100, 50), its centre at (108, 58).
    static Thing &shooter (float hitPoints)
    {
        Thing &thing = placeTarget (SHOOTER, 100.0f, 50.0f, hitPoints);
        // A cycleShot other than 0 is what makes the thing a shooter here. With 0 its bullets are
        // not converted when it dies.
        thing.cycleShot = 5;
        return thing;
    }

    static Thing &bullet (int slot, int owner)
    {
        Thing &thing = placeThing (slot, BULLET);
        thing.owner = owner;
        return thing;
    }

    // Returns the slots in ascending order. The state has to be checked as well, because a freed
    // slot keeps its old type and would otherwise be counted.
    static std::vector<int> slotsOfType (int type)
    {
        std::vector<int> slots;
        for (int slot = 0; slot < MAX_THINGS; slot++)
            if (gThings[slot].state != STATE_FREE && gThings[slot].type == type)
                slots.push_back (slot);
        return slots;
    }
};

// Destroyed bullets (terrain explosion -1) show the order of the walk by
// their destroy explosions: each bullet, then the bullets it fired itself.
TEST_F (CancelMode, theShootersBulletsGoInSlotOrderEachFollowedByItsOwn)
{
    gHoldFire = 1;   // no ring
    gTacts[BULLET].destroyExplosion = 4;
    shooter (3.0f);
    // The walk goes up the slots and stops two generations deep. Slot 10 is followed by 50, which
    // it fired, and 30 by 5 and 35, although slot 5 lies lower than all of them. Slot 60 belongs
    // to 50 and would be a third generation, so it stays.
    for (auto [slot, owner] : { std::pair { 30, SHOOTER }, { 10, SHOOTER }, { 40, SHOOTER }, { 50, 10 }, { 5, 30 },
                                { 35, 30 }, { 60, 50 } })
        bullet (slot, owner).terrainExplosion = -1;
    bullet (45, SHOOTER).state = STATE_HIT;          // not in state 0
    placeThing (46, TARGET).owner = SHOOTER;         // not a bullet
    killThing (SHOOTER);
    const std::vector<std::string> expected = { "explosion 10 4", "explosion 50 4", "explosion 30 4",
                                                "explosion 5 4",  "explosion 35 4", "explosion 40 4" };
    EXPECT_EQ (engineEvents (), expected);
    EXPECT_EQ (gThings[60].state, STATE_NORMAL);   // fired by a bullet's bullet
    EXPECT_EQ (gThings[45].type, BULLET);
    EXPECT_EQ (gThings[46].type, TARGET);
}

// Both conditions are needed: of the six combinations only Cancel mode with cycleShot 5 turns the
// bullets into items. Slot 31, fired by the bullet in slot 30, shares its fate each time.
TEST_F (CancelMode, theBulletsBecomeItemsOnlyInCancelAndOnlyForAShooter)
{
    gHoldFire = 1;
    for (int mode : { GAME_MODE_CANCEL, GAME_MODE_ORIGINAL, GAME_MODE_RANK })
        for (int cycleShot : { 5, 0 })
        {
            gGameMode = mode;
            shooter (3.0f).cycleShot = cycleShot;
            bullet (30, SHOOTER);
            bullet (31, 30);
            killThing (SHOOTER);
            int items = mode == GAME_MODE_CANCEL && cycleShot != 0;
            EXPECT_EQ (gThings[30].type, items ? ITEM_0 : BULLET) << mode << " " << cycleShot;
            EXPECT_EQ (gThings[31].type, items ? ITEM_0 : BULLET) << mode << " " << cycleShot;
        }
}

// A shooter of 3 hit points with 2 bullets cancelled at skill 3: 2 <= 3.0 x 3,
// a ring of 8 x 3 bullets at (100 + 8 - 4, 50 + 8 - 4).
TEST_F (CancelMode, theRevengeRingFliesOutEvenlyAtItsSpeed)
{
    shooter (3.0f);
    bullet (30, SHOOTER);
    bullet (31, SHOOTER);
    killThing (SHOOTER);
    const std::vector<int> ring = slotsOfType (RING_BULLET);
    ASSERT_EQ (ring.size (), 24u);
    for (int k = 0; k < 24; k++)
    {
        // This takes slot order for firing order: each ring bullet goes into the lowest free slot,
        // past slots 30 and 31, which the items still hold.
        const Thing &shot = gThings[ring[k]];
        SCOPED_TRACE (k);
        // k x 256 / 24 in whole numbers: 0, 10, 21, 32, ... units of the game's
        // stored 1/256 turn (a hair short of 2 pi / 256)
        double angle = (k * 256 / 24) * 0.02454368985415403;
        // atan2 gives angles from -pi to pi while the expected angle grows towards 2 pi, so the
        // difference is taken around the full turn. At k = 18 the expected angle is about 4.71 and
        // atan2 gives about -1.57; the remainder of their difference is close to 0.
        EXPECT_NEAR (std::remainder (std::atan2 ((double) shot.dy, (double) shot.dx) - angle, 2.0 * M_PI), 0.0, 1e-6);
        EXPECT_NEAR (shot.dx, 2.25 * std::cos (angle), 1e-6);
        EXPECT_NEAR (shot.dy, 2.25 * std::sin (angle), 1e-6);
        EXPECT_EQ (shot.x, 104.0f);
        EXPECT_EQ (shot.y, 54.0f);
        EXPECT_EQ (shot.spin, 8.0f);
        EXPECT_EQ (shot.lifetime, 7 * 60);
        EXPECT_EQ (shot.act, RING_ACT);
        EXPECT_EQ (shot.state, STATE_NORMAL);
    }
    EXPECT_EQ (gThings[30].type, ITEM_0);
    EXPECT_EQ (gThings[31].type, ITEM_0);
}

TEST_F (CancelMode, theRingGrowsWithTheShootersHitPointsAndTheSkill)
{
    struct Case
    {
        float hitPoints;
        int skill;
        size_t bullets;
    };
    // The ring is the skill times a factor that steps with the hit points: 4 up to 2, 8 for 2.5
    // and 4, 16 for 8 and 32 for 16. At 17 it falls back to 16, so skill 3 gives 48 instead of 96.
    // Skill 6 doubles the rings of skill 3.
    const Case cases[] = { { 1, 3, 12 }, { 2, 3, 12 }, { 2.5f, 3, 24 }, { 4, 3, 24 }, { 8, 3, 48 },
                           { 16, 3, 96 }, { 17, 3, 48 }, { 2, 6, 24 }, { 16, 6, 192 } };
    for (const Case &c : cases)
    {
        // Rings of earlier cases have to go, as they would be counted again and would take slots
        // that the largest ring of 192 needs.
        clearThingTable ();
        gSkill = c.skill;
        shooter (c.hitPoints);
        killThing (SHOOTER);
        EXPECT_EQ (slotsOfType (RING_BULLET).size (), c.bullets) << c.hitPoints << " " << c.skill;
        for (int slot : slotsOfType (RING_BULLET))
            EXPECT_EQ (gThings[slot].lifetime, (2 * c.skill + 1) * 60);
    }
}

TEST_F (CancelMode, bossesLinkedPartsAndTooManyCancelledBulletsFireNoRing)
{
    struct Case
    {
        const char *name;
        // Runs after the shooter is placed and the shared globals are reset, so it may change the
        // thing, its type's record or a global. The type 47 and 184 cases change only the number;
        // the tdef pointer stays, so the number alone must prevent the ring.
        void (*arrange) (Thing &shooter);
        int level;
        int bullets;
        bool ring;
    };
    const Case cases[] = {
        { "plain", [] (Thing &) {}, 2, 0, true },
        { "boss", [] (Thing &) { gTdefs[TARGET].bossClass = 1; }, 2, 0, false },
        { "linked part", [] (Thing &shooter) { shooter.parent = 4; }, 2, 0, false },
        { "chain member", [] (Thing &shooter) { shooter.chainEnd = 6; }, 2, 0, false },
        { "not hittable", [] (Thing &) { gTdefs[TARGET].hittable = 0; }, 2, 0, false },
        { "in its hit act", [] (Thing &shooter) { shooter.state = STATE_HIT; }, 2, 0, false },
        { "fire held", [] (Thing &) { gHoldFire = 3; }, 2, 0, false },
        { "ship blinking", [] (Thing &) { gPlayerBlink = 2.0f; }, 2, 0, false },
        { "type 47", [] (Thing &shooter) { shooter.type = 47; }, 2, 0, false },
        { "type 184", [] (Thing &shooter) { shooter.type = 184; }, 2, 0, false },
        // 1 hit point: L = 3.0 on level 2, 1.05 on level 0, 1.55 on level 1
        { "3 of 3.0", [] (Thing &) {}, 2, 3, true },
        { "4 of 3.0", [] (Thing &) {}, 2, 4, false },
        { "1 of 1.05", [] (Thing &) {}, 0, 1, true },
        { "2 of 1.05", [] (Thing &) {}, 0, 2, false },
        { "1 of 1.55", [] (Thing &) {}, 1, 1, true },
        { "2 of 1.55", [] (Thing &) {}, 1, 2, false },
    };
    for (const Case &c : cases)
    {
        clearThingTable ();
        // Some cases write to the type's record or to globals, which outlive the case. Without
        // this reset, the cases after "boss" would fire no ring whatever they arrange.
        gTdefs[TARGET].bossClass = 0;
        gTdefs[TARGET].hittable = 1;
        gHoldFire = 0;
        gPlayerBlink = 0.0f;
        gLevelId = c.level;
        Thing &thing = shooter (1.0f);
        c.arrange (thing);
        // The bullets belong to the shooter directly, so their number is the number cancelled. The
        // limit is inclusive: 3 bullets against 3.0 still give a ring, while 2 against 1.55 do
        // not.
        for (int n = 0; n < c.bullets; n++)
            bullet (30 + n, SHOOTER);
        killThing (SHOOTER);
        EXPECT_EQ (slotsOfType (RING_BULLET).empty (), !c.ring) << c.name;
    }
}

}
