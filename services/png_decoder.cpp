#include "services/png_decoder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <allegro.h>
#include <png.h>

#include "services/stream_size.h"

namespace {

// The archive's objects are read from their fourth byte on: the first four
// are skipped unchecked and the library checks the other four.
constexpr int SKIPPED_SIGNATURE_BYTES = 4;

constexpr double DEFAULT_SCREEN_GAMMA = 2.2;
constexpr double MIN_SCREEN_GAMMA = 0.1;
constexpr double MAX_SCREEN_GAMMA = 10.0;
// The file gamma assumed for a picture that has no gAMA chunk.
constexpr double GAMMA_WITHOUT_CHUNK = 0.5;

// The library stops decoding with an error on a screen gamma it cannot
// represent, so only a plain value in a sensible range is taken.
double screenGamma ()
{
    const char *text = getenv ("SCREEN_GAMMA");
    if (!text)
        return DEFAULT_SCREEN_GAMMA;
    double gamma = atof (text);
    if (!std::isfinite (gamma) || gamma < MIN_SCREEN_GAMMA || gamma > MAX_SCREEN_GAMMA)
        return DEFAULT_SCREEN_GAMMA;
    return gamma;
}

// What a game picture can be: larger sizes are refused in the header.
constexpr png_uint_32 MAX_PICTURE_SIDE = 16384;
// The largest palette picture's bitmap; no bitmap of any depth gets more.
constexpr uint64_t MAX_BITMAP_BYTES = (uint64_t) MAX_PICTURE_SIDE * MAX_PICTURE_SIDE;
// No chunk the decoder keeps needs more.
constexpr png_alloc_size_t MAX_CHUNK_ALLOCATION = 4 * 1024 * 1024;

// Ancillary chunks the game never uses. The library would allocate (and
// clear) whatever length one declares before reading it, so a few cut bytes
// could claim gigabytes; these and all unknown chunks are skipped unread.
const png_byte SKIPPED_CHUNKS[] = "sPLT\0iCCP\0zTXt\0iTXt\0tEXt\0eXIf\0pCAL\0sCAL\0hIST";
// Each entry is four letters and a zero.
constexpr int SKIPPED_CHUNK_COUNT = sizeof SKIPPED_CHUNKS / 5;

void limitWhatTheLibraryAllocates (png_structp png)
{
    png_set_user_limits (png, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
    png_set_chunk_malloc_max (png, MAX_CHUNK_ALLOCATION);
    png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, SKIPPED_CHUNKS, SKIPPED_CHUNK_COUNT);
}

// The decoder prints nothing: its callers name the object in a fatal error.
void stopDecoding (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void ignoreWarning (png_structp, png_const_charp)
{
}

// PNG rows hold red first; Allegro's 24- and 32-bit pixels are whole values
// whose red byte lies last in memory in the usual layout.
bool bitmapWantsBgr ()
{
#ifdef ALLEGRO_BIG_ENDIAN
    return _rgb_r_shift_24 == 0;
#else
    return _rgb_r_shift_24 == 16;
#endif
}

void copyPalette (png_structp png, png_infop info, int colourType, RGB *palette)
{
    if (!(colourType & PNG_COLOR_MASK_COLOR))
    {
        generate_332_palette (palette);
        return;
    }
    png_colorp entries;
    int count;
    if (!png_get_PLTE (png, info, &entries, &count))
        return;
    if (count < 0)
        count = 0;
    if (count > PAL_SIZE)
        count = PAL_SIZE;
    for (int i = 0; i < count; i++)
    {
        palette[i].r = entries[i].red >> 2;
        palette[i].g = entries[i].green >> 2;
        palette[i].b = entries[i].blue >> 2;
    }
    for (int i = count; i < PAL_SIZE; i++)
    {
        palette[i].r = 0;
        palette[i].g = 0;
        palette[i].b = 0;
    }
}

// Guards the bitmap against what the library would write into it: a depth
// Allegro has no bitmap for (16 bits per channel), rows of another width than
// the bitmap's (a grey picture whose tRNS chunk adds an alpha channel), or a
// size past what the largest palette picture needs, so that a true-colour
// header cannot claim gigabytes.
bool bitmapCanHold (int depth, png_uint_32 width, png_uint_32 height, size_t rowBytes)
{
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return false;
    uint64_t bytesPerPixel = (uint64_t) (depth + 7) / 8;
    if (rowBytes != width * bytesPerPixel)
        return false;
    return (uint64_t) width * height * bytesPerPixel <= MAX_BITMAP_BYTES;
}

// Deflate's limit: a 258-byte match coded in two bits.
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;

// Whether what remains of the stream could inflate to the picture's stored
// rows. One that cannot would fail on its rows anyway; refusing it first
// saves making its bitmap.
bool rowsCanBeBacked (FILE *stream, png_uint_32 height, size_t storedRowBytes)
{
    long long left = bytesLeft (stream, streamEnd (stream));
    if (left < 0)
        return true;
    return (uint64_t) height * storedRowBytes <= (uint64_t) left * MAX_DEFLATE_RATIO;
}

// Decodes with the structures made by the caller, who destroys them. Every
// library error returns here through setjmp with no bitmap.
BITMAP *decodePng (png_structp png, png_infop info, FILE *stream, RGB *palette)
{
    BITMAP *volatile bitmap = nullptr;
    if (setjmp (png_jmpbuf (png)))
    {
        if (bitmap)
            destroy_bitmap (bitmap);
        return nullptr;
    }

    limitWhatTheLibraryAllocates (png);
    png_init_io (png, stream);
    png_set_sig_bytes (png, SKIPPED_SIGNATURE_BYTES);
    png_read_info (png, info);

    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colourType;
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    size_t storedRowBytes = png_get_rowbytes (png, info);

    png_set_packing (png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    // Gamma changes only a palette picture's palette, which is handed on as
    // stored; building the library's gamma tables for it would be wasted.
    int intent;
    if (png_get_sRGB (png, info, &intent))
        png_set_sRGB (png, info, intent);
    else if (colourType != PNG_COLOR_TYPE_PALETTE)
    {
        double fileGamma;
        if (!png_get_gAMA (png, info, &fileGamma))
            fileGamma = GAMMA_WITHOUT_CHUNK;
        png_set_gamma (png, screenGamma (), fileGamma);
    }

    // Taken before the library sets up its transformations, which may
    // correct its own copy of the palette.
    if (palette)
        copyPalette (png, info, colourType, palette);

    if (bitmapWantsBgr ())
        png_set_bgr (png);
    int passes = png_set_interlace_handling (png);
    png_read_update_info (png, info);

    int depth;
    if (colourType == PNG_COLOR_TYPE_GRAY)
        depth = 24;
    else if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        depth = 32;
    else
    {
        size_t bits = storedRowBytes * 8 / width;
        depth = bits < 8 ? 8 : bits > 64 ? 64 : (int) bits;
    }
    if (!bitmapCanHold (depth, width, height, png_get_rowbytes (png, info))
        || !rowsCanBeBacked (stream, height, storedRowBytes))
        return nullptr;

    bitmap = create_bitmap_ex (depth, (int) width, (int) height);
    if (!bitmap)
        return nullptr;
    for (int pass = 0; pass < passes; pass++)
    {
        for (int y = 0; y < (int) height; y++)
        {
            png_bytep row = bitmap->line[y];
            png_read_rows (png, &row, nullptr, 1);
        }
    }
    png_read_end (png, info);
    return bitmap;
}

}

BITMAP *loadPngFromStream (FILE *stream, RGB *palette)
{
    if (!stream)
        return nullptr;
    unsigned char skipped[SKIPPED_SIGNATURE_BYTES];
    if (fread (skipped, 1, sizeof skipped, stream) != sizeof skipped)
        return nullptr;

    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, stopDecoding, ignoreWarning);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct (png);
    if (!info)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return nullptr;
    }
    BITMAP *bitmap = decodePng (png, info, stream, palette);
    png_destroy_read_struct (&png, &info, nullptr);
    return bitmap;
}
