// The game's stream decoders beside loadpng's load_png and Allegro's
// load_wav on the same file, timed in the same iteration. The reported time
// is the game's; the "ratio" counter is game time / library time (below 1:
// the game is faster). Both sides open and read the file from disk.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <loadpng.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "services/png_decoder.h"
#include "services/wav_decoder.h"
#include "tests/support/scratch_dir.h"

namespace {

// A palette picture of the size of the game's backgrounds, written by
// loadpng; state.range (0) is its side.
void pngVsLoadPng (benchmark::State &state)
{
    ensureAllegro ();
    int side = (int) state.range (0);
    ScratchDir dir;
    std::string path = dir.file ("picture.png");
    PALETTE palette;
    for (int i = 0; i < PAL_SIZE; i++)
        palette[i] = RGB { (unsigned char) (i >> 2), (unsigned char) ((i * 3) & 63), (unsigned char) ((i * 7) & 63), 0 };
    BITMAP *picture = create_bitmap_ex (8, side, side);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            picture->line[y][x] = (unsigned char) ((x * x + y * 3) / 17 + ((x ^ y) & 7));
    save_png (path.c_str (), picture, palette);
    destroy_bitmap (picture);

    PALETTE decoded;
    timePair (
        state,
        [&] {
            FILE *stream = fopen (path.c_str (), "rb");
            BITMAP *bitmap = loadPngFromStream (stream, decoded);
            fclose (stream);
            benchmark::DoNotOptimize (bitmap->line[0][0]);
            destroy_bitmap (bitmap);
        },
        [&] {
            BITMAP *bitmap = load_png (path.c_str (), decoded);
            benchmark::DoNotOptimize (bitmap->line[0][0]);
            destroy_bitmap (bitmap);
        },
        "library_us");
}
BENCHMARK (pngVsLoadPng)->ArgName ("side")->Arg (64)->Arg (320)->UseManualTime ()->Unit (benchmark::kMicrosecond);

std::string le32 (uint32_t value)
{
    return std::string { (char) value, (char) (value >> 8), (char) (value >> 16), (char) (value >> 24) };
}

// A stereo sample of state.range (0) frames with a LIST chunk before its
// data; state.range (1) is its bit depth.
void wavVsLoadWav (benchmark::State &state)
{
    ensureAllegro ();
    uint32_t frames = (uint32_t) state.range (0);
    uint32_t bits = (uint32_t) state.range (1);
    uint32_t align = 2 * bits / 8;
    std::string format = "fmt " + le32 (16) + std::string ("\1\0\2\0", 4) + le32 (22050) + le32 (22050 * align)
                         + std::string { (char) align, 0, (char) bits, 0 };
    std::string list = "LIST" + le32 (12) + "INFOISFT" + le32 (0);
    std::string data (frames * align, '\0');
    for (size_t i = 0; i < data.size (); i++)
        data[i] = (char) (i * 2654435761u >> 13);
    std::string body = "WAVE" + format + list + "data" + le32 ((uint32_t) data.size ()) + data;
    ScratchDir dir;
    dir.write ("sample.wav", "RIFF" + le32 ((uint32_t) body.size ()) + body);
    std::string path = dir.file ("sample.wav");

    timePair (
        state,
        [&] {
            FILE *stream = fopen (path.c_str (), "rb");
            SAMPLE *sample = loadWavFromStream (stream);
            fclose (stream);
            benchmark::DoNotOptimize (sample->data);
            destroy_sample (sample);
        },
        [&] {
            SAMPLE *sample = load_wav (path.c_str ());
            benchmark::DoNotOptimize (sample->data);
            destroy_sample (sample);
        },
        "library_us");
}
BENCHMARK (wavVsLoadWav)
    ->ArgNames ({ "frames", "bits" })
    ->Args ({ 4000, 8 })
    ->Args ({ 4000, 16 })
    ->Args ({ 88200, 16 })
    ->UseManualTime ()
    ->Unit (benchmark::kMicrosecond);

}
