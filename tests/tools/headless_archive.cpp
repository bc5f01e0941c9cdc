/*
 * Sets the do-nothing timer hook and the two mute flags first, then opens the archive, then loads
 * from it.
 */
#include "tests/tools/headless_archive.h"

#include "common/startup_state.h"
#include "services/archive.h"
#include "services/startup.h"
#include "services/ticks.h"

namespace {

void ignoreTimer (void (*) (), long)
{
}

}

void openArchiveForPlay (const char *archive)
{
    gInstallTimerHook = ignoreTimer;
    gSoundDisabled = 1;
    gMusicDisabled = 1;
    openMainDataFile (archive);
    loadEverything ();
}
