#include "session/logic_hash.h"

#include <bit>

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
#include "engine/thing_hash.h"
#include "services/presenter.h"

// A field added to one of these records must be added to its hash below.
static_assert (sizeof (TileLayerEffect) == 9 * sizeof (int32_t));
static_assert (sizeof (DelayedEvent) == 6 * sizeof (int32_t));
static_assert (sizeof (TileDef) == 8 * sizeof (int32_t));

namespace {

// Parameters a noise effect counts per drawn frame.
constexpr int NOISE_FRAME_PARAM_A = 2;
constexpr int NOISE_FRAME_PARAM_B = 3;

uint64_t hashInt (uint64_t hash, int32_t value)
{
    return hashWord (hash, (uint32_t) value);
}

uint64_t hashFloat (uint64_t hash, float value)
{
    return hashWord (hash, std::bit_cast<uint32_t> (value));
}

uint64_t hashEffect (uint64_t hash, const TileLayerEffect &effect)
{
    for (int param = 0; param < LAYER_EFFECT_PARAMS; param++)
    {
        const bool drawnCount = effect.type == LAYER_EFFECT_NOISE
                                && (param == NOISE_FRAME_PARAM_A || param == NOISE_FRAME_PARAM_B);
        hash = hashInt (hash, drawnCount ? 0 : effect.param[param]);
    }
    return hashInt (hash, effect.type);
}

uint64_t hashLayer (uint64_t hash, const TileLayer &layer)
{
    const int32_t words[] = { layer.depth,     layer.active,   layer.depthFar, layer.tileSize,
                              layer.shadowMode, layer.columns,  layer.visibleRows, layer.rows,
                              layer.wrapWidth, layer.currentRow, layer.bufferRows };
    for (int32_t word : words)
        hash = hashInt (hash, word);
    const float floats[] = { layer.ySpeed, layer.yPos, layer.xPos, layer.xSpeed };
    for (float value : floats)
        hash = hashFloat (hash, value);
    for (const TileLayerEffect &effect : layer.effect)
        hash = hashEffect (hash, effect);
    // The buffers by content, so that where they were allocated does not count.
    const long long rows = layer.bufferRows > 0 ? layer.bufferRows : 0;
    const long long cells = layer.columns > 0 ? rows * layer.columns : 0;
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

uint64_t hashTables (uint64_t hash)
{
    for (const TileLayer &layer : gTileLayers)
        hash = hashLayer (hash, layer);
    // Entries past the count are left from earlier steps.
    const int orderCount = gLayerOrderCount >= 0 && gLayerOrderCount <= MAX_TILE_LAYERS ? gLayerOrderCount : 0;
    hash = hashInt (hash, gLayerOrderCount);
    for (int entry = 0; entry < orderCount; entry++)
    {
        hash = hashInt (hash, gLayerOrder[entry].depth);
        hash = hashInt (hash, gLayerOrder[entry].layer);
    }
    for (const DelayedEvent &event : gDelayedEvents)
    {
        const int32_t words[] = { event.delay, event.row, event.x, event.y, event.z, event.owner };
        for (int32_t word : words)
            hash = hashInt (hash, word);
    }
    for (const ScriptEntry &entry : gScriptEntries)
    {
        hash = hashInt (hash, entry.command);
        for (int32_t arg : entry.args)
            hash = hashInt (hash, arg);
        hash = hashInt (hash, entry.next);
    }
    for (const TileDef &tile : gTileDefs)
    {
        const int32_t words[] = { tile.image,   tile.next,         tile.delay,       tile.currentImage,
                                  tile.counter, tile.currentDelay, tile.currentNext, tile.mode };
        for (int32_t word : words)
            hash = hashInt (hash, word);
    }
    for (int32_t value : gCycleVars)
        hash = hashInt (hash, value);
    for (int circle = PLAYER_CIRCLES; circle < MAX_CIRCLES; circle++)
        hash = hashCircle (hash, gCircles[circle]);
    return hash;
}

uint64_t hashStageAndRun (uint64_t hash)
{
    // gTransitionBlink is left out: only the overlay reads it, and it runs on
    // from the game before, since no stage start resets it.
    const int32_t words[] = { gTransition,     gTransitionType, gInterlude,
                              gSpawnPaused,    gCameraX,        gLevelId,         gFinalEndState,
                              gSpawnCounter,   gLayerBlend,     gTileSwapFrom,    gTileSwapTo,
                              gBossRushStart,  gEarlyLevel,     gEnemiesSpawned,  gEnemiesDestroyed,
                              gLevelMusicType, gShakeOffset,    gCourse,          gLevelState,
                              (int32_t) gFrameCounter, gFrameParity, gFrameOffThird,
                              gDemoPlayback,   gStageIndex,     gSingleLevelRun,
                              gBossRush,       gLives,          gSkill,           gGameMode,
                              gShipSpeed,      gExplosionExtra };
    for (int32_t word : words)
        hash = hashInt (hash, word);
    for (int32_t level : gStageLevels)
        hash = hashInt (hash, level);
    const float floats[] = { gScrollSpeed, gScrollTarget, gScrollRate, gRankMultiplier, gShake };
    for (float value : floats)
        hash = hashFloat (hash, value);
    return hash;
}

uint64_t hashPlayer (uint64_t hash)
{
    const float floats[] = { gPlayerX,           gPlayerY,           gPlayerZ,
                             gPlayerDepthSpeed,  gPlayerDepthTarget, gPlayerDepthRate,
                             gShipSpeedStraight, gShipSpeedDiagonal, gShipSpeedNormal[0],
                             gShipSpeedNormal[1], gShipSpeedBoost[0], gShipSpeedBoost[1],
                             gArmourHitTimer,    gPlayerBlink,       gOverdriveTimer };
    for (float value : floats)
        hash = hashFloat (hash, value);
    const int32_t words[] = { gPlayerState,   (int32_t) gScore, (int32_t) gBestScore, gExtendsGiven, gCombo,
                              gContinues,     gShieldStock,    gPlayerArmour,
                              gPerfectBroken,  gMainShotCooldown, gMainShotCount,
                              gMainShotBurst, gFireHoldCount, gFireCountdown, gShieldLatch,
                              gBankCounter,   gChainTimer,     gHoldFire,        gGrazeGauge,
                              gGrazeGaugeMax, gGrazeCount,     gHitboxColourCycle,
                              gWeaponIndex,   gWeaponSetA,     gWeaponSetB };
    for (int32_t word : words)
        hash = hashInt (hash, word);
    for (int32_t circle : gPlayerCircles)
        hash = hashInt (hash, circle);
    for (const WeaponSlot &slot : gWeaponSlots)
    {
        const int32_t slotWords[] = { slot.shotType, slot.cooldown, slot.interval, slot.swingDirection };
        for (int32_t word : slotWords)
            hash = hashInt (hash, word);
        hash = hashFloat (hash, slot.swingAngle);
        hash = hashFloat (hash, slot.damage);
    }
    return hash;
}

}

uint64_t hashLogicState ()
{
    uint64_t hash = hashThingTable (LOGIC_HASH_SEED);
    hash = hashTables (hash);
    hash = hashStageAndRun (hash);
    hash = hashPlayer (hash);
    hash = hashInt (hash, gRandCursorA);
    return hashInt (hash, gRandCursorC);
}
