// Pickup events, the Rank multiplier and the Doom shield, bullets turned into
// items, the reflect shield's two effects, Cancel mode's conversion and
// revenge ring, and the floating score tag.
#include "engine/scoring.h"

#include <climits>

#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/player.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "common/settings.h"
#include "common/timing.h"
#include "engine/thing_alloc.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/geometry.h"
#include "services/music.h"
#include "services/saturate.h"
#include "services/sound.h"

constexpr int MAX_COMBO = 90000;
constexpr int RANK_MAX_COMBO = 2500;
constexpr float RANK_MAX_MULTIPLIER = 2.0f;
constexpr float RANK_MIN_MULTIPLIER = 0.5f;
constexpr int MAX_SHIELD_STOCK = 6;
constexpr int FULL_STOCK_POINTS = 100000;
constexpr int INTERLUDE_STEPS = 600;
constexpr int PLAY_DEF_STAGE_PICKUP = 6;   // the sample word below is read from this record, whatever the level
constexpr int STAGE_PICKUP_SAMPLE_WORD = 9;
constexpr double DOOM_SHIELD_SHARE = 0.34;

constexpr float ITEM_HIT_POINTS = 0.2f;
constexpr int ITEM_ACT_EXTRA_TICKS = 4;

constexpr int NEUTRAL_BULLET_TYPE = 151;
constexpr int NEUTRAL_BULLET_ACT = 456;

constexpr int REVENGE_BULLET_TYPE = 39;
constexpr int REVENGE_BULLET_ACT = 627;
constexpr int REVENGE_BULLET_SPIN = 8;
constexpr int REVENGE_BULLET_HIT_POINTS_CODE = 1;
// Types that never answer a Cancel kill with a ring.
constexpr int NO_REVENGE_TYPES[] = { 47, 48, 167, 184 };

constexpr int SCORE_TAG_STEPS = 30;
constexpr int SHORT_SCORE_TAG_STEPS = 15;   // Rank and Doom
constexpr int SCORE_TAG_DIGIT_WIDTH = 4;    // half a digit: the number is centred on the thing
constexpr int SCORE_TAG_RISE = 12;
constexpr float SCORE_TAG_SPEED = -0.2f;

// Points beyond this are past the cap however the score stands, so sums stay
// far from the 64-bit limits.
constexpr int64_t POINTS_LIMIT = INT64_C (1) << 40;

namespace {

// Bounds the slot scans by the array size too, so a high-water mark past MAX_THINGS cannot index
// beyond gThings.
int highWater ()
{
    return gThingHighWater < MAX_THINGS ? gThingHighWater : MAX_THINGS;
}

// Type and both table pointers must change together, or the thing would act on another type's
// records. The type is not checked here: callers range-check it or pass a constant.
void setThingType (Thing &thing, int type)
{
    thing.type = type;
    thing.tdef = &gTdefs[type];
    thing.tact = &gTacts[type];
    gThingsChanged = 1;
}

// Clears the links and parks both timers at NEVER. Callers run it before startAct, so a timer the
// new act sets is not wiped.
void detachThing (Thing &thing)
{
    thing.parent = -1;
    thing.chainEnd = -1;
    thing.chainEnd2 = -1;
    thing.moveTimeLimit = NEVER;
    thing.fireDelay = NEVER;
}

// Level 9 and ids outside the list take the default of 1600.
int doomShieldBase ()
{
    switch (gLevelId)
    {
    case 0: return 1400;
    case 1: return 1600;
    case 2: return 2000;
    case 3: return 2400;
    case 4: return 1600;
    case 5: return 1800;
    case 6: return 3200;
    case 7: return 2000;
    case 8: return 2000;
    case 10: return 2200;
    default: return 1600;
    }
}

// One shield at most per event. The threshold stays a double: 1600 x 3 x
// 0.34 lies a hair above 1632, so there a combo of exactly 1632 gives none.
void grantDoomShield ()
{
    // On level 2 at skill 2 the threshold is 2000 x 2 x 0.34 = 1360, so a combo of 1500 buys a
    // shield and drops to 140.
    double threshold = doomShieldBase () * gSkill * DOOM_SHIELD_SHARE;
    if (!(gCombo >= threshold))
        return;
    gShieldStock++;
    gCombo -= (int) threshold;
    // The combo is spent even when a shield is already held; the stock then falls back to 1 and no
    // sound plays.
    if (gShieldStock == 1)
        playSound (gPlayDefs[PLAY_DEF_SHIP_SOUNDS].words[GAUGE_FULL_SAMPLE_WORD], PAN_CENTRE);
    else if (gShieldStock > 1)
        gShieldStock = 1;
}

void startInterlude (int slot)
{
    gInterlude = INTERLUDE_STEPS;
    playSound (gPlayDefs[PLAY_DEF_STAGE_PICKUP].words[STAGE_PICKUP_SAMPLE_WORD], PAN_CENTRE);
    setMusicVolume (gMusicVolume / 2);
    // Destroyed before the freeze loop, which skips whatever slots are free by then.
    destroyThing (slot);
    for (Thing &thing : gThings)
        if (thing.state != STATE_FREE)
            thing.frozen = 1;
    for (ShrapnelParticle &particle : gShrapnel)
        particle.shape = SHRAPNEL_FREE;
}

// The type range is tested before the type indexes gTdefs, so keep that order in the condition.
int cancellableBullet (int slot, int owner)
{
    const Thing &thing = gThings[slot];
    return thing.owner == owner && thing.type >= 1 && thing.type < MAX_TDEFS && thing.state == STATE_NORMAL
           && gTdefs[thing.type].enemyBullet != 0;
}

int revengeRingFollows (int slot, int cancelled)
{
    const Thing &thing = gThings[slot];
    const Tdef &tdef = tdefOfThing (thing);
    // The ring answers only kills that cancelled few bullets for the thing's size. At skill 2 on
    // level 0 the share is 2.5 - 1.95 = 0.55, so a thing of 10 maximum hit points allows up to 5
    // cancelled bullets.
    double share = 0.5 * gSkill + 1.5;
    if (gLevelId == 0)
        share -= 1.95;
    else if (gLevelId == 1)
        share -= 1.45;
    if (!(cancelled <= share * thing.maxHitPoints))
        return 0;
    if (thing.state != STATE_NORMAL || tdef.bossClass != 0 || tdef.hittable == 0 || thing.parent != -1
        || thing.chainEnd != -1 || gHoldFire != 0 || gPlayerBlink != 0)
        return 0;
    for (int type : NO_REVENGE_TYPES)
        if (thing.type == type)
            return 0;
    return 1;
}

// Doubles by band up to 16 hit points, then drops back: 10 gives 32, but 20 gives 16. The caller
// multiplies the result by the skill.
int revengeRingSize (float hitPoints)
{
    if (hitPoints <= 2)
        return 4;
    if (hitPoints <= 4)
        return 8;
    if (hitPoints <= 8)
        return 16;
    if (hitPoints <= 16)
        return 32;
    return 16;
}

void fireRevengeRing (int slot)
{
    const Thing &thing = gThings[slot];
    int count = revengeRingSize (thing.maxHitPoints) * gSkill;
    float x = thing.x + thing.halfWidth - 4;
    float y = thing.y + thing.halfHeight - 4;
    // Whole-number divisions kept: the speed is 2.25 at every skill, and the
    // angles step unevenly where 256 is not a multiple of the count.
    float speed = (float) (gSkill / 12 + 2.25);
    // With 12 bullets the angles run 0, 21, 42, 64 and so on, 256 being a full turn.
    for (int k = 0; k < count; k++)
    {
        int bullet = allocShotThing ();
        // A bullet that gets no slot is skipped and its angle stays empty; the others keep their
        // places.
        if (bullet < 0)
            continue;
        // The result comes back in the globals gRotatedX and gRotatedY, so they must be read
        // before the next rotatePoint call.
        rotatePoint (speed, 0.0f, (float) (k * 256 / count));
        createShotThing (bullet, REVENGE_BULLET_TYPE, REVENGE_BULLET_ACT, x, y, gRotatedX, gRotatedY,
                         REVENGE_BULLET_HIT_POINTS_CODE);
        if (gThings[bullet].state == STATE_FREE)
            continue;
        gThings[bullet].spin = REVENGE_BULLET_SPIN;
        // At skill 2 this is 5 x gFps, worked out in 64 bits and clamped to fit the field.
        gThings[bullet].lifetime = clampToInt ((2LL * gSkill + 1) * gFps);
    }
}

// Divides by ten until one digit is left: 1234 gives 4, and 0 to 9 give 1. Meant for positive
// points, since a negative number also gives 1.
int decimalDigits (int points)
{
    int digits = 1;
    for (; points >= 10; points /= 10)
        digits++;
    return digits;
}

}

void addToScore (int64_t points)
{
    // Limiting the points before the sum lets even a saturated result of multiplyPoints be added
    // without overflow. Negative points lower the score, but not below 0.
    if (points > POINTS_LIMIT)
        points = POINTS_LIMIT;
    if (points < -POINTS_LIMIT)
        points = -POINTS_LIMIT;
    int64_t sum = static_cast<int64_t> (gScore) + points;
    if (sum < 0)
        sum = 0;
    if (sum > SCORE_CAP)
        sum = SCORE_CAP;
    gScore = static_cast<uint32_t> (sum);
}

int64_t multiplyPoints (int64_t a, int64_t b)
{
    int64_t product;
    // On overflow the result saturates towards the sign the true product would have, instead of
    // wrapping. A zero operand cannot overflow, so the sign test needs no case for it.
    if (__builtin_mul_overflow (a, b, &product))
        return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return product;
}

void setRankMultiplierFromCombo ()
{
    // Whole-number division makes the multiplier move in steps: 999 gives 0 and so the minimum
    // 0.5, 1999 gives 1, and 2500 gives 2.
    int multiplier = gCombo / 1000;
    gRankMultiplier = multiplier > RANK_MIN_MULTIPLIER ? (float) multiplier : RANK_MIN_MULTIPLIER;
}

// Item points are paid from the combo as it stood before this event; the step is added afterwards.
// At a combo of 100, a small item in Cancel mode pays 100 points and leaves 102. In Rank mode the
// small and big items pay no points here and only raise the combo. An unknown event adds nothing,
// yet still passes through the clamp and the mode rules below.
void applyScoreEvent (int slot, int event)
{
    if (!thingSlotInRange (slot))
        return;
    int rank = gGameMode == GAME_MODE_RANK;
    int step = 0;
    switch (event)
    {
    case PICKUP_SMALL_ITEM:
        if (rank)
            step = 4;
        else
        {
            addToScore (gCombo);
            step = gGameMode == GAME_MODE_CANCEL ? 2 : 6;
        }
        break;
    case PICKUP_BIG_ITEM:
        if (rank)
            step = 24;
        else
        {
            addToScore (gCombo);
            step = gGameMode == GAME_MODE_CANCEL ? 20 : gGameMode == GAME_MODE_DOOM ? 120 : 30;
        }
        break;
    case PICKUP_STAGE:
        startInterlude (slot);
        break;
    case PICKUP_SHIELD:
        // A pickup at a full stock of 6 pays points instead.
        if (gShieldStock < MAX_SHIELD_STOCK)
            gShieldStock++;
        else
            addToScore (FULL_STOCK_POINTS);
        break;
    case PICKUP_SCORE_ITEM:
        addToScore (gCombo);
        step = 1;
        break;
    default:
        break;
    }
    // Added in 64 bits: a Massacre combo can stand at INT_MAX before the clamp.
    int64_t combo = (int64_t) gCombo + step;
    gCombo = (int) (combo < 0 ? 0 : combo > MAX_COMBO ? MAX_COMBO : combo);
    if (rank)
    {
        // Exactly 2500 goes through the division and also yields 2.0, so the two branches agree at
        // the border.
        if (gCombo > RANK_MAX_COMBO)
        {
            gCombo = RANK_MAX_COMBO;
            gRankMultiplier = RANK_MAX_MULTIPLIER;
        }
        else
            setRankMultiplierFromCombo ();
    }
    // Checked after the clamp on every event, so a shield can also follow one that added no step.
    if (gGameMode == GAME_MODE_DOOM)
        grantDoomShield ();
}

void turnThingIntoItem (int slot, int kind)
{
    if (!thingSlotInRange (slot))
        return;
    if (gGameMode == GAME_MODE_MASSACRE)
    {
        destroyThing (slot);
        return;
    }
    // A kind within the table is looked up; a value outside it is taken as the type number itself.
    int type = kind >= 0 && kind < ITEM_KINDS ? gItemTypes[kind] : kind;
    // A type the tables do not hold leaves the thing as it is.
    if (type < 1 || type >= MAX_TDEFS)
        return;
    Thing &thing = gThings[slot];
    // Already this item: returning here keeps its act and motion from starting over.
    if (thing.type == type)
        return;
    if (thing.terrainExplosion == -1)
    {
        destroyThing (slot);
        return;
    }
    const int32_t *words = gPlayDefs[PLAY_DEF_ITEMS].words;
    setThingType (thing, type);
    // Started before the fields below are written, so their values stand whatever the act sets.
    startAct (slot, gTdefs[type].defaultAct);
    thing.z = 0.0f;
    thing.dx = 0.0f;
    thing.dz = 0.0f;
    thing.ddx = 0.0f;
    thing.angle = 0.0f;
    thing.spin = 0.0f;
    thing.dy = -1.0f;
    thing.hitPoints = ITEM_HIT_POINTS;
    // A held act (666) becomes 670 and so ends: kept, items rely on it.
    thing.actLength = wrapAdd (thing.actLength, ITEM_ACT_EXTRA_TICKS);
    thing.terrainExplosion = 0;
    thing.shadowLayer = -1;
    // The table words are whole numbers: hundredths for the gravity, tenths for the top speed. A
    // gravity word of 5 gives 0.05 and a speed word of 30 gives 3.0.
    thing.ddy = (float) (words[ITEM_GRAVITY_WORD] * 0.01);
    thing.maxSpeed = (float) (words[ITEM_MAX_SPEED_WORD] * 0.1);
    thing.fireDelay = NEVER;
    thing.moveTimeLimit = NEVER;
    thing.lifetime = NEVER;
    thing.rotatedVelocity = 1;
    thing.proximityMove = words[ITEM_ATTRACT_MOVE_WORD];
    // Held in 64 bits so that doubling cannot overflow before the clamp. A word of 40 becomes 80
    // in Doom and 20 in Rank.
    int64_t box = words[ITEM_ATTRACT_BOX_WORD];
    if (gGameMode == GAME_MODE_DOOM)
        box *= 2;
    else if (gGameMode == GAME_MODE_RANK)
        box /= 2;
    thing.proximityRange = clampToInt (box);
    thing.parent = -1;
    thing.chainEnd = -1;
    thing.chainEnd2 = -1;
    // Its circle records are let go with the slots, or they stay taken all stage.
    releaseThingCircles (slot);
}

void reflectBullet (int slot)
{
    // A shot type the tables do not hold leaves the bullet as it is.
    if (!thingSlotInRange (slot) || gPlayerShotType < 0 || gPlayerShotType >= MAX_TDEFS)
        return;
    Thing &thing = gThings[slot];
    thing.z = 0.0f;
    setThingType (thing, gPlayerShotType);
    // Must be read before detachThing below, which sets chainEnd to -1 and would make every bullet
    // look unchained.
    if (thing.chainEnd == -1)
    {
        // A higher skill shortens the reflected flight: 108 at skill 1, 68 at skill 3. Motion
        // turns back half as fast again, so a dx of 2 becomes -3.
        thing.lifetime = 128 - 20 * gSkill;
        thing.dx *= -1.5;
        thing.dy *= -1.5;
        thing.ddx *= -1.5;
        thing.ddy *= -1.5;
        if (thing.rotatedVelocity == 0)
        {
            thing.angle = -thing.angle;
            thing.spin = -thing.spin;
        }
    }
    else
    {
        // A chain member goes at once, where it stands.
        thing.lifetime = 1;
        thing.dx = 0.0f;
        thing.dy = 0.0f;
        thing.ddx = 0.0f;
        thing.ddy = 0.0f;
    }
    detachThing (thing);
    startAct (slot, gTacts[gPlayerShotType].spawnAct);
}

// Stops the bullet where it is and gives it a fixed type and act. Unlike reflectBullet it sets no
// lifetime itself.
void neutralizeBullet (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    Thing &thing = gThings[slot];
    thing.z = 0.0f;
    thing.dx = 0.0f;
    thing.dy = 0.0f;
    thing.ddx = 0.0f;
    thing.ddy = 0.0f;
    thing.angle = 0.0f;
    thing.spin = 0.0f;
    setThingType (thing, NEUTRAL_BULLET_TYPE);
    detachThing (thing);
    startAct (slot, NEUTRAL_BULLET_ACT);
}

// The shooter's own bullets, each followed by the bullets it fired itself.
void applyCancelModeKill (int slot)
{
    if (!thingSlotInRange (slot) || gGameMode != GAME_MODE_CANCEL || gThings[slot].cycleShot == 0)
        return;
    int cancelled = 0;
    // Asks for the high-water mark on each pass, so slots taken into use during the conversions
    // are scanned too.
    for (int bullet = 0; bullet < highWater (); bullet++)
    {
        if (!cancellableBullet (bullet, slot))
            continue;
        turnThingIntoItem (bullet, ITEM_KIND_FIRST);
        cancelled++;
        // Matches on the slot number, which still identifies the converted bullet's own shots. It
        // goes one level deep: shots of these shots are not followed from here.
        for (int other = 0; other < highWater (); other++)
            if (other != slot && other != bullet && cancellableBullet (other, bullet))
            {
                turnThingIntoItem (other, ITEM_KIND_FIRST);
                cancelled++;
            }
    }
    // Decided only once the count is complete. Three own bullets, one of which fired two more,
    // count as 5.
    if (revengeRingFollows (slot, cancelled))
        fireRevengeRing (slot);
}

void spawnScoreTag (int slot, int points)
{
    if (!thingSlotInRange (slot) || points <= 0)
        return;
    // With no free slot the tag is simply left out; the score itself is not touched here.
    int tag = findFreeThingSlot ();
    if (tag < 0)
        return;
    const Thing &thing = gThings[slot];
    // For 1234 points the tag starts 4 x 4 = 16 left of the thing's centre.
    float x = thing.x + thing.halfWidth - SCORE_TAG_DIGIT_WIDTH * decimalDigits (points);
    float y = thing.y - SCORE_TAG_RISE;
    createThing (tag, x, y, 0.0f, 0.0f, SCORE_TAG_SPEED, 0.0f, -points, SCORE_TAG_TYPE, STATE_NORMAL,
                 gTdefs[SCORE_TAG_TYPE].defaultAct, 0);
    // The slot may still be free after createThing, and then no lifetime is written into it.
    if (gThings[tag].state == STATE_FREE)
        return;
    int shortTag = gGameMode == GAME_MODE_RANK || gGameMode == GAME_MODE_DOOM;
    gThings[tag].lifetime = shortTag ? SHORT_SCORE_TAG_STEPS : SCORE_TAG_STEPS;
}
