/*
 * Defines the start-up results; gDataFileBase has room for exactly eight characters and the
 * terminator.
 */
#include "common/startup_state.h"

int gSoundDisabled;
int gMusicDisabled;
int gNoJoystick;
char gDataFileBase[9] = "qivdrosk";
long gRandomSeed;
