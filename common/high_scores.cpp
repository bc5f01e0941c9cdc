/*
 * Holds both 16-row score tables, zeroed until rows are written.
 */
#include "common/high_scores.h"

HighScoreEntry gHighScores[HIGH_SCORE_ROWS];
HighScoreEntry gLevelBests[HIGH_SCORE_ROWS];
