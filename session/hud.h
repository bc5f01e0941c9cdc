// The status bar and the full-screen effects over the play screen.
#pragma once

void drawHud ();
void drawScreenEffect ();
