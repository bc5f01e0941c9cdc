// Where a game, the intro and the choices end: the menu's look restored and
// the next screen chosen.
#include <gtest/gtest.h>

#include <allegro.h>

#include <filesystem>

#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/stage.h"
#include "common/screen_requests.h"
#include "frontend/return_router.h"
#include "services/presenter.h"
#include "tests/frontend/front_end_fixture.h"

namespace {

using ReturnRouterTest = FrontEndTest;

constexpr int SIDEBAR_SLOT = 25;

TEST_F (ReturnRouterTest, aGameOverOrTheEndingOpensTheAfterGameScreenOfItsRunAndAnythingElseTheMenu)
{
    struct Case
    {
        int levelState, playback, singleLevel, bossRush;
        ScreenRequest request;
        int livesAfter;
    };
    // The rows at -320 and -319 mark the edge: -320 opens an after-game screen, while -319 goes to
    // the menu, as 0 and 7 do. Lives drop from 2 to 0 just in the rows that reach an after-game
    // screen; the playback row at -320 goes to the menu and keeps its 2.
    const Case cases[] = {
        {-320, 0, 0, 0, SCREEN_HIGH_SCORE_ENTRY, 0},
        {-400, 0, 1, 0, SCREEN_LEVEL_SELECT_AFTER_GAME, 0},
        {-320, 0, 0, 1, SCREEN_LEVEL_SELECT_AFTER_GAME, 0},
        {-320, 1, 0, 0, SCREEN_MAIN_MENU, 2},   // a demo playback leads to the menu
        {-319, 0, 0, 0, SCREEN_MAIN_MENU, 2},
        {0, 0, 1, 0, SCREEN_MAIN_MENU, 2},
        {7, 0, 0, 0, SCREEN_MAIN_MENU, 2},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.levelState << " " << c.playback << c.singleLevel << c.bossRush);
        // Removed before each row, so the exists check below proves that this call wrote the file
        // and not the call of an earlier row.
        std::filesystem::remove ("qivhi300.dat");
        gLevelState = c.levelState;
        gDemoPlayback = c.playback;
        gSingleLevelRun = c.singleLevel;
        gBossRush = c.bossRush;
        gLives = 2;
        // From here on each value starts away from the one expected after the call (shake 4.5
        // against 0, frame counter 99 against 0), so a reset left out shows up.
        gShake = 4.5f;
        gPaused = 1;
        gFrameCounter = 99;
        gFrameParity = 1;
        color_map = &gTransMap64;
        gScreenRequest = SCREEN_NONE;

        EXPECT_EQ (returnToMenu (), c.request);
        EXPECT_EQ (gScreenRequest, c.request);
        EXPECT_EQ (gLevelState, 0);
        EXPECT_EQ (gLives, c.livesAfter);
        EXPECT_EQ (gShake, 0.0f);
        EXPECT_EQ (gPaused, 0);
        EXPECT_EQ (gFrameCounter, 0u);
        EXPECT_EQ (gFrameParity, 0);
        EXPECT_EQ (color_map, &gTransMap128);
        EXPECT_TRUE (std::filesystem::exists ("qivhi300.dat"));
        // Fatal on null, because the next check reads the bitmap's height through this pointer.
        ASSERT_NE (gPictures[SIDEBAR_SLOT], nullptr);
        EXPECT_EQ (gPictures[SIDEBAR_SLOT]->h, 300);
        EXPECT_EQ (gSidebarTimer, SIDEBAR_FADE_START);
    }
    gDemoPlayback = 0;
    gSingleLevelRun = 0;
    gBossRush = 0;
}

}
