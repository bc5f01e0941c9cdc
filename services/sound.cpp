#include "services/sound.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>

#include "common/data_file.h"
#include "common/settings.h"
#include "services/archive.h"
#include "services/sprite_list.h"
#include "services/text_tables.h"
#include "services/wav_decoder.h"

SAMPLE *gSamples[MAX_SAMPLES];
int gSampleGroups[MAX_SAMPLES];
int gSoundCooldowns[MAX_SAMPLES];

constexpr int FILE_ERROR_NOT_DECODED = 1;
constexpr int GLOBAL_GROUP = 0;
constexpr int OWN_FREQUENCY = 1000;   // play_sample's 1000 is the sample's own rate
constexpr int VOLUME_SPREAD = 16;
constexpr int MAX_VOLUME = 255;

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

int clampToByte (int value)
{
    if (value < 0)
        return 0;
    if (value > MAX_VOLUME)
        return MAX_VOLUME;
    return value;
}

int slotInRange (int slot)
{
    return slot >= 0 && slot < MAX_SAMPLES;
}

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
    if (!slotInRange (slot))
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
    if (!slotInRange (slot) || !gSamples[slot])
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
