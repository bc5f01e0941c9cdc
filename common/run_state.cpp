/*
 * Defines the run's globals, which all start at zero or as empty strings before any constructor
 * runs.
 */
#include "common/run_state.h"

int gCourse;
int gLevelState;
int gMenuRedraw;
int gPaused;
int gFrameParity;
int gDemoRecordState;
int gDemoPlayback;
int gDemoVersion;
int gStageIndex;
int gSingleLevelRun;
int gBossRush;
int gGameCompleted;
int gLives;
int gStageLevels[STAGE_LIST_SIZE];

char gDemoRecordName[DEMO_NAME_SIZE];
char gDemoPlayName[DEMO_NAME_SIZE];
