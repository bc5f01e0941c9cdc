#include "session/game_frame.h"

void drawGameFrame ()
{
    // To come: the play screen.
}
