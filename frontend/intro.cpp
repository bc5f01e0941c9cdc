#include "frontend/intro.h"

#include "frontend/return_router.h"

ScreenRequest runIntro ()
{
    // To come: the twelve scenes; for now the intro leads straight to the main menu.
    return returnToMenu ();
}
