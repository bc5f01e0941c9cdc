/*
 * Takes a copy of the game's palette and colour tables and later writes it back, so that a test
 * may change them in between. The two functions work as a pair through gSaved: a second save
 * replaces the first copy, and a restore uses the copy up.
 */
#include "tests/support/colour_maps.h"

#include <allegro.h>

#include <cstring>
#include <memory>

#include "common/screen.h"
#include "services/colour_tables.h"

namespace {

// Save and restore both walk this list by index, so a map added here is covered by both.
COLOR_MAP *const START_UP_MAPS[] = {
    &gTransMap38,  &gTransMap51,  &gTransMap64,  &gTransMap90,   &gTransMap115,  &gTransMap128,
    &gTransMap141, &gTransMap166, &gTransMap192, &gTransMap218,  &gLightMap,     &gBrightMap175,
    &gBrightMap135, &gBrightMap110,
};
constexpr int START_UP_MAP_COUNT = sizeof START_UP_MAPS / sizeof START_UP_MAPS[0];

struct ColourMaps
{
    PALETTE palette;
    RGB_MAP rgbMap;
    COLOR_MAP maps[START_UP_MAP_COUNT];
    unsigned char average[256][256];
    unsigned char darken[256];
    unsigned char grey[256];
    // Only the pointers are kept, not the tables they lead to.
    RGB_MAP *currentRgbMap;
    COLOR_MAP *currentColourMap;
};

// On the heap because the 14 maps of 65536 bytes alone take 917504.
std::unique_ptr<ColourMaps> gSaved;

}

void saveColourMaps ()
{
    gSaved = std::make_unique<ColourMaps> ();
    std::memcpy (gSaved->palette, gGamePalette, sizeof gGamePalette);
    gSaved->rgbMap = gRgbMap;
    for (int k = 0; k < START_UP_MAP_COUNT; k++)
        gSaved->maps[k] = *START_UP_MAPS[k];
    std::memcpy (gSaved->average, gColourAverage, sizeof gColourAverage);
    std::memcpy (gSaved->darken, gDarkenTable, sizeof gDarkenTable);
    std::memcpy (gSaved->grey, gGreyTable, sizeof gGreyTable);
    gSaved->currentRgbMap = rgb_map;
    gSaved->currentColourMap = color_map;
}

void restoreColourMaps ()
{
    // Without a copy, as after an earlier restore, nothing is touched.
    if (!gSaved)
        return;
    std::memcpy (gGamePalette, gSaved->palette, sizeof gGamePalette);
    gRgbMap = gSaved->rgbMap;
    for (int k = 0; k < START_UP_MAP_COUNT; k++)
        *START_UP_MAPS[k] = gSaved->maps[k];
    std::memcpy (gColourAverage, gSaved->average, sizeof gColourAverage);
    std::memcpy (gDarkenTable, gSaved->darken, sizeof gDarkenTable);
    std::memcpy (gGreyTable, gSaved->grey, sizeof gGreyTable);
    rgb_map = gSaved->currentRgbMap;
    color_map = gSaved->currentColourMap;
    gSaved.reset ();
}
