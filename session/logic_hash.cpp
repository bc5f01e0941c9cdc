/*
 * Condenses the state that logic steps write into nine 32-bit parts, and writes, reads and
 * compares those parts as trace lines. hashLogicParts runs one function per part, each from the
 * same seed, so a difference in one part leaves the other eight values alone. Within a part the
 * running hash is handed from value to value through hashInt, hashFloat and hashWord, so two runs
 * compare only if both took the values in the same order. The functions defined here read the
 * game's globals and write none of them, and they expect a moment between steps, when no table is
 * half updated.
 */
#include "session/logic_hash.h"

#include <bit>
#include <cstddef>

#include "common/definitions.h"
#include "common/delayed_events.h"
#include "common/player.h"
#include "common/random_table.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/script.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/things.h"
#include "common/tiles.h"
#include "common/timing.h"
#include "engine/thing_hash.h"
#include "services/presenter.h"

// A field added to one of these records must be added to its hash below.
static_assert (sizeof (TileLayerEffect) == 9 * sizeof (int32_t));
// A size check notices a field added or removed, but not an int32_t turned into a float. For
// records hashed through a braced int32_t list the list itself stops that, since narrowing a float
// inside braces does not compile.
static_assert (sizeof (DelayedEvent) == 6 * sizeof (int32_t));
static_assert (sizeof (TileDef) == 8 * sizeof (int32_t));
static_assert (sizeof (WeaponSlot) == 6 * sizeof (int32_t));
static_assert (sizeof (BlastRing) == 3 * sizeof (int32_t));
static_assert (sizeof (ShotDef) == 32 * sizeof (int32_t));
static_assert (sizeof (ExpDef) == 32 * sizeof (int32_t));

namespace {

// Parameters a noise effect counts per drawn frame.
constexpr int NOISE_FRAME_PARAM_A = 2;
constexpr int NOISE_FRAME_PARAM_B = 3;

// The cast keeps the bit pattern, so negative values stay distinct: -1 goes in as 0xffffffff.
uint64_t hashInt (uint64_t hash, int32_t value)
{
    return hashWord (hash, (uint32_t) value);
}

// Hashes the exact bits, with no tolerance: 1.0f goes in as 0x3f800000, and a difference in the
// last bit counts. 0.0f and -0.0f compare equal but hash as different words.
uint64_t hashFloat (uint64_t hash, float value)
{
    return hashWord (hash, std::bit_cast<uint32_t> (value));
}

// The length is not mixed in. It is fixed by the array type, so a given call site feeds the same
// number of words each time.
template <size_t N>
uint64_t hashInts (uint64_t hash, const int32_t (&words)[N])
{
    for (int32_t word : words)
        hash = hashInt (hash, word);
    return hash;
}

uint64_t hashEffect (uint64_t hash, const TileLayerEffect &effect)
{
    for (int param = 0; param < LAYER_EFFECT_PARAMS; param++)
    {
        // Parameters 2 and 3 are skipped for noise effects alone; in another effect type the same
        // slots are ordinary state and count.
        const bool drawnCount = effect.type == LAYER_EFFECT_NOISE
                                && (param == NOISE_FRAME_PARAM_A || param == NOISE_FRAME_PARAM_B);
        // A skipped counter goes in as 0 rather than being dropped, so an effect yields the same
        // number of words whatever its type.
        hash = hashInt (hash, drawnCount ? 0 : effect.param[param]);
    }
    return hashInt (hash, effect.type);
}

// The size checks above cover the effect record but not TileLayer, so a field added to the layer
// has to be added here by hand.
uint64_t hashLayer (uint64_t hash, const TileLayer &layer)
{
    const int32_t words[] = { layer.depth,     layer.active,   layer.depthFar, layer.tileSize,
                              layer.shadowMode, layer.columns,  layer.visibleRows, layer.rows,
                              layer.wrapWidth, layer.currentRow, layer.bufferRows };
    hash = hashInts (hash, words);
    const float floats[] = { layer.ySpeed, layer.yPos, layer.xPos, layer.xSpeed };
    for (float value : floats)
        hash = hashFloat (hash, value);
    for (const TileLayerEffect &effect : layer.effect)
        hash = hashEffect (hash, effect);
    // The buffers by content, so that where they were allocated does not count.
    const long long rows = layer.bufferRows > 0 ? layer.bufferRows : 0;
    // The extent must match what readMapLayerStream allocated: bufferRows, not rows, times
    // columns. Code that changes either number without a new buffer would make this loop read past
    // the end. Negative counts become 0, and the product is taken in 64 bits, as 6,000,000 rows of
    // 400 columns would already overflow an int.
    const long long cells = layer.columns > 0 ? rows * layer.columns : 0;
    // Whether a buffer exists is hashed first, so a layer without one differs from a layer whose
    // buffer has no rows to add.
    hash = hashInt (hash, layer.triggers != nullptr);
    if (layer.triggers)
        for (long long row = 0; row < rows; row++)
            hash = hashWord (hash, layer.triggers[row]);
    hash = hashInt (hash, layer.tiles != nullptr);
    if (layer.tiles)
        for (long long cell = 0; cell < cells; cell++)
            hash = hashWord (hash, layer.tiles[cell]);
    return hash;
}

uint64_t hashLayers (uint64_t hash)
{
    for (const TileLayer &layer : gTileLayers)
        hash = hashLayer (hash, layer);
    // Entries past the count are left from earlier steps.
    const int orderCount = gLayerOrderCount >= 0 && gLayerOrderCount <= MAX_TILE_LAYERS ? gLayerOrderCount : 0;
    // The raw count is hashed even when it lies outside 0 to MAX_TILE_LAYERS. In that case no
    // entries are read, but the odd count itself still shows up as a difference.
    hash = hashInt (hash, gLayerOrderCount);
    for (int entry = 0; entry < orderCount; entry++)
    {
        hash = hashInt (hash, gLayerOrder[entry].depth);
        hash = hashInt (hash, gLayerOrder[entry].layer);
    }
    return hash;
}

// Takes the whole array without asking whether a slot is pending, so values left behind in a slot
// count as well. Two runs must agree on those too.
uint64_t hashEvents (uint64_t hash)
{
    for (const DelayedEvent &event : gDelayedEvents)
    {
        const int32_t words[] = { event.delay, event.row, event.x, event.y, event.z, event.owner };
        hash = hashInts (hash, words);
    }
    return hash;
}

uint64_t hashScript (uint64_t hash)
{
    for (const ScriptEntry &entry : gScriptEntries)
    {
        hash = hashInt (hash, entry.command);
        for (int32_t arg : entry.args)
            hash = hashInt (hash, arg);
        hash = hashInt (hash, entry.next);
    }
    return hash;
}

uint64_t hashTileDefs (uint64_t hash)
{
    for (const TileDef &tile : gTileDefs)
    {
        const int32_t words[] = { tile.image,   tile.next,         tile.delay,       tile.currentImage,
                                  tile.counter, tile.currentDelay, tile.currentNext, tile.mode };
        hash = hashInts (hash, words);
    }
    // The cycle variables belong to this part because LOGIC_PART_TILES covers them; they are not
    // repeated in LOGIC_GLOBALS.
    return hashInts (hash, gCycleVars);
}

// Starts past the ship's own circles, which drawing writes; including them would make the hash
// depend on how many frames were drawn.
uint64_t hashCircles (uint64_t hash)
{
    for (int circle = PLAYER_CIRCLES; circle < MAX_CIRCLES; circle++)
        hash = hashCircle (hash, gCircles[circle]);
    return hash;
}

// One global or global array a logic step writes, by its 32-bit words.
struct LogicGlobal
{
    // Exactly one of the three pointers is set, and it tells hashGlobals the type of the entry.
    // The record keeps an address, not a value, so the table is built once and still yields the
    // current contents at each hash.
    const int32_t *ints;
    const uint32_t *words;
    const float *floats;
    int count;
};

// The argument must itself be an int32_t object, because its address is kept. A bool or a short
// would bind to a converted temporary, and the stored pointer would outlive it.
constexpr LogicGlobal global (const int32_t &value)
{
    return { &value, nullptr, nullptr, 1 };
}

constexpr LogicGlobal global (const uint32_t &value)
{
    return { nullptr, &value, nullptr, 1 };
}

constexpr LogicGlobal global (const float &value)
{
    return { nullptr, nullptr, &value, 1 };
}

// The array length is deduced from the type, so resizing a global array changes its count here
// without an edit. The array's own declaration must therefore be visible; a bare pointer does not
// match.
template <int N>
constexpr LogicGlobal global (const int32_t (&values)[N])
{
    return { values, nullptr, nullptr, N };
}

template <int N>
constexpr LogicGlobal global (const float (&values)[N])
{
    return { nullptr, nullptr, values, N };
}

// ==== The logic globals ====
// Every stage, run, ship, score and mode global a logic step writes, hashed in
// this order. A new one joins this list (a whole array as one entry); what only
// drawing, the clock or the timer rate writes stays out (see logic_hash.h).
const LogicGlobal LOGIC_GLOBALS[] = {
    // The stage. gTransitionBlink is left out: only the overlay reads it, and
    // it runs on from the game before, since no stage start resets it; and
    // gShakeOffset, the frame's drawn offset, twice as large in the modes that
    // double the frame (the draw behind it is cursor A's, which is hashed).
    global (gTransition), global (gTransitionType), global (gInterlude), global (gSpawnPaused),
    global (gLevelId), global (gFinalEndState), global (gSpawnCounter), global (gLayerBlend),
    global (gLatchedPlayerX), global (gLatchedPlayerY),
    global (gTileSwapFrom), global (gTileSwapTo), global (gBossRushStart), global (gEarlyLevel),
    global (gEnemiesSpawned), global (gEnemiesDestroyed), global (gLevelMusicType),
    global (gFrameCounter), global (gFrameParity), global (gFrameOffThird), global (gScrollSpeed),
    global (gScrollTarget), global (gScrollRate), global (gShake), global (gFps),
    // The run.
    global (gCourse), global (gLevelState), global (gDemoPlayback), global (gStageIndex),
    global (gSingleLevelRun), global (gBossRush), global (gStageLevels), global (gLives),
    global (gContinues), global (gSkill), global (gGameMode), global (gShipSpeed), global (gExplosionExtra),
    // The ship.
    global (gPlayerX), global (gPlayerY), global (gPlayerZ), global (gPlayerState), global (gPlayerAct),
    global (gPlayerPicture), global (gPlayerCircles), global (gPlayerDepthSpeed), global (gPlayerDepthTarget),
    global (gPlayerDepthRate), global (gShipSpeedStraight), global (gShipSpeedDiagonal),
    global (gShipSpeedNormal), global (gShipSpeedBoost), global (gPlayerBlink), global (gOverdriveTimer),
    global (gArmourHitTimer), global (gHitboxColourCycle), global (gPlayerShadowLayer), global (gPlayerArmour),
    global (gBankCounter), global (gCameraX),
    // The ship's fire and weapons.
    global (gMainShotCooldown), global (gMainShotCount), global (gMainShotBurst), global (gFireHoldCount),
    global (gFireCountdown), global (gAutofireLatch), global (gWeaponDelay), global (gShieldLatch),
    global (gRankShieldCombo), global (gBoostActive), global (gPlayerNextAct), global (gPlayerActTimer),
    global (gPlayerActLength), global (gPlayerFrameOffset), global (gWeaponIndex), global (gWeaponSetA), global (gWeaponSetB),
    global (gMainShotTypeA), global (gMainShotTypeB), global (gFanShotType), global (gPlayerShotType),
    global (gItemTypes), global (gPlayerIdleAct), global (gPlayerBankLeftAct), global (gPlayerBankRightAct),
    global (gPlayerUnbankLeftAct), global (gPlayerUnbankRightAct), global (gMainShotDamageA),
    global (gMainShotDamageB), global (gMainShotInterval), global (gFanShotDamage), global (gReflectShotDamage),
    // The score and the modes.
    global (gScore), global (gBestScore), global (gExtendsGiven), global (gCombo), global (gShieldStock),
    global (gPerfectBroken), global (gChainTimer), global (gHoldFire), global (gGrazeGauge),
    global (gGrazeGaugeMax), global (gGrazeCount), global (gRankMultiplier),
    // The random cursors the logic draws from.
    global (gRandCursorA), global (gRandCursorC),
};

uint64_t hashGlobals (uint64_t hash)
{
    for (const LogicGlobal &entry : LOGIC_GLOBALS)
        for (int n = 0; n < entry.count; n++)
        {
            // ints and words are tested in turn and floats is what remains, so a fourth kind of
            // global needs its own pointer and its own branch before the last one.
            if (entry.ints)
                hash = hashInt (hash, entry.ints[n]);
            else if (entry.words)
                hash = hashWord (hash, entry.words[n]);
            else
                hash = hashFloat (hash, entry.floats[n]);
        }
    return hash;
}

uint64_t hashPlayerRecords (uint64_t hash)
{
    for (const WeaponSlot &slot : gWeaponSlots)
    {
        // The six words of a slot are split by type: four integers go through the list, and the
        // two floats follow by their bits so that no fraction is lost.
        const int32_t slotWords[] = { slot.shotType, slot.cooldown, slot.interval, slot.swingDirection };
        hash = hashInts (hash, slotWords);
        hash = hashFloat (hash, slot.swingAngle);
        hash = hashFloat (hash, slot.damage);
    }
    for (const BlastRing &ring : gBlastRings)
    {
        hash = hashInt (hash, ring.state);
        hash = hashFloat (hash, ring.growth);
        hash = hashFloat (hash, ring.radius);
    }
    return hash;
}

// The shot and explosion tables, which firing and terrain codes rewrite
// during a stage (a base angle's record changes, an explosion's depth).
uint64_t hashRewrittenTables (uint64_t hash)
{
    for (const ShotDef &shot : gShotDefs)
    {
        // These 32 fields match the 32 words asserted for ShotDef. The whole table is hashed, so a
        // rewritten record counts even if it is never fired again.
        const int32_t words[] = { shot.thingType,   shot.fireDelay,    shot.nextShot,     shot.anchorX,
                                  shot.anchorY,     shot.tempoCode,    shot.accelX,       shot.accelY,
                                  shot.triggerGroup, shot.speedCode,   shot.fireCondition, shot.offsetX,
                                  shot.offsetY,     shot.aimMode,      shot.baseAngle,    shot.circleCode,
                                  shot.repeatCount, shot.speedStep,    shot.angleStep,    shot.count,
                                  shot.spriteAngle, shot.offsetTurn,   shot.spin,         shot.actOverride,
                                  shot.soundCode,   shot.moveCode,     shot.lifetimeCode, shot.chainShot,
                                  shot.angleDrift,  shot.speedDrift,   shot.shrapCode,    shot.formation };
        hash = hashInts (hash, words);
    }
    for (const ExpDef &exp : gExpDefs)
    {
        const int32_t words[] = { exp.offsetX,      exp.offsetY,       exp.offsetZ,      exp.areaWidth,
                                  exp.areaHeight,   exp.areaDepth,     exp.dx,           exp.dy,
                                  exp.dz,           exp.dxSpread,      exp.dySpread,     exp.dzSpread,
                                  exp.angle,        exp.spin,          exp.spinSpread,   exp.thingType,
                                  exp.count,        exp.delay,         exp.thinOrJitter, exp.velocityMode,
                                  exp.attach,       exp.next,          exp.shrapnel,     exp.alternative,
                                  exp.detailScaled, exp.act,           exp.move,         exp.circleOrShake,
                                  exp.rotationStep, exp.gravity,       exp.hpOrSound,    exp.lifetimeOrGroup };
        hash = hashInts (hash, words);
    }
    return hash;
}

}

// The order must follow LogicPart, since the index is the part number. A name left out would still
// compile and leave a null pointer at the end.
const char *const LOGIC_PART_NAMES[LOGIC_PARTS] = {
    "things", "layers", "events", "script", "tiles", "circles", "globals", "weapons", "tables",
};

LogicHash hashLogicParts ()
{
    using PartHash = uint64_t (*) (uint64_t);
    // Same order as LogicPart and LOGIC_PART_NAMES. A function put in the wrong place would report
    // differences under another part's name, and one left out would leave a null pointer that the
    // loop below calls.
    static const PartHash PART_HASHES[LOGIC_PARTS] = {
        hashThingTable, hashLayers,  hashEvents,        hashScript,          hashTileDefs,
        hashCircles,    hashGlobals, hashPlayerRecords, hashRewrittenTables,
    };
    LogicHash parts;
    for (int part = 0; part < LOGIC_PARTS; part++)
    {
        const uint64_t hash = PART_HASHES[part] (LOGIC_HASH_SEED);
        // Folds the upper half into the lower so that both halves count in the 32 bits kept:
        // 0x0000000100000002 becomes 1 ^ 2 = 3.
        parts.part[part] = (uint32_t) (hash ^ (hash >> 32));
    }
    return parts;
}

// Works from the 32-bit parts rather than from the 64-bit hashes behind them, so parts read back
// from a trace line fold to the same value that hashLogicState gave for that step.
uint64_t foldLogicHash (const LogicHash &hash)
{
    uint64_t folded = LOGIC_HASH_SEED;
    for (uint32_t part : hash.part)
        folded = hashWord (folded, part);
    return folded;
}

uint64_t hashLogicState ()
{
    return foldLogicHash (hashLogicParts ());
}

// Fills the buffer exactly: nine parts of eight digits are 72 characters, eight spaces make 80,
// and the terminator makes 81, which is LOGIC_TRACE_LINE.
void formatLogicHash (const LogicHash &hash, char (&line)[LOGIC_TRACE_LINE])
{
    static const char DIGITS[] = "0123456789abcdef";
    char *at = line;
    for (int part = 0; part < LOGIC_PARTS; part++)
    {
        if (part > 0)
            *at++ = ' ';
        // Takes the highest four bits first and keeps leading zeros, so 0x1f is written as
        // 0000001f and the fields have a fixed width for parseLogicHash.
        for (int shift = 28; shift >= 0; shift -= 4)
            *at++ = DIGITS[(hash.part[part] >> shift) & 15];
    }
    *at = 0;
}

// Parts are stored as they are read, so after a false result the leading parts of `hash` may
// already be overwritten and must not be used.
bool parseLogicHash (const char *line, LogicHash *hash)
{
    for (int part = 0; part < LOGIC_PARTS; part++)
    {
        if (part > 0 && *line++ != ' ')
            return false;
        uint32_t value = 0;
        for (int digit = 0; digit < 8; digit++, line++)
        {
            const char c = *line;
            // Accepts lower-case digits alone, as formatLogicHash writes them. The terminator
            // gives -1 like any other foreign character, so a short line ends the scan before it
            // runs past the string.
            const int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (nibble < 0)
                return false;
            value = value << 4 | (uint32_t) nibble;
        }
        hash->part[part] = value;
    }
    // A line end is accepted so that a line can be passed just as it was read from a file; a ninth
    // digit or a trailing space makes it fail.
    return *line == 0 || *line == '\n' || *line == '\r';
}

// Goes in LogicPart order, so when several parts differ the lowest-numbered one is returned, which
// need not be the cause of the others.
int firstDifferentPart (const LogicHash &a, const LogicHash &b)
{
    for (int part = 0; part < LOGIC_PARTS; part++)
        if (a.part[part] != b.part[part])
            return part;
    return -1;
}
