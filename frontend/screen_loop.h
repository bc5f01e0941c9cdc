// The fixed-rate loop every front-end screen runs, and the seams its tests use.
#pragma once

// A screen's logic step: 0 to stay, anything else leaves the screen at once
// (the step's tick is then not taken).
using ScreenStep = int (*) ();
using ScreenFrame = void (*) ();

// What the loop does while no tick is pending and no frame is due, a seam so
// tests can raise gTimerTicks there. The default rests 1 ms.
extern void (*gFrontEndIdleHook) ();

// One step per pending tick, each followed by gFrameCounter + 1, its take of
// the tick, a feed of the music and gDrawPending = 1; returns the first
// non-zero step result at once, else 0 once no tick is pending.
int runPendingSteps (ScreenStep step);
// Steps while ticks are pending, a frame when they have caught up, the idle
// turn otherwise, until a step leaves; returns that step's result.
int runScreenLoop (ScreenStep step, ScreenFrame frame);

// The pointer picture's hot spot lies this many pixels right of and below
// its corner.
constexpr int POINTER_HOT_SPOT = 15;

// Places the pointer so that its corner lies at (x, y) of the frame.
void placePointer (int x, int y);
// The pointer's hot spot in frame coordinates for the mouse at (mouseX, mouseY).
int pointerHotSpotX (int mouseX);
int pointerHotSpotY (int mouseY);
// The pointer mover, a seam for tests (no mouse driver there). The default is
// the library's position_mouse.
extern void (*gPositionMouseHook) (int x, int y);
