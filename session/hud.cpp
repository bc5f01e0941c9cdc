#include "session/hud.h"

void drawHud ()
{
    // To come: the status bar.
}

void drawScreenEffect ()
{
    // To come: the screen effects.
}
