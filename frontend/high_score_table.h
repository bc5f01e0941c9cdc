// The high-score table, and its after-game form with the initials entry.
#pragma once

#include "common/screen_requests.h"

ScreenRequest showHighScores (int afterGame);
