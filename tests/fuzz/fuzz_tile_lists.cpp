// Tile lists and tile sets from arbitrary bytes over an archive of real
// pictures: the readers stay inside the row table, free each image once,
// stop only with the list's own errors, and leave nothing behind.
//
// The first byte picks the stage (low four bits, for the artwork corrections)
// and the readers run (next two bits); the rest is the list object.
#include <allegro.h>
#include <png.h>

#include <cstdint>
#include <cstdio>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/tiles.h"
#include "services/sprite_list.h"
#include "services/tile_list.h"
#include "tests/fuzz/fuzz_archives.h"

namespace {

void setUpOnce ()
{
    if (!startListFuzzing ())
        return;

    std::vector<FixtureObject> main = listPictures ({
        {"blank.png", makePalettePng (4, 4)},
        {"d.png", makePalettePng (400, 400)},    // darkened on stages 4 and 10
        {"m.png", makePalettePng (400, 300)},    // mirrored on stage 6
        {"e.png", makePalettePng (400, 600)},    // stages 1, 6 and 8
    });
    openFixtureArchive (&gMainData, MAX_MAIN_ENTRIES, main, "[far.png]99999999]\n");
}

void runReader (int (*reader) (FILE *, ListStop *), const uint8_t *data, size_t size)
{
    FILE *list = openListBytes (data, size);
    if (!list)
        return;
    ListStop stop;
    int stopped = reader (list, &stop);
    fclose (list);
    checkListStop (stopped, stop, {});
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    setUpOnce ();
    if (size == 0)
        return 0;
    gStageIndex = data[0] & 15;
    int readers = (data[0] >> 4) & 3;
    // A level's list, then a set over it, as a level script would load one.
    clearTileRows ();
    if (readers != 1)
        runReader (readTileListStream, data + 1, size - 1);
    if (readers != 0)
        runReader (readTileSetStream, data + 1, size - 1);
    if (readers == 3)
        runReader (readTileSetStream, data + 1, size - 1);
    clearTileRows ();
    return 0;
}
