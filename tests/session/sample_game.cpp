/*
 * Loads the sample archive through the game's own startup code and undoes that at the end, keeping
 * the scratch folder, the changed current directory and the replaced timer installer in file-level
 * variables between the two calls. The release may run only after a load, since it frees what
 * those variables hold and reinstates the installer saved there. The tally runner swaps two wait
 * hooks for one function that advances the tick count and toggles fire, so the tally finishes
 * without real time passing.
 */
#include "tests/session/sample_game.h"

#include <allegro.h>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/startup_state.h"
#include "common/timing.h"
#include "frontend/screen_loop.h"
#include "frontend/tally.h"
#include "services/archive.h"
#include "services/input.h"
#include "services/sound.h"
#include "services/sprite_list.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "services/tile_list.h"
#include "session/map_layers.h"
#include "session/new_game.h"
#include "tests/support/scratch_dir.h"

namespace {

ScratchDir *gWork;
ScopedCurrentDir *gHere;
void (*gSavedTimer) (void (*) (), long);

void ignoreTimer (void (*) (), long)
{
}

void releaseBitmap (BITMAP *&bitmap)
{
    if (bitmap)
        destroy_bitmap (bitmap);
    // Cleared through the reference, so the caller's global no longer points at freed memory and a
    // second release does nothing.
    bitmap = nullptr;
}

constexpr int MEDIUM = 3;
constexpr int LOGIC_RATE = 60;
constexpr int TALLY_TICKS_AT_ONCE = 64;   // enough for the tally and its closing wipe

int fireKey ()
{
    return gKeyBindings[CONTROL_FIRE];
}

void turnFireOver ()
{
    gTimerTicks = TALLY_TICKS_AT_ONCE;
    key[fireKey ()] = !key[fireKey ()];
}

}

void loadSampleGame ()
{
    gWork = new ScratchDir;
    gHere = new ScopedCurrentDir (gWork->path ());
    // The installer is saved and replaced before loadEverything, so a timer installed through the
    // hook during the load has no effect.
    gSavedTimer = gInstallTimerHook;
    gInstallTimerHook = ignoreTimer;
    gSoundDisabled = 1;
    gMusicDisabled = 1;
    openMainDataFile (QIV_SAMPLE_ARCHIVE);
    loadEverything ();
}

void releaseSampleGame ()
{
    releaseTileLayers ();
    for (BITMAP **bitmap : { &gFontSheet, &gCursorImage, &gBackBuffer, &gLayerTemp, &gSidebar })
        releaseBitmap (*bitmap);
    for (BITMAP *&picture : gPictures)
        releaseBitmap (picture);
    releaseSpriteSlots (0);
    releaseTileImages ();
    releaseAllSamples ();
    closeMainDataFile ();
    gInstallTimerHook = gSavedTimer;
    gSoundDisabled = 0;
    gMusicDisabled = 0;
    // Deleted in the reverse order of creation, because gHere was built on gWork's path.
    delete gHere;
    delete gWork;
    gHere = nullptr;
    gWork = nullptr;
}

void setUpArcadeNewGame ()
{
    gCourse = COURSE_ARCADE;
    gBossRush = 0;
    gSingleLevelRun = 0;
    gStageIndex = 0;
    gSkill = MEDIUM;
    gGameMode = 0;
    gShipSpeed = 0;
    gAutoOverdrive = 0;
    gSimulateLag = 0;
    gDemoRecordState = 0;
    gDemoPlayback = 0;
    gFps = LOGIC_RATE;
}

void releaseAllKeys ()
{
    for (int code = 0; code < KEY_MAX; code++)
        key[code] = 0;
}

ScreenRequest runTallySkippedByFire ()
{
    void (*const idle) () = gFrontEndIdleHook;
    void (*const turn) () = gWaitTurnHook;
    gFrontEndIdleHook = turnFireOver;
    gWaitTurnHook = turnFireOver;
    const ScreenRequest result = runLevelTally ();
    gFrontEndIdleHook = idle;
    gWaitTurnHook = turn;
    // An odd number of turns would leave fire held, so it is cleared whatever the count was.
    key[fireKey ()] = 0;
    return result;
}
