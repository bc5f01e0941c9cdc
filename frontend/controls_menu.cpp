#include "frontend/controls_menu.h"

#include "frontend/return_router.h"

ScreenRequest runControlsMenu ()
{
    // To come: the binding rows; for now the main menu.
    return returnToMenu ();
}
