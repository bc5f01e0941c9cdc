// The game's rotated drawers beside the library's rotate_scaled_sprite and
// its translucent form, timed in the same iteration. The reported time is the
// game's; the "ratio" counter is game time / library time.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "services/rotated_sprites.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int PLACEMENTS = 512;
constexpr int SPRITES = 8;

void ensureAllegro ()
{
    if (!system_driver)
        install_allegro (SYSTEM_NONE, &errno, atexit);
}

BITMAP *makeDiscSprite (int size, std::mt19937 &rng)
{
    BITMAP *bmp = create_bitmap_ex (8, size, size);
    std::uniform_int_distribution<int> colour (1, 255);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
        {
            int dx = 2 * x + 1 - size;
            int dy = 2 * y + 1 - size;
            bmp->line[y][x] = dx * dx + dy * dy <= size * size ? colour (rng) : 0;
        }
    return bmp;
}

struct Placement
{
    int x, y, angle, scale, sprite;
};

std::vector<Placement> makePlacements (int size, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> px (-size, 280);
    std::uniform_int_distribution<int> py (-size, 300);
    std::uniform_int_distribution<int> angle (0, 0xFFFFFF);
    std::uniform_int_distribution<int> scale (0xC000, 0x14000);
    std::uniform_int_distribution<int> which (0, SPRITES - 1);
    std::vector<Placement> placements (PLACEMENTS);
    for (Placement &p : placements)
        p = { px (rng), py (rng), angle (rng), scale (rng), which (rng) };
    return placements;
}

template <typename Ours, typename Theirs>
void timePair (benchmark::State &state, Ours ours, Theirs theirs)
{
    double oursTotal = 0;
    double theirsTotal = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now ();
        ours ();
        auto t1 = Clock::now ();
        theirs ();
        auto t2 = Clock::now ();
        double oursSeconds = std::chrono::duration<double> (t1 - t0).count ();
        oursTotal += oursSeconds;
        theirsTotal += std::chrono::duration<double> (t2 - t1).count ();
        state.SetIterationTime (oursSeconds);
    }
    state.counters["allegro_us"] = theirsTotal * 1e6 / (double) state.iterations ();
    state.counters["ratio"] = theirsTotal > 0 ? oursTotal / theirsTotal : 0;
}

enum Which
{
    PRECISE,
    SMALL,
    BLENDED
};

// state.range (0): which drawer; state.range (1): sprite size.
void rotatedVsRotateScaledSprite (benchmark::State &state)
{
    ensureAllegro ();
    std::mt19937 rng (77);
    int size = (int) state.range (1);
    std::vector<BITMAP *> sprites;
    for (int i = 0; i < SPRITES; i++)
        sprites.push_back (makeDiscSprite (size, rng));
    std::vector<Placement> placements = makePlacements (size, rng);
    BITMAP *target = create_bitmap_ex (8, 280, 300);
    clear_to_color (target, 16);
    static COLOR_MAP map;
    for (int s = 0; s < PAL_SIZE; s++)
        for (int t = 0; t < PAL_SIZE; t++)
            map.data[s][t] = (unsigned char) ((s + t) / 2);
    color_map = &map;

    Which which = (Which) state.range (0);
    timePair (
        state,
        [&] {
            for (const Placement &p : placements)
            {
                BITMAP *sprite = sprites[p.sprite];
                if (which == PRECISE)
                    drawRotatedSprite (target, sprite, p.x, p.y, p.angle, p.scale);
                else if (which == SMALL)
                    drawRotatedSpriteSmall (target, sprite, p.x, p.y, p.angle, p.scale);
                else
                    drawRotatedBlendedSprite (target, sprite, p.x, p.y, p.angle, p.scale);
            }
            benchmark::DoNotOptimize (target->line[0][0]);
        },
        [&] {
            for (const Placement &p : placements)
            {
                BITMAP *sprite = sprites[p.sprite];
                if (which == BLENDED)
                    rotate_scaled_sprite_trans (target, sprite, p.x, p.y, p.angle, p.scale);
                else
                    rotate_scaled_sprite (target, sprite, p.x, p.y, p.angle, p.scale);
            }
            benchmark::DoNotOptimize (target->line[0][0]);
        });

    for (BITMAP *sprite : sprites)
        destroy_bitmap (sprite);
    destroy_bitmap (target);
}
BENCHMARK (rotatedVsRotateScaledSprite)
    ->ArgNames ({ "drawer", "size" })
    ->Args ({ PRECISE, 16 })
    ->Args ({ PRECISE, 64 })
    ->Args ({ SMALL, 16 })
    ->Args ({ SMALL, 32 })
    ->Args ({ BLENDED, 16 })
    ->Args ({ BLENDED, 32 })
    ->UseManualTime ()
    ->Unit (benchmark::kMicrosecond);

}
