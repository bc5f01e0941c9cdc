// The committed demo of level A replayed headless, as CI replays demos:
// every logic step with 0 or 1 drawn frames after it. Counter: the replay's
// speed as a multiple of real time (60 steps a second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/sample_game.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/stage.h"
#include "session/demo.h"
#include "session/headless_runner.h"
#include "session/new_game.h"
#include "session/stage_start.h"

namespace {

constexpr double STEP_SECONDS = 1.0 / 60.0;
constexpr int MOST_STEPS = 100000;


void replayCommittedDemo (benchmark::State &state)
{
    loadSampleOnce ();
    // Demo names are short: the committed file is copied into the folder the game runs in.
    std::filesystem::copy_file (QIV_SOURCE_DIR "/tests/fixtures/demos/demoA.dmo", "demoA.dmo",
                                std::filesystem::copy_options::overwrite_existing);
    // Its steps and the one that finds the end of the file.
    const long demoSteps = (long) std::filesystem::file_size ("demoA.dmo") - DEMO_HEADER_SIZE + 1;
    const int framesPerStep = (int) state.range (0);
    const std::vector<uint8_t> unread (MOST_STEPS, 0);
    double seconds = 0;
    long steps = 0;
    for (auto _ : state)
    {
        gDemoPlayback = 1;
        snprintf (gDemoPlayName, sizeof gDemoPlayName, "%s", "demoA.dmo");
        resetForNewGame ();
        startLevel (gSingleLevelRun ? gStageIndex : gStageLevels[gStageIndex]);
        const auto start = std::chrono::steady_clock::now ();
        steps += runHeadlessSteps (unread.data (), MOST_STEPS, framesPerStep, nullptr);
        const double iteration = std::chrono::duration<double> (std::chrono::steady_clock::now () - start).count ();
        seconds += iteration;
        gScreenRequest = SCREEN_NONE;
        gDemoPlayback = 0;
        state.SetIterationTime (iteration);
    }
    if (steps != demoSteps * (long) state.iterations ())
        state.SkipWithError ("the demo did not play to its end");
    state.counters["steps"] = (double) steps / (double) state.iterations ();
    state.counters["times_real_time"] = seconds > 0 ? (double) steps * STEP_SECONDS / seconds : 0;
}

}

BENCHMARK (replayCommittedDemo)->Arg (0)->Arg (1)->UseManualTime ()->Unit (benchmark::kMillisecond);
