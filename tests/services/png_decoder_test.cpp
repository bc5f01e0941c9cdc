// The PNG stream decoder, checked against loadpng's load_png on pictures
// that other programs wrote: ImageMagick and netpbm (tests/fixtures/png)
// and the PngSuite images that Debian's Go source package ships.
#include <allegro.h>
#include <gtest/gtest.h>
#include <loadpng.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "services/png_decoder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using BitmapPtr = std::unique_ptr<BITMAP, void (*) (BITMAP *)>;

// Allegro palette components run from 0 to 63, so 0x5A (90) cannot come out of a decode. An entry
// still holding it was not written.
constexpr unsigned char FILL = 0x5A;   // what the palettes hold before a decode

std::string fixture (const std::string &name)
{
    return std::string (QIV_SOURCE_DIR) + "/tests/fixtures/png/" + name;
}

// Debian installs Go's sources under /usr/share/go-<version> (older ones
// under /usr/lib); the PngSuite lives in its image/png test data.
std::string findPngSuite ()
{
    namespace fs = std::filesystem;
    // The first folder that holds the suite wins, so a copy under /usr/share is preferred to one
    // under /usr/lib.
    for (const char *root : { "/usr/share", "/usr/lib" })
    {
        // With an error_code a root that does not exist gives an empty range instead of an
        // exception, and the search goes on to the next root.
        std::error_code error;
        for (const auto &entry : fs::directory_iterator (root, error))
        {
            std::string name = entry.path ().filename ().string ();
            // rfind with position 0 can match only at the start, so this is a prefix test:
            // "go-1.19" passes and "cargo" does not.
            if (name.rfind ("go", 0) != 0)
                continue;
            fs::path suite = entry.path () / "src/image/png/testdata/pngsuite";
            // One picture stands for the whole suite: a Go folder without its test data is passed
            // over.
            if (fs::exists (suite / "basn3p08.png", error))
                return suite.string ();
        }
    }
    // The empty string means "not found"; pngSuite turns it into a test failure.
    return "";
}

std::string pngSuite (const std::string &name)
{
    // The search runs once per process, on the first call, and later calls reuse its answer, even
    // an empty one.
    static const std::string folder = findPngSuite ();
    // EXPECT does not stop the caller. Without the suite a path such as "/basn3p08.png" is still
    // returned, and opening it then fails as well.
    EXPECT_FALSE (folder.empty ()) << "the PngSuite comes with golang-1.19-src (scripts/install-deps.sh)";
    return folder + "/" + name;
}

void fillPalette (PALETTE palette)
{
    // The size has to come from the type: the parameter is really a pointer, and sizeof (palette)
    // would give the pointer's size. All four bytes of an entry are set, the filler included,
    // which expectSamePalette relies on.
    memset (palette, FILL, sizeof (PALETTE));
}

// The result of one decode, from either decoder. It owns its bitmap and can be moved but not
// copied. A null bitmap means that no picture was produced.
struct Decoded
{
    // The deleter is a function pointer, so it must be given here: such a unique_ptr has no
    // default constructor. It is not called for a null bitmap.
    BitmapPtr bitmap { nullptr, destroy_bitmap };
    PALETTE palette;
};

// Decodes from the stream's current position into a palette filled beforehand, so that tests can
// tell written entries from untouched ones. The stream stays open and belongs to the caller, who
// may go on to check its position.
Decoded decodeStream (FILE *stream)
{
    Decoded result;
    fillPalette (result.palette);
    result.bitmap.reset (loadPngFromStream (stream, result.palette));
    return result;
}

Decoded decodeBytes (const std::string &bytes)
{
    // fmemopen wants a non-const pointer, but the mode "rb" only reads, so the cast lets nothing
    // be changed. The stream reads straight from the string, which must outlive it.
    FILE *stream = fmemopen (const_cast<char *> (bytes.data ()), bytes.size (), "rb");
    Decoded result = decodeStream (stream);
    fclose (stream);
    return result;
}

Decoded decodeFile (const std::string &path)
{
    FILE *stream = fopen (path.c_str (), "rb");
    // The failure is recorded here because a missing file also ends in a null bitmap, which the
    // tests that expect no picture would otherwise accept.
    EXPECT_NE (stream, nullptr) << path;
    if (!stream)
        return Decoded ();
    Decoded result = decodeStream (stream);
    fclose (stream);
    return result;
}

// load_png as it stands: gamma from SCREEN_GAMMA, else 2.2; no conversion
// to the (absent) screen's depth.
Decoded loadpngReference (const std::string &path, double screenGamma = -1.0)
{
    Decoded result;
    fillPalette (result.palette);
    // Colour conversion is a global Allegro setting and is left off afterwards. With it off, the
    // bitmap keeps the depth load_png chose, which the depth checks compare.
    set_color_conversion (COLORCONV_NONE);
    // The screen gamma is a global of loadpng, so it is put back after the call; otherwise a
    // reference made with 0 would change later ones that rely on the default.
    double oldGamma = _png_screen_gamma;
    _png_screen_gamma = screenGamma;
    result.bitmap.reset (load_png (path.c_str (), result.palette));
    _png_screen_gamma = oldGamma;
    return result;
}

// The game keeps a palette picture's palette as stored; load_png with its
// gamma correction turned off (0) hands back the same.
Decoded storedPaletteReference (const std::string &path)
{
    return loadpngReference (path, 0.0);
}

// The ASSERTs leave only this function, not the test that called it. A test that goes on to use a
// bitmap itself needs its own null check.
void expectSamePixels (BITMAP *expected, BITMAP *actual, const std::string &what)
{
    ASSERT_NE (expected, nullptr) << what;
    ASSERT_NE (actual, nullptr) << what;
    ASSERT_EQ (bitmap_color_depth (actual), bitmap_color_depth (expected)) << what;
    ASSERT_EQ (actual->w, expected->w) << what;
    ASSERT_EQ (actual->h, expected->h) << what;
    // Bits are rounded up to whole bytes per pixel: a 32 pixel wide row takes 32 bytes at 8 bits,
    // 96 at 24 bits and 128 at 32 bits. Rows are compared one at a time through their line
    // pointers, so the bitmaps need not be laid out alike in memory.
    int rowBytes = expected->w * ((bitmap_color_depth (expected) + 7) / 8);
    for (int y = 0; y < expected->h; y++)
        ASSERT_EQ (memcmp (expected->line[y], actual->line[y], rowBytes), 0) << what << " row " << y;
}

// The filler is compared with FILL, not with the expected palette's filler. The actual palette
// must therefore have gone through fillPalette before the decode, and the decoder must write only
// r, g and b.
void expectSamePalette (const PALETTE expected, const PALETTE actual, const std::string &what)
{
    for (int i = 0; i < PAL_SIZE; i++)
    {
        EXPECT_EQ (actual[i].r, expected[i].r) << what << " entry " << i;
        EXPECT_EQ (actual[i].g, expected[i].g) << what << " entry " << i;
        EXPECT_EQ (actual[i].b, expected[i].b) << what << " entry " << i;
        EXPECT_EQ (actual[i].filler, FILL) << what << " filler of entry " << i;
    }
}

// The palettes are still compared when the pixels differ, so one run reports both kinds of
// mismatch.
void expectSameAs (const Decoded &expected, const Decoded &actual, const std::string &what)
{
    expectSamePixels (expected.bitmap.get (), actual.bitmap.get (), what);
    expectSamePalette (expected.palette, actual.palette, what);
}

// Palette pictures other programs wrote: 1, 2, 4 and 8 bits, interlaced or
// not, with gAMA, sRGB, both or neither, odd widths.
const char *const FIXTURE_PALETTE_PICTURES[] = {
    "pal1-gama.png", "pal2-interlaced.png", "pal4-16-entries.png", "pal4-srgb-interlaced.png",
    "pal8-gama.png", "pal8-no-gama.png", "pal8-interlaced.png", "pal8-srgb.png", "pal8-srgb-gama.png",
};
// Kept apart from the fixtures because basn3p04.png stores a gamma of 1.0: load_png as it stands
// would correct its palette, so this list is compared only with storedPaletteReference.
const char *const SUITE_PALETTE_PICTURES[] = {
    "basn3p01.png", "basn3p02.png", "basn3p04.png", "basn3p04-31i.png", "basn3p08.png", "ftp0n3p08.png",
};
const char *const SUITE_TRANSPARENT_PALETTE_PICTURES[] = {
    "basn3p08-trns.png", "ftbbn3p08.png", "ftbgn3p08.png", "ftbwn3p08.png", "ftbyn3p08.png", "ftp1n3p08.png",
};

// The transparent pictures are left out, since load_png expands them to 32 bits and a direct
// comparison of pixels would fail on the depth.
std::vector<std::string> allPalettePictures ()
{
    std::vector<std::string> paths;
    for (const char *name : FIXTURE_PALETTE_PICTURES)
        paths.push_back (fixture (name));
    for (const char *name : SUITE_PALETTE_PICTURES)
        paths.push_back (pngSuite (name));
    return paths;
}

TEST (PngDecoder, palettePicturesDecodeToTheIndicesAndStoredPaletteOfLoadpng)
{
    for (const std::string &path : allPalettePictures ())
    {
        Decoded actual = decodeFile (path);
        // The null check must end the test here, because the next line passes the bitmap to
        // Allegro.
        ASSERT_NE (actual.bitmap, nullptr) << path;
        EXPECT_EQ (bitmap_color_depth (actual.bitmap.get ()), 8) << path;
        expectSameAs (storedPaletteReference (path), actual, path);
    }
}

// Where the stored gamma needs no correction for a 2.2 screen (gAMA 0.45455,
// sRGB), load_png as it stands is the same answer.
TEST (PngDecoder, palettePicturesNeedingNoGammaCorrectionMatchLoadpngAsItStands)
{
    // Both the reference and the decoder could take a gamma from the environment, so it is cleared
    // to get the default of 2.2.
    unsetenv ("SCREEN_GAMMA");
    for (const char *name : FIXTURE_PALETTE_PICTURES)
        expectSameAs (loadpngReference (fixture (name)), decodeFile (fixture (name)), name);
}

TEST (PngDecoder, aPaletteReachesTheCallerAsStoredWhateverTheScreenGamma)
{
    // gAMA 1.0: load_png's default 2.2 screen would brighten this palette.
    std::string path = pngSuite ("basn3p04.png");
    // This reference is made with an explicit screen gamma of 0, so the environment plays no part
    // in it and one copy serves the whole loop.
    Decoded stored = storedPaletteReference (path);
    for (const char *gamma : { "1.0", "2.2", "1.8", "0.5" })
    {
        setenv ("SCREEN_GAMMA", gamma, 1);
        expectSameAs (stored, decodeFile (path), std::string ("SCREEN_GAMMA ") + gamma);
    }
    // The environment is shared by all tests in the process; clearing it keeps the last value of
    // the loop, 0.5, from reaching the next test.
    unsetenv ("SCREEN_GAMMA");
}

TEST (PngDecoder, gammaAndSrgbChunksChangeNeitherIndicesNorPalette)
{
    // The files are compared in pairs, with and without gAMA, and both sides come from the decoder
    // under test. Agreement with load_png is checked by the tests above.
    Decoded plain = decodeFile (fixture ("pal8-no-gama.png"));
    Decoded withGamma = decodeFile (fixture ("pal8-gama.png"));
    expectSamePixels (plain.bitmap.get (), withGamma.bitmap.get (), "gAMA");
    expectSamePalette (plain.palette, withGamma.palette, "gAMA");

    Decoded srgb = decodeFile (fixture ("pal8-srgb.png"));
    Decoded srgbWithGamma = decodeFile (fixture ("pal8-srgb-gama.png"));
    expectSamePixels (srgb.bitmap.get (), srgbWithGamma.bitmap.get (), "sRGB and gAMA");
    expectSamePalette (srgb.palette, srgbWithGamma.palette, "sRGB and gAMA");
}

// The PLTE chunk's entries, read straight from the file.
std::vector<RGB> storedPlte (const std::string &bytes)
{
    std::vector<RGB> entries;
    // Chunks begin after the 8 byte signature.
    size_t at = 8;
    // A chunk takes 12 bytes besides its data: 4 for the length, 4 for the type and 4 for the CRC.
    // Fewer bytes than that cannot hold another chunk, so the walk ends.
    while (at + 12 <= bytes.size ())
    {
        const unsigned char *p = (const unsigned char *) bytes.data () + at;
        // The length is big-endian. The first byte is widened to unsigned before the shift,
        // because as a promoted int a value of 0x80 or more would run into the sign bit.
        uint32_t length = (uint32_t) p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
        if (memcmp (p + 4, "PLTE", 4) == 0)
            for (uint32_t i = 0; i + 3 <= length; i += 3)
                entries.push_back (RGB { p[8 + i], p[9 + i], p[10 + i], 0 });
        at += 12 + length;
    }
    // The components are returned as stored, from 0 to 255, not scaled to Allegro's range. A 48
    // byte PLTE gives 16 entries, the last one read at i = 45.
    return entries;
}

TEST (PngDecoder, sixteenEntryPaletteFillsSixteenEntriesDividedByFourAndClearsTheRest)
{
    std::string bytes = readWholeFile (fixture ("pal4-16-entries.png"));
    std::vector<RGB> stored = storedPlte (bytes);
    // Stops the test before the loop below could index past the end of a shorter list.
    ASSERT_EQ (stored.size (), 16u);
    Decoded actual = decodeBytes (bytes);
    ASSERT_NE (actual.bitmap, nullptr);
    // Dividing by 4 takes 8 bit components to Allegro's 6 bits: 255 becomes 63, and 7 becomes 1
    // because the remainder is dropped.
    for (int i = 0; i < 16; i++)
    {
        EXPECT_EQ (actual.palette[i].r, stored[i].r / 4) << i;
        EXPECT_EQ (actual.palette[i].g, stored[i].g / 4) << i;
        EXPECT_EQ (actual.palette[i].b, stored[i].b / 4) << i;
    }
    // Entries past the stored 16 must be written with zeros, not left at FILL, while their filler
    // byte stays as it was.
    for (int i = 16; i < PAL_SIZE; i++)
    {
        EXPECT_EQ (actual.palette[i].r, 0) << i;
        EXPECT_EQ (actual.palette[i].g, 0) << i;
        EXPECT_EQ (actual.palette[i].b, 0) << i;
        EXPECT_EQ (actual.palette[i].filler, FILL) << i;
    }
}

TEST (PngDecoder, garbledFirstFourBytesStillDecode)
{
    for (const std::string &path : allPalettePictures ())
    {
        std::string bytes = readWholeFile (path);
        // Only bytes 0 to 3 are replaced; bytes 4 to 7 keep the rest of the signature. Damage to
        // that second half must be refused, which the "signature tail" case of corrupted covers.
        memcpy (bytes.data (), "QIV!", 4);
        expectSameAs (storedPaletteReference (path), decodeBytes (bytes), path);
    }
}

// load_png turns a tRNS palette picture into 32 bits; the game keeps the
// indices, whose stored colours are the ones load_png expanded.
TEST (PngDecoder, transparentPalettePicturesKeepTheirIndices)
{
    for (const char *name : SUITE_TRANSPARENT_PALETTE_PICTURES)
    {
        std::string path = pngSuite (name);
        Decoded expanded = storedPaletteReference (path);
        Decoded actual = decodeFile (path);
        ASSERT_NE (expanded.bitmap, nullptr) << name;
        ASSERT_NE (actual.bitmap, nullptr) << name;
        ASSERT_EQ (bitmap_color_depth (expanded.bitmap.get ()), 32) << name;
        ASSERT_EQ (bitmap_color_depth (actual.bitmap.get ()), 8) << name;
        for (int y = 0; y < actual.bitmap->h; y++)
            for (int x = 0; x < actual.bitmap->w; x++)
            {
                // The expanded picture holds packed 32 bit colours with 8 bits per component.
                // Shifting right by 2 brings them to the palette's 6 bits, so 255 is compared as
                // 63.
                int colour = getpixel (expanded.bitmap.get (), x, y);
                const RGB &entry = actual.palette[actual.bitmap->line[y][x]];
                ASSERT_EQ (entry.r, getr32 (colour) >> 2) << name << " " << x << "," << y;
                ASSERT_EQ (entry.g, getg32 (colour) >> 2) << name << " " << x << "," << y;
                ASSERT_EQ (entry.b, getb32 (colour) >> 2) << name << " " << x << "," << y;
            }
    }
}

TEST (PngDecoder, trueColourAndGreyPicturesDecodeLikeLoadpng)
{
    unsetenv ("SCREEN_GAMMA");
    // The expected depth is written out as well as compared with load_png: pictures with an alpha
    // channel give 32 bits, and grey ones without it give 24, not 8.
    const struct
    {
        const char *name;
        int depth;
    } cases[] = {
        { "basn0g01.png", 24 }, { "basn0g01-30.png", 24 }, { "basn0g02-29.png", 24 }, { "basn0g04-31.png", 24 },
        { "basn0g08.png", 24 }, { "ftp0n0g08.png", 24 }, { "basn4a08.png", 32 }, { "basn2c08.png", 24 },
        { "ftp0n2c08.png", 24 }, { "basn6a08.png", 32 },
    };
    for (const auto &c : cases)
    {
        Decoded actual = decodeFile (pngSuite (c.name));
        ASSERT_NE (actual.bitmap, nullptr) << c.name;
        EXPECT_EQ (bitmap_color_depth (actual.bitmap.get ()), c.depth) << c.name;
        expectSamePixels (loadpngReference (pngSuite (c.name)).bitmap.get (), actual.bitmap.get (), c.name);
    }
}

// A grey picture becomes a 24 bit bitmap and has no palette of its own, yet the caller's palette
// is still filled, with Allegro's standard 3-3-2 one. The fillers must stay at FILL here too.
TEST (PngDecoder, greyPicturesGiveTheThreeThreeTwoPalette)
{
    PALETTE expected;
    generate_332_palette (expected);
    for (const char *name : { "basn0g02.png", "basn0g08.png" })
        expectSamePalette (expected, decodeFile (pngSuite (name)).palette, name);
}

TEST (PngDecoder, aTrueColourPictureLeavesThePaletteAlone)
{
    Decoded actual = decodeFile (pngSuite ("basn2c08.png"));
    ASSERT_NE (actual.bitmap, nullptr);
    for (int i = 0; i < PAL_SIZE; i++)
        ASSERT_EQ (actual.palette[i].r, FILL) << i;
}

TEST (PngDecoder, decodesWithoutAPalette)
{
    std::string path = fixture ("pal8-interlaced.png");
    FILE *stream = fopen (path.c_str (), "rb");
    ASSERT_NE (stream, nullptr);
    // A null palette means that the caller does not want the colours; the indices must come out
    // the same as with one.
    BitmapPtr bitmap (loadPngFromStream (stream, nullptr), destroy_bitmap);
    fclose (stream);
    expectSamePixels (storedPaletteReference (path).bitmap.get (), bitmap.get (), path);
}

// Allegro has no bitmap for 16 bits per channel; a grey picture with a tRNS
// chunk gains an alpha channel that its 24-bit bitmap has no room for.
TEST (PngDecoder, picturesWhoseRowsNoBitmapCanHoldGiveNoBitmap)
{
    // A picture that cannot be opened does not pass as a refused one: decodeFile records its own
    // failure for it.
    for (const char *name : { "basn0g16.png", "basn2c16.png", "basn4a16.png", "basn6a16.png", "ftbbn2c16.png",
                              "ftbgn2c16.png", "ftbwn0g16.png", "ftbbn0g01.png", "ftbbn0g02.png", "ftbbn0g04.png" })
        EXPECT_EQ (decodeFile (pngSuite (name)).bitmap, nullptr) << name;
}

TEST (PngDecoder, screenGammaIsReadFromTheEnvironmentForTrueColour)
{
    std::string path = pngSuite ("basn2c08.png");
    setenv ("SCREEN_GAMMA", "1.0", 1);
    Decoded atOne = decodeFile (path);
    // The reference is made while the variable is still set, because load_png reads it during the
    // call.
    expectSamePixels (loadpngReference (path).bitmap.get (), atOne.bitmap.get (), "SCREEN_GAMMA 1.0");
    unsetenv ("SCREEN_GAMMA");
    Decoded atDefault = decodeFile (path);
    ASSERT_NE (atOne.bitmap, nullptr);
    ASSERT_NE (atDefault.bitmap, nullptr);
    // Shows that the variable matters for this picture at all: between 1.0 and the default at
    // least one row must change.
    bool differs = false;
    for (int y = 0; y < atOne.bitmap->h; y++)
        differs |= memcmp (atOne.bitmap->line[y], atDefault.bitmap->line[y], atOne.bitmap->w * 3) != 0;
    EXPECT_TRUE (differs);
}

// Values the library would stop on, or that are no number, mean 2.2.
TEST (PngDecoder, screenGammaOutsideItsRangeMeansTwoPointTwo)
{
    std::string path = pngSuite ("basn2c08.png");
    setenv ("SCREEN_GAMMA", "2.2", 1);
    // The expected picture comes from the decoder itself at a valid 2.2, so this test checks only
    // how the variable is interpreted. The values cover zero, negatives, finite numbers too small
    // or too large, non-finite ones and text.
    Decoded expected = decodeFile (path);
    for (const char *gamma : { "0", "-1", "0.05", "50", "1e300", "nan", "inf", "junk", "" })
    {
        setenv ("SCREEN_GAMMA", gamma, 1);
        Decoded actual = decodeFile (path);
        expectSamePixels (expected.bitmap.get (), actual.bitmap.get (), std::string ("SCREEN_GAMMA ") + gamma);
    }
    unsetenv ("SCREEN_GAMMA");
}

// --- Damaged pictures --------------------------------------------------

uint32_t crc32Of (const std::string &bytes)
{
    // The checksum PNG puts on a chunk, computed bit by bit: the register starts with all bits set
    // and is inverted at the end. Reading the bytes as unsigned char matters, because a negative
    // char would be sign-extended and spoil the upper bits.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes)
    {
        crc ^= byte;
        // Subtracting the low bit from 0 gives a mask without a branch: a low bit of 1 gives
        // 0xFFFFFFFF and applies the polynomial, while 0 gives 0 and leaves just the shift.
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string bigEndian (uint32_t value)
{
    // The most significant byte comes first, as PNG stores its numbers: 16385 (0x4001) becomes the
    // bytes 00 00 40 01.
    return std::string { (char) (value >> 24), (char) (value >> 16), (char) (value >> 8), (char) value };
}

// One chunk without its length and CRC, which joinChunks works out again. A change made here
// therefore ends up in a well-formed chunk; to damage a CRC, the joined bytes have to be changed.
struct Chunk
{
    std::string type;
    std::string data;
};

std::vector<Chunk> splitChunks (const std::string &png)
{
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= png.size ())
    {
        const unsigned char *p = (const unsigned char *) png.data () + at;
        uint32_t length = (uint32_t) p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
        // The CRC is neither checked nor kept. substr stops at the end of the string, so a chunk
        // that declares more than is left gives just the bytes there are.
        chunks.push_back ({ png.substr (at + 4, 4), png.substr (at + 8, length) });
        at += 12 + length;
    }
    return chunks;
}

std::string joinChunks (const std::vector<Chunk> &chunks)
{
    // The signature has no zero byte, so the literal converts to all 8 bytes.
    std::string png = "\x89PNG\r\n\x1a\n";
    // The CRC covers the type and the data but not the length.
    for (const Chunk &chunk : chunks)
        png += bigEndian ((uint32_t) chunk.data.size ()) + chunk.type + chunk.data
               + bigEndian (crc32Of (chunk.type + chunk.data));
    return png;
}

// Returns a reference into the vector, so it must not be used after chunks are inserted or
// removed. The list must not be empty: when the type is missing, the failure is recorded and the
// first chunk is returned.
Chunk &chunkOf (std::vector<Chunk> &chunks, const char *type)
{
    for (Chunk &chunk : chunks)
        if (chunk.type == type)
            return chunk;
    ADD_FAILURE () << "no " << type << " chunk";
    return chunks.front ();
}

// Gives the position of the chunk's length field, so its type is at +4 and its data at +8. When a
// complete file lacks the chunk, the result is the size of the file.
size_t offsetOfChunk (const std::string &png, const char *type)
{
    size_t at = 8;
    while (at + 12 <= png.size () && png.compare (at + 4, 4, type) != 0)
    {
        const unsigned char *p = (const unsigned char *) png.data () + at;
        at += 12 + ((uint32_t) p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    }
    return at;
}

std::string withSize (const std::string &path, uint32_t width, uint32_t height)
{
    std::vector<Chunk> chunks = splitChunks (readWholeFile (path));
    Chunk &header = chunkOf (chunks, "IHDR");
    // The first 8 bytes of IHDR are the width and the height. joinChunks makes a fresh CRC, so the
    // decoder gets a valid header whose size merely disagrees with the picture's data.
    header.data.replace (0, 8, bigEndian (width) + bigEndian (height));
    return joinChunks (chunks);
}

// Builds one damaged picture per name. Cuts and CRC damage are applied to the joined bytes;
// changes to a chunk's content are made before joining, so that they carry a valid CRC and get
// past that check. A name that matches nothing returns the picture rejoined but undamaged, which
// theUndamagedPictureDecodes uses as its control.
std::string corrupted (const char *how)
{
    std::string original = readWholeFile (fixture ("pal8-interlaced.png"));
    std::vector<Chunk> chunks = splitChunks (original);
    std::string name = how;
    if (name == "truncated IDAT")
    {
        std::string png = joinChunks (chunks);
        size_t idat = offsetOfChunk (png, "IDAT");
        // Keeps the chunk's length and type (8 bytes) and half of its data, so the chunk still
        // declares the full length but the bytes run out.
        return png.substr (0, idat + 8 + chunkOf (chunks, "IDAT").data.size () / 2);
    }
    if (name == "IDAT CRC")
    {
        std::string png = joinChunks (chunks);
        size_t idat = offsetOfChunk (png, "IDAT");
        // The CRC begins right after the data, so this flips one bit in its first byte.
        png[idat + 8 + chunkOf (chunks, "IDAT").data.size ()] ^= 0x40;
        return png;
    }
    if (name == "IHDR CRC")
    {
        std::string png = joinChunks (chunks);
        // Signature 8, length and type 8, then the 13 bytes of IHDR data: offset 29 is the first
        // byte of the header's CRC.
        png[8 + 8 + 13] ^= 0x01;
        return png;
    }
    // The first two bytes of zlib data, read as one number, must be a multiple of 31. Flipping the
    // lowest bit of the first byte changes that number by 256, which is not a multiple, so the
    // header check fails. The third byte starts the first deflate block and holds its type in bits
    // 1 and 2. Renaming IDAT to "zzZZ" leaves a chunk whose lower-case first letter marks it as
    // ancillary, so a decoder may skip it and then finds no image data.
    if (name == "zlib header")
        chunkOf (chunks, "IDAT").data[0] ^= 0x01;
    else if (name == "zlib block type")
        chunkOf (chunks, "IDAT").data[2] |= 0x06;   // BTYPE 3 is reserved
    else if (name == "no IDAT")
        chunkOf (chunks, "IDAT").type = "zzZZ";
    else if (name == "signature tail")
        return original.substr (0, 4) + "\r\n\x1b\n" + original.substr (8);
    else if (name == "65535 x 65535")
        return withSize (fixture ("pal8-interlaced.png"), 65535, 65535);
    else if (name == "65535 x 65535 grey")
        return withSize (pngSuite ("basn0g01.png"), 65535, 65535);
    else if (name == "65535 x 65535 colour")
        return withSize (pngSuite ("basn2c08.png"), 65535, 65535);
    else if (name == "header only")
        return joinChunks ({ chunks.front () });
    return joinChunks (chunks);
}

const std::string NEXT_OBJECT = "NEXT OBJECT IN THE ARCHIVE";

TEST (PngDecoder, damagedPicturesGiveNoBitmapAndLeaveTheStreamUsable)
{
    for (const char *how : { "truncated IDAT", "IDAT CRC", "IHDR CRC", "zlib header", "zlib block type", "no IDAT",
                             "signature tail", "65535 x 65535", "65535 x 65535 grey", "65535 x 65535 colour",
                             "header only" })
    {
        std::string damaged = corrupted (how);
        // With nothing appended, a cut picture ends at the end of the stream. With the text
        // appended, the decoder finds readable bytes that are not part of the picture, as it would
        // inside an archive.
        for (const std::string &after : { std::string (), NEXT_OBJECT })
        {
            std::string bytes = damaged + after;
            FILE *stream = fmemopen (bytes.data (), bytes.size (), "rb");
            ASSERT_NE (stream, nullptr);
            BITMAP *bitmap = loadPngFromStream (stream, nullptr);
            EXPECT_EQ (bitmap, nullptr) << how;
            if (bitmap)
                destroy_bitmap (bitmap);
            // The archive seeks to its next object and reads on.
            ASSERT_EQ (fseek (stream, (long) damaged.size (), SEEK_SET), 0) << how;
            // The buffer is zeroed and larger than the 26 byte text. In the run without appended
            // text, both the count and the string compared are empty.
            char next[64] = {};
            EXPECT_EQ (fread (next, 1, after.size (), stream), after.size ()) << how;
            EXPECT_EQ (std::string (next, after.size ()), after) << how;
            ASSERT_EQ (fseek (stream, 0, SEEK_SET), 0) << how;
            // Going back to the start as well shows that the decoder neither closed the stream nor
            // put it in a state it cannot recover from.
            EXPECT_EQ (fgetc (stream), 0x89) << how;
            fclose (stream);
        }
    }
}

TEST (PngDecoder, theUndamagedPictureDecodes)
{
    // The damage above is all that stops these pictures.
    EXPECT_NE (decodeBytes (corrupted ("nothing")).bitmap, nullptr);
    // Goes through the same withSize as the 65535 x 65535 cases, so those are refused for the size
    // they claim and not for being split and rejoined.
    EXPECT_NE (decodeBytes (withSize (fixture ("pal8-interlaced.png"), 37, 23)).bitmap, nullptr);
}

TEST (PngDecoder, aDecodedPictureLeavesTheStreamJustAfterIt)
{
    std::string picture = readWholeFile (fixture ("pal2-interlaced.png"));
    std::string bytes = picture + NEXT_OBJECT;
    FILE *stream = fmemopen (bytes.data (), bytes.size (), "rb");
    Decoded actual = decodeStream (stream);
    EXPECT_NE (actual.bitmap, nullptr);
    // The decoder has to read to the end of the last chunk, CRC included, and no further, although
    // more bytes follow.
    EXPECT_EQ (ftell (stream), (long) picture.size ());
    char next[64] = {};
    EXPECT_EQ (fread (next, 1, NEXT_OBJECT.size (), stream), NEXT_OBJECT.size ());
    // The text ends at the zeroed rest of the buffer, so no length is needed.
    EXPECT_EQ (std::string (next), NEXT_OBJECT);
    fclose (stream);
}

TEST (PngDecoder, absentEmptyOrShortStreamsGiveNoBitmap)
{
    PALETTE palette;
    fillPalette (palette);
    EXPECT_EQ (loadPngFromStream (nullptr, palette), nullptr);
    // In turn: a stream shorter than the signature, a signature with nothing after it, and enough
    // bytes but the wrong ones.
    EXPECT_EQ (decodeBytes ("\x89PN").bitmap, nullptr);
    EXPECT_EQ (decodeBytes ("\x89PNG\r\n\x1a\n").bitmap, nullptr);
    EXPECT_EQ (decodeBytes (std::string (300, 'x')).bitmap, nullptr);
    // An empty temporary file is used because fmemopen may refuse a buffer of size 0.
    FILE *empty = tmpfile ();
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (loadPngFromStream (empty, palette), nullptr);
    fclose (empty);
    // Covers the null stream and the empty one, which were both given this palette: a failure that
    // early must not write to it.
    for (int i = 0; i < PAL_SIZE; i++)
        ASSERT_EQ (palette[i].r, FILL);
}

// --- Chunks that declare more than the file holds ------------------------

// A picture whose cut sPLT chunk declares 0x73737373 bytes (written by
// tests/fixtures/png/make_splt_bomb.py).
const char *const SPLT_BOMB = "splt-bomb.png";

// The same picture with the cut chunk given another type.
std::string withCutChunkOfType (const char *type)
{
    std::string bytes = readWholeFile (fixture (SPLT_BOMB));
    size_t at = offsetOfChunk (bytes, "sPLT");
    // offsetOfChunk does not report a missing chunk by itself; a result at or past the end means
    // that it was not found.
    EXPECT_LT (at, bytes.size ());
    // Only the four type bytes change. The declared length and the cut stay, so the cases differ
    // in nothing but the kind of chunk.
    bytes.replace (at + 4, 4, type);
    return bytes;
}

// What a child process reports about one decode. Tests look at the growth from start to peak,
// because the child begins with memory inherited from the test program.
struct MeasuredDecode
{
    int decoded = -1;        // 1 a picture, 0 none, -1 the child gave no answer
    long startKilobytes = 0; // resident size when the child began
    long peakKilobytes = 0;  // highest resident size it reached
};

// Linux gives this value in kilobytes. It is a high-water mark that does not fall when memory is
// freed, so a large buffer that was already released still shows.
long peakResidentKilobytes ()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Decodes in a child, whose peak resident size starts at what it inherits.
// Its allocations are filled as they are made, so that a bitmap the decoder
// makes and never writes still counts.
MeasuredDecode measureInChild (const std::function<Decoded ()> &decode)
{
    ChildResult child = runInChild ([&decode] {
        mallopt (M_PERTURB, 0x5A);
        // Taken before the decode, so that the difference to the second reading is the growth the
        // decode caused.
        long start = peakResidentKilobytes ();
        Decoded result = decode ();
        // This line is the child's whole answer; its three numbers must keep the order that the
        // sscanf below reads.
        printf ("%d %ld %ld\n", result.bitmap ? 1 : 0, start, peakResidentKilobytes ());
    });
    MeasuredDecode measured;
    EXPECT_EQ (child.exitStatus, 0) << child.errors;
    // Without all three numbers the answer is set back to -1. Otherwise a child that died early
    // could look like the 0 that the tests expect for a refused picture.
    if (sscanf (child.output.c_str (), "%d %ld %ld", &measured.decoded, &measured.startKilobytes,
                &measured.peakKilobytes) != 3)
        measured.decoded = -1;
    return measured;
}

MeasuredDecode decodeInChild (const std::string &bytes)
{
    return measureInChild ([&bytes] { return decodeBytes (bytes); });
}

// 64 MB in the unit that peakResidentKilobytes returns. It leaves room for the decoder's ordinary
// work but is far below the 256 MB or more that the pictures measured here claim.
constexpr long DECODE_MEMORY_BOUND_KILOBYTES = 64 * 1024;

// Ancillary chunks the game has no use for are skipped unread, whatever
// length they declare; the picture cut inside one gives no bitmap.
TEST (PngDecoder, aCutAncillaryChunkDeclaringGigabytesGivesNoPictureWithinBoundedMemory)
{
    for (const char *type : { "sPLT", "iCCP", "zTXt", "iTXt", "tEXt", "eXIf", "pCAL", "sCAL", "hIST", "quIV" })
    {
        std::string bytes = withCutChunkOfType (type);
        if (std::string (type) == "sPLT")
        {
            // Fixes the size of the fixture: 97 bytes that declare a chunk of 1,936,946,035, so
            // memory use near that figure could come only from trusting the length.
            EXPECT_EQ (bytes.size (), 97u);
        }
        MeasuredDecode measured = decodeInChild (bytes);
        EXPECT_EQ (measured.decoded, 0) << type;
        EXPECT_LT (measured.peakKilobytes - measured.startKilobytes, DECODE_MEMORY_BOUND_KILOBYTES)
            << type << ": peak " << measured.peakKilobytes << " kB from " << measured.startKilobytes << " kB";
    }
}

// Chunk data for each skipped kind, sound enough for a decoder that reads it.
std::vector<Chunk> skippedChunks ()
{
    std::string palette (6, '\0');
    return {
        { "sPLT", std::string ("qiv\0\x08", 5) + std::string (10, '\x11') },
        { "iCCP", std::string ("qiv\0\0", 5) + "\x78\x9c\x03\x00\x00\x00\x00\x01" },
        { "zTXt", std::string ("Comment\0\0", 9) + "\x78\x9c\x03\x00\x00\x00\x00\x01" },
        { "iTXt", std::string ("Comment\0\0\0\0\0", 12) + "text" },
        { "tEXt", std::string ("Comment\0", 8) + "a picture of the game" },
        { "eXIf", "MM\0\x2a\0\0\0\x08\0\0" },
        { "pCAL", std::string ("qiv\0\0\0\0\0\0\0\0\x0a\0\x01\x02", 15) + std::string ("m\0", 2) + "1" },
        { "sCAL", std::string ("\x01" "1\0" "1", 4) },
        { "hIST", palette },
        { "quIV", "anything" },
    };
}

// With the skipped chunks between PLTE and IDAT a picture decodes as before.
TEST (PngDecoder, skippedChunksBeforeThePicturesRowsChangeNothing)
{
    std::string path = fixture ("pal2-interlaced.png");
    Decoded plain = decodeFile (path);
    std::vector<Chunk> chunks = splitChunks (readWholeFile (path));
    std::vector<Chunk> withExtras;
    for (const Chunk &chunk : chunks)
    {
        // The extra chunks go in before the first IDAT only. Once an IDAT has been added, the last
        // chunk is an IDAT and the condition fails, which keeps consecutive IDAT chunks together
        // as PNG requires.
        if (chunk.type == "IDAT" && (withExtras.empty () || withExtras.back ().type != "IDAT"))
            for (const Chunk &extra : skippedChunks ())
                withExtras.push_back (extra);
        withExtras.push_back (chunk);
    }
    // Confirms that the extras went in exactly once; without an IDAT, or with a second run of
    // them, the counts would differ.
    ASSERT_EQ (withExtras.size (), chunks.size () + skippedChunks ().size ());
    expectSameAs (plain, decodeBytes (joinChunks (withExtras)), "with skipped chunks");
}

// A palette picture of 1 bit per pixel, one row of stored deflate blocks.
std::string onePixelHighPicture (uint32_t width, uint32_t height)
{
    // A row is a filter byte of 0 and then its pixels, eight to a byte and rounded up: 16385
    // pixels take 2049 bytes. The pattern 0x55 makes the pixels alternate 0, 1, 0, 1.
    std::string rows;
    for (uint32_t y = 0; y < height; y++)
        rows += std::string (1, '\0') + std::string ((width + 7) / 8, '\x55');
    std::string zlib = "\x78\x01";
    // The two running sums of Adler-32, the checksum that ends zlib data: a starts at 1, b at 0,
    // and both are kept modulo 65521.
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char byte : rows)
    {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // A stored deflate block holds at most 65535 bytes, so longer data is split and only the last
    // block gets the final flag.
    for (size_t at = 0; at < rows.size (); at += 65535)
    {
        size_t length = std::min<size_t> (65535, rows.size () - at);
        bool last = at + length == rows.size ();
        // The lowest bit marks the final block and the next two give its type, 0 for stored. The
        // length follows with its low byte first, and then its complement: 2049 (0x0801) is
        // written as 01 08 FE F7.
        zlib += (char) (last ? 1 : 0);
        zlib += (char) (length & 0xFF);
        zlib += (char) (length >> 8);
        zlib += (char) (~length & 0xFF);
        zlib += (char) ((~length >> 8) & 0xFF);
        zlib += rows.substr (at, length);
    }
    // The checksum is stored with its high byte first, b in the upper half and a in the lower,
    // unlike the little-endian block lengths.
    zlib += bigEndian (b << 16 | a);
    // After the size come a bit depth of 1, colour type 3 (palette), and zeros for compression,
    // filter and interlace.
    std::string header = bigEndian (width) + bigEndian (height) + std::string ("\x01\x03\0\0\0", 5);
    return joinChunks ({ { "IHDR", header }, { "PLTE", std::string ("\0\0\0\xff\xff\xff", 6) },
                         { "IDAT", zlib }, { "IEND", "" } });
}

// A game picture is at most 16,384 pixels each way.
TEST (PngDecoder, picturesUpToSixteenThousandPixelsEachWayDecodeAndLargerOnesDoNot)
{
    const struct
    {
        uint32_t width;
        uint32_t height;
        bool decodes;
    } cases[] = {
        { 16384, 1, true }, { 1, 16384, true }, { 16385, 1, false }, { 1, 16385, false },
    };
    for (const auto &c : cases)
    {
        Decoded actual = decodeBytes (onePixelHighPicture (c.width, c.height));
        EXPECT_EQ (actual.bitmap != nullptr, c.decodes) << c.width << " x " << c.height;
        if (actual.bitmap)
        {
            EXPECT_EQ (actual.bitmap->w, (int) c.width);
            EXPECT_EQ (actual.bitmap->h, (int) c.height);
            int x = (int) c.width - 1;
            // The leftmost pixel is the highest bit of its byte. For a width of 16384 the last x
            // is 16383, 7 modulo 8, and 0x55 >> 0 gives 1; for a width of 1, 0x55 >> 7 gives 0.
            // Testing the last column shows that the row was unpacked to its end.
            int expected = (0x55 >> (7 - x % 8)) & 1;
            for (int y = 0; y < (int) c.height; y++)
                ASSERT_EQ (actual.bitmap->line[y][x], expected) << c.width << " x " << c.height << " row " << y;
        }
    }
}

// --- Headers that claim more than a bitmap or the data can give -------

// A 16,384 x 16,384 RGBA header with 100 bytes of rows (written by
// tests/fixtures/png/make_huge_header.py).
const char *const HUGE_RGBA_HEADER = "rgba-16k-tiny-idat.png";

// That picture with another size and colour type, a palette when it needs one.
std::string hugeHeader (uint32_t width, uint32_t height, char colourType)
{
    std::vector<Chunk> chunks = splitChunks (readWholeFile (fixture (HUGE_RGBA_HEADER)));
    Chunk &header = chunkOf (chunks, "IHDR");
    header.data.replace (0, 8, bigEndian (width) + bigEndian (height));
    // In IHDR the colour type follows the width (4 bytes), the height (4) and the bit depth (1),
    // so it is byte 9.
    header.data[9] = colourType;
    // PLTE must stand between IHDR and IDAT. The insertion makes the reference header invalid, so
    // it has to come after the last change to the header.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        chunks.insert (chunks.begin () + 1, { "PLTE", std::string (3 * 256, '\0') });
    return joinChunks (chunks);
}

// No bitmap is made for such a picture: one past what the largest palette
// picture needs (256 MB), or one whose rows the rest of the stream could not
// inflate to.
TEST (PngDecoder, aHeaderClaimingMoreThanItsDataHoldsGivesNoPictureWithinBoundedMemory)
{
    std::string fixtureBytes = readWholeFile (fixture (HUGE_RGBA_HEADER));
    // Fixes the size of the fixture, so that the case stays one of a tiny file with a huge claim.
    ASSERT_EQ (fixtureBytes.size (), 69u);
    // The cases meet both reasons for refusal. RGBA 8192 x 8192 and the palette picture need
    // exactly 256 MB, so it is their data that falls short. Grey is counted at 3 bytes per pixel:
    // 16384 x 5462 x 3 is 268,468,224, just over 256 MB (268,435,456), while a height of 5461
    // would stay under it.
    const struct
    {
        const char *what;
        std::string bytes;
    } cases[] = {
        { "RGBA 16384 x 16384 (1 GB)", fixtureBytes },
        { "RGB 16384 x 16384 (768 MB)", hugeHeader (16384, 16384, PNG_COLOR_TYPE_RGB) },
        { "RGBA 8192 x 8192 (256 MB)", hugeHeader (8192, 8192, PNG_COLOR_TYPE_RGB_ALPHA) },
        { "palette 16384 x 16384 (256 MB)", hugeHeader (16384, 16384, PNG_COLOR_TYPE_PALETTE) },
        { "grey 16384 x 5462 (256 MB as RGB)", hugeHeader (16384, 5462, PNG_COLOR_TYPE_GRAY) },
    };
    for (const auto &c : cases)
    {
        MeasuredDecode measured = decodeInChild (c.bytes);
        EXPECT_EQ (measured.decoded, 0) << c.what;
        EXPECT_LT (measured.peakKilobytes - measured.startKilobytes, DECODE_MEMORY_BOUND_KILOBYTES)
            << c.what << ": peak " << measured.peakKilobytes << " kB from " << measured.startKilobytes << " kB";
    }
    // From a file, as the archive's pictures are read.
    MeasuredDecode fromFile = measureInChild ([] { return decodeFile (fixture (HUGE_RGBA_HEADER)); });
    EXPECT_EQ (fromFile.decoded, 0);
    EXPECT_LT (fromFile.peakKilobytes - fromFile.startKilobytes, DECODE_MEMORY_BOUND_KILOBYTES);
}

void appendWritten (png_structp png, png_bytep data, png_size_t length)
{
    ((std::string *) png_get_io_ptr (png))->append ((const char *) data, length);
}

// A picture of zero bytes written by libpng at its highest compression: as
// little data for its size as a real picture has.
std::string mostCompressedPicture (uint32_t width, uint32_t height, int colourType)
{
    std::string bytes;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct (png);
    // libpng reports an error by jumping back to this point, so it has to be set before the calls
    // below that can fail. The empty string returned then comes with a recorded failure.
    if (setjmp (png_jmpbuf (png)))
    {
        ADD_FAILURE () << "libpng could not write the picture";
        png_destroy_write_struct (&png, &info);
        return "";
    }
    // The string's address is handed to libpng as its I/O pointer, which appendWritten casts back,
    // so the string must live until writing is finished.
    png_set_write_fn (png, &bytes, appendWritten, nullptr);
    png_set_compression_level (png, 9);
    png_set_IHDR (png, info, width, height, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);
    png_color black[256] = {};
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE (png, info, black, 256);
    png_write_info (png, info);
    // libpng works out the row size from the header set above: 4096 bytes for 1024 RGBA pixels.
    // The same zeroed row is written for the whole picture.
    std::vector<png_byte> row (png_get_rowbytes (png, info), 0);
    for (uint32_t y = 0; y < height; y++)
        png_write_row (png, row.data ());
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return bytes;
}

// The refusal above never meets a real picture, however well it compresses.
TEST (PngDecoder, theMostCompressedPicturesStillDecode)
{
    const struct
    {
        uint32_t width;
        uint32_t height;
        int colourType;
        int depth;
    } cases[] = {
        { 4096, 4096, PNG_COLOR_TYPE_PALETTE, 8 },
        { 1024, 1024, PNG_COLOR_TYPE_RGB_ALPHA, 32 },
        { 2048, 512, PNG_COLOR_TYPE_RGB, 24 },
        { 16384, 1, PNG_COLOR_TYPE_PALETTE, 8 },
    };
    ScratchDir scratch;
    for (const auto &c : cases)
    {
        std::string what = std::to_string (c.width) + " x " + std::to_string (c.height) + " colour type "
                           + std::to_string (c.colourType);
        std::string bytes = mostCompressedPicture (c.width, c.height, c.colourType);
        scratch.write ("picture.png", bytes);
        // Both kinds of stream are tried because the check on how much data is left has to come
        // out right for a file on disk as well as for memory.
        for (bool fromFile : { false, true })
        {
            Decoded actual = fromFile ? decodeFile (scratch.file ("picture.png")) : decodeBytes (bytes);
            ASSERT_NE (actual.bitmap, nullptr) << what << " from " << bytes.size () << " bytes";
            EXPECT_EQ (bitmap_color_depth (actual.bitmap.get ()), c.depth) << what;
            EXPECT_EQ (actual.bitmap->w, (int) c.width) << what;
            EXPECT_EQ (actual.bitmap->h, (int) c.height) << what;
        }
    }
}

// --- The gamma a true-colour picture without gAMA is given ------------

// loadpng assumes 0.45455 for a picture without gAMA; the game assumes 0.5,
// so its decode of such a copy is load_png's of the same pixels marked 0.5.
TEST (PngDecoder, aTrueColourPictureWithoutGammaIsDecodedAsIfItsGammaWereOneHalf)
{
    unsetenv ("SCREEN_GAMMA");
    ScratchDir scratch;
    for (const char *name : { "basn2c08.png", "basn6a08.png", "basn0g08.png" })
    {
        std::vector<Chunk> chunks = splitChunks (readWholeFile (pngSuite (name)));
        std::vector<Chunk> withoutGamma;
        for (const Chunk &chunk : chunks)
            if (chunk.type != "gAMA")
                withoutGamma.push_back (chunk);
        // Exactly one gAMA chunk must have been removed; otherwise the two copies would not differ
        // in the way this test needs.
        ASSERT_EQ (withoutGamma.size () + 1, chunks.size ()) << name;
        // gAMA stores the gamma times 100,000, so 50000 stands for 0.5.
        chunkOf (chunks, "gAMA").data = bigEndian (50000);
        scratch.write ("half.png", joinChunks (chunks));
        scratch.write ("none.png", joinChunks (withoutGamma));

        Decoded actual = decodeBytes (joinChunks (withoutGamma));
        expectSamePixels (loadpngReference (scratch.file ("half.png")).bitmap.get (), actual.bitmap.get (), name);
        // The two assumptions give different pixels for this picture.
        Decoded assumedByLoadpng = loadpngReference (scratch.file ("none.png"));
        ASSERT_NE (assumedByLoadpng.bitmap, nullptr) << name;
        // If 0.5 and 0.45455 gave the same pixels, the comparison above would hold under either
        // assumption and prove nothing.
        bool differs = false;
        int rowBytes = actual.bitmap->w * ((bitmap_color_depth (actual.bitmap.get ()) + 7) / 8);
        for (int y = 0; y < actual.bitmap->h; y++)
            differs |= memcmp (actual.bitmap->line[y], assumedByLoadpng.bitmap->line[y], rowBytes) != 0;
        EXPECT_TRUE (differs) << name;
    }
}

}
