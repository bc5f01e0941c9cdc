#include "common/stage.h"

TileLayer gTileLayers[MAX_TILE_LAYERS] = {
    { 0, -1 }, { 0, -1 }, { 0, -1 }, { 0, -1 }, { 0, -1 }, { 0, -1 }, { 0, -1 }, { 0, -1 },
};

int gExplosionExtra;
int gOverdriveTimer;
int gEnemiesSpawned;
int gSpawnCounter = 1;
uint32_t gFrameCounter;
