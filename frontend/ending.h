// The ending after the last stage of a course run: five pictures in turn,
// each with its credit lines rising from the bottom.
#pragma once

constexpr int ENDING_PAGES = 5;
constexpr int ENDING_LINES = 27;
constexpr int ENDING_PAGE_TICKS = 1300;   // the first page; each later one 1,305
constexpr int ENDING_LAST_TICK = 6490;    // the ending left alone stops after 6,491 ticks

// The lines, and the first line of each page (the last page ends the list).
extern const char *const ENDING_TEXT[ENDING_LINES];
extern const int ENDING_PAGE_FIRST_LINE[ENDING_PAGES + 1];

struct EndingState
{
    int page;       // 0 to 4
    int pageTick;   // the lines rise one pixel every seven
    int tick;       // counts to the page change, from -4 after one
};
extern EndingState gEnding;

// Sets the game-completed flag and shows the pages until fire or ESC, or
// the time runs out; returns to the caller (the tally).
void runEnding ();
// Music, panel and pictures, then the wait for the confirm controls' release.
void enterEnding ();
// One logic step without the tick bookkeeping: 1 when the ending is to end.
int stepEnding ();
void drawEndingFrame ();
// Frees the pictures and waits for the release of the confirm controls.
void leaveEnding ();
