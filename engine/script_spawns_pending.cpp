// Stand-in until the script spawner lands: spawns nothing. Delete with it.
#include "engine/script_spawns.h"

int spawnScriptThing (int)
{
    return 0;
}
