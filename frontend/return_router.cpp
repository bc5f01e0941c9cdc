/*
 * Resets what a game leaves behind and picks the next screen from the level state, the demo flag
 * and the kind of run.
 */
#include "frontend/return_router.h"

#include <allegro.h>

#include "common/run_state.h"
#include "common/screen.h"
#include "common/stage.h"
#include "common/settings.h"
#include "services/music.h"
#include "services/screen_modes.h"
#include "services/settings_files.h"

namespace {

// Below this the game-over count has run out, or the ending has been seen.
constexpr int GAME_ENDED_LEVEL_STATE = -319;

}

ScreenRequest returnToMenu ()
{
    saveHighScores ();
    gShake = 0;
    if (gPaletteReady == 1)
        set_palette (gGamePalette);
    color_map = &gTransMap128;
    loadSidebarImage ("png/system/sidebar_menu2.png");
    gFrameCounter = 0;
    gFrameParity = 0;
    gPaused = 0;
    setMusicVolume (gMusicVolume);
    // -320 and below count as ended, -319 does not. The test must come before gLevelState is
    // cleared. A demo playback goes to the main menu whatever the state.
    if (gLevelState < GAME_ENDED_LEVEL_STATE && gDemoPlayback == 0)
    {
        gLevelState = 0;
        gLives = 0;
        const int courseRun = gSingleLevelRun == 0 && gBossRush == 0;
        gScreenRequest = courseRun ? SCREEN_HIGH_SCORE_ENTRY : SCREEN_LEVEL_SELECT_AFTER_GAME;
        return gScreenRequest;
    }
    gLevelState = 0;
    // Only the way to the main menu starts its music here.
    playMenuMusic ();
    gScreenRequest = SCREEN_MAIN_MENU;
    return gScreenRequest;
}

void playMenuMusic ()
{
    playMusic (gGameCompleted == 1 ? "mod/menu2.xm" : "mod/menu.xm");
}
