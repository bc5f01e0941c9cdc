#include "frontend/options_menu.h"

#include "frontend/return_router.h"

ScreenRequest runOptionsMenu ()
{
    // To come: the options rows; for now the main menu.
    return returnToMenu ();
}
