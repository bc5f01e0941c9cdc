// The sample archive loaded once for the benchmarks that play it, in a
// scratch folder, with no timer, sound or music.
#pragma once

#include "bench/bench_support.h"
#include "common/startup_state.h"
#include "services/archive.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "tests/support/scratch_dir.h"

inline void ignoreBenchTimer (void (*) (), long)
{
}

inline void loadSampleOnce ()
{
    static bool loaded = false;
    if (loaded)
        return;
    ensureAllegro ();
    static ScratchDir work;
    static ScopedCurrentDir inWork (work.path ());
    gInstallTimerHook = ignoreBenchTimer;
    gSoundDisabled = 1;
    gMusicDisabled = 1;
    openMainDataFile (QIV_SAMPLE_ARCHIVE);
    loadEverything ();
    loaded = true;
}
