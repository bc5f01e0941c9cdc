// The level select: single-level runs and the boss rush.
#pragma once

#include "common/screen_requests.h"

ScreenRequest runLevelSelect (int afterGame);
