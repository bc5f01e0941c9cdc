// The colour maps and tables built from the game palette at start-up.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/screen.h"
#include "services/colour_tables.h"
#include "tests/support/pictures.h"

namespace {

// Random colours, a grey ramp at 32 to 63, and colour 16 so dark that its
// darker shade is itself. With this seed every path of the darken search is
// taken (see darkenFixtureTakesEverySearchPath).
void makeFixturePalette (RGB *palette)
{
    // The ramp and colour 16 go in after the random fill because they overwrite entries of it.
    // Another seed can leave one of the later search paths without a colour.
    makeRandomPalette (palette, 20240607u);
    // Components run from 0 to 63, and the ramp takes the odd levels: colour 32 is grey 1, colour
    // 47 is grey 31 and colour 63 is grey 63.
    for (int k = 0; k < 32; k++)
        palette[32 + k].r = palette[32 + k].g = palette[32 + k].b = 2 * k + 1;
    palette[16].r = palette[16].g = palette[16].b = 1;
}

class ColourTablesTest : public ::testing::Test
{
protected:
    // The palette has to be filled first because the maps are derived from it. This runs once for
    // the suite, so a test that changes one of these globals must put it back.
    static void SetUpTestSuite ()
    {
        makeFixturePalette (gGamePalette);
        buildStartupColourMaps ();
    }
};

int fitScaled (int k, double factor)
{
    const RGB &c = gGamePalette[k];
    return bestfit_color (gGamePalette, (int) (c.r * factor), (int) (c.g * factor), (int) (c.b * factor));
}

enum DarkenPath { FIRST, SECOND, THIRD, FALLBACK };

// An attempt settles the search as soon as its nearest colour is not k itself. Colours 0 and 16
// stop at the first attempt whatever it finds.
DarkenPath darkenPathOf (int k)
{
    if (fitScaled (k, 0.8) != k || k == 0 || k == 16)
        return FIRST;
    if (fitScaled (k, 40.0 / 53.0) != k)
        return SECOND;
    if (fitScaled (k, 5.0 / 7.0) != k)
        return THIRD;
    return FALLBACK;
}

// These colours have fixed partners in gDarkenTable, so the search rule is not checked for them.
// The list must name the same colours as the pairs in darkenHandSetEntriesAndZero.
bool isHandSet (int k)
{
    for (int colour : { 0, 15, 64, 232, 12, 142, 70, 86, 96 })
        if (colour == k)
            return true;
    return false;
}

}

TEST_F (ColourTablesTest, rgbMapIsTheLibrarysAndIsInstalled)
{
    // An RGB_MAP is 32 x 32 x 32 bytes; static storage keeps those 32 KB off the stack.
    static RGB_MAP expected;
    create_rgb_table (&expected, gGamePalette, nullptr);
    EXPECT_EQ (memcmp (&expected, &gRgbMap, sizeof expected), 0);
    EXPECT_EQ (rgb_map, &gRgbMap);
    EXPECT_EQ (color_map, &gTransMap128);
}

TEST_F (ColourTablesTest, translucencyMapsEqualTheLibrarysThroughTheRgbMap)
{
    struct Case
    {
        COLOR_MAP *map;
        int level;
    };
    const Case cases[] = {
        { &gTransMap38, 38 }, { &gTransMap51, 51 }, { &gTransMap64, 64 }, { &gTransMap90, 90 },
        { &gTransMap115, 115 }, { &gTransMap128, 128 }, { &gTransMap141, 141 },
        { &gTransMap166, 166 }, { &gTransMap192, 192 }, { &gTransMap218, 218 },
    };
    // The library's table builders look colours up through the global rgb_map when one is set.
    // Pointing it at gRgbMap gives the expected tables the same five-bit rounding, and the old
    // pointer goes back at the end.
    RGB_MAP *installed = rgb_map;
    rgb_map = &gRgbMap;
    static COLOR_MAP expected;
    for (const Case &c : cases)
    {
        create_trans_table (&expected, gGamePalette, c.level, c.level, c.level, nullptr);
        // Only the half-and-half map has its diagonal replaced, starting at 1 so that entry [0][0]
        // stays the library's.
        if (c.map == &gTransMap128)
            for (int k = 1; k < 256; k++)
                expected.data[k][k] = k;
        EXPECT_EQ (memcmp (&expected, c.map, sizeof expected), 0) << "level " << c.level;
    }
    create_light_table (&expected, gGamePalette, 60, 60, 60, nullptr);
    EXPECT_EQ (memcmp (&expected, &gLightMap, sizeof expected), 0);
    rgb_map = installed;
}

TEST_F (ColourTablesTest, blendingAColourWithItselfAtHalfGivesThatColour)
{
    for (int k = 1; k < 256; k++)
        EXPECT_EQ (gTransMap128.data[k][k], k);
    // The diagonal is the only change: entry [0][0] keeps the library's colour.
    static COLOR_MAP library;
    create_trans_table (&library, gGamePalette, 128, 128, 128, nullptr);
    EXPECT_EQ (gTransMap128.data[0][0], library.data[0][0]);
}

TEST_F (ColourTablesTest, brightenMapsHoldTheNearestBrightenedColourWhateverLiesBeneath)
{
    struct Case
    {
        COLOR_MAP *map;
        double factor;
    };
    for (const Case &c : { Case { &gBrightMap175, 1.75 }, Case { &gBrightMap135, 1.35 }, Case { &gBrightMap110, 1.1 } })
        for (int x = 0; x < 256; x++)
        {
            const RGB &source = gGamePalette[x];
            // Clamping comes before the halving that turns a 0 to 63 component into a 0 to 31
            // index: 40 x 1.75 is 70, clamped to 63, index 31.
            const int r = std::min (63, (int) (source.r * c.factor));
            const int g = std::min (63, (int) (source.g * c.factor));
            const int b = std::min (63, (int) (source.b * c.factor));
            const int expected = gRgbMap.data[r >> 1][g >> 1][b >> 1];
            for (int y = 0; y < 256; y++)
                ASSERT_EQ (c.map->data[x][y], expected) << "factor " << c.factor << " x " << x << " y " << y;
        }
}

TEST_F (ColourTablesTest, blendersClampAtSixtyThreeAndTruncate)
{
    PALETTE palette = {};
    palette[5].r = 40;   // 70 clamps to 63
    palette[5].g = 10;   // 17.5 truncates to 17
    palette[5].b = 3;    // 5.25 truncates to 5
    RGB result = {};
    blendBrighten175 (palette, 5, 200, &result);
    EXPECT_EQ (result.r, 63);
    EXPECT_EQ (result.g, 17);
    EXPECT_EQ (result.b, 5);
    // Factor 1.35 turns 40, 10 and 3 into 54, 13.5 and 4.05; factor 1.1 gives 44, 11 and 3.3.
    blendBrighten135 (palette, 5, 0, &result);
    EXPECT_EQ (result.r, 54);
    EXPECT_EQ (result.g, 13);
    EXPECT_EQ (result.b, 4);
    blendBrighten110 (palette, 5, 0, &result);
    EXPECT_EQ (result.r, 44);
    EXPECT_EQ (result.g, 11);
    EXPECT_EQ (result.b, 3);
}

TEST_F (ColourTablesTest, averageIsTheRgbMapEntryOfTheMeanAndSymmetric)
{
    for (int p = 0; p < 256; p++)
        for (int q = 0; q < 256; q++)
        {
            const RGB &a = gGamePalette[p];
            const RGB &b = gGamePalette[q];
            // Dividing by 4 takes the mean and drops to the map's five bits in one step: 10 and 21
            // give 31 / 4 = 7, and 63 with 63 gives 31, the last index.
            int expected = gRgbMap.data[(a.r + b.r) / 4][(a.g + b.g) / 4][(a.b + b.b) / 4];
            if (p == q && p != 0)
                expected = p;
            ASSERT_EQ (gColourAverage[p][q], expected) << p << ", " << q;
            ASSERT_EQ (gColourAverage[p][q], gColourAverage[q][p]);
        }
    EXPECT_EQ (gColourAverage[0][0], gRgbMap.data[0][0][0]);
}

TEST_F (ColourTablesTest, darkenFixtureTakesEverySearchPath)
{
    int counts[4] = {};
    for (int k = 0; k < 256; k++)
        counts[darkenPathOf (k)]++;
    EXPECT_GT (counts[SECOND], 0);
    EXPECT_GT (counts[THIRD], 0);
    EXPECT_GT (counts[FALLBACK], 0);
    // darkenPathOf forces colour 16 to FIRST, so the counts cannot show this. Without it, the test
    // that expects entry 16 to be 16 would not exercise the exception.
    EXPECT_EQ (fitScaled (16, 0.8), 16) << "colour 16 must be its own first answer";
}

TEST_F (ColourTablesTest, darkenRetriesWithSmallerFactorsThenFallsBackTo121)
{
    for (int k = 0; k < 256; k++)
    {
        if (isHandSet (k))
            continue;
        int expected = 0;
        switch (darkenPathOf (k))
        {
        case FIRST: expected = fitScaled (k, 0.8); break;
        // These decimals are 40 / 53 and 5 / 7, the factors darkenPathOf uses, and have to change
        // together with them.
        case SECOND: expected = fitScaled (k, 0.7547169811320755); break;
        case THIRD: expected = fitScaled (k, 0.7142857142857143); break;
        case FALLBACK: expected = 121; break;
        }
        EXPECT_EQ (gDarkenTable[k], expected) << "colour " << k;
    }
}

TEST_F (ColourTablesTest, darkenOfSixteenKeepsTheFirstAnswerEvenWhenItIsSixteen)
{
    EXPECT_EQ (gDarkenTable[16], 16);
}

TEST_F (ColourTablesTest, darkenHandSetEntriesAndZero)
{
    const int pairs[][2] = {
        { 0, 0 }, { 15, 30 }, { 64, 220 }, { 232, 20 }, { 12, 40 },
        { 142, 73 }, { 70, 46 }, { 86, 62 }, { 96, 48 },
    };
    for (const auto &pair : pairs)
        EXPECT_EQ (gDarkenTable[pair[0]], pair[1]) << "colour " << pair[0];
}

TEST_F (ColourTablesTest, greyIsTheBestFitOfTheScaledSumAndZeroStaysZero)
{
    EXPECT_EQ (gGreyTable[0], 0);
    for (int k = 1; k < 256; k++)
    {
        const RGB &c = gGamePalette[k];
        // White shows the clamp: 189 x 4 / 11 is 68.7, cut to 68 and limited to 63. A grey of 30
        // gives 90 x 4 / 11, so level 32.
        const int level = std::min (63, (int) ((c.r + c.g + c.b) * (4.0 / 11.0)));
        EXPECT_EQ (gGreyTable[k], bestfit_color (gGamePalette, level, level, level)) << "colour " << k;
        EXPECT_NE (gGreyTable[k], 0);
    }
}

// Covers the hand-set colours too, which the search test skips; entry 0 is the only zero in the
// table.
TEST_F (ColourTablesTest, onlyHandSetAndForcedEntriesAreZero)
{
    for (int k = 1; k < 256; k++)
        EXPECT_NE (gDarkenTable[k], 0) << "colour " << k;
}
