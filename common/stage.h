// The stage's scrolling tile-map layers.
#pragma once

#include <cstdint>

constexpr int MAX_TILE_LAYERS = 8;

struct TileLayer
{
    int32_t depth;    // parallax 256 / (256 - depth); also the layer's draw-list key
    int32_t active;   // 1 loaded and scrolling, -1 not loaded or past its end
};

extern TileLayer gTileLayers[MAX_TILE_LAYERS];

// ---- Stage, run and player state read by the spawners ----
// (set by the stage start, the session loop and the player; declared here
// until their owners land)

extern int gExplosionExtra;     // extra explosion things by the Explosions option: -10 to 6
extern int gOverdriveTimer;     // steps of overdrive left; 0 none
extern int gEnemiesSpawned;     // the tally's count of enemies spawned this stage
extern int gSpawnCounter;       // bullets and thinned explosion things made; 1 at a stage start
extern uint32_t gFrameCounter;  // logic steps since the stage started

// Game modes (gGameMode).
enum GameMode
{
    GAME_MODE_ORIGINAL = 0,
    GAME_MODE_SLUDGE = 1,
    GAME_MODE_MANIAC = 2,
    GAME_MODE_MASSACRE = 3,
    GAME_MODE_CANCEL = 4,
    GAME_MODE_RANK = 5,
    GAME_MODE_DOOM = 6,
};
