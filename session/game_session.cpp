#include "session/game_session.h"

ScreenRequest runGameSession ()
{
    // To come: the logic steps and drawn frames of a game.
    return SCREEN_MAIN_MENU;
}

void stepInput ()
{
    // To come: the control read, the demo byte and the keys of play.
}
