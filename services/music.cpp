/*
 * Loads one module from the main archive, checks it, hands it to DUMB and keeps the resulting
 * stream going. playMusic releases the old module, then readMusicModule reads the object into
 * memory and readCheckedModule turns it into a DUH, which the stream hook starts. gMusic and
 * gMusicPlayer are the shared state: they are set together and cleared together by releaseMusic.
 * pollMusic has to be called regularly afterwards, or the stream runs dry. While music is disabled
 * or gMusicVolume is 0, playMusic and stopMusic leave a loaded module alone.
 */
#include "services/music.h"

#include <aldumb.h>
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/data_file.h"
#include "common/definitions.h"
#include "common/settings.h"
#include "common/startup_state.h"
#include "common/timing.h"
#include "services/archive.h"
#include "services/fatal_errors.h"
#include "services/module_check.h"

DUH *gMusic;
AL_DUH_PLAYER *gMusicPlayer;
int gMusicReady;
char gMusicInfoText[MUSIC_INFO_TEXT_SIZE];
int gMusicInfoTimer;

constexpr int MAX_MUSIC_VOLUME = 255;
// A module is read whole into memory: no game tune comes near this.
constexpr long MAX_MODULE_BYTES = 64L << 20;
constexpr int ESCAPED_BYTE_LENGTH = 4;   // "\xHH"

namespace {

AL_DUH_PLAYER *startWithLibrary (DUH *duh, int channels, long position, float volume, long bufferSize, int frequency)
{
    return al_start_duh (duh, channels, position, volume, bufferSize, frequency);
}

float streamVolumeOf (int volume)
{
    // 51 of 255 gives 0.2; a volume below 0 or above 255 is held at 0.0 or 1.0.
    double share = volume / (double) MAX_MUSIC_VOLUME;
    if (share < 0.0)
        share = 0.0;
    if (share > 1.0)
        share = 1.0;
    return (float) share;
}

void copyObjectName (const char *path, char *out)
{
    // `out` must hold MAX_OBJECT_NAME + 1 characters. A longer name is cut to fit and still ends
    // in a zero.
    snprintf (out, MAX_OBJECT_NAME + 1, "%s", makeObjectName (path));
}

// The last matching track record names the tune. An empty object name is no
// module, so it does not match the empty records past the end of the table.
void showTrackInfo (const char *objectName)
{
    if (!objectName[0])
        return;
    for (int index = 0; index < MAX_TRACKS; index++)
    {
        const TrackInfo &track = gTrackInfo[index];
        // The comparison is bounded by the record's field, which therefore needs no closing zero
        // when the name fills it. The precisions below do the same for title and composer.
        if (strncmp (objectName, track.file, sizeof track.file) != 0)
            continue;
        snprintf (gMusicInfoText, sizeof gMusicInfoText, "%.*s-%.*s", (int) sizeof track.title, track.title,
                  (int) sizeof track.composer, track.composer);
        // Counted in frames: at 60 frames a second, 5 seconds make 300.
        gMusicInfoTimer = MUSIC_INFO_SECONDS * gFps;
    }
}

// The module runs from its offset up to the next object or the archive's end.
long moduleObjectSize (int index)
{
    long start = gMainData.offsets[index];
    long end = gMainData.fileSize;
    // Offsets need not be sorted, so the nearest larger one is searched for. With offsets 100, 900
    // and 400 in a file of 1000 bytes, the end for the first object goes from 1000 to 900 to 400,
    // which leaves 300 bytes. The strict comparison passes over the object's own entry.
    for (int other = 0; other < gMainData.count && other < gMainData.capacity; other++)
        if (gMainData.offsets[other] > start && gMainData.offsets[other] < end)
            end = gMainData.offsets[other];
    return end - start;
}

void reportRefusedModule (const char *objectName, const char *reason)
{
    // Room for a name in which every byte has to be escaped, plus the closing zero.
    char shown[MAX_OBJECT_NAME * ESCAPED_BYTE_LENGTH + 1];
    escapeForMessage (objectName, shown, sizeof shown);
    fprintf (stderr, "Music module %s not played: %s\n", shown, reason);
}

int hasPlayableTiming (DUH *duh)
{
    // Looks at the values DUMB itself arrived at, for XM as well as IT, since its XM reader
    // produces the same kind of song data.
    DUMB_IT_SIGDATA *song = duh_get_it_sigdata (duh);
    if (!song)
        return 0;
    int tempo = dumb_it_sd_get_initial_tempo (song);
    return dumb_it_sd_get_initial_speed (song) > 0 && tempo > 0 && tempo <= MODULE_MAX_TEMPO;
}

}

// Called through this pointer by playMusic, so a replacement may return null to stand for a stream
// that fails to start.
AL_DUH_PLAYER *(*gStartMusicStreamHook) (DUH *duh, int channels, long position, float volume, long bufferSize,
                                        int frequency) = startWithLibrary;

DUH *readMusicModule (const char *name)
{
    if (!name || !name[0])
        return nullptr;
    // The letter is taken from the full path, before the object name is cut to length.
    char last = name[strlen (name) - 1];
    if (last != 'm' && last != 't')
        return nullptr;
    char objectName[MAX_OBJECT_NAME + 1];
    copyObjectName (name, objectName);
    if (mainHasObject (objectName) != 0)
        return nullptr;
    seekMainObject (objectName);
    long size = moduleObjectSize (findDataFileEntry (&gMainData, objectName));
    // Tested before any memory is asked for. A module of exactly 64 MB still passes.
    if (size > MAX_MODULE_BYTES)
    {
        reportRefusedModule (objectName, "larger than 64 MB");
        return nullptr;
    }

    // DUMB reads exactly the bytes that were checked.
    unsigned char *bytes = (unsigned char *) malloc (size > 0 ? (size_t) size : 1);
    if (!bytes)
        return nullptr;
    // An object of 0 bytes passes this step, with one byte allocated so that malloc has no reason
    // to return null; the header check then refuses it as too short.
    if (fread (bytes, 1, (size_t) size, gMainData.stream) != (size_t) size)
    {
        free (bytes);
        reportRefusedModule (objectName, "cannot be read");
        return nullptr;
    }
    DUH *duh = readCheckedModule (bytes, (size_t) size, last == 'm' ? MODULE_XM : MODULE_IT, objectName);
    free (bytes);
    return duh;
}

DUH *readCheckedModule (const unsigned char *bytes, size_t size, ModuleFormat format, const char *objectName)
{
    const char *fault = findModuleFault (bytes, size, format);
    if (fault)
    {
        reportRefusedModule (objectName, fault);
        return nullptr;
    }
    DUMBFILE *file = dumbfile_open_memory ((const char *) bytes, (long) size);
    if (!file)
        return nullptr;
    // The quick readers skip DUMB's initial run through the whole song. The memory file reads from
    // `bytes`, so it is closed before the caller frees them.
    DUH *duh = format == MODULE_XM ? dumb_read_xm_quick (file) : dumb_read_it_quick (file);
    dumbfile_close (file);
    // A tempo the player cannot divide by stops the program once the stream starts.
    if (duh && !hasPlayableTiming (duh))
    {
        unload_duh (duh);
        reportRefusedModule (objectName, "initial speed or tempo out of range");
        duh = nullptr;
    }
    return duh;
}

void releaseMusic ()
{
    // The player renders from the module, so it has to stop before the module is unloaded.
    // Clearing both pointers makes a second call harmless.
    if (gMusicPlayer)
        al_stop_duh (gMusicPlayer);
    gMusicPlayer = nullptr;
    if (gMusic)
        unload_duh (gMusic);
    gMusic = nullptr;
}

void playMusic (const char *name)
{
    // Done once, at the first call, so dumb_exit is registered a single time.
    if (!gMusicReady)
    {
        atexit (dumb_exit);
        dumb_register_stdfiles ();
        gMusicReady = 1;
    }
    // An empty name yields no module further down, so a null name ends the playing music unless
    // music is off or silent.
    if (!name)
        name = "";
    if (gMusic)
    {
        // A silent module keeps playing, so raising the volume brings it back.
        if (gMusicDisabled || gMusicVolume == 0)
            return;
        releaseMusic ();
    }

    char objectName[MAX_OBJECT_NAME + 1];
    copyObjectName (name, objectName);
    if (!gMusicDisabled && gMusicVolume != 0)
        gMusic = readMusicModule (name);

    if (gMusic)
    {
        dumb_resampling_quality = MUSIC_RESAMPLING_QUALITY;
        // Starts at full volume from the beginning; the player's setting is applied as soon as the
        // stream exists.
        gMusicPlayer = gStartMusicStreamHook (gMusic, MUSIC_CHANNELS, 0, 1.0f, MUSIC_BUFFER_SAMPLES, MUSIC_FREQUENCY);
        // A module without a stream would count as loaded yet never play or be released.
        if (!gMusicPlayer)
            releaseMusic ();
        else
            al_duh_set_volume (gMusicPlayer, streamVolumeOf (gMusicVolume));
    }

    // Also reached when no module was loaded; only the early return for a kept module skips it.
    if (gShowMusicInfo == 1)
        showTrackInfo (objectName);
}

void stopMusic ()
{
    // A module silenced by volume 0 stays loaded here, so code that must free it calls
    // releaseMusic.
    if (gMusicDisabled || gMusicVolume == 0)
        return;
    releaseMusic ();
}

void setMusicVolume (int volume)
{
    // Changes the running stream only. gMusicVolume is not written here, and the next playMusic
    // starts from that value.
    if (gMusic && gMusicPlayer)
        al_duh_set_volume (gMusicPlayer, streamVolumeOf (volume));
}

int isMusicLoaded ()
{
    return gMusic ? -1 : 0;
}

void pollMusic ()
{
    if (gMusicPlayer)
        al_poll_duh (gMusicPlayer);
}
