// Level A of the sample archive from its start to its end, fire held and
// 100 lives (which never run down), so the whole stage is played: every
// logic step and every drawn frame timed on its own, beside the library's
// draw_sprite of the same things' sprites at the same places after the same
// step. Counters: the mean and worst step and frame as a share (%) of one
// 60 Hz step (16.7 ms), and each as a ratio to the mean draw_sprite pass;
// for the busiest stretch (the 5 seconds with the most live things) its
// mean and worst step as a share of one step and its mean live things.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/bench_support.h"
#include "bench/sample_game.h"
#include "common/controls.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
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
constexpr int UNENDING_LIVES = 100;        // a death takes none of them
constexpr int BUSY_STRETCH_STEPS = 300;    // 5 seconds

// Each step's time and live things in the run just played.
double gStepSeconds[MOST_STEPS];
int gLiveThings[MOST_STEPS];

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

int liveThings ()
{
    int live = 0;
    for (int slot = 0; slot < gThingHighWater && slot < MAX_THINGS; slot++)
        live += gThings[slot].state >= 0;
    return live;
}

// The stretch of BUSY_STRETCH_STEPS steps with the most live things, summed
// over its steps: its step times go into `busy`, and its mean live things
// are returned.
double addBusiestStretch (int steps, Span &busy)
{
    const int length = steps < BUSY_STRETCH_STEPS ? steps : BUSY_STRETCH_STEPS;
    if (length == 0)
        return 0;
    long long things = 0;
    for (int step = 0; step < length; step++)
        things += gLiveThings[step];
    long long mostThings = things;
    int busiestStart = 0;
    for (int start = 1; start + length <= steps; start++)
    {
        things += gLiveThings[start + length - 1] - gLiveThings[start - 1];
        if (things > mostThings)
        {
            mostThings = things;
            busiestStart = start;
        }
    }
    for (int step = busiestStart; step < busiestStart + length; step++)
        busy.add (gStepSeconds[step]);
    return (double) mostThings / length;
}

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
    Span busy;
    double busyThings = 0;
    const uint8_t fireHeld = 1 << CONTROL_FIRE;
    for (auto _ : state)
    {
        startHeadlessLevel (LEVEL_A);
        gLives = UNENDING_LIVES;
        double played = 0;
        int step = 0;
        for (; step < MOST_STEPS; step++)
        {
            auto t0 = Clock::now ();
            const int ran = runHeadlessSteps (&fireHeld, 1, 0, nullptr);
            auto t1 = Clock::now ();
            if (gScreenRequest != SCREEN_NONE || ran != 1)
                break;
            gStepSeconds[step] = std::chrono::duration<double> (t1 - t0).count ();
            gLiveThings[step] = liveThings ();
            t1 = Clock::now ();
            drawSessionFrame ();
            benchmark::DoNotOptimize (gBackBuffer->line[0]);
            auto t2 = Clock::now ();
            drawReference (reference);
            benchmark::DoNotOptimize (reference->line[0]);
            auto t3 = Clock::now ();
            const double stepSeconds = gStepSeconds[step];
            const double frameSeconds = std::chrono::duration<double> (t2 - t1).count ();
            steps.add (stepSeconds);
            frames.add (frameSeconds);
            sprites.add (std::chrono::duration<double> (t3 - t2).count ());
            played += stepSeconds + frameSeconds;
        }
        gScreenRequest = SCREEN_NONE;
        busyThings += addBusiestStretch (step, busy);
        state.SetIterationTime (played);
    }
    const double spriteMean = sprites.mean ();
    state.counters["steps"] = (double) steps.count / (double) state.iterations ();
    state.counters["step_mean_pct"] = 100.0 * steps.mean () / STEP_SECONDS;
    state.counters["step_worst_pct"] = 100.0 * steps.worst / STEP_SECONDS;
    state.counters["busy_step_mean_pct"] = 100.0 * busy.mean () / STEP_SECONDS;
    state.counters["busy_step_worst_pct"] = 100.0 * busy.worst / STEP_SECONDS;
    state.counters["busy_things"] = busyThings / (double) state.iterations ();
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
