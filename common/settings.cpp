#include "common/settings.h"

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
