#include "frontend/credits.h"

#include "frontend/return_router.h"

ScreenRequest runCredits ()
{
    // To come: the credits; for now the main menu.
    return returnToMenu ();
}
