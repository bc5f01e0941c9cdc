// Putting the finished frame on the screen: magnifier, shake, side panels.
#pragma once

struct BITMAP;

constexpr int SIDEBAR_FADE_START = 450;   // gSidebarTimer when a new panel picture loads

// Side-panel state.
extern float gSidebarScroll;          // 0 to 300: where the panel picture starts
extern float gSidebarOverlayScroll;   // 0 to 300: where the light overlay starts
extern float gSidebarBorderColour;    // 24 to 31
extern int gSidebarBorderFalling;
extern int gSidebarFrameCount;        // the panels are redrawn when it is a multiple of 4
extern int gSidebarTimer;             // fade-in of a new panel picture

// The shake offset of the frames presented after this logic step.
extern int gShakeOffset;

// Once per unpaused logic step: while the whole part of gShake is at least 1,
// takes one value from cursor A for the offset (doubled in the 800 x 600 modes).
// Presenting draws with the offset of the last step and takes no random value,
// so a demo replays the same whether or not frames are dropped.
void updateShakeOffset ();

// Puts gBackBuffer and the side panels on the screen for the current mode.
void presentFrame ();

// Doubles `source` (width a multiple of 4) into `target` (twice its size)
// through gColourAverage and gDarkenTable: 0 Horizontal (and any value but
// 1 and 3), 1 Vertical, 3 Smooth.
void magnify2x (BITMAP *source, BITMAP *target, int effect);

// gEffect, the doubled modes' magnifier.
constexpr int EFFECT_HORIZONTAL = 0;
constexpr int EFFECT_VERTICAL = 1;
constexpr int EFFECT_OFF = 2;
constexpr int EFFECT_SMOOTH = 3;

// Animates the panels and redraws gSidebar for side 0 (left) or 1 (right,
// mirrored) on every fourth frame: returns 0 when redrawn, 1 when not.
int updateSidebar (int side);

// A start-up progress line in font row 64.
void showProgressText (const char *text);
