// The play screen, drawn into gBackBuffer and presented.
#pragma once

void drawGameFrame ();
