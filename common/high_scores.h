// The high-score tables of the current skill, game mode and course.
#pragma once

#include <cstdint>

// One row; score comes first, the sort compares that word.
struct HighScoreEntry
{
    uint32_t score;
    int32_t skill;
    int32_t level;      // the stage reached
    char name[4];       // three letters and a terminating zero
};
static_assert (sizeof (HighScoreEntry) == 16);

constexpr int HIGH_SCORE_ROWS = 16;
constexpr int HIGH_SCORE_STORED_ROWS = 12;   // rows 0 to 11 go to the file

extern HighScoreEntry gHighScores[HIGH_SCORE_ROWS];
extern HighScoreEntry gLevelBests[HIGH_SCORE_ROWS];
