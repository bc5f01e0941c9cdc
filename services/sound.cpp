#include "services/sound.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>

#include "common/data_file.h"
#include "common/file_errors.h"
#include "common/settings.h"
#include "common/startup_state.h"
#include "services/archive.h"
#include "services/fatal_errors.h"
#include "services/saturate.h"
#include "services/sprite_list.h"
#include "services/text_tables.h"
#include "services/wav_decoder.h"

SAMPLE *gSamples[MAX_SAMPLES];
int gSampleGroups[MAX_SAMPLES];
int gSoundCooldowns[MAX_SAMPLES];

constexpr int GLOBAL_GROUP = 0;
constexpr int OWN_FREQUENCY = 1000;   // play_sample's 1000 is the sample's own rate
constexpr int VOLUME_SPREAD = 16;

namespace {

int playWithLibrary (const SAMPLE *sample, int volume, int pan, int frequency, int loop)
{
    return play_sample (sample, volume, pan, frequency, loop);
}

// One line of the sound list.
struct SoundListEntry
{
    int group;
    int priority;
    char name[MAX_OBJECT_NAME + 1];
};

// Reads the rest of a line after its '['. The name runs to ']' or to the end
// of the object and is cut to an object name; a line that ends before its
// name begins is not a line. Returns 0 for no line.
int readSoundListEntry (FILE *stream, SoundListEntry *entry)
{
    int groupCharacter = getc (stream);
    getc (stream);
    entry->priority = readNumber (stream);
    if (feof (stream) || ferror (stream))
        return 0;
    entry->group = groupCharacter - '0';
    int length = 0;
    int c;
    while ((c = getc (stream)) != EOF && c != ']')
        if (length < MAX_OBJECT_NAME)
            entry->name[length++] = (char) c;
    entry->name[length] = '\0';
    return 1;
}

void releaseSlot (int slot)
{
    if (gSamples[slot])
        destroy_sample (gSamples[slot]);
    gSamples[slot] = nullptr;
}

}

int readSoundListStream (FILE *stream, int group, ListStop *stop)
{
    stop->kind = LIST_READ;
    int slot = 0;
    int c;
    while (slot < MAX_SAMPLES && (c = getc (stream)) != EOF)
    {
        if (c != '[')
            continue;
        SoundListEntry entry;
        if (!readSoundListEntry (stream, &entry))
            break;
        gSampleGroups[slot] = entry.group;
        if (!gSamples[slot] && entry.group == group)
        {
            if (!listObjectIsReachable (&gMainData, entry.name, stop))
                return 1;
            seekMainObject (entry.name);
            SAMPLE *sample = loadWavFromStream (gMainData.stream);
            if (!sample)
                return stopWithFileError (stop, FILE_ERROR_NOT_DECODED, entry.name);
            sample->priority = entry.priority;
            gSamples[slot] = sample;
        }
        slot++;
    }
    return 0;
}

int (*gPlaySampleHook) (const SAMPLE *sample, int volume, int pan, int frequency, int loop) = playWithLibrary;

void playSound (int slot, int pan)
{
    if (!sampleSlotInRange (slot))
        return;
    if (gSoundCooldowns[slot] != 0 || !gSamples[slot] || gSoundVolume == 0)
        return;
    // The C library's generator: sound never moves the random table that demos replay.
    int volume = clampToByte (gSoundVolume + VOLUME_SPREAD / 2 - rand () % VOLUME_SPREAD);
    gPlaySampleHook (gSamples[slot], volume, clampToByte (pan), OWN_FREQUENCY, 0);
    gSoundCooldowns[slot] = SOUND_COOLDOWN_STEPS;
}

void playMenuSound (int slot)
{
    if (!sampleSlotInRange (slot) || !gSamples[slot])
        return;
    gPlaySampleHook (gSamples[slot], gSoundVolume, PAN_CENTRE, OWN_FREQUENCY, 0);
}

void countDownSoundCooldowns ()
{
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
        if (gSoundCooldowns[slot] > 0)
            gSoundCooldowns[slot]--;
}

void clearSoundCooldowns ()
{
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
        gSoundCooldowns[slot] = 0;
}

void releaseLevelSamples ()
{
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
        if (gSamples[slot] && gSampleGroups[slot] != GLOBAL_GROUP)
            releaseSlot (slot);
}

void releaseAllSamples ()
{
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
    {
        releaseSlot (slot);
        gSampleGroups[slot] = GLOBAL_GROUP;
    }
}

void loadSoundList (const char *name, int group)
{
    releaseLevelSamples ();
    FILE *stream = openTextObject (name);
    ListStop stop;
    readSoundListStream (stream, group, &stop);
    fclose (stream);
    exitOnListStop (&stop);
}

namespace {

constexpr int SOUND_VOICES = 32;

int installAllegroSound (int digi, int midi)
{
    return install_sound (digi, midi, nullptr);
}

}

int (*gInstallSoundHook) (int digi, int midi) = installAllegroSound;

// Two tries, the second with the driver's own voice count; without a driver
// the game goes on silent.
void startSound ()
{
    if (gSoundDisabled)
        return;
    reserve_voices (SOUND_VOICES, -1);
    set_volume_per_voice (1);
    set_volume (255, -1);   // the mixer at full; each sound carries its own volume
    if (gInstallSoundHook (DIGI_AUTODETECT, MIDI_NONE) == 0)
        return;
    reserve_voices (-1, -1);
    set_volume_per_voice (1);
    if (gInstallSoundHook (DIGI_AUTODETECT, MIDI_NONE) == 0)
        return;
    fputs ("Unable to initialize sound.\nYou can still play with sound disabled.\n\n", stderr);
    gSoundDisabled = 1;
    gMusicDisabled = 1;
}
