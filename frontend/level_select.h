// The level select: the eleven stages one by one and the boss rush, each with
// its best score; its after-game form first enters the run's score there.
#pragma once

#include <cstdint>

#include "common/screen_requests.h"

constexpr int LEVEL_SELECT_ROWS = 13;
constexpr int LEVEL_SELECT_BOSS_ROW = 10;
constexpr int LEVEL_SELECT_BACK_ROW = 12;
constexpr int LEVEL_SELECT_NO_LEVEL = -1;   // the level number of the boss and back rows

// The level each row starts, in screen order; the row is also its best row.
extern const int LEVEL_SELECT_LEVELS[LEVEL_SELECT_ROWS];

// What lives only while the level select runs.
struct LevelSelectState
{
    int cursor;            // row 0 to 12
    int latch;             // set by a held up or down that moved, cleared when both are up
    int mouseX, mouseY;    // as read at the start of the last step
    uint32_t frameCounter; // gFrameCounter as the screen found it
};
extern LevelSelectState gLevelSelect;

// Opens the form (1 after a single-level run or a boss rush, else the normal
// form) and runs it until it names play or the main menu.
ScreenRequest runLevelSelect (int afterGame);
// Entry up to the release of the confirm controls; the after-game form
// enters the score, asks for initials, saves, offers the demo and starts the
// menu music.
void enterLevelSelect (int afterGame);
// One logic step without the tick bookkeeping: SCREEN_NONE to stay.
int stepLevelSelect ();
void drawLevelSelectFrame ();

// The best row of a single-level run's level, or -1 for a level no row starts.
int levelBestRow (int level);

// After a game that recorded into "temp.dmo": closes it, asks for a name and
// keeps the file under an answer longer than four characters (over an older
// file of that name), deleting it otherwise. Nothing unless that recording runs.
void offerToKeepTempDemo ();
