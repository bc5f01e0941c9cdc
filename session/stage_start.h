// Starting a stage: frees the last level, loads this one's files, installs the timer.
#pragma once

#include <cstdio>

constexpr int FIRST_LEVEL = 0;
constexpr int LAST_LEVEL = 25;
constexpr int ERROR_INVALID_LEVEL = 26;
constexpr int MAX_MAP_LAYER_FILES = 8;

// level: 0 to 25; any other number is fatal error 26.
void startLevel (int level);

// The level's archive folder name, "levelA" for level 0.
void levelDirectoryName (int level, char *out, int size);

// The description object: the stage title up to '[' (47 characters kept),
// then an unused digit, a separator and the music digit (MUSIC_KIND_IT for
// the IT module). The stream stays open.
void readStageDescriptionStream (FILE *stream);
