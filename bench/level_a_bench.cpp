// Level A of the sample archive from its start to its end: every logic step
// and every drawn frame timed on its own, beside the library's draw_sprite of
// the same things' sprites at the same places after the same step. Counters:
// the mean and worst step and frame as a share (%) of one 60 Hz step
// (16.7 ms), and each as a ratio to the mean draw_sprite pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/bench_support.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/screen.h"
#include "common/screen_requests.h"
#include "common/startup_state.h"
#include "common/things.h"
#include "common/tiles.h"
#include "services/archive.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "session/game_session.h"
#include "session/headless_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr double STEP_SECONDS = 1.0 / 60.0;
constexpr int LEVEL_A = 0;
constexpr int MOST_STEPS = 40000;

void ignoreTimer (void (*) (), long)
{
}

void loadSampleOnce ()
{
    static bool loaded = false;
    if (loaded)
        return;
    ensureAllegro ();
    static ScratchDir work;
    static ScopedCurrentDir inWork (work.path ());
    gInstallTimerHook = ignoreTimer;
    gSoundDisabled = 1;
    gMusicDisabled = 1;
    openMainDataFile (QIV_SAMPLE_ARCHIVE);
    loadEverything ();
    loaded = true;
}

struct Span
{
    double total = 0;
    double worst = 0;
    long count = 0;

    void add (double seconds)
    {
        total += seconds;
        worst = std::max (worst, seconds);
        count++;
    }
    double mean () const { return count ? total / (double) count : 0; }
};

// The plain draw_sprite of every live thing's sprite where it stands.
void drawReference (BITMAP *target)
{
    for (int slot = 0; slot < gThingHighWater && slot < MAX_THINGS; slot++)
    {
        const Thing &thing = gThings[slot];
        if (thing.state < 0 || thing.frame < 0 || thing.frame >= MAX_SPRITE_SLOTS || !gThingSprites[thing.frame])
            continue;
        draw_sprite (target, gThingSprites[thing.frame], (int) (thing.x - gCameraX), (int) thing.y);
    }
}

void playLevelA (benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    loadSampleOnce ();
    BITMAP *reference = makePlayAreaTarget ();
    Span steps;
    Span frames;
    Span sprites;
    const uint8_t noControls = 0;
    for (auto _ : state)
    {
        startHeadlessLevel (LEVEL_A);
        double played = 0;
        for (int step = 0; step < MOST_STEPS; step++)
        {
            auto t0 = Clock::now ();
            const int ran = runHeadlessSteps (&noControls, 1, 0, nullptr);
            auto t1 = Clock::now ();
            if (gScreenRequest != SCREEN_NONE || ran != 1)
                break;
            drawSessionFrame ();
            benchmark::DoNotOptimize (gBackBuffer->line[0]);
            auto t2 = Clock::now ();
            drawReference (reference);
            benchmark::DoNotOptimize (reference->line[0]);
            auto t3 = Clock::now ();
            const double stepSeconds = std::chrono::duration<double> (t1 - t0).count ();
            const double frameSeconds = std::chrono::duration<double> (t2 - t1).count ();
            steps.add (stepSeconds);
            frames.add (frameSeconds);
            sprites.add (std::chrono::duration<double> (t3 - t2).count ());
            played += stepSeconds + frameSeconds;
        }
        gScreenRequest = SCREEN_NONE;
        state.SetIterationTime (played);
    }
    const double spriteMean = sprites.mean ();
    state.counters["steps"] = (double) steps.count / (double) state.iterations ();
    state.counters["step_mean_pct"] = 100.0 * steps.mean () / STEP_SECONDS;
    state.counters["step_worst_pct"] = 100.0 * steps.worst / STEP_SECONDS;
    state.counters["frame_mean_pct"] = 100.0 * frames.mean () / STEP_SECONDS;
    state.counters["frame_worst_pct"] = 100.0 * frames.worst / STEP_SECONDS;
    state.counters["draw_sprite_us"] = spriteMean * 1e6;
    state.counters["step_mean_ratio"] = spriteMean > 0 ? steps.mean () / spriteMean : 0;
    state.counters["step_worst_ratio"] = spriteMean > 0 ? steps.worst / spriteMean : 0;
    state.counters["frame_mean_ratio"] = spriteMean > 0 ? frames.mean () / spriteMean : 0;
    state.counters["frame_worst_ratio"] = spriteMean > 0 ? frames.worst / spriteMean : 0;
    destroy_bitmap (reference);
}

}

BENCHMARK (playLevelA)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (3);
