// What the start-up decided: the command-line switches, the archive's base
// name and the clock seed.
#pragma once

extern int gSoundDisabled;      // "-nosound", or no sound driver
extern int gMusicDisabled;      // "-nosound" or "-nomusic", or no sound driver
extern int gNoJoystick;         // "-nojoy"
extern char gDataFileBase[9];   // "qivdrosk"
extern long gRandomSeed;        // seeds the standard library's generator
