// Combat in the thing table. One logic step (updateThings) of a full table:
// 3,800 enemy bullets around the ship, 60 player shots climbing through 200
// enemies, over three tile layers with solid cells, timed beside the same
// step of the same records with collision class 0, no terrain test and no
// shadows; and a Cancel-mode kill of a shooter owning 1,000 bullets beside
// the same kill in Original mode. Every timed run starts from the same
// saved table.
// Counters: "step_share" (or "kill_share") the part of one 60 Hz step
// (16.7 ms), "ratio" the time over the reference's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "bench/bench_support.h"
#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "common/tiles.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"

namespace {

constexpr double LOGIC_STEP_SECONDS = 1.0 / 60.0;

// 3,800 + 200 + 60 and the shooter fill the table below its reserve (4,080).
constexpr int ENEMY_BULLETS = 3800;
constexpr int ENEMIES = 200;
constexpr int PLAYER_SHOTS = 60;
constexpr int CANCELLED_BULLETS = 1000;
constexpr int OTHER_BULLETS = 2000;   // bullets of no shooter, between the cancelled ones

constexpr int BULLET = 1;
constexpr int SHOT = 2;
constexpr int ENEMY = 3;
constexpr int ITEM = 4;
constexpr int BULLET_ACT = 1;
constexpr int SHOT_ACT = 2;
constexpr int ENEMY_ACT = 3;
constexpr int ITEM_ACT = 4;

constexpr int PLAYER_X = 128;
constexpr int PLAYER_Y = 200;

// Three layers: one at the things' depth with solid tiles down its left
// edge, two far below that only cost their depth test and shadows.
constexpr int LAYERS = 3;
constexpr int TILE_SIZE = 20;
constexpr int COLUMNS = 20;
constexpr int VISIBLE_ROWS = LAYER_VIEW_HEIGHT / TILE_SIZE;
constexpr int MAP_ROWS = 100;
constexpr int BUFFER_ROWS = MAP_ROWS + 2 * VISIBLE_ROWS;
constexpr int SOLID_ROW = 2;
uint8_t gBenchTiles[LAYERS][COLUMNS * BUFFER_ROWS];

Thing gSavedThings[MAX_THINGS];
int gSavedHighWater;

void clearTables ()
{
    emptyThingTables ();
    gSoundDisabled = 1;
    gBossThing = -1;
    gTransitionType = 0;
    gScrollSpeed = 0.5f;
    gSkill = 3;
}

void defineTypes ()
{
    // frame, length, next, box x1 y1 x2 y2, mirrored x1 x2, box w h, command and
    // its five parameters, offset x y, half width and height, move
    gActs[BULLET_ACT] = { 1, 666, 0, 2, 2, 6, 6, 2, 6, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 0 };
    gActs[SHOT_ACT] = { 2, 666, 0, 0, 0, 4, 12, 0, 4, 4, 12, 0, 0, 0, 0, 0, 0, 0, 0, 2, 6, 0 };
    gActs[ENEMY_ACT] = { 3, 666, 0, 0, 0, 16, 16, 0, 16, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 0 };
    gActs[ITEM_ACT] = { 4, 666, 0, 0, 0, 8, 8, 0, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 0 };

    gTdefs[BULLET].collisionClass = COLLIDES_WITH_PLAYER;
    gTdefs[BULLET].enemyBullet = 1;
    gTdefs[BULLET].playerDamage = 4;
    gTacts[BULLET].terrainExplosion = 1;

    gTdefs[SHOT].collisionClass = COLLIDES_AS_PLAYER_SHOT;
    gTdefs[SHOT].strictCull = 1;
    gTdefs[SHOT].playerDamage = 10;

    gTdefs[ENEMY].collisionClass = COLLIDES_WITH_PLAYER;
    gTdefs[ENEMY].hittable = 1;
    gTdefs[ENEMY].killScore = 10;
    gTdefs[ENEMY].depth = 16;
    gTdefs[ENEMY].castsShadow = 1;
    gTacts[ENEMY].terrainExplosion = 3;

    gTdefs[ITEM].defaultAct = ITEM_ACT;
    gTdefs[ITEM].pickupEvent = 1;
    gTdefs[ITEM].collisionClass = COLLIDES_WITH_PLAYER;
    gItemTypes[0] = gItemTypes[1] = gItemTypes[2] = ITEM;
}

RLE_SPRITE *solidTileImage ()
{
    static RLE_SPRITE *image = nullptr;
    if (!image)
    {
        BITMAP *tile = create_bitmap_ex (8, TILE_SIZE, TILE_SIZE);
        clear_to_color (tile, 7);
        image = get_rle_sprite (tile);
        destroy_bitmap (tile);
    }
    return image;
}

void buildLayers ()
{
    std::memset (gTileDefs, 0, sizeof gTileDefs);
    std::memset (gTileImages, 0, sizeof gTileImages);
    gTileDefs[SOLID_ROW].currentImage = SOLID_ROW;
    gTileImages[SOLID_ROW] = solidTileImage ();
    const int depths[LAYERS][2] = { { 0, -8 }, { -60, -80 }, { -120, -140 } };
    for (int layer = 0; layer < LAYERS; layer++)
    {
        uint8_t *tiles = gBenchTiles[layer];
        std::memset (tiles, 0, sizeof gBenchTiles[layer]);
        for (int row = 0; row < BUFFER_ROWS; row++)
            tiles[row * COLUMNS] = SOLID_ROW;
        TileLayer &tileLayer = gTileLayers[layer];
        std::memset (&tileLayer, 0, sizeof tileLayer);
        tileLayer.depth = depths[layer][0];
        tileLayer.depthFar = depths[layer][1];
        tileLayer.active = LAYER_ACTIVE;
        tileLayer.tileSize = TILE_SIZE;
        tileLayer.columns = COLUMNS;
        tileLayer.visibleRows = VISIBLE_ROWS;
        tileLayer.rows = MAP_ROWS;
        tileLayer.bufferRows = BUFFER_ROWS;
        tileLayer.wrapWidth = LAYER_WRAP_WIDTH;
        tileLayer.currentRow = 10;
        tileLayer.tiles = tiles;
        gLayerOrder[layer] = { tileLayer.depth, layer };
    }
    gLayerOrderCount = LAYERS;
}

// The layers let go of the bench's own tiles: a stage start frees a layer's
// tiles, and these are not the stage's.
void releaseLayers ()
{
    for (int layer = 0; layer < LAYERS; layer++)
    {
        gTileLayers[layer].tiles = nullptr;
        gTileLayers[layer].active = LAYER_INACTIVE;
    }
    gTileImages[SOLID_ROW] = nullptr;
    gLayerOrderCount = 0;
}

void placeShip ()
{
    gPlayerX = PLAYER_X;
    gPlayerY = PLAYER_Y;
    gPlayerZ = 0;
    gPlayerState = PLAYER_LEVEL;
    gPlayerBlink = 0;
    gPlayerArmour = PLAYER_FULL_ARMOUR;
    gOverdriveTimer = 0;
    for (BlastRing &ring : gBlastRings)
        ring.state = BLAST_RING_FREE;
    gGrazeGauge = 0;
    gGrazeGaugeMax = 180;
    gGrazeCount = 0;
    gScore = 0;
    gCombo = 0;
    gChainTimer = 0;
    gHoldFire = 0;
    gMainShotTypeA = SHOT;
    gMainShotDamageA = 1.0f;
}

// Bullets in a spiral 12 to 150 pixels about the ship's centre, drifting
// outwards; enemies in a 20 x 10 grid above it; the shots in three rows
// under the grid, climbing.
void fillCombatTable ()
{
    clearTables ();
    defineTypes ();
    buildLayers ();
    placeShip ();
    int slot = 1;
    const float centreX = PLAYER_X + 12.0f;
    const float centreY = PLAYER_Y + 16.0f;
    for (int i = 0; i < ENEMY_BULLETS; i++, slot++)
    {
        const float turn = (float) i * 0.61803f * 6.2831853f;
        const float radius = 12.0f + 138.0f * (float) i / ENEMY_BULLETS;
        const float x = centreX + radius * std::cos (turn) - 4.0f;
        const float y = centreY + radius * std::sin (turn) - 4.0f;
        createShotThing (slot, BULLET, BULLET_ACT, x, y, 0.5f * std::cos (turn), 0.5f * std::sin (turn), 1);
    }
    for (int i = 0; i < ENEMIES; i++, slot++)
    {
        createThing (slot, 4.0f + 13.5f * (float) (i % 20), 20.0f + 10.0f * (float) (i / 20), 0.0f, 0.0f, 0.2f,
                     0.0f, 0, ENEMY, 0, ENEMY_ACT, 1000);
        gThings[slot].owner = -1;
    }
    for (int i = 0; i < PLAYER_SHOTS; i++, slot++)
        createThing (slot, 10.0f + 13.5f * (float) (i % 20), 120.0f + 12.0f * (float) (i / 20), 0.0f, 0.0f, -8.0f,
                     0.0f, 0, SHOT, 0, SHOT_ACT, 1);
    gThingHighWater = slot;
    std::memcpy (gSavedThings, gThings, sizeof gThings);
    gSavedHighWater = gThingHighWater;
}

// The saved table back, with the ship and the score as they were; with
// `combat` 0 nothing collides, tests the terrain or looks for a shadow, so
// only motion, timers and bounds are left.
void restoreTable (int combat)
{
    std::memcpy (gThings, gSavedThings, sizeof gThings);
    std::memset (gThingBusy, 0, sizeof gThingBusy);
    gThingHighWater = gSavedHighWater;
    placeShip ();
    for (int type : { BULLET, SHOT, ENEMY })
        gTdefs[type].collisionClass = combat ? (type == SHOT ? COLLIDES_AS_PLAYER_SHOT : COLLIDES_WITH_PLAYER)
                                             : COLLIDES_NOT;
    if (!combat)
        for (int slot = 0; slot < gThingHighWater; slot++)
        {
            gThings[slot].terrainExplosion = 0;
            gThings[slot].shadowLayer = -1;
        }
}

// The tick counters of step `step`: parity and thirds take every phase in turn.
void setTick (uint32_t step)
{
    gFrameCounter = step;
    gFrameParity = (int) (step & 1);
    gFrameOffThird = step % 3 != 0;
}

// Times `run` after `prepareOurs` as the benchmark's manual time, and the
// same `run` after `prepareReference` in the same iteration; the preparations
// are not timed. The counter `referenceName` gets the reference's mean time
// in microseconds, "ratio" ours / reference. Returns the mean seconds of ours.
template <typename PrepareOurs, typename PrepareReference, typename Run>
double timeFromPrepared (benchmark::State &state, PrepareOurs prepareOurs, PrepareReference prepareReference,
                         Run run, const char *referenceName)
{
    using Clock = std::chrono::steady_clock;
    double oursTotal = 0;
    double referenceTotal = 0;
    for (auto _ : state)
    {
        prepareOurs ();
        auto t0 = Clock::now ();
        run ();
        auto t1 = Clock::now ();
        benchmark::DoNotOptimize (gThings[1].x);
        prepareReference ();
        auto t2 = Clock::now ();
        run ();
        auto t3 = Clock::now ();
        benchmark::DoNotOptimize (gThings[1].x);
        const double ours = std::chrono::duration<double> (t1 - t0).count ();
        oursTotal += ours;
        referenceTotal += std::chrono::duration<double> (t3 - t2).count ();
        state.SetIterationTime (ours);
    }
    const double iterations = (double) state.iterations ();
    state.counters[referenceName] = referenceTotal * 1e6 / iterations;
    state.counters["ratio"] = referenceTotal > 0 ? oursTotal / referenceTotal : 0;
    return oursTotal / iterations;
}

void combatStepVsNoCollisions (benchmark::State &state)
{
    ensureAllegro ();
    fillCombatTable ();
    gGameMode = GAME_MODE_ORIGINAL;
    uint32_t step = 1;
    const double mean = timeFromPrepared (
        state,
        [&step] {
            setTick (step++);
            restoreTable (1);
        },
        [] { restoreTable (0); }, [] { updateThings (); }, "reference_us");
    state.counters["step_share"] = mean / LOGIC_STEP_SECONDS;
    releaseLayers ();
}
BENCHMARK (combatStepVsNoCollisions)->UseManualTime ()->Unit (benchmark::kMicrosecond);

// A shooter in slot 1 with 1,000 bullets of its own and 2,000 others
// between them, so the cancel's searches walk 3,000 slots.
void fillCancelTable ()
{
    clearTables ();
    defineTypes ();
    gLayerOrderCount = 0;
    placeShip ();
    createThing (1, 140.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, ENEMY, 0, ENEMY_ACT, 2);
    gThings[1].cycleShot = 1;
    int slot = 2;
    for (int i = 0; i < CANCELLED_BULLETS + OTHER_BULLETS; i++, slot++)
    {
        createShotThing (slot, BULLET, BULLET_ACT, (float) (i % 280), (float) (i % 300), 0.0f, 1.0f, 1);
        gThings[slot].owner = i % 3 == 0 ? 1 : -1;
    }
    gThingHighWater = slot;
    std::memcpy (gSavedThings, gThings, sizeof gThings);
    gSavedHighWater = gThingHighWater;
}

void cancelKillVsOriginalKill (benchmark::State &state)
{
    ensureAllegro ();
    fillCancelTable ();
    const double mean = timeFromPrepared (
        state,
        [] {
            restoreTable (1);
            gGameMode = GAME_MODE_CANCEL;
        },
        [] {
            restoreTable (1);
            gGameMode = GAME_MODE_ORIGINAL;
        },
        [] { killThing (1); }, "original_us");
    state.counters["kill_share"] = mean / LOGIC_STEP_SECONDS;
}
BENCHMARK (cancelKillVsOriginalKill)->UseManualTime ()->Unit (benchmark::kMicrosecond);

}
