// The sample archive's sprite list: what the sprite generator and the list
// put there must be what the acts show and what libpng and the game's own
// loader read back.
#include <gtest/gtest.h>

#include <allegro.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/pictures.h"
#include "services/archive.h"
#include "services/colour_tables.h"
#include "services/screen_modes.h"
#include "services/sprite_list.h"
#include "tests/support/child_process.h"
#include "tests/tools/sample_archive.h"

namespace {

// Reads a PNG with libpng: its palette and its pixels, one byte each.
struct PngPicture
{
    // Becomes true only once all the rows are read, so a missing file, a libpng error and a
    // picture that is not 8-bit palette all leave it false. The header fields and palette can be
    // filled even then.
    bool ok = false;
    int width = 0, height = 0, depth = 0, colourType = 0, paletteSize = 0;
    png_color palette[256] = {};
    std::vector<uint8_t> pixels;
};

// Nothing is thrown or asserted here: failure comes back in the picture's ok field, which callers
// have to check before they index the pixels.
PngPicture readPng (const std::string &path)
{
    PngPicture picture;
    FILE *in = fopen (path.c_str (), "rb");
    if (!in)
        return picture;
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct (png);
    // No error handlers were passed to libpng, so it reports an error by jumping back here with a
    // nonzero value. This branch then does the clean-up that the jump skipped at the end of the
    // function.
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_read_struct (&png, &info, nullptr);
        fclose (in);
        picture.ok = false;
        return picture;
    }
    png_init_io (png, in);
    png_read_info (png, info);
    picture.width = (int) png_get_image_width (png, info);
    picture.height = (int) png_get_image_height (png, info);
    picture.depth = png_get_bit_depth (png, info);
    picture.colourType = png_get_color_type (png, info);
    png_colorp entries = nullptr;
    // The entries point into storage owned by the info struct, so they are copied out before that
    // struct is destroyed. Without a palette chunk the size stays 0.
    if (png_get_PLTE (png, info, &entries, &picture.paletteSize) == PNG_INFO_PLTE)
        memcpy (picture.palette, entries, sizeof (png_color) * picture.paletteSize);
    if (picture.depth == 8 && picture.colourType == PNG_COLOR_TYPE_PALETTE)
    {
        // At depth 8 a palette pixel takes one byte, so row y starts at y * width: in a picture 40
        // wide, row 3 starts at byte 120.
        picture.pixels.resize ((size_t) picture.width * picture.height);
        for (int y = 0; y < picture.height; y++)
            png_read_row (png, picture.pixels.data () + (size_t) y * picture.width, nullptr);
        picture.ok = true;
    }
    png_destroy_read_struct (&png, &info, nullptr);
    fclose (in);
    return picture;
}

// The entries that each recolouring type changes; other types change any pixel.
const std::map<int, std::set<int>> CHANGED_ENTRIES = {
    {2, {4, 12, 40, 112, 252}},  {4, {4, 12, 40, 112, 252}}, {5, {4, 12, 40, 112, 252}},
    {10, {4, 12, 40, 112, 252}}, {6, {15, 102}},            {7, {15, 5, 13, 35, 60}},
    {8, {55, 1, 9, 56, 102}},    {9, {54, 1, 9, 56, 100}},
};
// Types whose slots must end up with 16 rotation frames; for the other types the load test expects
// none.
const std::set<int> ROTATED_TYPES = {3, 4, 5, 10};
// Types that get a second picture, the flash copy, 512 slots above the first.
const std::set<int> FLASH_TYPES = {1, 16, 20, 21};
// Pictures large enough for run-length form that must nevertheless have none after loading.
const std::set<std::string> KEPT_AS_BITMAPS = {"base_bigship.png", "city_boss.png", "tempest_big_ship_1.png"};

TEST_F (SampleArchive, theSpriteListHoldsGlobalIdsOnceAndEveryIdTheActsShow)
{
    std::vector<SpriteListEntry> entries = spriteList ();
    ASSERT_GE (entries.size (), 20u);
    ASSERT_LE (entries.size (), 256u) << "every global sprite can have rotation frames";
    std::set<int> ids;
    for (const SpriteListEntry &entry : entries)
    {
        EXPECT_GE (entry.id, 1) << entry.name;
        EXPECT_LE (entry.id, 199) << entry.name;
        // The set's insert reports false for an ID it already holds, which is how a duplicate
        // shows.
        EXPECT_TRUE (ids.insert (entry.id).second) << "ID " << entry.id << " twice";
        EXPECT_EQ (mainHasObject (entry.name), 0) << entry.name;
    }

    // "N: frame ..." lines of the act source; a frame of -1 shows slot 0.
    std::ifstream source (std::string (QIV_SOURCE_DIR) + "/content/tables/main.act.txt");
    ASSERT_TRUE (source.good ());
    std::string line;
    int acts = 0;
    while (std::getline (source, line))
    {
        size_t colon = line.find (':');
        if (line.empty () || line[0] == '#' || colon == std::string::npos)
            continue;
        // Reading stops at the first character that is no digit, so "12: 45 ..." gives 45, and
        // text that is no number gives 0, which the check below passes over.
        int frame = atoi (line.c_str () + colon + 1);
        acts++;
        // IDs from 200 are level sprites; the level objects' test finds them in the level lists.
        if (frame > 0 && frame < 200)
        {
            EXPECT_TRUE (ids.count (frame)) << "act " << line.substr (0, colon) << " shows ID " << frame;
        }
    }
    // Guards against a pass on a source from which hardly any act line was parsed.
    EXPECT_GT (acts, 20);
}

TEST_F (SampleArchive, everySpritePictureIsAnEightBitPicturePaintedInTheGamePalette)
{
    PngPicture palette = readPng (stagedFile ("pal01.png"));
    ASSERT_EQ (palette.paletteSize, 256);
    for (const SpriteListEntry &entry : spriteList ())
    {
        SCOPED_TRACE (entry.name);
        PngPicture picture = readPng (stagedFile (entry.name));
        ASSERT_TRUE (picture.ok) << "an 8-bit palette picture";
        ASSERT_EQ (picture.paletteSize, 256);
        // Compares all 256 colours at once; the size checks above make sure that both palettes
        // were filled to the end.
        EXPECT_EQ (memcmp (picture.palette, palette.palette, sizeof palette.palette), 0);

        BITMAP *decoded = loadImageObject (entry.name);
        ASSERT_NE (decoded, nullptr);
        // Both sizes must agree before the loop, which walks the decoded bitmap but indexes the
        // libpng pixels by their own width.
        ASSERT_EQ (decoded->w, picture.width);
        ASSERT_EQ (decoded->h, picture.height);
        int drawn = 0;
        for (int y = 0; y < decoded->h; y++)
            for (int x = 0; x < decoded->w; x++)
            {
                uint8_t pixel = picture.pixels[(size_t) y * picture.width + x];
                ASSERT_EQ (decoded->line[y][x], pixel) << x << "," << y;
                drawn += pixel != 0;
            }
        // Index 0 counts as transparent. A 64 by 32 picture has 2048 pixels, so it needs more than
        // 204 drawn ones and fewer than 2048.
        EXPECT_GT (drawn, decoded->w * decoded->h / 10) << "next to nothing drawn";
        EXPECT_LT (drawn, decoded->w * decoded->h) << "no transparent pixel";
        destroy_bitmap (decoded);
    }
}

TEST_F (SampleArchive, everyPreparationTypeMeetsPixelsItChanges)
{
    std::set<int> types;
    bool largeFlashSprite = false;
    std::vector<SpriteListEntry> entries = spriteList ();
    for (size_t slot = 0; slot < entries.size (); slot++)
    {
        const SpriteListEntry &entry = entries[slot];
        SCOPED_TRACE (entry.name);
        types.insert (entry.type);
        PngPicture picture = readPng (stagedFile (entry.name));
        ASSERT_TRUE (picture.ok);
        std::set<int> used (picture.pixels.begin (), picture.pixels.end ());
        used.erase (0);
        auto changed = CHANGED_ENTRIES.find (entry.type);
        if (changed != CHANGED_ENTRIES.end ())
        {
            bool meets = false;
            for (int value : changed->second)
                meets |= used.count (value) > 0;
            // One listed index is enough: a type 6 picture that uses 102 but not 15 passes. Types
            // missing from the table are not checked for pixels.
            EXPECT_TRUE (meets) << "type " << entry.type << " would change nothing";
        }
        if (ROTATED_TYPES.count (entry.type))
        {
            EXPECT_LT (slot, 256u);
        }
        // The limit is on the sum of the sides: 200 by 200 gives 400 and counts as large, 200 by
        // 199 gives 399 and does not. The load test below uses the same condition, so change both
        // together.
        if (picture.width + picture.height > 399 && !KEPT_AS_BITMAPS.count (entry.name))
            largeFlashSprite |= FLASH_TYPES.count (entry.type) > 0;
    }
    // An exact match, so a type that drops out of the list fails here just as a newly used one
    // does.
    EXPECT_EQ (types, (std::set<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 16, 20, 21}));
    EXPECT_TRUE (largeFlashSprite) << "a picture held only in run-length form, with its flash copy";
}

// The game's own loader over the sample list, in a child: a fatal error in
// the data shows as a failed test.
TEST_F (SampleArchive, theGameLoadsAndPreparesTheWholeSpriteList)
{
    std::vector<SpriteListEntry> entries = spriteList ();
    ChildResult result = runInChild ([&] {
        loadGamePalette ();
        buildStartupColourMaps ();
        releaseSpriteSlots (0);
        // Loading starts at slot 0, so list entry n is expected in slot n; the loop below and the
        // expected text both rely on that.
        loadSpriteList ("sprite.dat", 0);
        for (size_t slot = 0; slot < entries.size (); slot++)
        {
            int rotated = 0;
            for (int k = 0; k < ROTATION_FRAMES_PER_SLOT; k++)
                rotated += gRotationFrames[slot * ROTATION_FRAMES_PER_SLOT + k] != nullptr;
            // One line per slot: ID, picture, flash copy, run-length form, run-length flash copy,
            // number of rotation frames. Its layout must match the text built below.
            printf ("%d %d %d %d %d %d\n", gSpriteIds[slot], gThingSprites[slot] != nullptr,
                    gThingSprites[slot + 512] != nullptr, gThingRle[slot] != nullptr,
                    gThingRle[slot + 512] != nullptr, rotated);
        }
        // The slot after the last entry must hold -1, the mark that ends the list.
        printf ("next %d\n", gSpriteIds[entries.size ()]);
    });
    // Checked before the output, so a fatal error in the loader shows its own message rather than
    // a text mismatch.
    ASSERT_EQ (result.exitStatus, 0) << result.errors;

    std::ostringstream expected;
    for (const SpriteListEntry &entry : entries)
    {
        PngPicture picture = readPng (stagedFile (entry.name));
        bool flash = FLASH_TYPES.count (entry.type) > 0;
        bool rle = picture.width + picture.height > 399 && !KEPT_AS_BITMAPS.count (entry.name);
        // Bools stream as 0 or 1, like the child's %d. A 300 by 200 picture of type 20 with ID 45,
        // not kept as a bitmap, gives "45 1 1 1 1 0"; a 32 by 32 one of type 4 gives "45 1 0 0 0
        // 16".
        expected << entry.id << " 1 " << flash << " " << rle << " " << (rle && flash) << " "
                 << (ROTATED_TYPES.count (entry.type) ? 16 : 0) << "\n";
    }
    expected << "next -1\n";
    EXPECT_EQ (result.output, expected.str ());
}

}
