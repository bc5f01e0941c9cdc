/*
 * Checks the timer tick counter and the installation of the logic timer without starting a real
 * timer. The fixture swaps gInstallTimerHook for a recorder, so installLogicTimer leaves its
 * callback and interval in globals that the tests read back, and TearDown restores the hook and
 * resets the counter. The remaining tests work on the shared counter directly, once from two
 * threads at the same time.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/timing.h"
#include "services/ticks.h"

namespace {

void (*gSeenCallback) ();
long gSeenUnits;
int gHookCalls;

void recordTimerInstall (void (*callback) (), long units)
{
    gSeenCallback = callback;
    gSeenUnits = units;
    gHookCalls++;
}

class TickSourceTest : public ::testing::Test
{
protected:
    void SetUp () override
    {
        mSaved = gInstallTimerHook;
        gInstallTimerHook = recordTimerInstall;
        gSeenCallback = nullptr;
        gSeenUnits = 0;
        gHookCalls = 0;
    }
    void TearDown () override
    {
        gInstallTimerHook = mSaved;
        resetTimerTicks ();
    }

private:
    void (*mSaved) (void (*) (), long);
};

TEST_F (TickSourceTest, logicTimerInstallsAddTimerTickAtWholeTimerUnitsPerStep)
{
    struct Case
    {
        int fps;
        long units;
    };
    // The interval is 1193181 divided by the rate with the fraction dropped: 1193181 / 50 is
    // 23863.62 and gives 23863, not 23864.
    const Case cases[] = {{60, 19886}, {50, 23863}, {30, 39772}, {1, 1193181}};
    for (const Case &c : cases)
    {
        gHookCalls = 0;
        installLogicTimer (c.fps);
        EXPECT_EQ (gHookCalls, 1) << c.fps;
        EXPECT_EQ (gSeenUnits, c.units) << c.fps;
        EXPECT_EQ (gSeenCallback, &addTimerTick) << c.fps;
    }
}

TEST_F (TickSourceTest, rateOfZeroOrLessInstallsNothingInsteadOfDividingByZero)
{
    installLogicTimer (0);
    installLogicTimer (-60);
    EXPECT_EQ (gHookCalls, 0);
}

TEST_F (TickSourceTest, installedCallbackRaisesTheCounterByOne)
{
    resetTimerTicks ();
    installLogicTimer (60);
    ASSERT_NE (gSeenCallback, nullptr);
    gSeenCallback ();
    gSeenCallback ();
    EXPECT_EQ (gTimerTicks.load (), 2);
}

TEST (TimerTicks, resetClearsPendingTicksAndTheDrawFlag)
{
    addTimerTick ();
    addTimerTick ();
    gDrawPending = 1;
    resetTimerTicks ();
    EXPECT_EQ (gTimerTicks.load (), 0);
    EXPECT_EQ (gDrawPending, 0);
    // The counter does not stop at zero: taking a tick when none is pending leaves -1.
    consumeTimerTick ();
    EXPECT_EQ (gTimerTicks.load (), -1);
    resetTimerTicks ();
}

// The timer raises the counter on its own thread while the main loop lowers
// it: every increment and decrement must count.
TEST (TimerTicks, ticksRaisedOnAnotherThreadWhileTheMainThreadTakesThemAreNeverLost)
{
    resetTimerTicks ();
    constexpr int RAISED = 2000000;
    constexpr int TAKEN = 1500000;
    std::thread timer ([] {
        for (int i = 0; i < RAISED; i++)
            addTimerTick ();
    });
    for (int i = 0; i < TAKEN; i++)
        consumeTimerTick ();
    // The total is final only after the join; 2000000 raised less 1500000 taken leaves 500000.
    timer.join ();
    EXPECT_EQ (gTimerTicks.load (), RAISED - TAKEN);
    resetTimerTicks ();
}

}
