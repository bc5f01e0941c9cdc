#include "session/hud.h"

// Placeholders until the status bar and the wipe are drawn.
void drawHud ()
{
}

void drawScreenEffect (int, int)
{
}
