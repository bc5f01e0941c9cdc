// Program start: the command line, the start-up switches and the loading of every global resource.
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

// Loads every global resource with progress texts on the screen; called once,
// after the archives are open.
void loadEverything ();
// The service every front-end screen calls at the start of its logic step:
// the input poll (a mouse read as the keyboard) and the screenshot key.
void serviceFrontEndFrame ();
