// One frame of play: the draw list in depth order and the overlays over it.
#pragma once

// Draws the frame into gBackBuffer and presents it (the palette set again
// every 240 steps). The draw list must be current (buildDrawList).
void drawGameFrame ();
// The drawing alone, without presenting.
void drawGameFrameContents ();

// The overlays, in the order the frame draws them.
void drawInterludeBackdrop ();
void drawBossBar ();
void drawTransitionOverlay ();
void drawStatePictures ();
void drawDemoLabels ();
void drawFrameRate ();
void drawMouseCross ();
