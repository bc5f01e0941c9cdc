// Feeds arbitrary bytes to every table reader that works on a stream: the
// readers must stay inside their tables and end, whatever the bytes are.
#include <allegro.h>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/definitions.h"
#include "common/pictures.h"
#include "services/random_table.h"
#include "services/text_tables.h"

namespace {

// Small tables, so that capacity stops are reached often.
Act gFuzzActs[8];
PlayDef gFuzzDefs[4];
TrackInfo gFuzzTracks[3];
BITMAP *gFuzzPictures[4];

void setUpOnce ()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    install_allegro (SYSTEM_NONE, &errno, atexit);
    gFuzzPictures[1] = create_bitmap_ex (8, 40, 30);
    gFuzzPictures[3] = create_bitmap_ex (8, 1, 7);
    gThingSprites[0] = gFuzzPictures[1];
    gThingSprites[511] = gFuzzPictures[3];
    for (int slot = 0; slot < MAX_SPRITE_IDS; slot++)
        gSpriteIds[slot] = slot * 3 - 20;
}

FILE *openBytes (const uint8_t *data, size_t size)
{
    // fmemopen refuses an empty buffer; one byte that no reader reacts to stands in.
    static const uint8_t blank = ' ';
    if (size == 0)
        return fmemopen ((void *) &blank, 1, "r");
    return fmemopen ((void *) data, size, "r");
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    setUpOnce ();
    FILE *stream;

    if ((stream = openBytes (data, size)))
    {
        readActStream (stream, gFuzzActs, 8, gFuzzPictures, 4, ACT_FRAMES_ARE_PICTURES);
        fclose (stream);
    }
    if ((stream = openBytes (data, size)))
    {
        readActStream (stream, gFuzzActs, 8, gThingSprites, MAX_SPRITE_SLOTS, ACT_FRAMES_ARE_SPRITE_IDS);
        fclose (stream);
    }
    if ((stream = openBytes (data, size)))
    {
        readDefStream (stream, gFuzzDefs, 4);
        fclose (stream);
    }
    if ((stream = openBytes (data, size)))
    {
        readTrackStream (stream, gFuzzTracks, 3);
        fclose (stream);
        for (const TrackInfo &track : gFuzzTracks)
            if (!memchr (track.file, 0, sizeof track.file) || !memchr (track.title, 0, sizeof track.title)
                || !memchr (track.composer, 0, sizeof track.composer))
                __builtin_trap ();
    }
    if ((stream = openBytes (data, size)))
    {
        readRandomTableStream (stream);
        fclose (stream);
    }
    return 0;
}
