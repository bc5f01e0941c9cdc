// Module music: one XM or IT module at a time, read from the main archive
// and fed to an audio stream from the main program's calls.
#pragma once

#include <cstddef>

#include "services/module_check.h"

struct DUH;
struct AL_DUH_PLAYER;

constexpr int MUSIC_CHANNELS = 2;
constexpr int MUSIC_BUFFER_SAMPLES = 4096;
constexpr int MUSIC_FREQUENCY = 44100;
constexpr int MUSIC_RESAMPLING_QUALITY = 1;   // linear
constexpr int MUSIC_INFO_SECONDS = 5;

extern DUH *gMusic;                   // the loaded module, none when null
extern AL_DUH_PLAYER *gMusicPlayer;   // its audio-stream player
extern int gMusicReady;               // 1 once DUMB's shutdown and file system are registered

// The music-information line: filled when a module starts, counted down per presented frame.
constexpr int MUSIC_INFO_TEXT_SIZE = 160;
extern char gMusicInfoText[MUSIC_INFO_TEXT_SIZE];
extern int gMusicInfoTimer;

// The audio-stream start, a seam so tests can make it fail. The default is
// DUMB's al_start_duh.
extern AL_DUH_PLAYER *(*gStartMusicStreamHook) (DUH *duh, int channels, long position, float volume,
                                               long bufferSize, int frequency);

// Starts the module of that path ("mod/menu.xm"), found by its last
// component in the main archive, in place of the playing one. A missing or
// unreadable module plays nothing. While music is off or its volume is 0
// the playing module is kept.
void playMusic (const char *name);
void stopMusic ();
// 0 to 255.
void setMusicVolume (int volume);
// -1 while a module is loaded, else 0.
int isMusicLoaded ();
// Renders into the stream when it wants more; once per logic step and per
// turn of every blocking wait.
void pollMusic ();

// Reads a module out of the main archive by the last letter of its name:
// 'm' an XM module, 't' an IT module. No module for a missing object,
// another letter or a module DUMB cannot read.
DUH *readMusicModule (const char *name);
// The module in those bytes, read by DUMB once its header passed the check;
// none, with one line on standard error naming the object, when it did not.
// DUMB does not keep the bytes.
DUH *readCheckedModule (const unsigned char *bytes, size_t size, ModuleFormat format, const char *objectName);
// Stops and releases the module whatever the settings (at the exit, before
// the sound driver goes).
void releaseMusic ();
