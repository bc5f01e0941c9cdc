// Sprite lists: the preparation of each type checked against the library's
// own drawing and colour search, and the list rules on packed archives.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "services/archive.h"
#include "services/colour_tables.h"
#include "services/sprite_list.h"
#include "tests/support/child_process.h"
#include "tests/support/colour_maps.h"
#include "tests/support/packed_archive.h"
#include "tests/support/pictures.h"

namespace {

// Distance from a slot to its flash copy, in both gThingSprites and gThingRle: the copy of slot 40
// is at 552, and slots 0 to 511 have theirs at 512 to 1023.
constexpr int FLASH = 512;

// Every colour in turn, 0 included, row after row.
BitmapPtr makeAllColoursPicture (int w, int h)
{
    BitmapPtr picture = makeBitmap (w, h);
    // At 16 x 16 each of the 256 values appears exactly once; larger pictures start again at 0
    // after 255.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            picture->line[y][x] = (unsigned char) ((x + y * w) % 256);
    return picture;
}

// Noise with holes, and the values that the substitutions replace.
BitmapPtr makeNoisePicture (int w, int h, unsigned seed)
{
    // The standard fixes the output of mt19937 for a given seed, so every run and platform gets
    // the same picture.
    std::mt19937 rng (seed);
    BitmapPtr picture = makeBitmap (w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            picture->line[y][x] = rng () % 4 == 0 ? 0 : (unsigned char) (1 + rng () % 255);
    // Written over the noise so that values the substitutions look for are present whatever the
    // seed. The steps of 3 rows and 7 columns spread them out, and the remainders keep them inside
    // small pictures.
    const unsigned char replaced[] = {4, 12, 40, 112, 252};
    for (int i = 0; i < 5; i++)
        picture->line[(i * 3) % h][(i * 7) % w] = replaced[i];
    return picture;
}

// Drawing an RLE sprite skips its zero pixels, so they keep the canvas colour. Comparing the
// result with a whole picture therefore relies on a new canvas being 0.
BitmapPtr drawnRle (RLE_SPRITE *sprite)
{
    BitmapPtr canvas = makeBitmap (sprite->w, sprite->h);
    draw_rle_sprite (canvas.get (), sprite, 0, 0);
    return canvas;
}

// Each pixel p of the picture becomes expected (p), or, where `reference` is
// given, the reference's pixel wherever p is not 0.
void expectMapped (BITMAP *original, BITMAP *result, const std::function<int (int)> &expected, BITMAP *reference = nullptr)
{
    // The sizes must agree before the loops index both bitmaps with the original's width and
    // height.
    ASSERT_EQ (original->w, result->w);
    ASSERT_EQ (original->h, result->h);
    for (int y = 0; y < original->h; y++)
        for (int x = 0; x < original->w; x++)
        {
            int p = original->line[y][x];
            // The reference counts only for a nonzero p. For a zero pixel expected (0) decides,
            // even where a reference is given.
            int want = reference && p ? reference->line[y][x] : expected (p);
            ASSERT_EQ (result->line[y][x], want) << "colour " << p << " at " << x << ", " << y;
        }
}

// Tells whether the stage 10 recolour applies to colour p: five listed indices, or a red below 21
// with no blue. It reads gGamePalette, so the fixture palette must be in place.
int stage10IsBlue (int p)
{
    static const int extra[] = {144, 10, 168, 164, 216};
    for (int e : extra)
        if (p == e)
            return 1;
    return gGamePalette[p].r < 21 && gGamePalette[p].b == 0;
}

// Random colours, with a run of blue-free dark reds for the stage 10 recolour.
void makeFixturePalette (RGB *palette)
{
    makeRandomPalette (palette, 70061u);
    // The remainder by 21 keeps red under the limit and blue is 0, so all twenty colours qualify
    // for the recolour. Colour 180 gets red 15 and green 44.
    for (int k = 180; k < 200; k++)
    {
        palette[k].r = (k * 3) % 21;
        palette[k].g = (k * 7) % 64;
        palette[k].b = 0;
    }
}

SpriteListEntry entryOf (int type, const char *name)
{
    // The braces zero the whole entry first, and snprintf cuts a name that is too long and still
    // ends it.
    SpriteListEntry entry {};
    entry.id = 1;
    entry.type = type;
    snprintf (entry.name, sizeof entry.name, "%s", name);
    return entry;
}

class SpriteListTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite ()
    {
        // The maps are saved before the palette is replaced, and the palette is in place before
        // the new maps are built from it. This is done once, as the tests only read them.
        saveColourMaps ();
        makeFixturePalette (gGamePalette);
        buildStartupColourMaps ();
    }

    static void TearDownTestSuite () { restoreColourMaps (); }

    void SetUp () override
    {
        mSavedStage = gStageIndex;
        gStageIndex = 0;
        // Releasing from slot 0 empties the whole table, so a null check in a test speaks only of
        // what that test prepared.
        releaseSpriteSlots (0);
    }

    void TearDown () override
    {
        releaseSpriteSlots (0);
        gStageIndex = mSavedStage;
        // Preparing a flash type leaves its bright map as the library's current one, so the usual
        // map is put back for later tests.
        color_map = &gTransMap128;
    }

    // Loads a copy of the picture into the slot and prepares it.
    void prepare (int slot, BITMAP *picture, int type, const char *name = "sprite.png")
    {
        // Some tests prepare the same slot twice, and the earlier bitmap would be lost if it were
        // only overwritten.
        if (gThingSprites[slot])
            destroy_bitmap (gThingSprites[slot]);
        // The slot takes ownership of the clone. Preparation may change or replace it, while the
        // caller's picture stays intact for comparison.
        gThingSprites[slot] = cloneBitmap (picture).release ();
        SpriteListEntry entry = entryOf (type, name);
        prepareSprite (slot, &entry);
    }

    int mSavedStage = 0;
};

TEST_F (SpriteListTest, flashCopiesGoThroughTheirBrightMapAndKeepZeroPixelsZero)
{
    struct Case
    {
        int type;
        COLOR_MAP *map;
    };
    const Case cases[] = {{1, &gBrightMap175}, {16, &gBrightMap175}, {20, &gBrightMap110}, {21, &gBrightMap135}};
    BitmapPtr picture = makeAllColoursPicture (16, 16);
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.type);
        int brightened = 0;
        // Counts the colours that the map really changes. With a map that changed nothing, a plain
        // copy would pass for a flash copy.
        for (int p = 1; p < 256; p++)
            brightened += c.map->data[p][0] != p;
        ASSERT_GT (brightened, 50) << "the fixture's map changes colours";
        prepare (40, picture.get (), c.type);
        ASSERT_NE (gThingSprites[40 + FLASH], nullptr);
        EXPECT_TRUE (samePixels (gThingSprites[40], picture.get ()));
        // The expected value is the map's blend of colour p over colour 0.
        expectMapped (picture.get (), gThingSprites[40 + FLASH], [&c] (int p) { return p ? c.map->data[p][0] : 0; });

        // Where the sprite is not 0 the library's own translucent drawing gives
        // the same copy (the library's 8-bit drawer blends 0 pixels too).
        BitmapPtr library = makeBitmap (16, 16);
        // draw_trans_sprite takes its 8-bit blend from color_map, so the map under test must be
        // current before the call.
        color_map = c.map;
        draw_trans_sprite (library.get (), picture.get (), 0, 0);
        expectMapped (picture.get (), gThingSprites[40 + FLASH], [] (int) { return 0; }, library.get ());
        // Put back first, so that the check below can hold only if the preparation itself selects
        // the flash map.
        color_map = &gTransMap128;

        prepare (40, picture.get (), c.type);
        EXPECT_EQ (color_map, c.map) << "the flash map stays the current colour map";
        releaseSpriteSlots (0);
    }
}

TEST_F (SpriteListTest, otherTypesMakeNoFlashCopyAndLeaveThePictureAsItIs)
{
    BitmapPtr picture = makeAllColoursPicture (16, 16);
    // The list includes the neighbours 15, 17, 19 and 22 of the flash types, and numbers outside
    // the known range.
    for (int type : {0, 3, 12, 15, 17, 19, 22, 999, -1})
    {
        SCOPED_TRACE (type);
        prepare (41, picture.get (), type);
        EXPECT_EQ (gThingSprites[41 + FLASH], nullptr);
        EXPECT_TRUE (samePixels (gThingSprites[41], picture.get ()));
        releaseSpriteSlots (0);
    }
}

TEST_F (SpriteListTest, substitutionsReplaceEachListedValueAndNothingElse)
{
    using Swaps = std::vector<std::pair<int, int>>;
    // Each pair is the value looked for and the value written. No new value is itself looked for
    // in the same set, so the order of the pairs has no effect.
    const Swaps a = {{4, 6}, {12, 42}, {40, 42}, {112, 114}, {252, 244}};
    const Swaps b = {{4, 5}, {12, 37}, {40, 35}, {112, 107}, {252, 249}};
    const Swaps c = {{4, 2}, {12, 10}, {40, 48}, {112, 120}, {252, 254}};
    struct Case
    {
        int type;
        Swaps swaps;
    };
    const Case cases[] = {
        {2, a},
        {4, a},
        {5, b},
        {10, c},
        {6, {{15, 56}, {102, 56}}},
        {7, {{15, 102}, {5, 1}, {13, 9}, {35, 55}, {60, 56}}},
        {8, {{55, 34}, {1, 5}, {9, 13}, {56, 59}, {102, 81}}},
        {9, {{54, 34}, {1, 126}, {9, 79}, {56, 79}, {100, 81}}},
    };
    BitmapPtr picture = makeAllColoursPicture (16, 16);
    for (const Case &test : cases)
    {
        SCOPED_TRACE (test.type);
        // Slot 300 is above the range that gets rotation frames, so types 4, 5 and 10 show only
        // their substitution here.
        prepare (300, picture.get (), test.type);
        expectMapped (picture.get (), gThingSprites[300], [&test] (int p) {
            for (const auto &swap : test.swaps)
                if (swap.first == p)
                    return swap.second;
            return p;
        });
        EXPECT_EQ (gThingSprites[300 + FLASH], nullptr);
        releaseSpriteSlots (0);
    }
}

TEST_F (SpriteListTest, recoloursAreTheLibrarysBestFitOfEachColour)
{
    struct Case
    {
        int type;
        std::function<int (const RGB &)> fit;
    };
    // Palette components run from 0 to 63, hence the inversion by 63 - c. For red 40, green 20 and
    // blue 10, type 13 looks for 25, 20, 25 and type 14 for 30, 15, 10.
    const Case cases[] = {
        {11, [] (const RGB &c) { return bestfit_color (gGamePalette, 63 - c.r, 63 - c.g, 63 - c.b); }},
        {13, [] (const RGB &c) {
             int m = (c.r + c.b) / 2;
             return bestfit_color (gGamePalette, m, c.g, m);
         }},
        {14, [] (const RGB &c) {
             int m = (c.r + c.g) / 2;
             return bestfit_color (gGamePalette, m, m / 2, c.b);
         }},
    };
    BitmapPtr picture = makeAllColoursPicture (16, 16);
    for (const Case &test : cases)
    {
        SCOPED_TRACE (test.type);
        prepare (42, picture.get (), test.type);
        int changed = 0;
        expectMapped (picture.get (), gThingSprites[42], [&] (int p) {
            // Colour 0 must stay 0, so it is not put through the search, which could return
            // another index.
            int fit = p ? test.fit (gGamePalette[p]) : 0;
            // Each colour occurs once in the picture, so this counts changed colours and not
            // repeated pixels.
            changed += fit != p;
            return fit;
        });
        EXPECT_GT (changed, 100) << "the fixture shows the recolour";
        releaseSpriteSlots (0);
    }
}

TEST_F (SpriteListTest, stageRecoloursFollowTheStageThePictureSizeAndName)
{
    auto grey = [] (int p) { return p ? (int) gGreyTable[p] : 0; };
    auto same = [] (int p) { return p; };
    auto stage1 = [] (int p) { return p == 71 ? 95 : p == 72 ? 7 : p == 10 ? 25 : p; };
    auto blue = [] (int p) {
        if (p == 0 || !stage10IsBlue (p))
            return p;
        // The new blue is the green raised by a quarter and capped at 63: green 44 gives 55, while
        // green 51 gives 63.75 and so 63.
        double level = gGamePalette[p].g * 1.25;
        return bestfit_color (gGamePalette, 0, 0, (int) (level > 63 ? 63 : level));
    };
    // The type 2 substitutions are applied to the grey value, not to the original colour. This
    // pins the order: stage recolour first, then the type.
    auto greyThenA = [&grey] (int p) {
        int g = grey (p);
        return g == 4 ? 6 : g == 12 || g == 40 ? 42 : g == 112 ? 114 : g == 252 ? 244 : g;
    };
    struct Case
    {
        int stage;
        int w;
        int h;
        const char *name;
        int type;
        std::function<int (int)> expected;
    };
    // Cases that match are set beside near misses: one row more or less, another stage, or a name
    // without "base_". The name big_base_wall.png shows that the text need not come first.
    const Case cases[] = {
        {3, 62, 50, "turret.png", 0, grey},
        {3, 38, 27, "turret.png", 0, grey},
        {3, 62, 51, "turret.png", 0, same},
        {2, 62, 50, "turret.png", 0, same},
        {3, 62, 50, "turret.png", 2, greyThenA},
        {1, 86, 64, "tank.png", 0, stage1},
        {1, 86, 63, "tank.png", 0, same},
        {3, 86, 64, "tank.png", 0, same},
        {10, 20, 20, "big_base_wall.png", 0, blue},
        {10, 20, 20, "base_bigship.png", 0, blue},
        {10, 20, 20, "wall.png", 0, same},
        {9, 20, 20, "base_wall.png", 0, same},
    };
    int blueColours = 0;
    for (int p = 1; p < 256; p++)
        blueColours += stage10IsBlue (p) && blue (p) != p;
    // If the nearest blue were mostly the colour itself, the stage 10 cases could pass without any
    // recolour taking place.
    ASSERT_GT (blueColours, 10) << "the fixture palette shows the stage 10 recolour";

    for (const Case &test : cases)
    {
        SCOPED_TRACE (std::to_string (test.stage) + " " + test.name + " " + std::to_string (test.w) + "x" + std::to_string (test.h));
        // The stage is read during preparation, so it must be set before prepare; TearDown
        // restores it.
        gStageIndex = test.stage;
        BitmapPtr picture = makeAllColoursPicture (test.w, test.h);
        prepare (43, picture.get (), test.type, test.name);
        expectMapped (picture.get (), gThingSprites[43], test.expected);
        releaseSpriteSlots (0);
    }
}

TEST_F (SpriteListTest, rotationFramesAreTheLibrarysRotationOfThePreparedSpriteInALargerFrame)
{
    struct Case
    {
        int slot;
        int type;
        int w;
        int h;
    };
    // Slots 0 and 255 are the two ends of the range with rotation frames, and the sizes that don't
    // divide by 8 test the rounding.
    const Case cases[] = {{255, 3, 40, 40}, {0, 4, 21, 13}, {7, 5, 9, 30}, {9, 10, 33, 17}};
    for (const Case &test : cases)
    {
        SCOPED_TRACE (test.type);
        BitmapPtr picture = makeNoisePicture (test.w, test.h, (unsigned) test.slot);
        prepare (test.slot, picture.get (), test.type);
        BITMAP *sprite = gThingSprites[test.slot];
        for (int k = 0; k < 16; k++)
        {
            SCOPED_TRACE (k);
            // Sixteen frames follow one another for each slot, so slot 7 has 112 to 127.
            BITMAP *frame = gRotationFrames[test.slot * 16 + k];
            ASSERT_NE (frame, nullptr);
            // The frame is a quarter larger each way, in whole pixels, and the sprite starts an
            // eighth in: 21 x 13 gives 26 x 16 with the sprite at 2, 1.
            BitmapPtr expected = makeBitmap (test.w + test.w / 4, test.h + test.h / 4);
            // Allegro divides the circle into 256 steps, so 16 * k turns each frame 22.5 degrees
            // further than the last.
            rotate_scaled_sprite (expected.get (), sprite, test.w / 8, test.h / 8, itofix (16 * k), itofix (1));
            EXPECT_TRUE (samePixels (frame, expected.get ()));
            // Types 4, 5 and 10 replace value 4, which the noise picture contains; type 3 replaces
            // nothing, so its frames may keep it.
            if (test.type != 3)
            {
                for (int y = 0; y < frame->h; y++)
                    for (int x = 0; x < frame->w; x++)
                        ASSERT_NE (frame->line[y][x], 4) << "frames are made after the substitution";
            }
        }
        releaseSpriteSlots (0);
    }

    BitmapPtr square = makeNoisePicture (40, 40, 1);
    prepare (3, square.get (), 4);
    EXPECT_EQ (gRotationFrames[3 * 16]->w, 50);
    EXPECT_EQ (gRotationFrames[3 * 16]->h, 50);
}

TEST_F (SpriteListTest, slotsFrom256GetNoRotationFrames)
{
    BitmapPtr picture = makeNoisePicture (12, 12, 5);
    for (int slot : {256, 300, 511})
        prepare (slot, picture.get (), 3);
    // All frames are checked, not just those of one slot, because a frame for slot 256 or above
    // could only land in another slot's place or outside the table.
    for (BITMAP *frame : gRotationFrames)
        ASSERT_EQ (frame, nullptr);
    EXPECT_NE (gThingSprites[256], nullptr);
}

TEST_F (SpriteListTest, largePicturesAreHeldOnlyAsRleWithTheirFullSize)
{
    struct Case
    {
        int w;
        int h;
        const char *name;
        bool rle;
    };
    // At a width of 300 the change comes between 99 and 100 rows. Three names keep their bitmap
    // whatever the size, and city_boss2.png shows that a name merely beginning like one of them is
    // not enough.
    const Case cases[] = {
        {300, 100, "wide.png", true},
        {100, 300, "tall.png", true},
        {300, 99, "wide.png", false},
        {500, 500, "city_boss.png", false},
        {400, 400, "base_bigship.png", false},
        {260, 260, "tempest_big_ship_1.png", false},
        {260, 260, "city_boss2.png", true},
    };
    for (const Case &test : cases)
    {
        SCOPED_TRACE (test.name);
        BitmapPtr picture = makeNoisePicture (test.w, test.h, (unsigned) test.w);
        prepare (44, picture.get (), 0, test.name);
        BITMAP *slot = gThingSprites[44];
        // The slot must hold a bitmap even for an RLE sprite, since its width and height are still
        // read from there.
        ASSERT_NE (slot, nullptr);
        EXPECT_EQ (slot->w, test.w);
        EXPECT_EQ (slot->h, test.h);
        if (test.rle)
        {
            ASSERT_NE (gThingRle[44], nullptr);
            EXPECT_TRUE (samePixels (drawnRle (gThingRle[44]).get (), picture.get ()));
            // The size-only entry shows nothing if it is drawn by mistake.
            BitmapPtr canvas = makeBitmap (test.w, test.h, 77);
            draw_sprite (canvas.get (), slot, 0, 0);
            EXPECT_TRUE (samePixels (canvas.get (), makeBitmap (test.w, test.h, 77).get ()));
        }
        else
        {
            EXPECT_EQ (gThingRle[44], nullptr);
            EXPECT_TRUE (samePixels (slot, picture.get ()));
        }
        releaseSpriteSlots (0);
    }
}

TEST_F (SpriteListTest, aLargeFlashTypeHasBothItsSpriteAndItsFlashCopyAsRle)
{
    BitmapPtr picture = makeNoisePicture (400, 100, 9);
    prepare (45, picture.get (), 1);
    ASSERT_NE (gThingRle[45], nullptr);
    ASSERT_NE (gThingRle[45 + FLASH], nullptr);
    // The flash slot also keeps an entry of the full size, although the pixels are checked in the
    // RLE form.
    EXPECT_EQ (gThingSprites[45 + FLASH]->w, 400);
    EXPECT_EQ (gThingSprites[45 + FLASH]->h, 100);
    EXPECT_TRUE (samePixels (drawnRle (gThingRle[45]).get (), picture.get ()));
    BitmapPtr flash = drawnRle (gThingRle[45 + FLASH]);
    expectMapped (picture.get (), flash.get (), [] (int p) { return p ? gBrightMap175.data[p][0] : 0; });
}

TEST_F (SpriteListTest, theRleFormOfALargeSpriteHasNoStageCorrections)
{
    gStageIndex = 1;   // a 400 x 600 tile would be darkened on this stage
    BitmapPtr picture = makeAllColoursPicture (400, 600);
    int darkened = 0;
    // Shows that the darkening would change many colours, so an unchanged picture below means that
    // it was not applied.
    for (int p = 1; p < 256; p++)
        darkened += gDarkenTable[p] != p;
    ASSERT_GT (darkened, 100);
    prepare (46, picture.get (), 0, "sky.png");
    ASSERT_NE (gThingRle[46], nullptr);
    EXPECT_TRUE (samePixels (drawnRle (gThingRle[46]).get (), picture.get ()));
}

TEST_F (SpriteListTest, pixelZeroIsNeverChangedByAnyPreparation)
{
    BitmapPtr picture = makeNoisePicture (24, 24, 3);
    // Three stages with recolours of their own, combined with every type from 0 to 22; the name
    // contains "base_" so that stage 10 applies.
    for (int stage : {1, 3, 10})
        for (int type = 0; type <= 22; type++)
        {
            gStageIndex = stage;
            prepare (47, picture.get (), type, "base_x.png");
            for (int y = 0; y < 24; y++)
                for (int x = 0; x < 24; x++)
                {
                    bool clear = picture->line[y][x] == 0;
                    // The test works both ways: zero, the transparent colour of 8-bit sprites,
                    // must stay zero, and no visible pixel may become transparent.
                    ASSERT_EQ (gThingSprites[47]->line[y][x] == 0, clear) << "type " << type << " stage " << stage;
                    if (gThingSprites[47 + FLASH])
                    {
                        ASSERT_EQ (gThingSprites[47 + FLASH]->line[y][x] == 0, clear) << "type " << type;
                    }
                }
            releaseSpriteSlots (0);
        }
}

TEST (SpriteListLine, readsTheIdTypeAndNameOfEachLine)
{
    const std::string longName (40, 'n');
    struct Case
    {
        std::string text;
        int id;
        int type;
        std::string name;
    };
    // The digits are taken by character code: '/' comes just before '0' and counts as -1, so "00/"
    // gives -1. The fourth line has no closing bracket, and the fifth has a name that is cut.
    const Case cases[] = {
        {"junk before [012,003,ship.png]\n", 12, 3, "ship.png"},
        {"[999,021,a b.png]", 999, 21, "a b.png"},
        {"[00/,000,x.png]", -1, 0, "x.png"},
        {"[100,001,end.png", 100, 1, "end.png"},
        {"[001,002," + longName + "]", 1, 2, longName.substr (0, MAX_OBJECT_NAME)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.text);
        FILE *stream = fmemopen ((void *) c.text.data (), c.text.size (), "r");
        SpriteListEntry entry;
        ASSERT_EQ (readSpriteListEntry (stream, &entry), 1);
        EXPECT_EQ (entry.id, c.id);
        EXPECT_EQ (entry.type, c.type);
        EXPECT_EQ (std::string (entry.name), c.name);
        // A second read finds no further bracket and must return 0, the sign that the list has
        // ended.
        EXPECT_EQ (readSpriteListEntry (stream, &entry), 0);
        fclose (stream);
    }
}

// Sprite lists and pictures packed into a main archive by the real packer.
class SpriteArchiveTest : public SpriteListTest, protected PackedMainArchive
{
protected:
    // Puts a list where the packer finds it. The tests here add all their files before they call
    // openArchive.
    void addText (const std::string &name, const std::string &text)
    {
        mSource.write ("data/" + name, text);
    }
};

// What a child leaves in the ID table, reported as it exits.
void reportIdsAtExit ()
{
    // A list error exits from inside loadSpriteList and nothing after the call runs, so the table
    // can be examined only from an exit handler.
    int used = 0;
    for (int id : gSpriteIds)
        used += id != -1;
    printf ("used %d last %d", used, gSpriteIds[511]);
    fflush (stdout);
}

TEST_F (SpriteArchiveTest, aListFillsOneSlotPerLineFromTheFirstSlot)
{
    // The two pictures differ in size, so a mix-up of slots can't pass as equal.
    BitmapPtr a = makeNoisePicture (10, 8, 1);
    BitmapPtr b = makeNoisePicture (12, 6, 2);
    addPicture ("a.png", a.get ());
    addPicture ("b.png", b.get ());
    addText ("sprite.dat", "[001,000,a.png]\n[002,001,b.png]\n[005,003,a.png]\n");
    addText ("level.spr", "[200,000,b.png]\n");
    openArchive ();

    loadSpriteList ("sprite.dat", 0);
    EXPECT_EQ (gSpriteIds[0], 1);
    EXPECT_EQ (gSpriteIds[1], 2);
    EXPECT_EQ (gSpriteIds[2], 5);
    EXPECT_EQ (gSpriteIds[3], -1);
    EXPECT_TRUE (samePixels (gThingSprites[0], a.get ()));
    EXPECT_TRUE (samePixels (gThingSprites[1], b.get ()));
    EXPECT_NE (gThingSprites[1 + FLASH], nullptr);
    // Slot 2 has frames 32 to 47, and this is the last of them.
    EXPECT_NE (gRotationFrames[2 * 16 + 15], nullptr);
    EXPECT_EQ (gThingSprites[3], nullptr);

    // The level list continues at slot 3, right after the three lines of the first list.
    loadSpriteList ("level.spr", 3);
    EXPECT_EQ (gSpriteIds[3], 200);
    EXPECT_TRUE (samePixels (gThingSprites[3], b.get ()));
    EXPECT_EQ (gSpriteIds[4], -1);
}

TEST_F (SpriteArchiveTest, theLastSlotIsAcceptedAndAnEmptyListFitsAfterIt)
{
    BitmapPtr a = makeNoisePicture (4, 4, 1);
    addPicture ("a.png", a.get ());
    addText ("two.spr", "[001,000,a.png]\n[002,000,a.png]\n");
    addText ("none.spr", "no lines here\n");
    openArchive ();

    ChildResult result = runInChild ([] {
        loadSpriteList ("two.spr", 510);
        // Slot 512 doesn't exist, but a list with no entries never needs it, so this is no error.
        loadSpriteList ("none.spr", 512);
        printf ("%d %d %d", gSpriteIds[510], gSpriteIds[511], gThingSprites[511] != nullptr);
    });
    EXPECT_EQ (result.exitStatus, 0) << result.errors;
    EXPECT_EQ (result.output, "1 2 1");
}

TEST_F (SpriteArchiveTest, listErrorsStopWithTheirNumberedMessage)
{
    BitmapPtr a = makeNoisePicture (4, 4, 1);
    addPicture ("a.png", a.get ());
    mSource.write ("png/bad.png", "this is not a picture");
    addText ("two.spr", "[001,000,a.png]\n[002,000,a.png]\n");
    addText ("one.spr", "[005,000,a.png]\n");
    // The two 9s are next to each other, yet 7 is expected. The search goes by slot, and slot 0
    // finds its partner in slot 3 before slot 1 is considered.
    addText ("pairs.spr", "[007,000,a.png]\n[009,000,a.png]\n[009,000,a.png]\n[007,000,a.png]\n");
    addText ("bad.spr", "[001,000,a.png]\n[002,000,bad.png]\n");
    addText ("missing.spr", "[001,000,nothere.png]\n");
    openArchive ();

    const std::string limit = "Ack!  Error 27: Sprite limit reached (max 512)\n\n";
    struct Case
    {
        const char *what;
        // Held as a function, so that the load runs in the child and its exit leaves the test
        // process alone.
        std::function<void ()> load;
        std::string errors;
        std::string ids;
    };
    // The counts show when each error strikes. Duplicates are found after the whole list is read,
    // so all four pairs count. An ID is noted before its picture loads, so bad.spr leaves 2 and
    // missing.spr 1.
    const Case cases[] = {
        {"513th sprite", [] { loadSpriteList ("two.spr", 511); }, limit, "used 1 last 1"},
        {"first slot 512", [] { loadSpriteList ("one.spr", 512); }, limit, "used 0 last -1"},
        {"first slot 600", [] { loadSpriteList ("one.spr", 600); }, limit, "used 0 last -1"},
        {"negative first slot", [] { loadSpriteList ("one.spr", -3); }, limit, "used 0 last -1"},
        {"ID of the global list again in a level list",
         [] {
             loadSpriteList ("one.spr", 0);
             loadSpriteList ("one.spr", 1);
         },
         "Ack!  Error 23: Duplicate sprite ID 5\n\n", "used 2 last -1"},
        {"first pair in slot order", [] { loadSpriteList ("pairs.spr", 0); }, "Ack!  Error 23: Duplicate sprite ID 7\n\n",
         "used 4 last -1"},
        {"undecodable picture", [] { loadSpriteList ("bad.spr", 0); }, "Ack!  Error 201: Error reading file bad.png\n\n",
         "used 2 last -1"},
        {"missing picture", [] { loadSpriteList ("missing.spr", 0); }, "Ack!  Error 200: Couldn't find file nothere.png\n\n",
         "used 1 last -1"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        ChildResult result = runInChild ([&c] {
            // Registered before the load, which doesn't return when the list has an error.
            atexit (reportIdsAtExit);
            c.load ();
        });
        EXPECT_EQ (result.exitStatus, 1);
        EXPECT_EQ (result.errors, c.errors);
        EXPECT_EQ (result.output, c.ids);
    }
}

TEST_F (SpriteArchiveTest, theStreamReaderReportsWhatWouldStopTheProgramAndReturns)
{
    BitmapPtr a = makeNoisePicture (4, 4, 1);
    addPicture ("a.png", a.get ());
    mSource.write ("png/bad.png", "this is not a picture");
    openArchive ();

    struct Case
    {
        std::string list;
        int firstSlot;
        ListStopKind kind;
        int code;
        int value;
        std::string name;
    };
    // A list error gives its message number in code, and for error 23 the repeated ID in value. A
    // file error gives 0 or 1, matching messages 200 and 201, with the file in name.
    const Case cases[] = {
        {"[001,000,a.png]\n[002,003,a.png]\n", 0, LIST_READ, 0, 0, ""},
        {"[001,000,a.png]\n[002,000,bad.png]\n", 0, LIST_FILE_ERROR, 1, 0, "bad.png"},
        {"[001,000,nothere.png]\n", 0, LIST_FILE_ERROR, 0, 0, "nothere.png"},
        {"[007,000,a.png]\n[007,000,a.png]\n", 0, LIST_ERROR, 23, 7, ""},
        {"[001,000,a.png]\n[002,000,a.png]\n", 511, LIST_ERROR, 27, 0, ""},
        {"[001,000,a.png]\n", 513, LIST_ERROR, 27, 0, ""},
        {"[001,000,a.png]\n", -1, LIST_ERROR, 27, 0, ""},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.list + " from " + std::to_string (c.firstSlot));
        FILE *list = fmemopen ((void *) c.list.data (), c.list.size (), "r");
        ListStop stop;
        // The return value only says whether reading stopped; the kind of stop and its details are
        // in stop.
        EXPECT_EQ (readSpriteListStream (list, c.firstSlot, &stop), c.kind == LIST_READ ? 0 : 1);
        fclose (list);
        EXPECT_EQ (stop.kind, c.kind);
        if (c.kind != LIST_READ)
        {
            EXPECT_EQ (stop.code, c.code);
            EXPECT_EQ (stop.value, c.value);
            EXPECT_EQ (std::string (stop.name), c.name);
        }
        // Several cases use ID 1 in different slots, so IDs left behind would count as duplicates
        // in a later case.
        releaseSpriteSlots (0);
    }
}

TEST_F (SpriteArchiveTest, aPictureWhoseOffsetLiesOutsideTheArchiveIsFileError204)
{
    closeMainDataFile ();
    // Written by hand to give far.png the offset 999999, well past the end of this short file,
    // while far.spr can still be read.
    mWork.write ("far.dat", "[far.png]999999]\n[far.spr]0]\n*[001,000,far.png]{->:");
    openMainDataFile ("far.dat");

    std::string text = "[001,000,far.png]";
    FILE *list = fmemopen ((void *) text.data (), text.size (), "r");
    ListStop stop;
    EXPECT_EQ (readSpriteListStream (list, 0, &stop), 1);
    fclose (list);
    EXPECT_EQ (stop.kind, LIST_FILE_ERROR);
    // Code 4 goes with message 204, which the child prints below for the same picture.
    EXPECT_EQ (stop.code, 4);
    EXPECT_EQ (std::string (stop.name), "far.png");

    ChildResult result = runInChild ([] { loadSpriteList ("far.spr", 0); });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_EQ (result.errors, "Ack!  Error 204: Attempted to use out-of-bounds datObj in far.png\n\n");
}

TEST_F (SpriteArchiveTest, releasingTheLevelSlotsKeepsTheGlobalSpritesAndTheirFlashCopies)
{
    BitmapPtr a = makeNoisePicture (8, 8, 1);
    BitmapPtr large = makeNoisePicture (300, 120, 2);
    addPicture ("a.png", a.get ());
    addPicture ("large.png", large.get ());
    addText ("sprite.dat", "[001,001,a.png]\n[002,003,a.png]\n");
    // Loaded from slot 2, so large.png goes to slot 4. At 300 x 120 with a flash type it has both
    // RLE forms, and the release must free these too.
    addText ("level.spr", "[010,001,a.png]\n[011,003,a.png]\n[012,001,large.png]\n");
    openArchive ();

    loadSpriteList ("sprite.dat", 0);
    loadSpriteList ("level.spr", 2);
    ASSERT_NE (gThingRle[4], nullptr);
    ASSERT_NE (gThingRle[4 + FLASH], nullptr);

    releaseSpriteSlots (2);
    EXPECT_NE (gThingSprites[0], nullptr);
    // This copy is at 512, numerically above the first slot released, so the release must go by
    // sprite slot and not clear everything from 2 upwards.
    EXPECT_NE (gThingSprites[0 + FLASH], nullptr);
    EXPECT_NE (gRotationFrames[1 * 16], nullptr);
    EXPECT_EQ (gSpriteIds[0], 1);
    EXPECT_EQ (gSpriteIds[1], 2);
    for (int slot = 2; slot < 512; slot++)
    {
        ASSERT_EQ (gThingSprites[slot], nullptr);
        ASSERT_EQ (gThingSprites[slot + FLASH], nullptr);
        ASSERT_EQ (gThingRle[slot], nullptr);
        ASSERT_EQ (gThingRle[slot + FLASH], nullptr);
        ASSERT_EQ (gSpriteIds[slot], -1);
    }
    // Frames of the released slots start at 32; frames 16 to 31 belong to slot 1 and must stay.
    for (int frame = 2 * 16; frame < 256 * 16; frame++)
        ASSERT_EQ (gRotationFrames[frame], nullptr);

    // The same IDs load again into the freed slots.
    loadSpriteList ("level.spr", 2);
    // ID 12 is on the third line, so it returns to slot 4. Reaching this check also shows that the
    // reload met no duplicate ID, since that would have ended the process.
    EXPECT_EQ (gSpriteIds[4], 12);
}

}
