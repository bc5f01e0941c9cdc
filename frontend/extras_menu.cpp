#include "frontend/extras_menu.h"

#include "frontend/return_router.h"

ScreenRequest runExtrasMenu ()
{
    // To come: the extras rows and the demos; for now the main menu.
    return returnToMenu ();
}
