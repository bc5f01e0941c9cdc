#include "common/settings.h"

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
