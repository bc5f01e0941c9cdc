// The credits: one block of centred lines scrolls up over the menu
// background and stops; any confirm input goes back to the main menu.
#pragma once

#include "common/screen_requests.h"

constexpr int CREDITS_LINES = 20;
constexpr int CREDITS_START_Y = 300;

struct CreditsLine
{
    int offset;   // below the block's top
    int row;      // font row: headings 0, names 64
    const char *text;
};
extern const CreditsLine CREDITS_TEXT[CREDITS_LINES];

extern int gCreditsY;   // the block's top: 300 down to 0

ScreenRequest runCredits ();
// The background, then the wait for the confirm controls' release.
void enterCredits ();
// One logic step without the tick bookkeeping: SCREEN_MAIN_MENU on a
// confirm input, else SCREEN_NONE.
int stepCredits ();
void drawCreditsFrame ();
