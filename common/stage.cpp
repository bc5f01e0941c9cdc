/*
 * Defines the stage globals and answers what a map cell holds. The solid and filled tests both get
 * their tile row from layerCellTileRow, which checks the bounds, and then look for a loaded image
 * in gTileImages. Layers start inactive with null buffers, which the lookups accept.
 */
#include "common/stage.h"

#include "common/tiles.h"

static constexpr TileLayer inactiveLayer ()
{
    TileLayer layer {};
    layer.active = LAYER_INACTIVE;
    return layer;
}

TileLayer gTileLayers[MAX_TILE_LAYERS] = {
    inactiveLayer (), inactiveLayer (), inactiveLayer (), inactiveLayer (),
    inactiveLayer (), inactiveLayer (), inactiveLayer (), inactiveLayer (),
};

LayerOrderEntry gLayerOrder[MAX_TILE_LAYERS];
int gLayerOrderCount;

int32_t gCycleVars[CYCLE_VARS];

int gTransitionType;
float gScrollSpeed;

int gInterlude;
int gSpawnPaused;

int layerCellTileRow (const TileLayer &layer, long long cell)
{
    // The product is widened before multiplying so it cannot overflow; 20 columns by 50 rows
    // accept cells 0 to 999.
    if (!layer.tiles || cell < 0 || cell >= (long long) layer.columns * layer.bufferRows)
        return NO_MAP_TILE;
    int row = layer.tiles[cell];
    // A tile byte can reach 255, but gTileDefs has 128 rows: 127 passes, 128 becomes NO_MAP_TILE.
    return row < MAX_TILE_ROWS ? row : NO_MAP_TILE;
}

static bool tileImagePresent (int image)
{
    return image >= 0 && image < MAX_TILE_ROWS && gTileImages[image] != nullptr;
}

bool layerCellIsSolid (const TileLayer &layer, long long cell)
{
    const int row = layerCellTileRow (layer, cell);
    // The sign test must come first, or NO_MAP_TILE (-1) would index before gTileDefs.
    if (row < 0 || gTileDefs[row].mode == TILE_NOT_SOLID)
        return false;
    return row == INVISIBLE_SOLID_ROW || tileImagePresent (gTileDefs[row].currentImage);
}

bool layerCellIsFilled (const TileLayer &layer, long long cell)
{
    const int row = layerCellTileRow (layer, cell);
    // NO_MAP_TILE needs no test of its own, as tileImagePresent rejects negative numbers.
    return row == INVISIBLE_SOLID_ROW || tileImagePresent (row);
}

int layerRowTrigger (const TileLayer &layer, long long mapRow)
{
    if (!layer.triggers || mapRow < 0 || mapRow >= layer.bufferRows)
        return 0;
    return layer.triggers[mapRow];
}

int gExplosionExtra;
int gEnemiesSpawned;
int gEnemiesDestroyed;
int gSpawnCounter = 1;
uint32_t gFrameCounter;
float gScrollTarget;
float gScrollRate;
int gBossRushStart;
int gFinalEndState;
int gLevelMusicType;
int gEarlyLevel;
float gRankMultiplier;
int gLatchedPlayerX;
int gLatchedPlayerY;

int gFrameOffThird;
int gFramesDrawn;
int gFpsSpanSteps;

// Zero would count as a running transition, so this starts at the idle limit.
int gTransition = TRANSITION_OVER;
int gTransitionBlink;
int gLevelId;
char gStageTitle[STAGE_TITLE_SIZE];
int gTileSwapFrom = -1;
int gTileSwapTo = -1;
int gLayerBlend;
