/*
 * Drives a screen by timer ticks: each waiting tick runs one step, then a single frame is drawn,
 * so three ticks behind a slow frame give three steps and one picture.
 */
#include "frontend/screen_loop.h"

#include <allegro.h>

#include "common/run_state.h"
#include "common/screen.h"
#include "common/stage.h"
#include "common/timing.h"
#include "services/music.h"
#include "services/ticks.h"

namespace {

void restOneMillisecond ()
{
    rest (1);
}

void positionLibraryMouse (int x, int y)
{
    position_mouse (x, y);
}

}

void (*gFrontEndIdleHook) () = restOneMillisecond;
void (*gPositionMouseHook) (int x, int y) = positionLibraryMouse;

int runPendingSteps (ScreenStep step)
{
    // The timer raises the counter under our feet: it is read afresh each time.
    while (gTimerTicks > 0)
    {
        int result = step ();
        // A step that ends the screen leaves its tick unconsumed and gets no frame, so it must
        // present any last picture itself.
        if (result)
            return result;
        gFrameCounter++;
        consumeTimerTick ();
        pollMusic ();
        gDrawPending = 1;
    }
    return 0;
}

int runScreenLoop (ScreenStep step, ScreenFrame frame)
{
    for (;;)
    {
        int result = runPendingSteps (step);
        if (result)
            return result;
        if (gDrawPending)
        {
            frame ();
            gDrawPending = 0;
        }
        else
            gFrontEndIdleHook ();
    }
}

void placePointer (int x, int y)
{
    gPositionMouseHook (gScreenOffsetX + x, gScreenOffsetY + y);
}

int pointerHotSpotX (int mouseX)
{
    // Takes off the offset that placePointer adds, so hot spots are in the back buffer's
    // coordinates.
    return mouseX + POINTER_HOT_SPOT - gScreenOffsetX;
}

int pointerHotSpotY (int mouseY)
{
    return mouseY + POINTER_HOT_SPOT - gScreenOffsetY;
}
