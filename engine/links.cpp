#include "engine/links.h"

void spawnLinks (int, int)
{
    // To come: spawns the children of link record `linkRecord` around the thing.
}
