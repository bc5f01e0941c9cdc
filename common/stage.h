// The stage: its scrolling tile-map layers, scroll speed, transition and
// alternation state.
#pragma once

#include <cstdint>

constexpr int MAX_TILE_LAYERS = 8;

struct TileLayer
{
    int32_t depth;    // parallax 256 / (256 - depth); also the layer's draw-list key
    int32_t active;   // 1 loaded and scrolling, -1 not loaded or past its end
};

extern TileLayer gTileLayers[MAX_TILE_LAYERS];

constexpr int CYCLE_VARS = 64;

// Stage-wide alternation state, zeroed at every stage start.
extern int32_t gCycleVars[CYCLE_VARS];
// Elements taken by state that has no number of its own, from the elements
// nothing else uses (5, 10, 23 to 28, 34 to 42, 48, 49, 51 to 63):
//   5       the act command-3 toggle
//   10      gSpinToggle (reserved)
//   23..25  gTurnAngle886 to gTurnAngle888 (reserved)
constexpr int CYCLE_VAR_ACT_JUMP_TOGGLE = 5;

extern int gTransitionType;
extern float gScrollSpeed;

extern uint32_t gFrameCounter;  // logic steps since the stage started
