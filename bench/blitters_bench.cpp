// The game's blitters and RLE builder beside the Allegro routines that do the
// same work, timed in the same iteration. The reported time is the game's;
// the "ratio" counter is game time / Allegro time (below 1: the game is faster).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "services/blitters.h"

namespace {

// Each benchmark here prepares its pictures from a fixed seed, then hands timePair two lambdas
// that do the same work, the game's routine first and Allegro's second. The sprite benchmarks
// replay one list of placements on one target, so both sides meet the same clipping and the same
// pixels to draw. The level benchmark builds and frees an RLE sprite from the same picture on each
// side. Creating and destroying the shared bitmaps stays outside the timed part.
struct Placement
{
    int x;
    int y;
    int sprite;
};

std::vector<Placement> makePlacements (int count, int spriteCount, int size, std::mt19937 &rng)
{
    // Both ends are included, so sprites range from wholly outside to wholly inside the 280 by 300
    // target. With size 16, x = -16 covers columns -16 to -1 and x = 280 starts just past the last
    // column, so neither shows a pixel.
    std::uniform_int_distribution<int> px (-size, 280);
    std::uniform_int_distribution<int> py (-size, 300);
    std::uniform_int_distribution<int> which (0, spriteCount - 1);
    std::vector<Placement> placements (count);
    for (Placement &p : placements)
        p = { px (rng), py (rng), which (rng) };
    return placements;
}

void maskedSpritesVsDrawSprite (benchmark::State &state)
{
    ensureAllegro ();
    std::mt19937 rng (16);
    BITMAP *target = makePlayAreaTarget ();
    std::vector<BITMAP *> sprites;
    for (int i = 0; i < 8; i++)
        sprites.push_back (makeDiscSprite (16, 16, rng));
    std::vector<Placement> placements = makePlacements (4096, 8, 16, rng);

    timePair (
        state,
        [&] {
            for (const Placement &p : placements)
                drawMaskedSprite (target, sprites[p.sprite], p.x, p.y);
            benchmark::DoNotOptimize (target->line[0][0]);
        },
        [&] {
            for (const Placement &p : placements)
                draw_sprite (target, sprites[p.sprite], p.x, p.y);
            benchmark::DoNotOptimize (target->line[0][0]);
        });

    for (BITMAP *sprite : sprites)
        destroy_bitmap (sprite);
    destroy_bitmap (target);
}
BENCHMARK (maskedSpritesVsDrawSprite)->UseManualTime ()->Unit (benchmark::kMicrosecond);

void blendedSpritesVsDrawTransSprite (benchmark::State &state)
{
    ensureAllegro ();
    std::mt19937 rng (1000);
    PALETTE palette;
    // Allegro palette components have six bits, hence the remainder by 64.
    for (int i = 0; i < PAL_SIZE; i++)
        palette[i] = { (unsigned char) (rng () % 64), (unsigned char) (rng () % 64),
                       (unsigned char) (rng () % 64), 0 };
    static RGB_MAP rgbTable;
    static COLOR_MAP transTable;
    create_rgb_table (&rgbTable, palette, nullptr);
    // Both maps are Allegro globals, so the old pointers are kept and put back at the end for
    // whatever runs later in the process.
    RGB_MAP *savedRgbMap = rgb_map;
    COLOR_MAP *savedColourMap = color_map;
    // Set before create_trans_table, which looks colours up through rgb_map when there is one
    // instead of searching the palette for each entry.
    rgb_map = &rgbTable;
    create_trans_table (&transTable, palette, 128, 128, 128, nullptr);
    color_map = &transTable;

    BITMAP *target = makePlayAreaTarget ();
    std::vector<BITMAP *> sprites;
    for (int i = 0; i < 8; i++)
        sprites.push_back (makeDiscSprite (32, 32, rng));
    std::vector<Placement> placements = makePlacements (1000, 8, 32, rng);

    timePair (
        state,
        [&] {
            for (const Placement &p : placements)
                drawBlendedSprite (target, sprites[p.sprite], p.x, p.y);
            benchmark::DoNotOptimize (target->line[0][0]);
        },
        [&] {
            for (const Placement &p : placements)
                draw_trans_sprite (target, sprites[p.sprite], p.x, p.y);
            benchmark::DoNotOptimize (target->line[0][0]);
        });

    for (BITMAP *sprite : sprites)
        destroy_bitmap (sprite);
    destroy_bitmap (target);
    rgb_map = savedRgbMap;
    color_map = savedColourMap;
}
BENCHMARK (blendedSpritesVsDrawTransSprite)->UseManualTime ()->Unit (benchmark::kMicrosecond);

void levelRleVsGetRleSprite (benchmark::State &state)
{
    ensureAllegro ();
    std::mt19937 rng (2700);
    // Level artwork: opaque ground with scattered transparent holes of any length.
    BITMAP *picture = create_bitmap_ex (8, 362, 2700);
    std::uniform_int_distribution<int> colour (1, 255);
    // Allegro's 8-bit RLE stores run lengths in signed bytes, so a run of 300 pixels has to be
    // split into at least three commands. Runs this long exercise that splitting as well as the
    // short cases.
    std::uniform_int_distribution<int> runLength (1, 300);
    for (int y = 0; y < picture->h; y++)
    {
        int x = 0;
        int opaque = (int) (rng () & 1);
        while (x < picture->w)
        {
            // A run stops at the right edge: one of 100 pixels starting at x = 350 writes only 12.
            // Opaque pixels never take colour 0, which is the transparent one.
            for (int n = runLength (rng); n > 0 && x < picture->w; n--, x++)
                picture->line[y][x] = opaque ? colour (rng) : 0;
            opaque = !opaque;
        }
    }

    timePair (
        state,
        [&] {
            // Freeing the sprite is timed too, on both sides, because each pass allocates a new
            // one.
            RLE_SPRITE *sprite = makeLevelRle (picture, 0);
            benchmark::DoNotOptimize (sprite);
            destroy_rle_sprite (sprite);
        },
        [&] {
            RLE_SPRITE *sprite = get_rle_sprite (picture);
            benchmark::DoNotOptimize (sprite);
            destroy_rle_sprite (sprite);
        });

    destroy_bitmap (picture);
}
BENCHMARK (levelRleVsGetRleSprite)->UseManualTime ()->Unit (benchmark::kMillisecond);

}
