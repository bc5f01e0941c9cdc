// The frame presenter on a memory screen, per screen mode and effect, beside
// the library's plain blit / stretch_blit doing the same placement in the
// same run. Compare each presentFrame figure with its mode's reference.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <random>

#include "bench/bench_support.h"
#include "common/pictures.h"
#include "common/screen.h"
#include "common/settings.h"
#include "services/colour_tables.h"
#include "services/presenter.h"
#include "services/screen_modes.h"
#include "tests/support/memory_screen.h"

namespace {

// One palette, the colour maps, the frame sources and a memory screen for `mode`.
void prepare (int mode)
{
    static bool ready = false;
    if (!ready)
    {
        ensureAllegro ();
        std::mt19937 rng (3u);
        for (int k = 1; k < 256; k++)
        {
            gGamePalette[k].r = rng () % 64;
            gGamePalette[k].g = rng () % 64;
            gGamePalette[k].b = rng () % 64;
        }
        buildStartupColourMaps ();
        gBackBuffer = create_bitmap_ex (8, 280, 300);
        gSidebar = create_bitmap_ex (8, 60, 300);
        gPictures[25] = create_bitmap_ex (8, 60, 300);
        gPictures[15] = create_bitmap_ex (8, 60, 300);
        fillRandom (gBackBuffer, rng);
        fillRandom (gSidebar, rng);
        fillRandom (gPictures[25], rng);
        fillRandom (gPictures[15], rng);
        ready = true;
    }
    gSetGfxModeHook = setMemoryScreen;
    setGraphicsMode (MODE_POLICY_EXACT, mode);
    gScreenMode = mode;
    gShake = 0;
    gSidebarTimer = 0;
}

void presentFrameInMode (benchmark::State &state)
{
    prepare ((int) state.range (0));
    gEffect = (int) state.range (1);
    for (auto _ : state)
    {
        presentFrame ();
        benchmark::ClobberMemory ();
    }
}

// The library's placement of the same frame: doubled in the 800 x 600 modes
// (the turned ones by pivot_scaled_sprite), straight in the others; the panels
// on every fourth frame, as presentFrame redraws them.
void libraryReferenceInMode (benchmark::State &state)
{
    const int mode = (int) state.range (0);
    prepare (mode);
    int frame = 0;
    for (auto _ : state)
    {
        const bool panels = ++frame % 4 == 0;
        if (mode == 0)
        {
            stretch_blit (gBackBuffer, screen, 0, 0, 280, 300, 120, 0, 560, 600);
            if (panels)
            {
                stretch_blit (gSidebar, screen, 0, 0, 60, 300, 0, 0, 120, 600);
                stretch_blit (gSidebar, screen, 0, 0, 60, 300, 680, 0, 120, 600);
            }
        }
        else if (mode == 4 || mode == 5)
        {
            pivot_scaled_sprite (screen, gBackBuffer, 400, 300, 140, 150, itofix (mode == 4 ? 64 : -64), itofix (2));
            if (panels)
            {
                stretch_blit (gSidebar, screen, 0, 0, 60, 300, -20, 0, 120, 600);
                stretch_blit (gSidebar, screen, 0, 0, 60, 300, 700, 0, 120, 600);
            }
        }
        else
        {
            blit (gBackBuffer, screen, 0, 0, gScreenOffsetX, gScreenOffsetY, 280, 300);
            if (panels)
            {
                blit (gSidebar, screen, 0, 0, gScreenOffsetX - 60, gScreenOffsetY, 60, 300);
                blit (gSidebar, screen, 0, 0, gScreenOffsetX + 280, gScreenOffsetY, 60, 300);
            }
        }
        benchmark::ClobberMemory ();
    }
}

// The magnifier alone against the library's plain doubling of the same bitmap.
void magnifyPlayfield (benchmark::State &state)
{
    prepare (0);
    const int effect = (int) state.range (0);
    for (auto _ : state)
    {
        magnify2x (gBackBuffer, gBackBuffer2x, effect);
        benchmark::ClobberMemory ();
    }
}

void stretchPlayfield (benchmark::State &state)
{
    prepare (0);
    for (auto _ : state)
    {
        stretch_blit (gBackBuffer, gBackBuffer2x, 0, 0, 280, 300, 0, 0, 560, 600);
        benchmark::ClobberMemory ();
    }
}

// The side-panel upkeep of one presented frame (both calls), the part of
// presentFrame that its plain-blit reference does not do: a redraw of both
// panels on every fourth frame.
void sidebarUpkeepPerFrame (benchmark::State &state)
{
    prepare (1);
    for (auto _ : state)
    {
        updateSidebar (0);
        updateSidebar (1);
        benchmark::ClobberMemory ();
    }
}

}

BENCHMARK (presentFrameInMode)->ArgNames ({ "mode", "effect" })->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 0, 1, 2, 3 } });
BENCHMARK (libraryReferenceInMode)->ArgNames ({ "mode" })->DenseRange (0, 5);
BENCHMARK (magnifyPlayfield)->ArgNames ({ "effect" })->Arg (0)->Arg (1)->Arg (3);
BENCHMARK (stretchPlayfield);
BENCHMARK (sidebarUpkeepPerFrame);
