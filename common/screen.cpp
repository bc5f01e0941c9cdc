/*
 * Defines the palettes, colour maps, shake strength and playfield placement. All but the width
 * start at zero, so blending through an unbuilt map gives colour 0.
 */
#include "common/screen.h"

int gScreenOffsetX;
int gScreenOffsetY;
int gPlayfieldWidth = 280;

PALETTE gGamePalette;
PALETTE gScratchPalette;
int gPaletteReady;

float gShake;

RGB_MAP gRgbMap;
COLOR_MAP gTransMap38;
COLOR_MAP gTransMap51;
COLOR_MAP gTransMap64;
COLOR_MAP gTransMap90;
COLOR_MAP gTransMap115;
COLOR_MAP gTransMap128;
COLOR_MAP gTransMap141;
COLOR_MAP gTransMap166;
COLOR_MAP gTransMap192;
COLOR_MAP gTransMap218;
COLOR_MAP gLightMap;
COLOR_MAP gBrightMap175;
COLOR_MAP gBrightMap135;
COLOR_MAP gBrightMap110;
