/*
 * Packs a folder of test files into an archive and opens it for the loaders, or loads the sample
 * archive's definitions. Pictures have to be added before openArchive, which packs what mSource
 * holds at that moment.
 */
#include "tests/support/packed_archive.h"

#include <gtest/gtest.h>

#include "common/game_modes.h"
#include "common/screen.h"
#include "common/settings.h"
#include "services/archive.h"
#include "services/definition_tables.h"
#include "tests/support/pictures.h"

// mCurrent is declared after mWork, so the folder exists before it is entered.
PackedMainArchive::PackedMainArchive () : mCurrent (mWork.path ())
{
}

PackedMainArchive::~PackedMainArchive ()
{
    closeMainDataFile ();
    closePatchDataFile ();
}

void PackedMainArchive::addPicture (const std::string &name, BITMAP *picture)
{
    ASSERT_EQ (savePngInto (mSource, "png/" + name, picture, gGamePalette), 0);
}

void PackedMainArchive::openArchive ()
{
    ASSERT_EQ (packArchive (mWork.file ("main.dat"), mSource.path ()), 0);
    openMainDataFile ("main.dat");
}

void loadSampleDefinitions ()
{
    ScratchDir dir;
    ScopedCurrentDir here (dir.path ());
    openMainDataFile (QIV_SAMPLE_ARCHIVE);
    gGameMode = GAME_MODE_ORIGINAL;
    loadGameDefinitions ();
    closeMainDataFile ();
}
