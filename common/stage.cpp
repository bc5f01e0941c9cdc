#include "common/stage.h"

TileLayer gTileLayers[MAX_TILE_LAYERS] = {
    { 0, -1 }, { 0, -1 }, { 0, -1 }, { 0, -1 }, { 0, -1 }, { 0, -1 }, { 0, -1 }, { 0, -1 },
};

int32_t gCycleVars[CYCLE_VARS];

int gTransitionType;
float gScrollSpeed;
uint32_t gFrameCounter;
