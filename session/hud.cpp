#include "session/hud.h"

void (*gScreenEffectObserver) (int type, int parameter);

void drawHud ()
{
    // To come: the status bar of lives, shields, score and the mode's figures.
}

void drawScreenEffect (int type, int parameter)
{
    if (gScreenEffectObserver)
        gScreenEffectObserver (type, parameter);
    // To come: the closing wipe (type 2).
}
