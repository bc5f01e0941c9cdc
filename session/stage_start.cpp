#include "session/stage_start.h"

void startLevel (int)
{
    // To come: frees the previous level and loads this one's sprites, tiles,
    // tables, script, maps, sounds and music.
}
