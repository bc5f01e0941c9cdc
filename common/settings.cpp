#include "common/settings.h"

int gSoundDisabled;
int gMusicDisabled;
int gNoJoystick;
char gDataFileBase[9] = "qivdrosk";
long gRandomSeed;
int gGlobalSpriteCount;
int gPlayfieldWidth = 280;

// Their defaults are set by setDefaultOptions and setDefaultExtras.
int gExplosions;
int gControlType;
int gSkill;
int gSoundVolume;
int gMusicVolume;
int gScreenMode;
int gShipSpeed;
int gEffect;
int gGameMode;
int gAutoOverdrive;

int gSimulateLag;
int gShowMusicInfo;
int gWideView;
int gShowScoreTags;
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
