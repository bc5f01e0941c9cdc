// What the list fuzzers share: archives held in memory with real pictures and
// samples of several kinds, opened as the game's main and patch archives.
#pragma once

#include <allegro.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "common/screen.h"
#include "services/archive.h"
#include "services/colour_tables.h"
#include "services/sprite_list.h"
#include "tests/fuzz/fuzz_stream.h"

struct FixtureObject
{
    std::string name;
    std::string bytes;
};

inline void trapUnless (bool holds)
{
    if (!holds)
        __builtin_trap ();
}

// A value for each sample of a picture: about a quarter of the pixels 0, the
// rest running through every value, so each substitution finds its colours.
inline unsigned fixtureSample (int x, int y, int channel)
{
    if ((x * 3 + y * 5) % 4 == 0)
        return 0;
    return (unsigned) (x * 7 + y * 13 + channel * 61) & 0xFFFF;
}

inline void appendPngBytes (png_structp png, png_bytep bytes, png_size_t length)
{
    static_cast<std::string *> (png_get_io_ptr (png))->append ((const char *) bytes, length);
}

// A w x h PNG of the colour type and bit depth; palette pictures carry every
// entry their depth can index. No C++ object is made between the setjmp and its end.
inline std::string makePng (int w, int h, int colourType, int bitDepth, int interlace)
{
    int channels = colourType == PNG_COLOR_TYPE_RGB ? 3
                   : colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                   : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    size_t rowBytes = ((size_t) w * channels * bitDepth + 7) / 8;
    std::string out;
    std::vector<png_byte> row (rowBytes);
    png_color entries[PAL_SIZE];
    for (int i = 0; i < PAL_SIZE; i++)
        entries[i] = {(png_byte) (i * 5), (png_byte) (i * 11), (png_byte) (255 - i)};
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct (png) : nullptr;
    if (!png || !info || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        __builtin_trap ();
    }
    png_set_write_fn (png, &out, appendPngBytes, nullptr);
    png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, bitDepth, colourType, interlace,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE (png, info, entries, bitDepth < 8 ? 1 << bitDepth : PAL_SIZE);
    png_write_info (png, info);
    int passes = png_set_interlace_handling (png);
    for (int pass = 0; pass < passes; pass++)
        for (int y = 0; y < h; y++)
        {
            // Samples packed at the bit depth, most significant first.
            std::fill (row.begin (), row.end (), 0);
            for (int x = 0; x < w; x++)
                for (int c = 0; c < channels; c++)
                {
                    unsigned value = fixtureSample (x, y, c) & ((1u << bitDepth) - 1);
                    size_t bit = ((size_t) x * channels + c) * bitDepth;
                    if (bitDepth == 16)
                    {
                        row[bit / 8] = (png_byte) (value >> 8);
                        row[bit / 8 + 1] = (png_byte) value;
                    }
                    else
                        row[bit / 8] |= (png_byte) (value << (8 - bitDepth - bit % 8));
                }
            png_write_row (png, row.data ());
        }
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return out;
}

inline std::string makePalettePng (int w, int h)
{
    return makePng (w, h, PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE);
}

inline void appendLittleEndian (std::string &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out += (char) ((value >> (8 * i)) & 0xFF);
}

// A PCM WAV of `frames` frames.
inline std::string makeWav (int channels, int bits, int rate, int frames)
{
    uint32_t dataBytes = (uint32_t) (frames * channels * bits / 8);
    std::string out = "RIFF";
    appendLittleEndian (out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    appendLittleEndian (out, 16, 4);
    appendLittleEndian (out, 1, 2);
    appendLittleEndian (out, (uint32_t) channels, 2);
    appendLittleEndian (out, (uint32_t) rate, 4);
    appendLittleEndian (out, (uint32_t) (rate * channels * bits / 8), 4);
    appendLittleEndian (out, (uint32_t) (channels * bits / 8), 2);
    appendLittleEndian (out, (uint32_t) bits, 2);
    out += "data";
    appendLittleEndian (out, dataBytes, 4);
    for (uint32_t i = 0; i < dataBytes; i++)
        out += (char) (i * 37);
    return out;
}

// The archive as the packer lays it out: "[name]offset]" lines, then any
// extra header lines (entries whose offsets lie outside), "*", the objects.
inline std::string packObjects (const std::vector<FixtureObject> &objects, const std::string &extraHeader)
{
    std::string header;
    std::string body;
    for (const FixtureObject &object : objects)
    {
        header += "[" + object.name + "]" + std::to_string (body.size ()) + "]\n";
        body += object.bytes;
    }
    return header + extraHeader + "*" + body;
}

// Packs the objects and reads the archive's directory into `file`; the bytes
// are kept for the whole run.
inline void openFixtureArchive (DataFile *file, int capacity, const std::vector<FixtureObject> &objects,
                                const std::string &extraHeader)
{
    static std::deque<std::string> held;
    const std::string &bytes = held.emplace_back (packObjects (objects, extraHeader));
    FILE *stream = fmemopen ((void *) bytes.data (), bytes.size (), "rb");
    char badName[MAX_OBJECT_NAME * 8];
    trapUnless (stream && readDataFileDirectory (stream, file, capacity, badName, sizeof badName) == 0);
}

// The library and the game's colour tables, from a palette in which the
// first entries have no blue (the stage 10 recolour looks for those). Returns
// 1 on the first call only, when the caller builds its archives.
inline int startListFuzzing ()
{
    static bool done = false;
    if (done)
        return 0;
    done = true;
    installAllegroOnce ();
    for (int i = 0; i < PAL_SIZE; i++)
        gGamePalette[i] = {(unsigned char) ((i * 5) % 64), (unsigned char) ((i * 11) % 64),
                           (unsigned char) (i < 16 ? 0 : (i * 3) % 64), 0};
    buildStartupColourMaps ();
    return 1;
}

// Pictures both list fuzzers use: palette ones, the other colour types a
// patch might bring, and one that does not decode; more follow `extra`.
inline std::vector<FixtureObject> listPictures (std::vector<FixtureObject> extra)
{
    std::vector<FixtureObject> pictures = {
        {"a.png", makePalettePng (9, 7)},
        {"b.png", makePalettePng (1, 1)},
        {"grey.png", makePng (10, 8, PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE)},
        {"rgb.png", makePng (10, 8, PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE)},
        {"rgba.png", makePng (7, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7)},
        {"bad.png", "not a picture"},
    };
    pictures.insert (pictures.end (), extra.begin (), extra.end ());
    return pictures;
}

// What a list reader may stop with: read to its end exactly when it returned
// 0, else one of the numbered errors given, or file error 200, 201 or 204.
inline void checkListStop (int stopped, const ListStop &stop, std::initializer_list<int> errors)
{
    if (!stopped)
    {
        trapUnless (stop.kind == LIST_READ);
        return;
    }
    if (stop.kind == LIST_FILE_ERROR)
    {
        trapUnless (stop.code == 0 || stop.code == 1 || stop.code == 4);
        trapUnless (memchr (stop.name, 0, sizeof stop.name) != nullptr);
        return;
    }
    trapUnless (stop.kind == LIST_ERROR);
    bool listed = false;
    for (int error : errors)
        listed = listed || stop.code == error;
    trapUnless (listed);
}

// The list bytes as a stream; an empty list is a stream of one byte that no
// reader reacts to, as fmemopen refuses an empty buffer.
inline FILE *openListBytes (const uint8_t *data, size_t size)
{
    static const uint8_t blank = ' ';
    if (size == 0)
        return fmemopen ((void *) &blank, 1, "r");
    return fmemopen ((void *) data, size, "r");
}
