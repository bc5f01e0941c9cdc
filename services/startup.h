// Program start: Allegro, the command line, sound, the archives, loading.
#pragma once

// What the command line asked for.
struct CommandLine
{
    int noSound;
    int noMusic;           // also set by "-nosound"
    int noJoystick;
    int screenModeGiven;   // 1 when "-res" was followed by an argument
    int screenMode;
};

void parseCommandLine (int argc, char **argv, CommandLine *out);
// Sets gSoundDisabled, gMusicDisabled and gNoJoystick from the switches.
void applyCommandLineSwitches (const CommandLine *line);
// A "-res" mode replaces gScreenMode for this run: 0 to 5, else -1 (automatic).
void applyCommandLineScreenMode (const CommandLine *line);

// The sound install, a seam so tests can make it fail (Allegro's null driver
// always installs). Returns 0 on success like install_sound.
extern int (*gInstallSoundHook) (int digi, int midi);
void startSound ();

int runProgram (int argc, char **argv);
void loadEverything ();
void serviceFrontEndFrame ();

// The program's loop after loading until the front end takes over: one
// front-end step per timer tick, an empty frame drawn when the steps have
// caught up; returns when ESC is held.
void runHoldingLoop ();
// Runs a step per pending tick, each followed by its take of the tick and a
// feed of the music; returns 1 at once when ESC is held after a step (its
// tick not taken), else 0 once no tick is pending.
int runPendingHoldingSteps ();
// Clears gBackBuffer and presents it.
void drawHoldingFrame ();
