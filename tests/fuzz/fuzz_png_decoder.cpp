// Feeds arbitrary bytes to the PNG decoder: it must give a bitmap or none,
// never write past one, and leave nothing allocated behind.
#include <allegro.h>
#include <cstdint>
#include <cstdio>

#include "services/png_decoder.h"
#include "tests/fuzz/fuzz_stream.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    installAllegroOnce ();
    FILE *stream = openInputStream (data, size);
    if (!stream)
        return 0;
    // A truecolour picture leaves the palette as it was.
    PALETTE palette = {};
    BITMAP *bitmap = loadPngFromStream (stream, palette);
    if (bitmap)
    {
        // Touch every row the decoder claims to have filled.
        unsigned sum = 0;
        int rowBytes = bitmap->w * ((bitmap_color_depth (bitmap) + 7) / 8);
        for (int y = 0; y < bitmap->h; y++)
            for (int x = 0; x < rowBytes; x++)
                sum += bitmap->line[y][x];
        // Keeps the reads from being optimised away.
        asm volatile ("" : : "r" (sum));
        for (int i = 0; i < PAL_SIZE; i++)
            if (palette[i].r > 63 || palette[i].g > 63 || palette[i].b > 63)
                __builtin_trap ();
        destroy_bitmap (bitmap);
    }
    closeUsableStream (stream, data);
    return 0;
}
