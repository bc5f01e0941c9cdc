// The run state: the course, the level and menu state, pause, and the demo in progress.
#pragma once

#include <cstdint>

extern int gCourse;             // 0 "Arcade", 1 "EX"
extern int gLevelState;
constexpr int LEVEL_STATE_CONTINUE = -1;   // gLevelState during the continue prompt (not a pause)
extern int gMenuRedraw;
extern int gPaused;
extern int gFrameParity;
extern int gDemoRecordState;    // a DemoRecordState (common/demo_states.h)
extern int gDemoPlayback;
extern int gDemoVersion;        // the version letter of the demo played back: 'G' to 'J'
extern int gStageIndex;         // position in the run's stage list (a single-level run: the level)
extern int gSingleLevelRun;     // 1: one level from the level select
extern int gBossRush;           // 1: the boss rush's stage list
extern int gGameCompleted;      // 1 once the ending has been seen: the menu plays its second tune
extern int gLives;

constexpr int STAGE_LIST_SIZE = 16;
extern int gStageLevels[STAGE_LIST_SIZE];

constexpr const char *TEMP_DEMO_NAME = "temp.dmo";

// The demo files a screen asks resetForNewGame to open.
constexpr int DEMO_NAME_SIZE = 64;
extern char gDemoRecordName[DEMO_NAME_SIZE];
extern char gDemoPlayName[DEMO_NAME_SIZE];
