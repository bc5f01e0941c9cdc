#include "services/startup.h"

#include <allegro.h>
#include <cstdlib>
#include <cstring>
#include <loadpng.h>

#include "common/controls.h"
#include "common/file_errors.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/startup_state.h"
#include "common/tiles.h"
#include "common/timing.h"
#include "services/archive.h"
#include "services/colour_tables.h"
#include "services/definition_tables.h"
#include "services/fatal_errors.h"
#include "services/input.h"
#include "services/presenter.h"
#include "services/random_table.h"
#include "services/screen_modes.h"
#include "services/screenshots.h"
#include "services/settings_files.h"
#include "services/sound.h"
#include "services/sprite_list.h"
#include "services/ticks.h"
#include "services/tile_list.h"

namespace {

constexpr int LAST_SCREEN_MODE = 5;

struct SystemPicture
{
    int slot;
    const char *path;
};

const SystemPicture SYSTEM_PICTURES[] = {
    {1, "png/game/pship01.png"},      {2, "png/game/pship02.png"},
    {3, "png/game/pship03.png"},      {4, "png/game/pship04.png"},
    {5, "png/game/pship05.png"},      {6, "png/system/begin.png"},
    {7, "png/system/gameover.png"},   {8, "png/system/comp.png"},
    {9, "png/system/pause.png"},      {10, "png/system/pshipicon.png"},
    {11, "png/system/rsicon.png"},    {12, "png/system/continue.png"},
    {13, "png/system/warning.png"},   {14, "png/system/button01.png"},
    {15, "png/system/qivvert.png"},   {23, "png/system/timeout.png"},
    {24, "png/system/sd.png"},
};

// The front-end screens and stage starts fill these later.
const int EMPTY_PICTURE_SLOTS[] = {16, 19, 20, 21, 22, 25, 26, 27, 28, 29, 30, 31};

// A picture the start-up cannot do without: missing is file error 200 (from
// the archive), one that does not decode is file error 201.
BITMAP *loadStartupPicture (const char *path)
{
    const char *name = makeObjectName (path);
    BITMAP *picture = loadImageObject (name);
    if (!picture)
        exitWithFileError (FILE_ERROR_NOT_DECODED, makeObjectName (path));
    return picture;
}

BITMAP *createClearedBitmap (int width, int height)
{
    BITMAP *bitmap = create_bitmap_ex (8, width, height);
    if (bitmap)
        clear_to_color (bitmap, 0);
    return bitmap;
}

}

// Every argument, the program's own name included, is tested against each
// word on its own. "-res" reads the next argument as its number, and that
// argument is then tested against the words as well.
void parseCommandLine (int argc, char **argv, CommandLine *out)
{
    memset (out, 0, sizeof *out);
    for (int i = 0; i < argc; i++)
    {
        const char *argument = argv[i];
        if (!argument)
            continue;
        if (strcmp (argument, "-nosound") == 0)
        {
            out->noSound = 1;
            out->noMusic = 1;
        }
        if (strcmp (argument, "-nomusic") == 0)
            out->noMusic = 1;
        if (strcmp (argument, "-nojoy") == 0)
            out->noJoystick = 1;
        if (strcmp (argument, "-res") == 0 && i + 1 < argc && argv[i + 1])
        {
            out->screenModeGiven = 1;
            out->screenMode = atoi (argv[i + 1]);
        }
    }
}

void applyCommandLineSwitches (const CommandLine *line)
{
    if (line->noSound)
        gSoundDisabled = 1;
    if (line->noMusic)
        gMusicDisabled = 1;
    if (line->noJoystick)
        gNoJoystick = 1;
}

void applyCommandLineScreenMode (const CommandLine *line)
{
    if (!line->screenModeGiven)
        return;
    int mode = line->screenMode;
    gScreenMode = mode >= 0 && mode <= LAST_SCREEN_MODE ? mode : -1;
}

void loadEverything ()
{
    seedStandardGeneratorFromClock ();
    loadRandomTable ();

    gLevelState = 0;
    gMenuRedraw = 0;
    gFps = 60;
    // Simulate Lag is on after every start, whatever the extras file holds.
    gSimulateLag = 1;

    register_png_file_type ();
    gCourse = 0;
    loadHighScores ();

    // Ticks pile up from here on while loading; each screen resets them.
    resetTimerTicks ();
    installLogicTimer (gFps);

    gFontSheet = loadStartupPicture ("png/system/qivfont.png");
    gCursorImage = loadStartupPicture ("png/system/cursor.png");
    gBackBuffer = createClearedBitmap (280, 300);
    gLayerTemp = createClearedBitmap (280, 300);
    gSidebar = createClearedBitmap (60, 300);
    gPlayfieldWidth = 280;
    resetPaletteAndFrame ();

    showProgressText ("Setting up ... ");
    buildStartupColourMaps ();

    showProgressText ("Loading sprites ... ");
    for (const SystemPicture &picture : SYSTEM_PICTURES)
        gPictures[picture.slot] = loadStartupPicture (picture.path);
    for (int slot : EMPTY_PICTURE_SLOTS)
        gPictures[slot] = nullptr;
    releaseSpriteSlots (0);
    releaseTileImages ();
    for (TileDef &def : gTileDefs)
        def.currentImage = NO_TILE_IMAGE;
    loadSpriteList ("sprite.dat", 0);
    gGlobalSpriteCount = 0;
    for (int slot = 0; slot < MAX_SPRITE_IDS; slot++)
        if (gThingSprites[slot])
            gGlobalSpriteCount++;

    showProgressText ("Loading sounds ...  ");
    releaseAllSamples ();
    loadSoundList ("sound.dat", 0);

    showProgressText ("Loading game data ...  ");
    loadGameDefinitions ();
}

void serviceFrontEndFrame ()
{
    gFrameParity = 0;
    // The screens handle the pointer themselves.
    pollInputAsKeyboard ();
    takeScreenshot ();
}
