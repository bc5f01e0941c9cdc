// The pictures of the sample archive: read straight out of the packed
// archive with libpng, and again through the game's own decoder, then held
// to what the game's drawing needs of them.
#include <allegro.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "services/archive.h"
#include "services/png_decoder.h"

namespace {

constexpr int SHADOW = 16;   // the font's glyph shadow, also the opaque dark fill

struct Picture
{
    bool read = false;
    int width = 0, height = 0, bitDepth = 0, colourType = 0, paletteCount = 0;
    png_color palette[PAL_SIZE] = {};
    std::vector<unsigned char> pixels;   // indices, row after row

    int at (int x, int y) const { return pixels[(size_t) y * width + x]; }
};

struct Size
{
    const char *name;
    int width, height;
};

const Size PICTURES[] = {
    {"pal01.png", 128, 128},     {"qivfont.png", 128, 256},   {"cursor.png", 32, 32},
    {"pship01.png", 24, 32},     {"pship02.png", 24, 32},     {"pship03.png", 24, 32},
    {"pship04.png", 24, 32},     {"pship05.png", 24, 32},     {"begin.png", 270, 24},
    {"gameover.png", 160, 32},   {"comp.png", 270, 24},       {"pause.png", 280, 48},
    {"pshipicon.png", 9, 9},     {"rsicon.png", 9, 9},        {"continue.png", 160, 32},
    {"warning.png", 270, 24},    {"button01.png", 28, 12},    {"qivvert.png", 60, 300},
    {"timeout.png", 270, 24},    {"sd.png", 270, 24},         {"endlevel.png", 280, 150},
    {"endlevel2.png", 280, 13},
};

const char *const SIDE_PANELS[] = {
    "sidebar_menu1.png",   "sidebar_menu2.png",    "sidebar_endgame2.png", "sidebar_qivship.png",
    "sidebar_tech8.png",   "sidebar_jungle1.png",  "sidebar_hell2.png",    "sidebar_void1.png",
    "sidebar_tech2.png",   "sidebar_tech4.png",    "sidebar_tech7.png",    "sidebar_core1.png",
    "sidebar_organic2.png", "sidebar_crystal1.png", "sidebar_tech5.png",
};

DataFile gSampleDirectory;   // too big for the stack
FILE *gSampleStream;

// Nothing with a destructor is created between the setjmp and the reads.
void readWithLibpng (FILE *stream, Picture *picture)
{
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct (png) : nullptr;
    if (!png || !info || setjmp (png_jmpbuf (png)))
    {
        png_destroy_read_struct (&png, &info, nullptr);
        picture->read = false;
        return;
    }
    png_init_io (png, stream);
    png_read_info (png, info);
    picture->width = (int) png_get_image_width (png, info);
    picture->height = (int) png_get_image_height (png, info);
    picture->bitDepth = png_get_bit_depth (png, info);
    picture->colourType = png_get_color_type (png, info);
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE (png, info, &entries, &count))
        for (int i = 0; i < count && i < PAL_SIZE; i++)
            picture->palette[i] = entries[i];
    picture->paletteCount = count;
    if (picture->bitDepth == 8 && picture->colourType == PNG_COLOR_TYPE_PALETTE)
    {
        picture->pixels.resize ((size_t) picture->width * picture->height);
        for (int y = 0; y < picture->height; y++)
            png_read_row (png, &picture->pixels[(size_t) y * picture->width], nullptr);
        picture->read = true;
    }
    png_destroy_read_struct (&png, &info, nullptr);
}

bool seekPicture (const char *name)
{
    int index = findDataFileEntry (&gSampleDirectory, name);
    return index >= 0 && fseek (gSampleStream, gSampleDirectory.offsets[index], SEEK_SET) == 0;
}

Picture samplePicture (const char *name)
{
    Picture picture;
    if (seekPicture (name))
        readWithLibpng (gSampleStream, &picture);
    return picture;
}

// A colour as the game holds it, 6 bits a component.
struct Colour
{
    int r, g, b;
};

Colour gameColour (const Picture &picture, int index)
{
    return {picture.palette[index].red >> 2, picture.palette[index].green >> 2, picture.palette[index].blue >> 2};
}

double distance (Colour a, Colour b)
{
    return std::sqrt ((double) (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

int brightest (Colour c)
{
    return std::max (c.r, std::max (c.g, c.b));
}

class SamplePictures : public ::testing::Test
{
protected:
    static void SetUpTestSuite ()
    {
        gSampleStream = fopen (QIV_SAMPLE_ARCHIVE, "rb");
        ASSERT_NE (nullptr, gSampleStream) << QIV_SAMPLE_ARCHIVE;
        char badName[64];
        ASSERT_EQ (0, readDataFileDirectory (gSampleStream, &gSampleDirectory, MAX_MAIN_ENTRIES, badName,
                                             sizeof badName));
    }

    static void TearDownTestSuite ()
    {
        if (gSampleStream)
            fclose (gSampleStream);
        gSampleStream = nullptr;
    }

    void SetUp () override
    {
        ASSERT_NE (nullptr, gSampleStream);
        gamePalette = samplePicture ("pal01.png");
        ASSERT_TRUE (gamePalette.read);
    }

    Picture gamePalette;
};

std::vector<std::string> everyPictureName ()
{
    std::vector<std::string> names;
    for (const Size &size : PICTURES)
        names.push_back (size.name);
    for (const char *panel : SIDE_PANELS)
        names.push_back (panel);
    return names;
}

TEST_F (SamplePictures, everyPictureIsAnEightBitPalettePictureOfItsSize)
{
    for (const Size &size : PICTURES)
    {
        SCOPED_TRACE (size.name);
        Picture picture = samplePicture (size.name);
        ASSERT_TRUE (picture.read) << "missing, or not 8-bit palette";
        EXPECT_EQ (size.width, picture.width);
        EXPECT_EQ (size.height, picture.height);
    }
    // Side panels and their light overlay are drawn over the 60 x 300 panel.
    for (const char *panel : SIDE_PANELS)
    {
        SCOPED_TRACE (panel);
        Picture picture = samplePicture (panel);
        ASSERT_TRUE (picture.read) << "missing, or not 8-bit palette";
        EXPECT_EQ (60, picture.width);
        EXPECT_EQ (300, picture.height);
    }
    // The head-up display's icons are at most 9 x 9; the continue prompt
    // copies the top-left 160 x 32; banners at x 5 stay inside 280.
    for (const char *icon : {"pshipicon.png", "rsicon.png"})
    {
        Picture picture = samplePicture (icon);
        EXPECT_LE (picture.width, 9) << icon;
        EXPECT_LE (picture.height, 9) << icon;
    }
    for (const char *banner : {"begin.png", "comp.png", "warning.png", "timeout.png", "sd.png"})
        EXPECT_LE (samplePicture (banner).width, 275) << banner;
    // The tally's panel at (0, 32) ends above its bonus box at row 186; its
    // strip, drawn at s and s - 280, fills the 280 columns between row 1 and
    // the line at row 15, and between row 287 and the bottom.
    EXPECT_LE (32 + samplePicture ("endlevel.png").height, 186);
    EXPECT_GE (samplePicture ("endlevel2.png").width, 280);
    EXPECT_LE (1 + samplePicture ("endlevel2.png").height, 15);
    EXPECT_LE (287 + samplePicture ("endlevel2.png").height, 300);
}

TEST_F (SamplePictures, everyPictureCarriesTheWholeGamePalette)
{
    EXPECT_EQ (PAL_SIZE, gamePalette.paletteCount);
    for (const std::string &name : everyPictureName ())
    {
        SCOPED_TRACE (name);
        Picture picture = samplePicture (name.c_str ());
        ASSERT_EQ (PAL_SIZE, picture.paletteCount);
        for (int i = 0; i < PAL_SIZE; i++)
        {
            EXPECT_EQ (gamePalette.palette[i].red, picture.palette[i].red) << i;
            EXPECT_EQ (gamePalette.palette[i].green, picture.palette[i].green) << i;
            EXPECT_EQ (gamePalette.palette[i].blue, picture.palette[i].blue) << i;
        }
    }
}

TEST_F (SamplePictures, theGameDecoderReadsEveryPictureAsLibpngDoes)
{
    for (const std::string &name : everyPictureName ())
    {
        SCOPED_TRACE (name);
        Picture expected = samplePicture (name.c_str ());
        ASSERT_TRUE (expected.read);
        ASSERT_TRUE (seekPicture (name.c_str ()));
        PALETTE palette;
        BITMAP *decoded = loadPngFromStream (gSampleStream, palette);
        ASSERT_NE (nullptr, decoded);
        EXPECT_EQ (8, bitmap_color_depth (decoded));
        ASSERT_EQ (expected.width, decoded->w);
        ASSERT_EQ (expected.height, decoded->h);
        int differing = 0;
        for (int y = 0; y < decoded->h; y++)
            for (int x = 0; x < decoded->w; x++)
                differing += decoded->line[y][x] != expected.at (x, y);
        EXPECT_EQ (0, differing);
        for (int i = 0; i < PAL_SIZE; i++)
        {
            Colour colour = gameColour (expected, i);
            EXPECT_EQ (colour.r, palette[i].r) << i;
            EXPECT_EQ (colour.g, palette[i].g) << i;
            EXPECT_EQ (colour.b, palette[i].b) << i;
        }
        destroy_bitmap (decoded);
    }
}

TEST_F (SamplePictures, gamePaletteHoldsTheColoursTheCodeNames)
{
    auto colour = [&] (int index) { return gameColour (gamePalette, index); };
    EXPECT_EQ (0, brightest (colour (0)));
    EXPECT_EQ (63, colour (15).r);
    EXPECT_EQ (63, colour (15).g);
    EXPECT_EQ (63, colour (15).b);
    EXPECT_LE (brightest (colour (16)), 8) << "the opaque fill is dark";

    // The border pulses from 24 up to 31: each step a brighter colour.
    for (int i = 25; i <= 31; i++)
    {
        Colour below = colour (i - 1), here = colour (i);
        EXPECT_GT (here.r + here.g + here.b, below.r + below.g + below.b) << i;
    }

    // The hit-box dot cycles through bright colours framed in colour 3; each
    // must stand out from the others and from the dark fill.
    const int hitBox[] = {3, 11, 52, 76, 100, 223, 15};
    for (int a : hitBox)
    {
        EXPECT_GE (brightest (colour (a)), 48) << a;
        for (int b : hitBox)
            EXPECT_TRUE (a == b || distance (colour (a), colour (b)) >= 20.0) << a << " " << b;
    }
    // The boss bar shows on its dark background and flashes white.
    EXPECT_GE (distance (colour (41), colour (16)), 40.0);
    EXPECT_GE (distance (colour (41), colour (15)), 40.0);

    // The substitutions that swap in a close neighbour.
    const int neighbours[][2] = {{4, 6}, {12, 42}, {40, 42}, {112, 114}, {252, 244}};
    for (const auto &pair : neighbours)
    {
        double apart = distance (colour (pair[0]), colour (pair[1]));
        EXPECT_GT (apart, 0.0) << pair[0] << " " << pair[1];
        EXPECT_LE (apart, 10.0) << pair[0] << " " << pair[1];
    }
}

TEST_F (SamplePictures, fontSheetHoldsTheLibraryGlyphsInEveryVariant)
{
    Picture sheet = samplePicture ("qivfont.png");
    ASSERT_TRUE (sheet.read);
    BITMAP *glyph = create_bitmap_ex (8, 8, 8);
    const int variants[] = {0, 64, 192};
    int colourOfA[3] = {0, 0, 0};
    for (int v = 0; v < 3; v++)
    {
        int row = variants[v];
        for (int code = 0; code < 128; code++)
        {
            SCOPED_TRACE ("row " + std::to_string (row) + " code " + std::to_string (code));
            clear_to_color (glyph, 0);
            if (code > 32 && code < 127)
            {
                char text[2] = {(char) code, 0};
                textout_ex (glyph, font, text, 0, 0, 1, -1);
            }
            int mismatches = 0, shadowOnGlyph = 0;
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++)
                {
                    int value = sheet.at (8 * (code % 16) + x, row + 8 * (code / 16) + y);
                    bool drawn = value != 0 && value != SHADOW;
                    mismatches += drawn != (glyph->line[y][x] != 0);
                    shadowOnGlyph += value == SHADOW && glyph->line[y][x] != 0;
                    if (drawn && code == 'A' && colourOfA[v] == 0)
                        colourOfA[v] = value;
                }
            EXPECT_EQ (0, mismatches);
            EXPECT_EQ (0, shadowOnGlyph);
        }
    }
    // The variants are told apart by colour.
    EXPECT_NE (colourOfA[0], colourOfA[1]);
    EXPECT_NE (colourOfA[0], colourOfA[2]);
    EXPECT_NE (colourOfA[1], colourOfA[2]);
    // Blank cells for the newline and the space: nothing of them is drawn.
    for (int row : {0, 64, 192})
        for (int code : {10, 32})
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++)
                    EXPECT_EQ (0, sheet.at (8 * (code % 16) + x, row + 8 * (code / 16) + y)) << code;
    destroy_bitmap (glyph);
}

TEST_F (SamplePictures, pointerTipLiesOnTheHotSpot)
{
    Picture cursor = samplePicture ("cursor.png");
    ASSERT_TRUE (cursor.read);
    EXPECT_EQ (15, cursor.at (15, 15)) << "a white tip";
    int before = 0;
    for (int y = 0; y < cursor.height; y++)
        for (int x = 0; x < cursor.width; x++)
            before += (x < 15 || y < 15) && cursor.at (x, y) != 0;
    EXPECT_EQ (0, before) << "nothing left of or above the tip";
}

// The panel picture is drawn masked into a bitmap that is never cleared, so
// a transparent pixel would keep what an earlier panel left there.
// Side panels, and the tally's strip, are drawn over themselves frame after
// frame without a clear: a transparent pixel would keep what was there.
TEST_F (SamplePictures, sidePanelsLeaveNoPixelTransparent)
{
    std::vector<const char *> opaque (std::begin (SIDE_PANELS), std::end (SIDE_PANELS));
    opaque.push_back ("endlevel2.png");
    for (const char *panel : opaque)
    {
        Picture picture = samplePicture (panel);
        ASSERT_TRUE (picture.read) << panel;
        int transparent = 0;
        for (unsigned char value : picture.pixels)
            transparent += value == 0;
        EXPECT_EQ (0, transparent) << panel;
    }
}

// Through the library's own light map, as the presenter builds it: the
// overlay brightens parts of a panel, and only a little.
TEST_F (SamplePictures, sideOverlayLightsThePanelGently)
{
    Picture overlay = samplePicture ("qivvert.png");
    Picture panel = samplePicture ("sidebar_menu1.png");
    ASSERT_TRUE (overlay.read);
    ASSERT_TRUE (panel.read);
    PALETTE palette;
    for (int i = 0; i < PAL_SIZE; i++)
    {
        Colour colour = gameColour (gamePalette, i);
        palette[i].r = (unsigned char) colour.r;
        palette[i].g = (unsigned char) colour.g;
        palette[i].b = (unsigned char) colour.b;
    }
    static COLOR_MAP lightMap;
    // The library looks colours up in its current RGB map when there is one,
    // which another test may have left built for another palette.
    RGB_MAP *savedRgbMap = rgb_map;
    rgb_map = nullptr;
    create_light_table (&lightMap, palette, 60, 60, 60, nullptr);
    rgb_map = savedRgbMap;
    int lit = 0, strongest = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 60; x++)
        {
            int level = overlay.at (x, y);
            if (level == 0)
                continue;
            int before = panel.at (x, y);
            int after = lightMap.data[level][before];
            int lift = (palette[after].r + palette[after].g + palette[after].b)
                       - (palette[before].r + palette[before].g + palette[before].b);
            lit += lift > 0;
            strongest = std::max (strongest, lift);
        }
    EXPECT_GT (lit, 60 * 300 / 20);
    EXPECT_LE (strongest, 60) << "of 189 from black to white";
}

TEST_F (SamplePictures, shipFramesAreLevelAndMirroredBanks)
{
    Picture frames[5];
    for (int k = 0; k < 5; k++)
    {
        frames[k] = samplePicture (("pship0" + std::to_string (k + 1) + ".png").c_str ());
        ASSERT_TRUE (frames[k].read) << k + 1;
    }
    auto mirrorMismatches = [] (const Picture &a, const Picture &b) {
        int count = 0;
        for (int y = 0; y < a.height; y++)
            for (int x = 0; x < a.width; x++)
                count += a.at (x, y) != b.at (a.width - 1 - x, y);
        return count;
    };
    EXPECT_EQ (0, mirrorMismatches (frames[0], frames[0])) << "level flight is symmetric";
    EXPECT_EQ (0, mirrorMismatches (frames[1], frames[3])) << "pship02 and pship04";
    EXPECT_EQ (0, mirrorMismatches (frames[2], frames[4])) << "pship03 and pship05";
    EXPECT_NE (frames[0].pixels, frames[1].pixels);
    EXPECT_NE (frames[1].pixels, frames[2].pixels);
}

}
