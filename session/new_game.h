// A new game: the run's stage list, the player's lives and score, the demo file.
#pragma once

#include "common/run_state.h"

constexpr int COURSE_ARCADE = 0;
constexpr int COURSE_EX = 1;
constexpr int THREE_LIVES_STAGE_INDEX = 9;   // a single-level run or boss rush here starts with 3 lives

extern const int COURSE_STAGE_LEVELS[2][STAGE_LIST_SIZE];
extern const int BOSS_RUSH_STAGE_LEVELS[STAGE_LIST_SIZE];

// Expects the run kind, the course, the settings and, for demos, the demo
// state and names to be set by the screen that starts the game.
void resetForNewGame ();
