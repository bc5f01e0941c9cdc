// The intro's static (every pixel of the frame blended with a random colour
// through the colour map) beside Allegro's translucent putpixel of the same
// pixels; "ratio" is game time / Allegro time.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/bench_support.h"
#include "common/pictures.h"
#include "common/screen.h"
#include "frontend/intro.h"

namespace {

void introStaticVsTranslucentPutpixel (benchmark::State &state)
{
    ensureAllegro ();
    PALETTE palette;
    for (int i = 0; i < PAL_SIZE; i++)
        palette[i] = {(unsigned char) (i % 64), (unsigned char) (i * 7 % 64), (unsigned char) (i * 13 % 64), 0};
    static RGB_MAP rgbTable;
    static COLOR_MAP transTable;
    create_rgb_table (&rgbTable, palette, nullptr);
    RGB_MAP *savedRgbMap = rgb_map;
    COLOR_MAP *savedColourMap = color_map;
    rgb_map = &rgbTable;
    create_trans_table (&transTable, palette, 128, 128, 128, nullptr);

    BITMAP *savedBackBuffer = gBackBuffer;
    gBackBuffer = makePlayAreaTarget ();
    BITMAP *reference = makePlayAreaTarget ();
    // The last scene draws the static alone through the default map, here
    // the bench's table.
    static COLOR_MAP savedDefaultMap;
    savedDefaultMap = gTransMap128;
    gTransMap128 = transTable;
    gIntro = IntroState {INTRO_SCENES - 1, 0, 0};
    srand (1);
    timePair (
        state,
        [&] {
            drawIntroFrame ();
            benchmark::DoNotOptimize (gBackBuffer->line[0][0]);
        },
        [&] {
            color_map = &transTable;
            clear_to_color (reference, 0);
            drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
            for (int y = 0; y < reference->h; y++)
                for (int x = 0; x < reference->w; x++)
                    putpixel (reference, x, y, rand () % 12 + 15);
            drawing_mode (DRAW_MODE_SOLID, nullptr, 0, 0);
            benchmark::DoNotOptimize (reference->line[0][0]);
        });

    gTransMap128 = savedDefaultMap;
    destroy_bitmap (reference);
    destroy_bitmap (gBackBuffer);
    gBackBuffer = savedBackBuffer;
    rgb_map = savedRgbMap;
    color_map = savedColourMap;
}
BENCHMARK (introStaticVsTranslucentPutpixel)->UseManualTime ()->Unit (benchmark::kMicrosecond);

}
