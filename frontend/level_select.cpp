#include "frontend/level_select.h"

#include "frontend/return_router.h"

ScreenRequest runLevelSelect (int)
{
    // To come: the level rows and the after-game form; for now the main menu.
    return returnToMenu ();
}
