// The status bar across the top of a play frame, and the closing wipe.
#pragma once

void drawHud ();
void drawScreenEffect (int type, int parameter);
