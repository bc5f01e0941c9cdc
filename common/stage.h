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
