// Sound lists from arbitrary bytes over an archive of real samples: the
// reader stays inside the slot tables, stops only with the list's own
// errors, and leaves nothing behind once the slots are released.
//
// The first byte picks the level's group; the rest is the list object, read
// for the start-up group 0 and then for that level.
#include <allegro.h>

#include <cstdint>
#include <cstdio>

#include "services/sound.h"
#include "services/sprite_list.h"
#include "tests/fuzz/fuzz_archives.h"

namespace {

void setUpOnce ()
{
    if (!startListFuzzing ())
        return;
    std::vector<FixtureObject> main = {
        {"a.wav", makeWav (1, 8, 11025, 40)},
        {"b.wav", makeWav (2, 16, 22050, 30)},
        {"c.wav", makeWav (1, 16, 8000, 1)},
        {"bad.wav", "RIFF not a sound"},
        {"cut.wav", makeWav (2, 8, 11025, 50).substr (0, 30)},
    };
    openFixtureArchive (&gMainData, MAX_MAIN_ENTRIES, main, "[far.wav]99999999]\n");
}

int readList (const uint8_t *data, size_t size, int group)
{
    FILE *list = openListBytes (data, size);
    if (!list)
        return 1;
    ListStop stop;
    int stopped = readSoundListStream (list, group, &stop);
    fclose (list);
    checkListStop (stopped, stop, {});
    return stopped;
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    setUpOnce ();
    if (size == 0)
        return 0;
    int group = data[0] % 12;
    releaseAllSamples ();
    if (!readList (data + 1, size - 1, 0))
    {
        releaseLevelSamples ();
        readList (data + 1, size - 1, group);
    }
    // Every sample came from a line of group 0 or of the level's group.
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
        if (gSamples[slot])
            trapUnless (gSampleGroups[slot] == 0 || gSampleGroups[slot] == group);
    releaseAllSamples ();
    return 0;
}
