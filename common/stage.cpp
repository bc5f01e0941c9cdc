#include "common/stage.h"

#include "common/tiles.h"

namespace {

struct InactiveLayers
{
    InactiveLayers ()
    {
        for (TileLayer &layer : gTileLayers)
            layer.active = LAYER_INACTIVE;
    }
};

}

TileLayer gTileLayers[MAX_TILE_LAYERS];
static InactiveLayers gInactiveLayers;

LayerOrderEntry gLayerOrder[MAX_TILE_LAYERS];
int gLayerOrderCount;

int32_t gCycleVars[CYCLE_VARS];

int gTransitionType;
float gScrollSpeed;

int gInterlude;
int gSpawnPaused;

int layerCellTileRow (const TileLayer &layer, long long cell)
{
    if (!layer.tiles || cell < 0 || cell >= (long long) layer.columns * layer.bufferRows)
        return NO_MAP_TILE;
    int row = layer.tiles[cell];
    return row < MAX_TILE_ROWS ? row : NO_MAP_TILE;
}

int layerRowTrigger (const TileLayer &layer, long long mapRow)
{
    if (!layer.triggers || mapRow < 0 || mapRow >= layer.bufferRows)
        return 0;
    return layer.triggers[mapRow];
}

int gTransition;
int gTransitionBlink;
int gCameraX;
int gLevelId;
int gFinalEndState;
int gSpawnCounter;
int gLayerBlend;
int gTileSwapFrom = -1;
int gTileSwapTo = -1;
char gStageTitle[STAGE_TITLE_SIZE];
int gLevelMusicType;
int gBossRushStart;
int gEarlyLevel;
int gEnemiesSpawned;
int gEnemiesDestroyed;
float gScrollTarget;
float gScrollRate;
float gRankMultiplier;

int gFrameOffThird;
int gFramesDrawn;
int gFpsShown;
int gFpsSpanSteps;
int gShowFps;
