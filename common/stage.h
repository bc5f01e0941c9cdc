// The stage's scrolling tile-map layers, their depth order, and the stage
// globals the layers and the event queue read.
#pragma once

#include <cstdint>

constexpr int MAX_TILE_LAYERS = 8;
constexpr int LAYER_EFFECT_SLOTS = 4;
constexpr int LAYER_EFFECT_PARAMS = 8;

constexpr int LAYER_ACTIVE = 1;
constexpr int LAYER_INACTIVE = -1;        // not loaded, or past its end
constexpr int LAYER_WRAP_WIDTH = 400;
constexpr int LAYER_VIEW_HEIGHT = 300;    // visible rows are this / tile size

// A cell or trigger outside a layer's buffers, or a tile character that names
// no TileDef row (rows above 127).
constexpr int NO_MAP_TILE = -1;

enum TileLayerEffectType
{
    LAYER_EFFECT_NONE = 0,
    LAYER_EFFECT_ROW_WAVE = 1,
    LAYER_EFFECT_GROWING_FILL = 3,
    LAYER_EFFECT_NOISE = 4,
    LAYER_EFFECT_PULSE = 5,
};

struct TileLayerEffect
{
    int32_t param[LAYER_EFFECT_PARAMS];   // slot 0's param[7] also picks how the layer is composited
    int32_t type;                         // TileLayerEffectType
};

struct TileLayer
{
    int32_t depth;         // parallax 256 / (256 - depth); draw-list key; near end of the solid range
    int32_t active;        // LAYER_ACTIVE, or LAYER_INACTIVE
    float ySpeed;          // the layer's own speed, pixels per step
    float yPos;            // position within the current map row, pixels
    float xPos;            // kept within plus or minus wrapWidth
    float xSpeed;
    int32_t depthFar;      // far end of the solid depth range
    int32_t tileSize;      // tile width and height, pixels
    int32_t shadowMode;    // 0 shadows on the tiles, 1 none, 2 on the whole layer
    int32_t columns;
    int32_t visibleRows;
    int32_t rows;          // map rows of the file
    int32_t wrapWidth;
    int32_t currentRow;    // map row at the bottom of the view; row 0 is the bottom of the stage
    TileLayerEffect effect[LAYER_EFFECT_SLOTS];
    int32_t bufferRows;    // map rows both buffers hold: rows + 2 x visibleRows at load
    uint8_t *triggers;     // one script row per map row; owned
    uint8_t *tiles;        // one TileDef row per cell, row by row from map row 0; owned
};

extern TileLayer gTileLayers[MAX_TILE_LAYERS];

enum LayerShadowMode   // TileLayer.shadowMode
{
    SHADOWS_ON_TILES = 0,
    SHADOWS_NONE = 1,
    SHADOWS_WHOLE_LAYER = 2,
};

// A perspective divisor 256 - z (or 256 + z) that reaches 0 divides by 1, as the layers are drawn.
inline float perspectiveDivisor (float divisor)
{
    return divisor == 0.0f ? 1.0f : divisor;
}

constexpr int CYCLE_VARS = 64;

// Stage-wide alternation state, zeroed at every stage start.
extern int32_t gCycleVars[CYCLE_VARS];
// Elements taken by state that has no number of its own, from the elements
// nothing else uses (5, 10, 23 to 28, 34 to 42, 48, 49, 51 to 63):
//   5       the act command-3 toggle
//   10      gSpinToggle
//   23..25  gTurnAngle886 to gTurnAngle888
constexpr int CYCLE_VAR_ACT_JUMP_TOGGLE = 5;
constexpr int CYCLE_VAR_SPIN_TOGGLE = 10;
constexpr int CYCLE_VAR_TURN_ANGLE_886 = 23;
constexpr int CYCLE_VAR_TURN_ANGLE_887 = 24;
constexpr int CYCLE_VAR_TURN_ANGLE_888 = 25;

// Bullet spin code 888 alternates -2.5 and +2.5 by this toggle.
inline int32_t &gSpinToggle = gCycleVars[CYCLE_VAR_SPIN_TOGGLE];
// The turning sprite angles of bullet sprite-angle codes 886 to 888.
inline int32_t &gTurnAngle886 = gCycleVars[CYCLE_VAR_TURN_ANGLE_886];
inline int32_t &gTurnAngle887 = gCycleVars[CYCLE_VAR_TURN_ANGLE_887];
inline int32_t &gTurnAngle888 = gCycleVars[CYCLE_VAR_TURN_ANGLE_888];

extern int gTransitionType;
extern float gScrollSpeed;

// The TileDef row of a cell (map row x columns + column), or NO_MAP_TILE.
int layerCellTileRow (const TileLayer &layer, long long cell);
// Solid: the row's current image is loaded (or it is the invisible solid row), and its mode is not "not solid".
bool layerCellIsSolid (const TileLayer &layer, long long cell);
// For neighbours and shadows: the row's own image slot (or the invisible solid row), whatever its mode.
bool layerCellIsFilled (const TileLayer &layer, long long cell);
// The trigger byte of a map row, 0 outside the buffer.
int layerRowTrigger (const TileLayer &layer, long long mapRow);

// Every layer's (depth, number), sorted by depth each step; terrain walks it
// and the renderer draws layer n only while n is below gLayerOrderCount.
struct LayerOrderEntry
{
    int32_t depth;
    int32_t layer;
};

extern LayerOrderEntry gLayerOrder[MAX_TILE_LAYERS];
extern int gLayerOrderCount;

// ---- Stage globals read by the layers and the delayed events ----

extern int gInterlude;      // steps left of a mid-stage interlude; while above 0 nothing scrolls or counts down
extern int gSpawnPaused;    // 1 while the script holds back spawns

// ---- Stage, run and end-of-stage state ----
// (set by the stage start, the session loop and the level script; read by
// the spawners, the player, the upkeep and the renderer)

extern int gExplosionExtra;     // extra explosion things by the Explosions option: -10 to 6
extern int gEnemiesSpawned;     // the tally's count of enemies spawned this stage
extern int gEnemiesDestroyed;
extern int gSpawnCounter;       // bullets and thinned explosion things made; 1 at a stage start
extern uint32_t gFrameCounter;  // logic steps since the stage (or the counting screen) started
extern float gScrollTarget;     // gScrollSpeed moves towards it by gScrollRate x 0.01 per step
extern float gScrollRate;
extern int gBossRushStart;      // 1 while a boss-rush stage runs only its layer rows
extern int gFinalEndState;      // 1 timed out, -1 the ending closed
extern int gLevelMusicType;     // the description's music digit until the music is chosen
extern int gEarlyLevel;         // 1 for levels 0 to 3
extern float gRankMultiplier;
// The ship's centre as anchor code 701 latched it for later aims (703).
extern int gLatchedPlayerX;
extern int gLatchedPlayerY;

constexpr int TRANSITION_START = 600;      // gTransition when a transition starts
constexpr int MUSIC_KIND_IT = 9;           // the description's music digit for an IT module

// Session-loop counts; they follow gFrameCounter.
extern int gFrameOffThird;         // 1 when gFrameCounter mod 3 is not 0
extern int gFramesDrawn;           // frames drawn in the current frame-rate span
extern int gFpsSpanSteps;          // steps, paused ones too, since the span began

// ---- Stage globals the renderer reads ----

// gTransitionType
enum TransitionType
{
    TRANSITION_STAGE_START = 0,
    TRANSITION_STAGE_END = 1,
    TRANSITION_BOSS_WARNING = 2,
    TRANSITION_TIME_OUT = 3,       // the stage is frozen: no thing is updated
    TRANSITION_BOSS_DOWN = 4,      // a boss shot down by the script
};

constexpr int TRANSITION_OVER = -260;     // gTransition at or below: no transition runs
constexpr int TRANSITION_END = TRANSITION_OVER + 1;   // the last value at which one runs
constexpr int STAGE_TITLE_SIZE = 48;      // the title is cut at 47 characters

extern int gTransition;          // overlay edge, counted down by 5 a step
extern int gTransitionBlink;     // 0 to 58 in twos; blinking pictures show below 31
extern int gLevelId;             // 0 to 25
extern char gStageTitle[STAGE_TITLE_SIZE];
extern int gTileSwapFrom;        // a tile image drawn as gTileSwapTo
extern int gTileSwapTo;          // -1 none
extern int gLayerBlend;          // picks the colour map of translucent tiles

// gFinalEndState
constexpr int FINAL_END_TIMED_OUT = 1;
constexpr int FINAL_END_CLOSED = -1;
