// The loop that runs after loading: its steps driven directly, without the timer.
#include <gtest/gtest.h>

#include <allegro.h>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/timing.h"
#include "frontend/holding_loop.h"

namespace {

constexpr int HELD = 1;

// Each test builds one on its stack, so the global input and frame state starts known and is put
// back when the scope ends, even after a failed check.
struct LoopState
{
    LoopState ()
    {
        gControlType = CONTROL_TYPE_KEYBOARD;
        for (int control = 0; control < CONTROL_COUNT; control++)
            gKeyBindings[control] = DEFAULT_KEY_BINDINGS[control];
        gInputUp = 0;
        // Starts at 1 so that a step's clearing it to 0 can be seen; with no step run it stays 1.
        gFrameParity = 1;
        gDrawPending = 0;
    }
    ~LoopState ()
    {
        key[KEY_UP] = 0;
        key[KEY_ESC] = 0;
        gTimerTicks = 0;
        gDrawPending = 0;
    }
};

TEST (HoldingLoop, eachPendingTickRunsOneFrontEndStepAndIsTaken)
{
    struct Case
    {
        int ticks;
        int stepsRun;   // 1 when at least one step ran
    };
    // With 3 ticks the count must drain to 0, yet the draw flag is 1, not 3: it marks that a frame
    // is due and doesn't count steps.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 1}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.ticks);
        // Built inside the loop, so no case sees the input or parity left by the one before.
        LoopState keys;
        key[KEY_UP] = HELD;
        gTimerTicks = c.ticks;
        EXPECT_EQ (runPendingHoldingSteps (), 0);
        EXPECT_EQ (gTimerTicks.load (), 0);
        EXPECT_EQ (gDrawPending, c.stepsRun);
        // The step's input poll saw the key; the step cleared the frame parity.
        EXPECT_EQ (gInputUp != 0, c.stepsRun == 1);
        EXPECT_EQ (gFrameParity, c.stepsRun ? 0 : 1);
    }
}

TEST (HoldingLoop, escLeavesAfterItsStepWithoutTakingTheTick)
{
    LoopState keys;
    key[KEY_ESC] = HELD;
    key[KEY_UP] = HELD;
    // Both ticks remain afterwards although the poll and parity show that a step ran: ESC returns
    // before the tick is taken or a draw requested.
    gTimerTicks = 2;
    EXPECT_EQ (runPendingHoldingSteps (), 1);
    EXPECT_EQ (gTimerTicks.load (), 2);
    EXPECT_EQ (gDrawPending, 0);
    EXPECT_NE (gInputUp, 0);
    EXPECT_EQ (gFrameParity, 0);
}

TEST (HoldingLoop, aFrameIsTheClearedBackBufferPresented)
{
    const int mode = 3;   // 400 x 300, the playfield at (60, 0)
    BITMAP *oldScreen = screen;
    // A memory bitmap stands in for the display, so pixels can be read back through its line
    // pointers.
    screen = create_bitmap_ex (8, 400, 300);
    clear_to_color (screen, 5);
    BITMAP *oldBack = gBackBuffer;
    BITMAP *oldSidebar = gSidebar;
    gBackBuffer = create_bitmap_ex (8, 280, 300);
    gSidebar = create_bitmap_ex (8, 60, 300);
    // Back buffer 7 and screen 5 are both nonzero: a missed clear leaves 7s, a missed present
    // leaves 5s in the playfield.
    clear_to_color (gBackBuffer, 7);
    clear_to_color (gSidebar, 0);
    const int oldMode = gScreenMode;
    gScreenMode = mode;
    gScreenOffsetX = 60;
    gScreenOffsetY = 0;
    gShake = 0;

    drawHoldingFrame ();

    int backColoured = 0;
    for (int y = 0; y < gBackBuffer->h; y++)
        for (int x = 0; x < gBackBuffer->w; x++)
            backColoured += gBackBuffer->line[y][x] != 0;
    int playfieldColoured = 0;
    // The playfield spans the back buffer's 280 columns from offset 60, so x runs from 60 to 339.
    for (int y = 0; y < 300; y++)
        for (int x = 60; x < 340; x++)
            playfieldColoured += screen->line[y][x] != 0;
    EXPECT_EQ (backColoured, 0);
    EXPECT_EQ (playfieldColoured, 0);

    // The globals hold the only pointers to the test bitmaps, so these are destroyed before the
    // saved pointers return.
    destroy_bitmap (screen);
    destroy_bitmap (gBackBuffer);
    destroy_bitmap (gSidebar);
    screen = oldScreen;
    gBackBuffer = oldBack;
    gSidebar = oldSidebar;
    gScreenMode = oldMode;
}

}
