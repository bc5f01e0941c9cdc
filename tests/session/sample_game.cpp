#include "tests/session/sample_game.h"

#include <allegro.h>

#include "common/pictures.h"
#include "common/startup_state.h"
#include "services/archive.h"
#include "services/sound.h"
#include "services/sprite_list.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "services/tile_list.h"
#include "session/map_layers.h"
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
    bitmap = nullptr;
}

}

void loadSampleGame ()
{
    gWork = new ScratchDir;
    gHere = new ScopedCurrentDir (gWork->path ());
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
    delete gHere;
    delete gWork;
    gHere = nullptr;
    gWork = nullptr;
}
