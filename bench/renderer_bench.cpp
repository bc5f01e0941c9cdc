// A synthetic worst case for one play step, one frame and its presentation
// in screen mode 0: a full draw list of 4,084 things spread over every render
// mode (turned, flipped, translucent, scaled, glowing bullets, orbs and
// lines), 2,048 glowing shrapnel particles and eight tile layers, seven of
// them with effects. Timed beside the library's draw_sprite of the same
// things' sprites at the same places in the same iteration; "budget_pct" is
// the share of one 60 Hz step (16.7 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>

#include "bench/bench_support.h"
#include "common/thing_codes.h"
#include "common/screen_requests.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "services/presenter.h"
#include "services/screen_modes.h"
#include "session/game_frame.h"
#include "session/headless_runner.h"
#include "tests/support/memory_screen.h"
#include "tests/session/render_world.h"

namespace {

// Builds one crowded scene directly in the game's global tables and measures the game's own code
// on it: a logic step, the drawing of a frame and its presentation. WorstCase writes sprites,
// things, particles, layers and the draw list; the benchmark functions then call the game, which
// reads those globals, so the WorstCase object has to exist first. Allegro must be up before that,
// because the scene consists of bitmaps. Each game call is paired with a library blit in the same
// iteration, and only the game's time is reported.
constexpr double STEP_SECONDS = 1.0 / 60.0;
constexpr int SPRITE_KINDS = 4;
// The four sprites take slots 300 to 303; a thing's frame number is one of these.
constexpr int FIRST_SPRITE_SLOT = 300;
// The draw list holds 4,096 entries: the eight layers, three shrapnel layers
// and the player leave 4,084 for things.
constexpr int DRAWN_THINGS = MAX_THINGS - MAX_TILE_LAYERS - SHRAPNEL_LAYERS - 1;

// The destructor frees only `reference`. The sprites are handed to `world`, which is the first
// member and so outlives the destructor's body.
struct WorstCase
{
    RenderWorld world;
    BITMAP *sprites[SPRITE_KINDS];
    BITMAP *reference;

    WorstCase ()
    {
        // The fixed seed makes the three benchmarks build the same scene. All helpers share this
        // generator, so adding, removing or moving one draw changes everything made after it.
        std::mt19937 rng (3107);
        // Width and height pairs. Entry 0 has to stay the bullet sprite, since makeThings gives
        // kind 0 to each enemy bullet.
        const int sizes[SPRITE_KINDS][2] = { { 10, 10 }, { 24, 24 }, { 48, 40 }, { 96, 80 } };
        for (int k = 0; k < SPRITE_KINDS; k++)
        {
            sprites[k] = makeDiscSprite (sizes[k][0], sizes[k][1], rng);
            world.setSprite (FIRST_SPRITE_SLOT + k, sprites[k]);
        }
        reference = create_bitmap_ex (8, 280, 300);
        // Picture 40 is the one makeLayers assigns to the player.
        world.setPicture (40, makeDiscSprite (24, 32, rng));
        world.setPicture (PICTURE_EFFECT_BG1, makeDiscSprite (520, 480, rng));
        // Tiles 5 and 6 are the two that makeLayers alternates between.
        world.setTile (5, makeDiscSprite (20, 20, rng), 0);
        world.setTile (6, makeDiscSprite (20, 20, rng), 1);
        // makeThings has to come before makeLayers: it starts the draw list that makeLayers
        // appends to, and it fills slot 1, which makeLayers turns into the boss.
        makeThings (rng);
        makeShrapnel (rng);
        makeLayers ();
    }

    ~WorstCase () { destroy_bitmap (reference); }

    void makeThings (std::mt19937 &rng)
    {
        // The ranges reach past the 280 by 300 play area on each side, so some sprites cross an
        // edge and need clipping.
        std::uniform_real_distribution<float> x (-20, 300);
        std::uniform_real_distribution<float> y (-20, 320);
        std::uniform_real_distribution<float> z (-100, 100);
        std::uniform_real_distribution<float> angle (0, 256);
        // Types 500 to 511: render modes 0 to 5, the two pickups, bullets that glow.
        for (int type = FIRST_TEST_TYPE; type < MAX_TDEFS; type++)
        {
            int k = type - FIRST_TEST_TYPE;
            gTdefs[type] = Tdef{};
            // The mode wraps after six types: the pickups 506 and 507 get modes 0 and 1, the
            // bullets 508 to 511 get modes 2 to 5.
            gTdefs[type].renderMode = k % 6;
            gTdefs[type].pickupEvent = k == 6 ? 1 : k == 7 ? 2 : 0;
            gTdefs[type].enemyBullet = k >= 8;
        }
        // The appends below and in makeLayers rely on the list being empty here; together they
        // fill all 4,096 entries.
        world.listOnly ({});
        for (int slot = 0; slot < DRAWN_THINGS; slot++)
        {
            int type = FIRST_TEST_TYPE + slot % 12;
            // As 12 is a multiple of 4, a type keeps one sprite size in all its slots: type 503
            // has the 96 by 80 sprite whether it stands in slot 3 or slot 15.
            int kind = gTdefs[type].enemyBullet ? 0 : slot % SPRITE_KINDS;
            Thing &thing = world.makeThing (slot, type, FIRST_SPRITE_SLOT + kind, x (rng), y (rng), z (rng));
            thing.halfWidth = sprites[kind]->w / 2;
            thing.halfHeight = sprites[kind]->h / 2;
            int turn = slot % 5;
            // Out of five slots one is upright, one gets 900, 901 or 902 and three get a random
            // angle below 256. Slot 1 gets 901, slot 6 gets 900 and slot 11 gets 902.
            thing.angle = turn == 0 ? 0 : turn == 1 ? 900.0f + slot % 3 : angle (rng);
            thing.shadowLayer = slot % 8;
            // Every fourth thing owns a circle record until the table is full. Slot 0 takes
            // FIRST_FREE_CIRCLE, slot 4 the one after it, so no two things share a record.
            if (slot % 4 == 0 && FIRST_FREE_CIRCLE + slot / 4 < MAX_CIRCLES)
            {
                int record = FIRST_FREE_CIRCLE + slot / 4;
                Circle &circle = gCircles[record];
                circle = Circle{};
                // Slots 0, 8, 16 get kind 0 and slots 4, 12, 20 kind 1, so the two kinds
                // alternate.
                circle.kind = slot % 8 == 0 ? 0 : 1;
                circle.size = 200;
                circle.coreColour = 40;
                circle.haloColour = 41;
                circle.endX = 30;
                circle.endY = 10;
                circle.flicker = 2;
                circle.timer = -2;
                circle.angle = 10;
                thing.circles[0] = record;
            }
            gDrawList[gDrawCount++] = { 0, slot };
        }
    }

    void makeShrapnel (std::mt19937 &rng)
    {
        std::uniform_int_distribution<int> x (0, 279);
        std::uniform_int_distribution<int> y (0, 299);
        for (int i = 0; i < MAX_SHRAPNEL; i++)
        {
            ShrapnelParticle &particle = gShrapnel[i];
            particle = ShrapnelParticle{};
            // Positions are fixed point with 16 fraction bits: pixel 279 is stored as 18,284,544.
            particle.x = x (rng) * 65536;
            particle.y = y (rng) * 65536;
            particle.z = (i % 64) * 65536;
            // Shape repeats after 5 and layer after 3, so any 15 neighbouring particles cover each
            // pairing of the two.
            particle.shape = i % 5;
            particle.layer = i % 3;
            particle.life = 5 + i % 60;
            particle.glow = 9 + i % 20;
            particle.glowColour = 50;
            particle.glowRadius = 4;
            particle.glowJitter = 3;
            particle.sparkle = i % 3;
            for (int c = 0; c < SHRAPNEL_COLOURS; c++)
                particle.colours[c] = 60 + c;
        }
        gShrapnelHighWater = MAX_SHRAPNEL;
    }

    void makeLayers ()
    {
        // Effect types 1, 3, 4 (noise, blended noise, the turning picture) and 5, each composited every way.
        const int effects[MAX_TILE_LAYERS][3] = {
            { 0, 0, 0 }, { 1, 0, 0 }, { 3, 40, 0 }, { 4, 0, 0 }, { 4, 1, 1 }, { 4, 2, 2 }, { 5, 0, 1 }, { 1, 0, 2 },
        };
        for (int n = 0; n < MAX_TILE_LAYERS; n++)
        {
            TileLayer &layer = world.makeLayer (n, 20, 20, 60, n % 2 ? 6 : 5);
            // Depths run from -60 for layer 0 to 80 for layer 7 in steps of 20.
            layer.depth = n * 20 - 60;
            layer.xPos = (float) (n % 3 * 10);
            layer.shadowMode = n % 3 == 1 ? 1 : 0;
            TileLayerEffect &effect = layer.effect[0];
            // A row of the table holds the effect type, param 0 and param 7; params 1 and 2 follow
            // from the type. Row 2 gives type 3 with params 40, 8 and 270, and param 7 at 0.
            effect.type = effects[n][0];
            effect.param[0] = effects[n][1];
            effect.param[1] = effect.type == 1 ? 2 : 8;
            effect.param[2] = effect.type == 1 ? 20 : 9 * 30;
            effect.param[7] = effects[n][2];
            gDrawList[gDrawCount++] = { 0, TILE_LAYER_DRAW_ID + n };
        }
        gLayerOrderCount = MAX_TILE_LAYERS;
        for (int l = 0; l < SHRAPNEL_LAYERS; l++)
            gDrawList[gDrawCount++] = { 0, SHRAPNEL_DRAW_ID + l };
        // The last entry: 4,084 things, 8 layers and 3 shrapnel layers make 4,095, and the player
        // fills the list.
        gDrawList[gDrawCount++] = { 0, PLAYER_DRAW_ID };
        gPlayerPicture = 40;
        gPlayerX = 130;
        gPlayerY = 240;
        gPlayerShadowLayer = 0;
        gBossThing = 1;
        gThings[1].hitPoints = 30;
        gThings[1].maxHitPoints = 100;
    }

    // The library's plain blit of every thing's sprite where the thing stands.
    void drawReference ()
    {
        for (int slot = 0; slot < DRAWN_THINGS; slot++)
        {
            const Thing &thing = gThings[slot];
            // The camera shifts x only. The sprite is drawn upright at its plain size, whatever
            // the thing's angle or render mode.
            draw_sprite (reference, gThingSprites[thing.frame], (int) (thing.x - gCameraX), (int) thing.y);
        }
    }
};

void drawWorstCaseFrame (benchmark::State &state)
{
    ensureAllegro ();
    WorstCase world;
    int frame = 0;
    double oursTotal = timePair (
        state,
        [&] {
            // Parity goes 0, 1, 0, 1, so both kinds of frame weigh about equally in the average.
            gFrameParity = frame++ & 1;
            drawGameFrameContents ();
            benchmark::DoNotOptimize (gBackBuffer->line[0]);
        },
        [&] {
            world.drawReference ();
            benchmark::DoNotOptimize (world.reference->line[0]);
        },
        "draw_sprite_us");
    // Mean seconds per frame over the length of a step: 5 ms gives 30 percent.
    state.counters["budget_pct"] = 100.0 * oursTotal / (double) state.iterations () / STEP_SECONDS;
}

// One logic step over the same world (its things, layers and particles),
// started afresh from a copy of the world before each step.
void stepWorstCase (benchmark::State &state)
{
    ensureAllegro ();
    WorstCase world;
    static Thing things[MAX_THINGS];
    static ShrapnelParticle shrapnel[MAX_SHRAPNEL];
    static TileLayer layers[MAX_TILE_LAYERS];
    // The copies must be taken after the scene is built and before the first step changes it.
    memcpy (things, gThings, sizeof things);
    memcpy (shrapnel, gShrapnel, sizeof shrapnel);
    memcpy (layers, gTileLayers, sizeof layers);
    const uint8_t noControls = 0;
    using Clock = std::chrono::steady_clock;
    double oursTotal = 0;
    double referenceTotal = 0;
    for (auto _ : state)
    {
        // Restoring happens before t0, so it is not part of the reported time.
        memcpy (gThings, things, sizeof things);
        memcpy (gShrapnel, shrapnel, sizeof shrapnel);
        memcpy (gTileLayers, layers, sizeof layers);
        gTransition = TRANSITION_OVER;
        gThingHighWater = MAX_THINGS - 1;
        gShrapnelHighWater = MAX_SHRAPNEL - 1;
        auto t0 = Clock::now ();
        // One control byte, one step and no drawn frame after it, so this measures logic alone.
        runHeadlessSteps (&noControls, 1, 0, nullptr);
        auto t1 = Clock::now ();
        // The step may have moved things; the reference needs them back where they started. The
        // copy comes after t1 and so counts towards the reference, not the step.
        memcpy (gThings, things, sizeof things);
        world.drawReference ();
        benchmark::DoNotOptimize (world.reference->line[0]);
        auto t2 = Clock::now ();
        const double ours = std::chrono::duration<double> (t1 - t0).count ();
        oursTotal += ours;
        referenceTotal += std::chrono::duration<double> (t2 - t1).count ();
        state.SetIterationTime (ours);
    }
    // Clears any request the last step left, so that it does not reach the next benchmark.
    gScreenRequest = SCREEN_NONE;
    state.counters["draw_sprite_us"] = referenceTotal * 1e6 / (double) state.iterations ();
    state.counters["ratio"] = referenceTotal > 0 ? oursTotal / referenceTotal : 0;
    state.counters["budget_pct"] = 100.0 * oursTotal / (double) state.iterations () / STEP_SECONDS;
}

// The same frame presented in screen mode 0 (doubled, effect Off) on a
// memory screen, beside the library's stretch_blit of the frame and panels.
void presentWorstCaseFrameInMode0 (benchmark::State &state)
{
    ensureAllegro ();
    WorstCase world;
    // The game's own sidebar pointer is put aside and set back at the end, after the temporary
    // bitmap is destroyed.
    BITMAP *savedSidebar = gSidebar;
    gSidebar = create_bitmap_ex (8, 60, 300);
    clear_to_color (gSidebar, 16);
    // The hook must be in place before setGraphicsMode, so that the mode is set on a memory
    // screen.
    gSetGfxModeHook = setMemoryScreen;
    setGraphicsMode (MODE_POLICY_EXACT, 0);
    gScreenMode = 0;
    gEffect = EFFECT_OFF;
    gFrameParity = 0;
    // The frame is drawn once, outside the timing; the loop presents the same picture again and
    // again.
    drawGameFrameContents ();
    int frame = 0;
    double oursTotal = timePair (
        state,
        [&] {
            presentFrame ();
            benchmark::ClobberMemory ();
        },
        [&] {
            // The 280 by 300 frame doubles to 560 by 600 at x 120. With a 120 pixel panel on
            // either side it fills a width of 800.
            stretch_blit (gBackBuffer, screen, 0, 0, 280, 300, 120, 0, 560, 600);
            // The reference redraws the panels on every fourth call only: calls 4, 8, 12.
            if (++frame % 4 == 0)
            {
                stretch_blit (gSidebar, screen, 0, 0, 60, 300, 0, 0, 120, 600);
                stretch_blit (gSidebar, screen, 0, 0, 60, 300, 680, 0, 120, 600);
            }
            benchmark::ClobberMemory ();
        },
        "stretch_blit_us");
    state.counters["budget_pct"] = 100.0 * oursTotal / (double) state.iterations () / STEP_SECONDS;
    destroy_bitmap (gSidebar);
    gSidebar = savedSidebar;
}

}

// The count is fixed because copying and reference drawing add to each iteration without counting
// as measured time.
BENCHMARK (stepWorstCase)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (presentWorstCaseFrameInMode0)->UseManualTime ()->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (drawWorstCaseFrame)->UseManualTime ()->Unit (benchmark::kMillisecond)->MinTime (1.0);
