// The fixed-rate loop of the front-end screens, driven by ticks raised at its idle turn.
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>

#include "common/controls.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/timing.h"
#include "frontend/screen_loop.h"
#include "services/startup.h"

namespace {

std::string gTrace;
int gStepsToLeave;
const int *gTicksPerIdle;
int gIdleCount;

int recordStep ()
{
    gTrace += 's';
    return --gStepsToLeave == 0 ? 7 : 0;
}

void recordFrame ()
{
    gTrace += 'f';
}

void raiseScriptedTicks ()
{
    gTrace += 'i';
    gTimerTicks = gTimerTicks + gTicksPerIdle[gIdleCount++];
}

struct LoopHooks
{
    LoopHooks ()
    {
        mOld = gFrontEndIdleHook;
        gFrontEndIdleHook = raiseScriptedTicks;
        gTrace.clear ();
        gIdleCount = 0;
        gTimerTicks = 0;
        gDrawPending = 0;
        gFrameCounter = 0;
    }
    ~LoopHooks ()
    {
        gFrontEndIdleHook = mOld;
        gTimerTicks = 0;
        gDrawPending = 0;
    }
    void (*mOld) ();
};

TEST (ScreenLoop, pendingTicksRunThatManyStepsThenOneFrameAndNoneRunNothing)
{
    struct Case
    {
        int ticks;
        const char *trace;
        int drawPending;
    };
    const Case cases[] = {{0, "", 0}, {1, "s", 1}, {3, "sss", 1}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.ticks);
        LoopHooks hooks;
        gStepsToLeave = 100;
        gTimerTicks = c.ticks;
        EXPECT_EQ (runPendingSteps (recordStep), 0);
        EXPECT_EQ (gTrace, c.trace);
        EXPECT_EQ (gTimerTicks.load (), 0);
        EXPECT_EQ (gDrawPending, c.drawPending);
        EXPECT_EQ (gFrameCounter, (uint32_t) c.ticks);
    }
}

TEST (ScreenLoop, framesComeOnlyWhenStepsHaveCaughtUpAndALeavingStepKeepsItsTick)
{
    LoopHooks hooks;
    const int ticks[] = {3, 0, 1, 0};
    gTicksPerIdle = ticks;
    gStepsToLeave = 4;
    EXPECT_EQ (runScreenLoop (recordStep, recordFrame), 7);
    // Three steps, their one frame, an idle turn with nothing, then the step that leaves.
    EXPECT_EQ (gTrace, "isssfiis");
    EXPECT_EQ (gTimerTicks.load (), 1);
    EXPECT_EQ (gFrameCounter, 3u);
}

// The front-end poll reads the keyboard for the mouse and for no device at
// all: else fire, once held by ENTER, would never clear and the confirm
// waits would never end.
TEST (ScreenLoop, frontEndPollReadsTheKeyboardForTheMouseAndForNoDevice)
{
    for (int control = 0; control < CONTROL_COUNT; control++)
        gKeyBindings[control] = DEFAULT_KEY_BINDINGS[control];
    const int types[] = {CONTROL_TYPE_NONE, CONTROL_TYPE_KEYBOARD, CONTROL_TYPE_JOYSTICK, CONTROL_TYPE_MOUSE};
    for (int type : types)
    {
        SCOPED_TRACE (type);
        gControlType = type;
        key[KEY_ENTER] = 1;
        key[KEY_UP] = 1;
        serviceFrontEndFrame ();
        EXPECT_NE (gInputFire, 0);
        EXPECT_NE (gInputUp, 0);
        key[KEY_ENTER] = 0;
        key[KEY_UP] = 0;
        serviceFrontEndFrame ();
        EXPECT_EQ (gInputFire, 0);
        EXPECT_EQ (gInputUp, 0);
        EXPECT_EQ (gControlType, type);
    }
    gControlType = CONTROL_TYPE_KEYBOARD;
}

}
