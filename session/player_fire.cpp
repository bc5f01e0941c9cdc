#include "session/player.h"

void updatePlayerFire ()
{
    // To come: the ship's shots, weapons, reflect shield and boost.
}
