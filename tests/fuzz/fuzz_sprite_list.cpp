// Sprite lists from arbitrary bytes over archives of real pictures: the
// reader and every preparation (flash copies, substitutions, recolours,
// rotation frames, run-length form) stay inside the slot tables and their
// bitmaps, stop only with the list's own errors, and leave nothing behind.
//
// The first byte picks the stage (low four bits) and the first slot; the rest
// is the list object.
#include <allegro.h>
#include <png.h>

#include <cstdint>
#include <cstdio>

#include "common/run_state.h"
#include "common/pictures.h"
#include "common/screen.h"
#include "common/settings.h"
#include "services/sprite_list.h"
#include "tests/fuzz/fuzz_archives.h"

namespace {

constexpr int ERROR_DUPLICATE_SPRITE_ID = 23;
constexpr int ERROR_SPRITE_LIMIT = 27;

// Both ends of the rotation slots and of the table, and past them.
const int FIRST_SLOTS[16] = {0, 0, 0, 0, 1, 100, 254, 255, 256, 300, 500, 510, 511, 512, 513, -1};

void setUpOnce ()
{
    if (!startListFuzzing ())
        return;

    std::vector<FixtureObject> main = listPictures ({
        {"g3.png", makePalettePng (62, 50)},           // stage 3 greys
        {"h3.png", makePalettePng (38, 27)},
        {"s1.png", makePalettePng (86, 64)},           // stage 1 swaps
        {"base_x.png", makePalettePng (12, 10)},       // stage 10 blues
        {"big.png", makePalettePng (396, 4)},          // w + h = 400: run-length only
        {"wide.png", makePalettePng (395, 4)},         // 399: stays a bitmap
        {"city_boss.png", makePalettePng (396, 4)},    // stays a bitmap at any size
        {"g16.png", makePng (5, 6, PNG_COLOR_TYPE_GRAY, 16, PNG_INTERLACE_NONE)},
        {"p2.png", makePng (6, 5, PNG_COLOR_TYPE_PALETTE, 2, PNG_INTERLACE_ADAM7)},
        {"bigrgb.png", makePng (396, 4, PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE)},
        {"cut.png", makePalettePng (9, 7).substr (0, 60)},
    });
    openFixtureArchive (&gMainData, MAX_MAIN_ENTRIES, main, "[far.png]99999999]\n[neg.png]-5]\n");

    // The patch archive comes first: its a.png is another size.
    std::vector<FixtureObject> patch = {
        {"a.png", makePalettePng (8, 3)},
        {"p.png", makePalettePng (3, 8)},
    };
    openFixtureArchive (&gPatchData, MAX_PATCH_ENTRIES, patch, "[pfar.png]99999999]\n");
    gPatchPresent = 1;
}

// The slots below the first stay empty, and a slot in run-length form keeps a
// size-only bitmap of the picture's size.
void checkSlots (int firstSlot)
{
    for (int slot = 0; slot < MAX_SPRITE_SLOTS; slot++)
    {
        if (slot < firstSlot)
            trapUnless (!gThingSprites[slot] && !gThingRle[slot]);
        RLE_SPRITE *rle = gThingRle[slot];
        if (!rle)
            continue;
        BITMAP *entry = gThingSprites[slot];
        trapUnless (entry && entry->w == rle->w && entry->h == rle->h);
    }
}

// The slots below the first as a global list would leave them: IDs only.
void giveLowerSlotsIds (int firstSlot)
{
    for (int slot = 0; slot < MAX_SPRITE_IDS; slot++)
        gSpriteIds[slot] = slot < firstSlot ? 999 - slot : -1;
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    setUpOnce ();
    if (size == 0)
        return 0;
    gStageIndex = data[0] & 15;
    int firstSlot = FIRST_SLOTS[data[0] >> 4];
    giveLowerSlotsIds (firstSlot);

    FILE *list = openListBytes (data + 1, size - 1);
    if (!list)
        return 0;
    ListStop stop;
    int stopped = readSpriteListStream (list, firstSlot, &stop);
    fclose (list);
    checkListStop (stopped, stop, {ERROR_DUPLICATE_SPRITE_ID, ERROR_SPRITE_LIMIT});
    checkSlots (firstSlot);

    releaseSpriteSlots (0);
    color_map = &gTransMap128;
    return 0;
}
