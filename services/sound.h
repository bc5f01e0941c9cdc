// Sample slots, the sound list, the sound effects of play and the sound start.
#pragma once

#include <cstdio>

struct ListStop;
struct SAMPLE;

constexpr int MAX_SAMPLES = 128;
constexpr int SOUND_COOLDOWN_STEPS = 2;
constexpr int PAN_CENTRE = 128;

// One slot per line of "data/sound.dat"; group 0 stays loaded until the exit,
// any other group belongs to the level that loaded it.
extern SAMPLE *gSamples[MAX_SAMPLES];
extern int gSampleGroups[MAX_SAMPLES];
// Logic steps before playSound may start a slot again.
extern int gSoundCooldowns[MAX_SAMPLES];

inline int sampleSlotInRange (int slot)
{
    return slot >= 0 && slot < MAX_SAMPLES;
}

// The sample player, a seam so tests see volume, pan and frequency without a
// sound device. The default is the library's play_sample.
extern int (*gPlaySampleHook) (const SAMPLE *sample, int volume, int pan, int frequency, int loop);

// Plays a slot once at about gSoundVolume (a small random variation) unless
// it was started in the last two logic steps. Pan 0 left to 255 right.
void playSound (int slot, int pan);
// A menu sound: the slot at gSoundVolume, centred, no variation or cooldown.
void playMenuSound (int slot);

// Once per logic step of play.
void countDownSoundCooldowns ();
// At every stage start.
void clearSoundCooldowns ();

// Releases the loaded samples of every group but 0, then reads the list
// object and loads the samples of `group` into their slots. A sample that
// does not decode is file error 201.
void loadSoundList (const char *name, int group);
// The list reader over an open stream, never ending the program: 0 when the
// list was read, else 1 with the fatal error in `stop`. Every line takes the
// next slot, whatever its group; lines past the last slot are not read. The
// stream stays open.
int readSoundListStream (FILE *stream, int group, ListStop *stop);
void releaseLevelSamples ();
// Empties every slot, group 0 included, and sets every group to 0 (before
// the start-up list and at the exit).
void releaseAllSamples ();

// The sound install, a seam so tests can make it fail (Allegro's null driver
// always installs). Returns 0 on success like install_sound.
extern int (*gInstallSoundHook) (int digi, int midi);
// Installs digital sound (32 voices, no MIDI) unless gSoundDisabled; when no
// driver starts, says so and sets gSoundDisabled and gMusicDisabled.
void startSound ();
