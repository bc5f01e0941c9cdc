/*
 * Defines the tile rows and their image pointers, null until loaded.
 */
#include "common/tiles.h"

TileDef gTileDefs[MAX_TILE_ROWS];
RLE_SPRITE *gTileImages[MAX_TILE_ROWS];
