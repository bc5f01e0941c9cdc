/*
 * Ends the process in a fixed order: text mode first, then temporary files and open demo and data
 * files, then input devices, pictures, sounds and music, then the library itself, and last the
 * exit with the given status. The picture helpers empty the shared bitmap and run-length slots one
 * by one. File cleanup does not depend on Allegro having started.
 */
#include "services/shutdown.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>

#include "common/data_file.h"
#include "common/demo_states.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "services/archive.h"
#include "services/demo_file.h"
#include "services/music.h"
#include "services/sound.h"
#include "services/tile_list.h"

namespace {

// Takes the address of the pointer so that the slot can be cleared too: an empty slot is accepted,
// and releasing the same slot twice does nothing the second time.
void releaseBitmap (BITMAP **bitmap)
{
    if (*bitmap)
        destroy_bitmap (*bitmap);
    *bitmap = nullptr;
}

void releaseRleSprite (RLE_SPRITE **sprite)
{
    if (*sprite)
        destroy_rle_sprite (*sprite);
    *sprite = nullptr;
}

void releasePictures ()
{
    releaseBitmap (&gBackBuffer);
    releaseBitmap (&gLayerTemp);
    releaseBitmap (&gCursorImage);
    releaseBitmap (&gFontSheet);
    releaseBitmap (&gBackBuffer2x);
    releaseBitmap (&gSidebar2x);
    releaseBitmap (&gSidebar);
    for (int slot = 0; slot < MAX_PICTURES; slot++)
        releaseBitmap (&gPictures[slot]);
    for (int slot = 0; slot < MAX_SPRITE_SLOTS; slot++)
    {
        releaseBitmap (&gThingSprites[slot]);
        releaseRleSprite (&gThingRle[slot]);
    }
    for (int frame = 0; frame < ROTATION_SLOTS * ROTATION_FRAMES_PER_SLOT; frame++)
        releaseBitmap (&gRotationFrames[frame]);
}

}

void removeTempDataFile ()
{
    remove (TEMP_FILE_NAME);
}

void shutdownAndExit (int status)
{
    // Every library call is skipped when the library never came up (a failed
    // start), since its drivers and bitmaps cannot exist then.
    int libraryUp = system_driver != nullptr;
    if (libraryUp)
        set_gfx_mode (GFX_TEXT, 0, 0, 0, 0);
    removeTempDataFile ();
    closeDemoFile ();
    // Only a recording still in the temporary state has its file deleted, and this comes after
    // closeDemoFile.
    if (gDemoRecordState == DEMO_RECORDING_TEMP)
    {
        gDemoRecordState = DEMO_RECORDING_NONE;
        remove (TEMP_DEMO_NAME);
    }
    closeMainDataFile ();
    closePatchDataFile ();
    if (libraryUp)
    {
        remove_keyboard ();
        remove_mouse ();
        remove_joystick ();
        releasePictures ();
        releaseTileImages ();
        releaseAllSamples ();
        // The music stream is stopped while the sound driver still exists.
        releaseMusic ();
        allegro_exit ();
    }
    exit (status);
}
