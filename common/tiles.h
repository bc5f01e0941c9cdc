// The tile rows of the current level's map and their images.
#pragma once

#include <cstdint>

struct RLE_SPRITE;

constexpr int MAX_TILE_ROWS = 128;
constexpr int NO_TILE_IMAGE = 93;   // the image of a row that draws nothing
constexpr int INVISIBLE_SOLID_ROW = 92;   // draws nothing, yet solid

enum TileMode   // TileDef.mode
{
    TILE_PLAIN = 0,
    TILE_TRANSLUCENT = 1,
    TILE_NOT_SOLID = 2,
};

struct TileDef
{
    int32_t image;          // the row's own number when loaded from a list
    int32_t next;           // next row of the animation chain, 0 none
    int32_t delay;          // steps per animation frame
    int32_t currentImage;
    int32_t counter;        // steps since the last frame change
    int32_t currentDelay;
    int32_t currentNext;
    int32_t mode;           // 0 plain, 1 translucent, 2 not solid
};

extern TileDef gTileDefs[MAX_TILE_ROWS];
extern RLE_SPRITE *gTileImages[MAX_TILE_ROWS];   // index = row
