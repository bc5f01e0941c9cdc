// Starting a stage: frees the last level, loads this one's files, installs the timer.
#pragma once

// level: 0 to 25.
void startLevel (int level);
