// What runs next: every screen, and a game, ends by naming the next screen,
// which the front end's top-level loop then runs, so the call depth never grows.
#pragma once

enum ScreenRequest
{
    SCREEN_NONE = 0,          // stay: the running screen goes on
    SCREEN_INTRO,
    SCREEN_MAIN_MENU,         // returnToMenu names it after its routing
    SCREEN_PLAY,              // a game set up by resetForNewGame and startLevel
    SCREEN_LEVEL_SELECT,
    SCREEN_LEVEL_SELECT_AFTER_GAME,   // after a single-level run or a boss rush
    SCREEN_EXTRAS,
    SCREEN_OPTIONS,
    SCREEN_CONTROLS,
    SCREEN_HIGH_SCORES,       // the table as the main menu shows it
    SCREEN_HIGH_SCORE_ENTRY,  // the after-game form: initials, save, the demo offer
    SCREEN_CREDITS,
    SCREEN_TALLY,             // the end-of-stage tally; a next stage started there goes on playing
    SCREEN_EXIT               // shutdownAndExit (0)
};

// Set by the calls that hand over ("never return" in the screens' own terms):
// the running step ends at once and its screen returns this.
extern ScreenRequest gScreenRequest;
