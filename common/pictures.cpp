/*
 * Holds the shared picture pointers, null until something sets them.
 */
#include "common/pictures.h"

BITMAP *gPictures[MAX_PICTURES];
BITMAP *gThingSprites[MAX_SPRITE_SLOTS];
RLE_SPRITE *gThingRle[MAX_SPRITE_SLOTS];
int gSpriteIds[MAX_SPRITE_IDS];
int gGlobalSpriteCount;
// 256 slots of 16 frames make 4,096 pointers.
BITMAP *gRotationFrames[ROTATION_SLOTS * ROTATION_FRAMES_PER_SLOT];

BITMAP *gBackBuffer;
BITMAP *gLayerTemp;
BITMAP *gSidebar;
BITMAP *gBackBuffer2x;
BITMAP *gSidebar2x;
BITMAP *gFontSheet;
BITMAP *gCursorImage;
