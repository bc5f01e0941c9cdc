// Settings, start-up state and the run state the services read.
#pragma once

// Start-up
extern int gSoundDisabled;
extern int gMusicDisabled;
extern int gNoJoystick;
extern char gDataFileBase[9];   // "qivdrosk"
extern long gRandomSeed;
extern int gGlobalSpriteCount;
extern int gPlayfieldWidth;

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

// The music-information line: filled when a module starts, counted down per presented frame.
constexpr int MUSIC_INFO_TEXT_SIZE = 160;
extern char gMusicInfoText[MUSIC_INFO_TEXT_SIZE];
extern int gMusicInfoTimer;

// Run state
extern int gCourse;             // 0 "Arcade", 1 "EX"
extern int gLevelState;
extern int gMenuRedraw;
extern int gPaused;
extern int gFrameParity;
extern int gDemoRecordState;    // 2: recording into "temp.dmo"
extern int gDemoPlayback;
extern int gStageIndex;         // position in the run's stage list (a single-level run: the level)

constexpr const char *TEMP_FILE_NAME = "qiv.tmp";
constexpr const char *TEMP_DEMO_NAME = "temp.dmo";
