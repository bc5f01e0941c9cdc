// Colour maps and look-up tables built once at start-up from the game palette.
#pragma once

struct RGB;

// The colour nearest to the mean of two colours; [k][k] is k for k >= 1.
extern unsigned char gColourAverage[256][256];
extern unsigned char gDarkenTable[256];   // a darker colour for each colour
extern unsigned char gGreyTable[256];     // a grey for each colour

// Blenders for create_color_table: the nearest colour to x brightened, whatever y is.
void blendBrighten175 (const RGB *palette, int x, int y, RGB *result);
void blendBrighten135 (const RGB *palette, int x, int y, RGB *result);
void blendBrighten110 (const RGB *palette, int x, int y, RGB *result);

// Fills gColourAverage, gDarkenTable and gGreyTable from gGamePalette through rgb_map.
void buildColourTables ();

// Every colour map of start-up, in order: the RGB map (installed as rgb_map),
// the ten translucency maps, the light map, the three brighten maps, the
// identity diagonal of gTransMap128, then buildColourTables. Leaves
// gTransMap128 as the current colour map.
void buildStartupColourMaps ();
