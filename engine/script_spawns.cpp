// Spawn rows of the level script: the position codes and their alternation,
// and the thing each copy becomes.
#include "engine/script_spawns.h"

#include <algorithm>
#include <cstdint>

#include "common/definitions.h"
#include "common/player.h"
#include "common/script.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/game_modes.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "engine/nesting_bound.h"
#include "engine/links.h"
#include "engine/moves.h"
#include "engine/thing_alloc.h"
#include "engine/thing_circles.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/random_table.h"
#include "services/saturate.h"

// Turns one row of the level script into things in the table. spawnScriptThing checks the row and
// its type, then has spawnCopy make each copy: resolve the position and angle codes, take a slot,
// create the thing, then set up its firing, move, lane, links and hit points in that order. Codes
// that cycle or alternate keep their place in gCycleVars, so successive copies and other rows
// using the same code continue one shared sequence. Random codes draw from the game's random
// cursors, so the order of evaluation decides which value gets which number.
constexpr int LAST_SPAWN_TYPE = 255;

// Elements of gCycleVars (zeroed at every stage start) that the codes step.
constexpr int CYCLE_X_888 = 1;         // also code 899
constexpr int CYCLE_X_889 = 2;
constexpr int CYCLE_X_891 = 3;
constexpr int CYCLE_X_893 = 4;
constexpr int CYCLE_X_892 = 6;
constexpr int CYCLE_X_898 = 7;
constexpr int CYCLE_X_701 = 8;
constexpr int CYCLE_X_702 = 9;
constexpr int CYCLE_X_890 = 11;
constexpr int CYCLE_X_895 = 12;
constexpr int CYCLE_Y_888 = 13;
constexpr int CYCLE_Y_889 = 14;
constexpr int CYCLE_Y_890 = 15;
constexpr int CYCLE_Y_891_SIDE = 16;
constexpr int CYCLE_Y_892 = 17;
constexpr int CYCLE_Y_893 = 18;
constexpr int CYCLE_ANGLE_888 = 19;
constexpr int CYCLE_ANGLE_889 = 20;
constexpr int CYCLE_X_900 = 45;
constexpr int CYCLE_X_901 = 46;
constexpr int CYCLE_X_903 = 47;
constexpr int CYCLE_Y_894 = 50;

// Position and angle codes.
constexpr int X_ON_PLAYER = 700;
constexpr int X_ON_PLAYER_SWAYING = 701;
constexpr int X_MIRRORING_PLAYER = 702;
constexpr int X_NEAR_PLAYER = 703;
constexpr int Y_ON_PLAYER = 700;
// This limit is compared with the raw script word, so code 700 (on the player) is below it and is
// not held in the view.
constexpr int Y_CODES_FROM = 888;      // y codes and positions from here on stay in the view
constexpr int Y_FROM_A_SIDE = 891;
constexpr int Z_ON_LAYER_0 = 999;
constexpr int ANGLE_ROTATING = 888;
constexpr int ANGLE_FLIPPING = 889;
constexpr int ANGLE_FLIPPED = 900;     // the renderer's horizontal flip
constexpr int X_AWAY_FROM_PLAYER = 898;
constexpr int AWAY_DISTANCE = 90;
constexpr int AWAY_TRIES = 11;         // the values the element steps through, 0 to 400

constexpr int FIRE_DELAY_LONG = 999;
constexpr int32_t FIRE_DELAY_LONG_TICKS = 64000;
constexpr int SPAWN_CYCLE_PAUSE_SHORT = 777;
constexpr int32_t SPAWN_CYCLE_PAUSE_SHORT_TICKS = 64;
constexpr int SKILL_FACTORS = 5;       // skills 0 to 4; higher skills keep the values
constexpr int32_t FIRE_DELAY_FACTORS[SKILL_FACTORS] = { 6, 5, 4, 3, 2 };
constexpr int32_t CYCLE_PAUSE_FACTORS[SKILL_FACTORS] = { 10, 8, 6, 4, 2 };

// Lane alignment: some types move from the script's lane positions to their
// own (x compared exactly), rows applied in this order.
struct LaneShift
{
    int from;
    int to;
};

// The counts say how much of the fixed arrays is filled. The unused entries are zero and must not
// be read, since a zero would match type 0 or lane 0. A new row may hold at most 10 types and 4
// shifts.
struct LaneRow
{
    int typeCount;
    int types[10];
    int shiftCount;
    LaneShift shifts[4];
};

constexpr LaneRow LANE_ROWS[] = {
    { 10, { 14, 52, 67, 76, 147, 148, 168, 170, 190, 196 }, 4, { { 0, 30 }, { 100, 115 }, { 200, 185 }, { 300, 270 } } },
    { 1, { 41 }, 4, { { 0, 41 }, { 100, 128 }, { 200, 202 }, { 300, 289 } } },
    { 1, { 46 }, 4, { { 0, 64 }, { 100, 144 }, { 200, 204 }, { 300, 284 } } },
    { 1, { 53 }, 2, { { 10, 40 }, { 210, 180 } } },
    { 2, { 52, 114 }, 2, { { 0, 25 }, { 260, 235 } } },
    { 1, { 168 }, 3, { { 0, 20 }, { 260, 240 }, { 280, 260 } } },
    { 1, { 171 }, 3, { { 0, 15 }, { 250, 235 }, { 280, 265 } } },
};

namespace {

// Returns the element and moves it on by `step`; past `limit` (above it for
// a positive step, below it for a negative one) it restarts at `restart`.
int32_t stepCycle (int element, int32_t step, int32_t limit, int32_t restart)
{
    int32_t value = gCycleVars[element];
    // The sum is made unsigned because signed overflow is undefined in C++. The limit itself is
    // still a legal value: with step 50 and limit 400 the element reaches 400 and only then
    // restarts.
    int32_t next = (int32_t) ((uint32_t) value + (uint32_t) step);
    if ((step > 0 && next > limit) || (step < 0 && next < limit))
        next = restart;
    gCycleVars[element] = next;
    return value;
}

// 0 on the first use, then 1, 0, 1, ...
int alternate (int element)
{
    // Any nonzero element counts as 1, and the state returned is the one before the flip.
    int value = gCycleVars[element] != 0;
    gCycleVars[element] = !value;
    return value;
}

// Steps the element until its value lies 90 or more from the player. The
// try limit guards against a player position no value can satisfy (NaN).
int32_t awayFromPlayer ()
{
    int32_t value = 0;
    for (int tries = 0; tries < AWAY_TRIES; tries++)
    {
        // Each try moves the shared element on, so the search resumes where the last one ended.
        // With the player at 200, values from 111 to 289 are refused: an element at 120 passes
        // over 120 to 280, returns 320 and is left at 360.
        value = stepCycle (CYCLE_X_898, 40, 400, 0);
        if (value <= gPlayerX - AWAY_DISTANCE || value >= gPlayerX + AWAY_DISTANCE)
            break;
    }
    return value;
}

int64_t swayed (int64_t x, int element)
{
    // The first use after a stage start goes 16 to the left, the next 16 to the right.
    return x + (alternate (element) ? 16 : -16);
}

// The x codes; any other value is a position.
int64_t spawnX (int32_t code, int halfWidth)
{
    // Codes that step or alternate change gCycleVars on evaluation, so call this once per copy.
    switch (code)
    {
    case X_ON_PLAYER:
        // Subtracting the half width centres the thing on a point 12 right of gPlayerX: with the
        // player at 200 and a half width of 20, x is 192 and the centre 212.
        return saturateToInt (gPlayerX + 12 - halfWidth);
    case X_ON_PLAYER_SWAYING:
        return swayed (saturateToInt (gPlayerX + 12 - halfWidth), CYCLE_X_701);
    case X_MIRRORING_PLAYER:
        // The player's x is reflected and the half width plays no part: a player at 100 gives 288,
        // swayed to 272 on the first use and 304 on the second.
        return swayed (saturateToInt (388 - gPlayerX), CYCLE_X_702);
    case X_NEAR_PLAYER:
        return saturateToInt (gPlayerX + 6 - halfWidth);
    case 888:
        return stepCycle (CYCLE_X_888, 50, 400, 0);
    case 889:
        // The element starts at 0, which is also the limit, so the first thing appears at 0 and
        // the next ones at 350, 300 and so on down to 0.
        return stepCycle (CYCLE_X_889, -50, 0, 350);
    case 890:
        return alternate (CYCLE_X_890) ? 320 : 80;
    case 891:
        return stepCycle (CYCLE_X_891, 25, 200, 0) + 100;
    case 892:
        // The restart differs from the starting zero, so 0 and 40 occur once per stage; after that
        // the positions run from 80 to 200.
        return stepCycle (CYCLE_X_892, 40, 200, 80);
    case 893:
        return stepCycle (CYCLE_X_893, 40, 120, 0) + 200;
    case 895:
        return alternate (CYCLE_X_895) ? 320 : 80;
    case X_AWAY_FROM_PLAYER:
        return awayFromPlayer ();
    case 899:
        // This shares its element with code 888, so mixing the two interleaves them: 888 gives 0,
        // then 899 gives 50, then 888 gives 120.
        return stepCycle (CYCLE_X_888, 70, 400, 0);
    case 900:
        // The first pass runs 0, 30, 60 up to 300; later passes start at 100 and end at 280,
        // because 310 is past the limit.
        return stepCycle (CYCLE_X_900, 30, 300, 100);
    case 901:
        return stepCycle (CYCLE_X_901, -30, 100, 300);
    case 902:
        return takeRandomC () % 200 + 100;
    case 903:
        // The limit of 199 keeps 200 out, so the positions are 90, 140, 190 and 240.
        return stepCycle (CYCLE_X_903, 50, 199, 0) + 90;
    case 904:
        // The remainder is taken before the halving, as both operators bind equally from left to
        // right.
        return takeRandomC () % 120 / 2;
    case 905:
        return takeRandomC () % 400;
    case 906:
        return takeRandomC () % 300 + 50;
    default:
        return code;
    }
}

// The y codes, any other value being a position; code 891 may also set x:
// the thing then enters from a side.
int64_t spawnY (int32_t code, const Act &act, int64_t *x)
{
    int64_t width = 2 * (int64_t) act.halfWidth;
    int64_t height = 2 * (int64_t) act.halfHeight;
    switch (code)
    {
    case Y_ON_PLAYER:
        return saturateToInt (gPlayerY + 16 - act.halfHeight);
    case 888:
        return stepCycle (CYCLE_Y_888, 50, 300, 0);
    case 889:
        return stepCycle (CYCLE_Y_889, 25, 150, 0);
    case 890:
        return stepCycle (CYCLE_Y_890, 25, 150, 0) + 150;
    case Y_FROM_A_SIDE:
        // On five frames out of six the thing starts one full height above the view with its x
        // unchanged. On the sixth, x is replaced: first left of the view, next time right of it.
        if (gFrameCounter % 6 != 0)
            return -height;
        *x = alternate (CYCLE_Y_891_SIDE) ? 400 + width : -width;
        return 13;
    case 892:
        return stepCycle (CYCLE_Y_892, 10, 80, 0);
    case 893:
        return stepCycle (CYCLE_Y_893, 10, 100, 0);
    case 894:
        return stepCycle (CYCLE_Y_894, 50, 120, 0);
    case 902:
        return takeRandomC () % 120;
    case 904:
        return takeRandomC () % 100;
    default:
        return code;
    }
}

// The z codes (random ones from cursor A); any other value is a depth.
int64_t spawnZ (int32_t code)
{
    switch (code)
    {
    case 888:
        return takeRandomA () % 64 - 32;
    case 889:
        return -(takeRandomA () % 96) - 64;
    case 890:
        return takeRandomA () % 96 + 64;
    case 891:
        return -(takeRandomA () % 120) - 128;
    case 892:
        return takeRandomA () % 16 + 48;
    case Z_ON_LAYER_0:
        return (int64_t) gTileLayers[0].depth + 1;
    default:
        return code;
    }
}

float spawnAngle (int32_t code)
{
    // The angles run 0, 16, 32 up to and including 256, then start again at 0.
    if (code == ANGLE_ROTATING)
        return (float) stepCycle (CYCLE_ANGLE_888, 16, 256, 0);
    if (code == ANGLE_FLIPPING)
        return alternate (CYCLE_ANGLE_889) ? ANGLE_FLIPPED : 0.0f;
    return (float) code;
}

// Multiplies through unsigned so that an extreme script value wraps instead of being undefined
// signed overflow.
int32_t wrapMultiply (int32_t value, int32_t factor)
{
    return (int32_t) ((uint32_t) value * (uint32_t) factor);
}

// Ordinary (not boss-grade) things fire more slowly at the lower skills.
int32_t scaledBySkill (int32_t value, const int32_t *factors, const Tdef &tdef)
{
    // A skill outside the table returns the value unscaled, which also guards the index below. A
    // value of 10 becomes 60 at skill 0, 20 at skill 4 and stays 10 from skill 5 on.
    if (tdef.bossClass != 0 || gSkill < 0 || gSkill >= SKILL_FACTORS)
        return value;
    return wrapMultiply (value, factors[gSkill]);
}

void setUpFiring (Thing &thing, const int32_t *word, const Tdef &tdef)
{
    // Needs thing.cycleShot already set from the row. Without a cycle shot the timer, delay and
    // shot keep what createThing gave them, but the pause below is set either way.
    if (thing.cycleShot != 0)
    {
        thing.fireTimer = 0;
        // The code is replaced before scaling, so 999 at skill 0 becomes 64000 x 6 = 384000 ticks
        // for an ordinary thing.
        int32_t delay = word[SCRIPT_FIRE_DELAY] == FIRE_DELAY_LONG ? FIRE_DELAY_LONG_TICKS : word[SCRIPT_FIRE_DELAY];
        thing.fireDelay = scaledBySkill (delay, FIRE_DELAY_FACTORS, tdef);
        thing.repeatCount = 0;
        thing.shot = thing.cycleShot;
    }
    int32_t pause = word[SCRIPT_CYCLE_PAUSE] == SPAWN_CYCLE_PAUSE_SHORT ? SPAWN_CYCLE_PAUSE_SHORT_TICKS : word[SCRIPT_CYCLE_PAUSE];
    thing.cyclePause = scaledBySkill (pause, CYCLE_PAUSE_FACTORS, tdef);
}

void alignToLane (Thing &thing, int type)
{
    for (const LaneRow &row : LANE_ROWS)
    {
        int listed = 0;
        for (int i = 0; i < row.typeCount; i++)
            listed |= row.types[i] == type;
        if (!listed)
            continue;
        // At most one shift per row applies, but a later row listing the same type sees the moved
        // x. Type 168 at 0 goes to 30 in the first row, and its own row then no longer matches.
        for (int i = 0; i < row.shiftCount; i++)
            if (thing.x == row.shifts[i].from)
            {
                thing.x = row.shifts[i].to;
                break;
            }
    }
}

void spawnLinksOf (int slot, const int32_t *word, const Tdef &tdef)
{
    Thing &thing = gThings[slot];
    thing.birthLink = tdef.birthLink;
    // A link in the row replaces the type's own birth link; the two are never both spawned.
    if (word[SCRIPT_LINK] > 0)
    {
        thing.birthLink = word[SCRIPT_LINK];
        spawnLinks (slot, word[SCRIPT_LINK]);
    }
    else if (tdef.birthLink != 0)
        spawnLinks (slot, tdef.birthLink);
    thing.damageLink = tdef.damageLink;
}

// At most one factor applies, by mode and boss class: 120 becomes 110 for an ordinary thing
// outside the original mode, a boss's 90 becomes 150 in Massacre, and a parentless boss's 80
// becomes 90 in the original mode. The maximum is stored again afterwards so that it matches the
// scaled value.
void scaleHitPointsByMode (Thing &thing, const Tdef &tdef)
{
    int withoutParent = thing.parent == -1;
    if (gGameMode != GAME_MODE_ORIGINAL && tdef.bossClass == 0 && withoutParent)
        thing.hitPoints = thing.hitPoints * 11.0f / 12.0f;
    if (gGameMode == GAME_MODE_MASSACRE && tdef.bossClass != 0)
        thing.hitPoints = thing.hitPoints * 5.0f / 3.0f;
    if (gGameMode == GAME_MODE_ORIGINAL && tdef.bossClass != 0 && withoutParent)
        thing.hitPoints = thing.hitPoints * 1.125;
    thing.maxHitPoints = thing.hitPoints;
}

// One copy; returns its slot, or -1 when the allocator had none.
int spawnCopy (const ScriptEntry &entry, int type, int spawnAct, int64_t copy)
{
    const int32_t *word = entry.args;
    const Tdef &tdef = gTdefs[type];
    const Act &act = gActs[spawnAct];
    // The raw z word is tested, not the resolved depth, so a thing placed by a z code is not
    // counted even if it lands at depth 0.
    if (tdef.notCounted == 0 && tdef.hittable == 1 && word[SCRIPT_Z] == 0)
        gEnemiesSpawned = clampToInt ((int64_t) gEnemiesSpawned + 1);
    // x must be resolved before y, because y code 891 may overwrite it. All codes are resolved
    // before a slot is sought, so the cycles and random cursors advance even when none is found.
    int64_t z = spawnZ (word[SCRIPT_Z]);
    int64_t x = spawnX (word[SCRIPT_X], act.halfWidth);
    int64_t y = spawnY (word[SCRIPT_Y], act, &x);
    // Holds the bottom edge at 300: a half height of 20 limits y to 260. The per-copy step is
    // added later and is not limited.
    if (word[SCRIPT_Y] >= Y_CODES_FROM && y + 2 * (int64_t) act.halfHeight > 300)
        y = 300 - 2 * (int64_t) act.halfHeight;
    float angle = spawnAngle (word[SCRIPT_ANGLE]);

    int slot = allocThing ();
    if (slot < 0)
        return -1;
    // Codes are resolved anew for each copy and the step is added on top: x code 888 from a fresh
    // element with a step of 10 gives 0, 60 and 120. The speed words are in tenths, so 25 means
    // 2.5.
    createThing (slot, (float) (x + copy * word[SCRIPT_STEP_X]), (float) (y + copy * word[SCRIPT_STEP_Y]),
                 (float) (z + copy * word[SCRIPT_STEP_Z]), word[SCRIPT_DX] * 0.1, word[SCRIPT_DY] * 0.1,
                 word[SCRIPT_DZ] * 0.1, word[SCRIPT_CREATION_PARAM], type, STATE_NORMAL, spawnAct,
                 word[SCRIPT_HIT_POINTS]);
    Thing &thing = gThings[slot];
    thing.deathEvent = word[SCRIPT_DEATH_EVENT];
    thing.ddx = word[SCRIPT_DDX] * 0.001;
    thing.ddy = word[SCRIPT_DDY] * 0.001;
    thing.angle = angle;
    thing.spin = word[SCRIPT_SPIN] * 0.1;
    int32_t cycleShot = word[SCRIPT_CYCLE_SHOT];
    // A negative shot word is mapped above 1000, so -5 becomes 1005. Unsigned arithmetic keeps the
    // lowest 32-bit value defined.
    thing.cycleShot = cycleShot < 0 ? (int32_t) (1000u - (uint32_t) cycleShot) : cycleShot;
    thing.rotatedVelocity = word[SCRIPT_ROTATED_VELOCITY];
    thing.proximityMove = word[SCRIPT_PROXIMITY_MOVE];
    thing.proximityRange = word[SCRIPT_PROXIMITY_RANGE];

    // The reduction comes off before the mode factor: 130 less 10 is 120, which an ordinary
    // parentless thing outside the original mode then takes to 110.
    if (tdef.hpReduction != 0)
        thing.hitPoints -= tdef.hpReduction;
    thing.maxHitPoints = thing.hitPoints;
    if (word[SCRIPT_GROUP] > 0)
        thing.group = word[SCRIPT_GROUP];
    if (word[SCRIPT_ACT] > 0)
        startAct (slot, word[SCRIPT_ACT]);
    setUpFiring (thing, word, tdef);
    if (word[SCRIPT_MOVE] != 0)
        startMove (slot, word[SCRIPT_MOVE]);
    alignToLane (thing, type);
    spawnLinksOf (slot, word, tdef);
    scaleHitPointsByMode (thing, tdef);
    return slot;
}

}

int spawnScriptThing (int row)
{
    if (row < 0 || row >= MAX_SCRIPT_ROWS)
        return 0;
    const ScriptEntry &entry = gScriptEntries[row];
    int type = entry.args[SCRIPT_THING_TYPE];
    int32_t lastCopy = entry.args[SCRIPT_COUNT];
    // The count word holds the extra copies, so 0 still spawns one thing and only a negative count
    // is refused.
    if (type < 1 || type > LAST_SPAWN_TYPE || lastCopy < 0)
        return 0;
    int spawnAct = gTacts[type].spawnAct;
    if (!actInRange (spawnAct))
        return 0;
    // Entered only after the checks, so their early returns owe no leave. Any return added between
    // here and leaveEngineNesting must leave first.
    if (!enterEngineNesting ())
        return 0;
    int lastSlot = 0;
    // Copies past a full table's worth would only evict one another.
    int64_t copies = std::min<int64_t> ((int64_t) lastCopy + 1, MAX_THINGS);
    for (int64_t copy = 0; copy < copies; copy++)
    {
        int slot = spawnCopy (entry, type, spawnAct, copy);
        // A failed copy gives -1 and keeps the slot of an earlier one; slot 0 is not recorded
        // because 0 tells the caller that nothing was spawned.
        if (slot > 0)
            lastSlot = slot;
    }
    leaveEngineNesting ();
    return lastSlot;
}
