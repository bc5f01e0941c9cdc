// Feeds arbitrary bytes to the music module reader: the header check, then
// DUMB's reader for what passes, a short render and the release. The check
// must leave nothing that crashes, hangs or floods the library.
#include <dumb.h>
#include <cstdint>
#include <cstring>

#include "services/music.h"

constexpr long RENDER_FRAMES = 4096;
constexpr long RENDER_CHUNK = 1024;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    ModuleFormat format = size >= 4 && memcmp (data, "IMPM", 4) == 0 ? MODULE_IT : MODULE_XM;
    DUH *duh = readCheckedModule (data, size, format, "fuzz");
    if (!duh)
        return 0;
    DUH_SIGRENDERER *renderer = duh_start_sigrenderer (duh, 0, MUSIC_CHANNELS, 0);
    if (renderer)
    {
        static short out[RENDER_CHUNK * MUSIC_CHANNELS];
        for (long done = 0; done < RENDER_FRAMES;)
        {
            long got = duh_render (renderer, 16, 0, 1.0f, 65536.0f / MUSIC_FREQUENCY, RENDER_CHUNK, out);
            if (got <= 0)
                break;
            done += got;
        }
        duh_end_sigrenderer (renderer);
    }
    unload_duh (duh);
    return 0;
}
