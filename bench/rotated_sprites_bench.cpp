// The game's rotated drawers beside the library's rotate_scaled_sprite and
// its translucent form, timed in the same iteration. The reported time is the
// game's; the "ratio" counter is game time / library time.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "services/rotated_sprites.h"

namespace {

// Draws the same 512 randomly placed, turned and scaled sprites with one of the game's three
// rotated drawers and then with the library's counterpart. makePlacements prepares the list before
// the timing, so both sides work through identical input in the same order. The benchmark's first
// argument picks the drawer and the second the sprite size. One iteration covers the whole list,
// so a single sprite costs the reported time divided by 512.
constexpr int PLACEMENTS = 512;
constexpr int SPRITES = 8;

// Angle and scale are in Allegro's 16.16 fixed point, with 256 units to a full turn and 0x10000 as
// natural size; `sprite` indexes the sprite vector.
struct Placement
{
    int x, y, angle, scale, sprite;
};

std::vector<Placement> makePlacements (int size, std::mt19937 &rng)
{
    // Starting at minus the sprite's size lets sprites hang over the left and top edges as well as
    // the right and bottom ones, so clipping is part of the work.
    std::uniform_int_distribution<int> px (-size, 280);
    std::uniform_int_distribution<int> py (-size, 300);
    // The upper bound is one short of 256 << 16, so the angles cover one full turn.
    std::uniform_int_distribution<int> angle (0, 0xFFFFFF);
    // From 0.75 to 1.25 times the natural size.
    std::uniform_int_distribution<int> scale (0xC000, 0x14000);
    std::uniform_int_distribution<int> which (0, SPRITES - 1);
    std::vector<Placement> placements (PLACEMENTS);
    for (Placement &p : placements)
        p = { px (rng), py (rng), angle (rng), scale (rng), which (rng) };
    return placements;
}

// The values travel as plain integers through Args and are cast back from state.range (0).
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
        sprites.push_back (makeDiscSprite (size, size, rng));
    std::vector<Placement> placements = makePlacements (size, rng);
    BITMAP *target = makePlayAreaTarget ();
    // Allegro's translucent drawing looks its colours up through this global, so it must be set
    // before the BLENDED case runs.
    color_map = meanColourMap ();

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
                // PRECISE and SMALL share one reference, rotate_scaled_sprite; only BLENDED needs
                // the translucent form.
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
