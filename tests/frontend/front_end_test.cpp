// The top-level loop: each screen returns what runs next, so games and
// screens follow each other without the call depth growing.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdint>
#include <vector>

#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "frontend/front_end.h"
#include "frontend/main_menu.h"
#include "frontend/return_router.h"
#include "frontend/screen_pictures.h"
#include "session/game_session.h"
#include "tests/frontend/front_end_fixture.h"

namespace {

// The game ends as soon as it waits for its first tick, the way an abandoned
// game hands back to the menu; the loop around it is what these tests watch.
class FrontEndLoopTest : public FrontEndTest
{
protected:
    void SetUp () override
    {
        FrontEndTest::SetUp ();
        mSessionIdle = gSessionIdleHook;
        gSessionIdleHook = [] { gScreenRequest = returnToMenu (); };
    }

    void TearDown () override
    {
        gSessionIdleHook = mSessionIdle;
        FrontEndTest::TearDown ();
    }

private:
    void (*mSessionIdle) () = nullptr;
};

std::vector<uintptr_t> gEntryDepths;

// The address of a local here marks how deep the stack is at the menu's entry.
__attribute__ ((noinline)) void recordMenuEntryDepth ()
{
    volatile int marker = 0;
    gEntryDepths.push_back ((uintptr_t) &marker);
}

struct EntryObserver
{
    EntryObserver () { gMainMenuEntryObserver = recordMenuEntryDepth; }
    ~EntryObserver () { gMainMenuEntryObserver = nullptr; }
};

// A game that ends at once, and a request that names nothing, lead to the menu.
TEST_F (FrontEndLoopTest, anEndedGameAndAnEmptyRequestLeadToTheMainMenu)
{
    const ScreenRequest requests[] = {SCREEN_PLAY, SCREEN_NONE};
    for (ScreenRequest request : requests)
    {
        SCOPED_TRACE (request);
        gLevelState = 0;
        EXPECT_EQ (runScreen (request), SCREEN_MAIN_MENU);
    }
    EXPECT_EQ (runScreen (SCREEN_EXIT), SCREEN_EXIT);
}

// Fire on the start item, three fires through the choosers, the game (ended
// at once) and back to the menu, a hundred times; then ESC.
TEST_F (FrontEndLoopTest, aHundredGamesFromTheMenuLeaveTheStackAtMenuEntryWhereItWas)
{
    gPictures[CHOOSER_BACKGROUND_SLOT] = makeMenuTestPicture (21);
    gEntryDepths.clear ();
    EntryObserver observer;
    const int roundTrips = 100;
    sIdleScript = [] (int) {
        releaseEverything ();
        key[gEntryDepths.size () > roundTrips ? KEY_ESC : KEY_ENTER] = 1;
    };
    runFrontEnd (SCREEN_MAIN_MENU);
    ASSERT_EQ (gEntryDepths.size (), (size_t) roundTrips + 1);
    for (size_t entry = 1; entry < gEntryDepths.size (); entry++)
        ASSERT_EQ (gEntryDepths[entry], gEntryDepths[0]) << entry;
    EXPECT_EQ (gMenuCursor, 0);
    // Four steps a round trip: the start item and the three choosers.
    EXPECT_EQ (sIdleTurns, 4 * roundTrips + 1);
}

}
