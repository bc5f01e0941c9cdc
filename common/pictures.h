// Pictures, sprites and the big buffers.
#pragma once

struct BITMAP;
struct RLE_SPRITE;

constexpr int MAX_PICTURES = 64;
constexpr int MAX_SPRITE_SLOTS = 1024;   // the upper half holds the hit-flash copies
constexpr int MAX_SPRITE_IDS = 512;

extern BITMAP *gPictures[MAX_PICTURES];
extern BITMAP *gThingSprites[MAX_SPRITE_SLOTS];
extern RLE_SPRITE *gThingRle[MAX_SPRITE_SLOTS];
extern int gSpriteIds[MAX_SPRITE_IDS];
// Slots filled at start-up: the first slot of every level's sprites.
extern int gGlobalSpriteCount;

// A sprite slot of a list line (its flash copy lies MAX_SPRITE_IDS higher).
inline int spriteSlotInRange (int slot)
{
    return slot >= 0 && slot < MAX_SPRITE_IDS;
}

// Sixteen pre-rotated frames, 16 angle units apart, for each sprite slot below 256.
constexpr int ROTATION_SLOTS = 256;
constexpr int ROTATION_FRAMES_PER_SLOT = 16;
extern BITMAP *gRotationFrames[ROTATION_SLOTS * ROTATION_FRAMES_PER_SLOT];

extern BITMAP *gBackBuffer;     // 280 x 300, every screen draws here
extern BITMAP *gLayerTemp;      // 280 x 300 layer scratch
extern BITMAP *gSidebar;        // 60 x 300
extern BITMAP *gBackBuffer2x;   // 560 x 600, the 800 x 600 modes
extern BITMAP *gSidebar2x;      // 120 x 600
extern BITMAP *gFontSheet;
extern BITMAP *gCursorImage;

// ---- Picture slots the play frame draws ----

enum PictureSlot
{
    PICTURE_BEGIN = 6,
    PICTURE_GAME_OVER = 7,
    PICTURE_STAGE_CLEAR = 8,
    PICTURE_PAUSE = 9,
    PICTURE_BOSS_WARNING = 13,
    PICTURE_TIME_OUT = 23,
    PICTURE_STATIC = 24,
    PICTURE_EFFECT_BG1 = 27,
    PICTURE_EFFECT_BG2 = 28,
    PICTURE_EFFECT_BG3 = 29,
};

// A loaded picture of a slot from the data, or nullptr.
inline BITMAP *pictureInSlot (int slot)
{
    return slot >= 0 && slot < MAX_PICTURES ? gPictures[slot] : nullptr;
}
