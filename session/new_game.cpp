#include "session/new_game.h"

void resetForNewGame ()
{
    // To come: clears the controls, opens the demo file, fills the stage list
    // and sets the player up for the run.
}
