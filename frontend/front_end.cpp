#include "frontend/front_end.h"

#include "frontend/controls_menu.h"
#include "frontend/credits.h"
#include "frontend/extras_menu.h"
#include "frontend/high_score_table.h"
#include "frontend/intro.h"
#include "frontend/level_select.h"
#include "frontend/main_menu.h"
#include "frontend/options_menu.h"
#include "frontend/return_router.h"
#include "frontend/tally.h"
#include "services/shutdown.h"
#include "session/game_session.h"
#include "session/level_upkeep.h"

void startFrontEnd ()
{
    // The session hands a finished or abandoned game back through these (it
    // cannot call up into the front end).
    gReturnToMenuHook = returnToMenu;
    gLevelTallyHook = runLevelTally;
    runFrontEnd (SCREEN_INTRO);
    shutdownAndExit (0);
}

void runFrontEnd (ScreenRequest first)
{
    for (ScreenRequest request = first; request != SCREEN_EXIT;)
        request = runScreen (request);
}

ScreenRequest runScreen (ScreenRequest request)
{
    gScreenRequest = SCREEN_NONE;
    switch (request)
    {
    case SCREEN_INTRO:
        return runIntro ();
    case SCREEN_MAIN_MENU:
        return runMainMenu ();
    case SCREEN_PLAY:
        return runGameSession ();
    case SCREEN_LEVEL_SELECT:
        return runLevelSelect (0);
    case SCREEN_LEVEL_SELECT_AFTER_GAME:
        return runLevelSelect (1);
    case SCREEN_EXTRAS:
        return runExtrasMenu ();
    case SCREEN_OPTIONS:
        return runOptionsMenu ();
    case SCREEN_CONTROLS:
        return runControlsMenu ();
    case SCREEN_HIGH_SCORES:
        return showHighScores (0);
    case SCREEN_HIGH_SCORE_ENTRY:
        return showHighScores (1);
    case SCREEN_CREDITS:
        return runCredits ();
    case SCREEN_TALLY:
    {
        // The tally that starts a next stage goes on with the game.
        ScreenRequest next = runLevelTally ();
        return next == SCREEN_NONE ? SCREEN_PLAY : next;
    }
    case SCREEN_EXIT:
        return SCREEN_EXIT;
    default:
        // A screen that names nothing to run next leads to the main menu.
        return returnToMenu ();
    }
}
