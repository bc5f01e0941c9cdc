// The run state: the course, the level and menu state, pause, and the demo in progress.
#pragma once

extern int gCourse;             // 0 "Arcade", 1 "EX"
extern int gLevelState;
extern int gMenuRedraw;
extern int gPaused;
extern int gFrameParity;
extern int gDemoRecordState;    // 2: recording into "temp.dmo"
extern int gDemoPlayback;
extern int gStageIndex;         // position in the run's stage list (a single-level run: the level)

constexpr const char *TEMP_DEMO_NAME = "temp.dmo";
