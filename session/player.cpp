#include "session/player.h"

void movePlayer ()
{
    // To come: the ship's movement and banking.
}

void updatePlayer ()
{
    // To come: armour, terrain, death, respawn, extends and the continue prompt.
}

void startPlayerAnimation (int)
{
    // To come: the ship's animation and its circles.
}

void checkExtends ()
{
    // To come: extra lives by score.
}
