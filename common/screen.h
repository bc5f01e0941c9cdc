// The screen, the game palette and the colour maps built from it.
#pragma once

#include <allegro.h>

constexpr int PLAYFIELD_WIDTH = 280;
constexpr int PLAYFIELD_HEIGHT = 300;

// Where the 280 x 300 playfield sits on the screen.
extern int gScreenOffsetX;
extern int gScreenOffsetY;
extern int gPlayfieldWidth;   // 280

extern PALETTE gGamePalette;
extern PALETTE gScratchPalette;   // every decoded picture's palette
extern int gPaletteReady;

// Screen shake strength; its whole part is the shake amplitude.
extern float gShake;

// Colour maps, built once at start-up from the game palette.
extern RGB_MAP gRgbMap;
extern COLOR_MAP gTransMap38;
extern COLOR_MAP gTransMap51;
extern COLOR_MAP gTransMap64;
extern COLOR_MAP gTransMap90;
extern COLOR_MAP gTransMap115;
extern COLOR_MAP gTransMap128;   // the default colour map
extern COLOR_MAP gTransMap141;
extern COLOR_MAP gTransMap166;
extern COLOR_MAP gTransMap192;
extern COLOR_MAP gTransMap218;
extern COLOR_MAP gLightMap;
extern COLOR_MAP gBrightMap175;
extern COLOR_MAP gBrightMap135;
extern COLOR_MAP gBrightMap110;
