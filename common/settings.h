// The options and the extras, as the settings files hold them.
#pragma once

// Options ("qivopt.dat")
extern int gExplosions;
extern int gControlType;        // 0 none, 1 keyboard, 2 joystick, 3 mouse
extern int gSkill;              // 3 Medium to 6 Master
extern int gSoundVolume;
extern int gMusicVolume;
extern int gScreenMode;         // 0 to 5, -1 automatic
extern int gShipSpeed;
extern int gEffect;
extern int gGameMode;           // 0 to 6
extern int gAutoOverdrive;      // 0 on, 1 off

// Extras ("qivext.dat")
extern int gSimulateLag;
extern int gShowMusicInfo;
extern int gWideView;
extern int gShowScoreTags;
