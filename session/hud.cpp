#include "session/hud.h"

void drawHud ()
{
    // To come: the status bar of lives, shields, score and the mode's figures.
}

void drawScreenEffect (int, int)
{
    // To come: the closing wipe (type 2).
}
