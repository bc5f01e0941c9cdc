// The end-of-stage tally, run from a game when a stage's closing transition ends.
#pragma once

#include <cstdint>

#include "common/screen_requests.h"

// The bonuses, what is still to count and the screen's counters.
struct LevelTally
{
    int64_t destruction;
    int64_t perfect;
    int64_t completion;
    int64_t rest;          // not yet counted into the score; the total shown
    int countBase;         // points counted a tick: base + rand () % spread
    int countSpread;
    int ticks;             // ticks shown or waited, 0 again once the count is done
    int topStrip;          // the strips' x positions, 0 to 280
    int bottomStrip;
};
extern LevelTally gLevelTally;

// SCREEN_NONE once the next stage has been started (the game goes on with
// it); otherwise the screen that follows.
ScreenRequest runLevelTally ();

// The parts runLevelTally runs, callable without the timer: the set-up (the
// bonuses, the extra life and shield, the panel drawn), one logic tick (1 when
// the tally ends, by a skip or 140 ticks after the count), one frame, and the
// end sequence (the wipe, then the next stage or the screen that follows).
void setUpLevelTally ();
int stepLevelTally ();
void drawLevelTallyFrame ();
ScreenRequest finishLevelTally ();
