#include "frontend/tally.h"

#include "frontend/return_router.h"

ScreenRequest runLevelTally ()
{
    // To come: the bonuses and the next stage; for now a finished stage leads to the main menu.
    return returnToMenu ();
}
