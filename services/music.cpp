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

DUH *gMusic;
AL_DUH_PLAYER *gMusicPlayer;
int gMusicReady;
char gMusicInfoText[MUSIC_INFO_TEXT_SIZE];
int gMusicInfoTimer;

constexpr int MAX_MUSIC_VOLUME = 255;

namespace {

AL_DUH_PLAYER *startWithLibrary (DUH *duh, int channels, long position, float volume, long bufferSize, int frequency)
{
    return al_start_duh (duh, channels, position, volume, bufferSize, frequency);
}

float streamVolumeOf (int volume)
{
    double share = volume / (double) MAX_MUSIC_VOLUME;
    if (share < 0.0)
        share = 0.0;
    if (share > 1.0)
        share = 1.0;
    return (float) share;
}

void copyObjectName (const char *path, char *out)
{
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
        if (strncmp (objectName, track.file, sizeof track.file) != 0)
            continue;
        snprintf (gMusicInfoText, sizeof gMusicInfoText, "%.*s-%.*s", (int) sizeof track.title, track.title,
                  (int) sizeof track.composer, track.composer);
        gMusicInfoTimer = MUSIC_INFO_SECONDS * gFps;
    }
}

}

AL_DUH_PLAYER *(*gStartMusicStreamHook) (DUH *duh, int channels, long position, float volume, long bufferSize,
                                        int frequency) = startWithLibrary;

DUH *readMusicModule (const char *name)
{
    if (!name || !name[0])
        return nullptr;
    char last = name[strlen (name) - 1];
    if (last != 'm' && last != 't')
        return nullptr;
    char objectName[MAX_OBJECT_NAME + 1];
    copyObjectName (name, objectName);
    if (mainHasObject (objectName) != 0)
        return nullptr;
    seekMainObject (objectName);
    // The wrapper leaves the archive's stream open when it is closed.
    DUMBFILE *file = dumbfile_open_stdfile (gMainData.stream);
    if (!file)
        return nullptr;
    DUH *duh = last == 'm' ? dumb_read_xm_quick (file) : dumb_read_it_quick (file);
    dumbfile_close (file);
    return duh;
}

void releaseMusic ()
{
    if (gMusicPlayer)
        al_stop_duh (gMusicPlayer);
    gMusicPlayer = nullptr;
    if (gMusic)
        unload_duh (gMusic);
    gMusic = nullptr;
}

void playMusic (const char *name)
{
    if (!gMusicReady)
    {
        atexit (dumb_exit);
        dumb_register_stdfiles ();
        gMusicReady = 1;
    }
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
        gMusicPlayer = gStartMusicStreamHook (gMusic, MUSIC_CHANNELS, 0, 1.0f, MUSIC_BUFFER_SAMPLES, MUSIC_FREQUENCY);
        // A module without a stream would count as loaded yet never play or be released.
        if (!gMusicPlayer)
            releaseMusic ();
        else
            al_duh_set_volume (gMusicPlayer, streamVolumeOf (gMusicVolume));
    }

    if (gShowMusicInfo == 1)
        showTrackInfo (objectName);
}

void stopMusic ()
{
    if (gMusicDisabled || gMusicVolume == 0)
        return;
    releaseMusic ();
}

void setMusicVolume (int volume)
{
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
