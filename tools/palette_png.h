// The picture tools' shared ground: the library started without a screen,
// blank 8-bit pictures and the 8-bit palette PNG writer.
#pragma once

#include <allegro.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "staging_area.h"

// Starts the library for drawing into memory bitmaps; a failure ends the tool.
inline void startGraphics ()
{
    if (install_allegro (SYSTEM_NONE, &errno, atexit) != 0)
        fail ("cannot start the graphics library");
}

// An 8-bit picture cleared to entry 0, the transparent one.
inline BITMAP *newPicture (int w, int h)
{
    BITMAP *picture = create_bitmap_ex (8, w, h);
    if (!picture)
        fail ("out of memory");
    clear_to_color (picture, 0);
    return picture;
}

// Writes an 8-bit picture as a palette PNG carrying all PAL_SIZE `entries`,
// at the tightest compression. No C++ object lives across the setjmp.
inline int writePngFile (const char *path, BITMAP *picture, const png_color *entries)
{
    FILE *out = fopen (path, "wb");
    if (!out)
        return -1;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct (png) : nullptr;
    if (!png || !info || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        fclose (out);
        return -1;
    }
    png_init_io (png, out);
    png_set_IHDR (png, info, (png_uint_32) picture->w, (png_uint_32) picture->h, 8, PNG_COLOR_TYPE_PALETTE,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE (png, info, entries, PAL_SIZE);
    png_set_compression_level (png, 9);
    png_write_info (png, info);
    for (int y = 0; y < picture->h; y++)
        png_write_row (png, picture->line[y]);
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return fclose (out) == 0 ? 0 : -1;
}

// Writes the picture to `path`, making its folder first, then frees it; a
// failure ends the tool.
inline void savePngFile (const std::filesystem::path &path, BITMAP *picture, const png_color *entries)
{
    std::error_code error;
    std::filesystem::create_directories (path.parent_path (), error);
    if (error || writePngFile (path.c_str (), picture, entries) != 0)
        fail ("cannot write " + path.string ());
    destroy_bitmap (picture);
}
