// Where every game, the intro and the new-game choices end: the menu's look
// is restored and the next screen chosen.
#pragma once

#include "common/screen_requests.h"

// Saves the high scores, restores the palette, colour map, side panel and
// music volume, and names the next screen (also in gScreenRequest): the
// after-game high-score table or level select after a game over or the
// ending (not in a demo playback), else the main menu, with its music.
ScreenRequest returnToMenu ();
// "mod/menu2.xm" once the game has been completed, else "mod/menu.xm".
void playMenuMusic ();
