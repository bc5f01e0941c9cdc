/*
 * Derives from gGamePalette the lookup tables that 8-bit drawing uses to blend, brighten, darken
 * and grey colours. Palette components run from 0 to 63, and each result is stored as a palette
 * index. buildStartupColourMaps is the entry point: it installs the RGB map first, because the
 * library's table builders and the average table look colours up in it. The darken and grey tables
 * search the palette directly instead, and then have chosen entries overwritten by hand.
 */
#include "services/colour_tables.h"

#include <allegro.h>

#include "common/screen.h"

unsigned char gColourAverage[256][256];
unsigned char gDarkenTable[256];
unsigned char gGreyTable[256];

namespace {

constexpr int COMPONENT_MAX = 63;
constexpr int DARKEN_FALLBACK = 121;
constexpr int OPAQUE_FILL_COLOUR = 16;

struct HandDarkened
{
    int colour;
    int darker;
};

// Hand-picked shades that replace what the search found.
constexpr HandDarkened HAND_DARKENED[] = {
    { 0, 0 }, { 15, 30 }, { 64, 220 }, { 232, 20 }, { 12, 40 },
    { 142, 73 }, { 70, 46 }, { 86, 62 }, { 96, 48 },
};

// Scales in floating point, caps at the top component and drops the fraction: at a factor of 1.75,
// 30 becomes 52.5 and is stored as 52, while 40 becomes 70 and is stored as 63.
unsigned char brightenComponent (unsigned char component, double factor)
{
    double value = component * factor;
    if (value > COMPONENT_MAX)
        value = COMPONENT_MAX;
    return (unsigned char) (int) value;
}

void brighten (const RGB *palette, int x, RGB *result, double factor)
{
    result->r = brightenComponent (palette[x].r, factor);
    result->g = brightenComponent (palette[x].g, factor);
    result->b = brightenComponent (palette[x].b, factor);
}

// The factors passed in are below 1, so no clamp is needed. A component of 50 is sought as 40, 37
// and 35 over the three tries.
int darkenedBestFit (int colour, double factor)
{
    const RGB &entry = gGamePalette[colour];
    return bestfit_color (gGamePalette, (int) (entry.r * factor), (int) (entry.g * factor),
                          (int) (entry.b * factor));
}

void buildAverageTable (const RGB_MAP *map)
{
    for (int p = 0; p < 256; p++)
        for (int q = 0; q < 256; q++)
        {
            const RGB &a = gGamePalette[p];
            const RGB &b = gGamePalette[q];
            // Two components add up to at most 126. Dividing by 4 takes their mean and halves it
            // in one go, to fit the 32 steps of each map axis: 63 and 63 give 31.
            gColourAverage[p][q] = map->data[(a.r + b.r) / 4][(a.g + b.g) / 4][(a.b + b.b) / 4];
        }
    // The halved components can land on a neighbour of k, so the diagonal is set outright.
    for (int k = 1; k < 256; k++)
        gColourAverage[k][k] = (unsigned char) k;
}

void buildDarkenTable ()
{
    // 40/53 and 5/7 are the second and third tries when 0.8 lands on the colour itself.
    static const double FACTORS[] = { 0.8, 0.7547169811320755, 0.7142857142857143 };
    for (int k = 0; k < 256; k++)
    {
        int darker = darkenedBestFit (k, FACTORS[0]);
        // Getting k back means no darker match was found. Colours 0 and 16 skip the retries and
        // the fallback.
        if (darker == k && k != 0 && k != OPAQUE_FILL_COLOUR)
        {
            darker = darkenedBestFit (k, FACTORS[1]);
            if (darker == k)
                darker = darkenedBestFit (k, FACTORS[2]);
            if (darker == k)
                darker = DARKEN_FALLBACK;
        }
        gDarkenTable[k] = (unsigned char) darker;
    }
    // Runs after the search so that these entries win over it.
    for (const HandDarkened &entry : HAND_DARKENED)
        gDarkenTable[entry.colour] = (unsigned char) entry.darker;
}

void buildGreyTable ()
{
    for (int k = 0; k < 256; k++)
    {
        const RGB &entry = gGamePalette[k];
        // The factor is 4/11, a little over a third, so greys come out lighter than the plain
        // mean: a sum of 90 gives 32, not 30. Sums from 174 up reach the cap.
        double level = (entry.r + entry.g + entry.b) * 0.36363636363636365;
        if (level > COMPONENT_MAX)
            level = COMPONENT_MAX;
        const int grey = (int) level;
        gGreyTable[k] = (unsigned char) bestfit_color (gGamePalette, grey, grey, grey);
    }
    // Colour 0 is transparent and has to stay 0.
    gGreyTable[0] = 0;
}

}

void blendBrighten175 (const RGB *palette, int x, int, RGB *result)
{
    brighten (palette, x, result, 1.75);
}

void blendBrighten135 (const RGB *palette, int x, int, RGB *result)
{
    brighten (palette, x, result, 1.35);
}

void blendBrighten110 (const RGB *palette, int x, int, RGB *result)
{
    brighten (palette, x, result, 1.1);
}

void buildColourTables ()
{
    // The average table reads the installed RGB map; before one is installed, the game's own.
    buildAverageTable (rgb_map ? rgb_map : &gRgbMap);
    buildDarkenTable ();
    buildGreyTable ();
}

void buildStartupColourMaps ()
{
    create_rgb_table (&gRgbMap, gGamePalette, nullptr);
    rgb_map = &gRgbMap;

    struct TransLevel
    {
        COLOR_MAP *map;
        int level;
    };
    const TransLevel transLevels[] = {
        { &gTransMap38, 38 }, { &gTransMap51, 51 }, { &gTransMap64, 64 }, { &gTransMap90, 90 },
        { &gTransMap115, 115 }, { &gTransMap128, 128 }, { &gTransMap141, 141 },
        { &gTransMap166, 166 }, { &gTransMap192, 192 }, { &gTransMap218, 218 },
    };
    for (const TransLevel &entry : transLevels)
        create_trans_table (entry.map, gGamePalette, entry.level, entry.level, entry.level, nullptr);

    create_light_table (&gLightMap, gGamePalette, 60, 60, 60, nullptr);
    create_color_table (&gBrightMap175, gGamePalette, blendBrighten175, nullptr);
    create_color_table (&gBrightMap135, gGamePalette, blendBrighten135, nullptr);
    create_color_table (&gBrightMap110, gGamePalette, blendBrighten110, nullptr);

    // Blending a colour with itself gives that colour.
    for (int k = 1; k < 256; k++)
        gTransMap128.data[k][k] = (unsigned char) k;

    buildColourTables ();
    color_map = &gTransMap128;
}
