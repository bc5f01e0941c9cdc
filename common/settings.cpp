#include "common/settings.h"

int gSoundDisabled;
int gMusicDisabled;
int gNoJoystick;
char gDataFileBase[9] = "qivdrosk";
long gRandomSeed;
int gGlobalSpriteCount;
int gPlayfieldWidth = 280;

int gExplosions = 2;
int gControlType = 1;
int gSkill = 3;
int gSoundVolume = 255;
int gMusicVolume = 160;
int gScreenMode;
int gShipSpeed = 1;
int gEffect = 2;
int gGameMode;
int gAutoOverdrive;

int gSimulateLag = 1;
int gShowMusicInfo;
int gWideView;
int gShowScoreTags = 1;
char gMusicInfoText[MUSIC_INFO_TEXT_SIZE];
int gMusicInfoTimer;

int gCourse;
int gLevelState;
int gMenuRedraw;
int gPaused;
int gFrameParity;
int gDemoRecordState;
int gDemoPlayback;
int gStageIndex;
