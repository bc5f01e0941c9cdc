// A new game: the run's stage list, the player's lives and score, the demo file.
#pragma once

void resetForNewGame ();
