#include "frontend/holding_loop.h"

#include <allegro.h>

#include "common/pictures.h"
#include "common/timing.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/shutdown.h"
#include "services/startup.h"
#include "services/ticks.h"

// Stands in for the front end's screens: ESC quits.
void startFrontEnd ()
{
    runHoldingLoop ();
    shutdownAndExit (0);
}

void runHoldingLoop ()
{
    resetTimerTicks ();
    for (;;)
    {
        if (runPendingHoldingSteps ())
            return;
        if (gDrawPending)
        {
            drawHoldingFrame ();
            gDrawPending = 0;
        }
        else
            rest (1);
    }
}

int runPendingHoldingSteps ()
{
    // The timer raises the counter under our feet: it is read afresh each time.
    while (gTimerTicks > 0)
    {
        serviceFrontEndFrame ();
        if (key[KEY_ESC])
            return 1;
        consumeTimerTick ();
        pollMusic ();
        gDrawPending = 1;
    }
    return 0;
}

void drawHoldingFrame ()
{
    if (gBackBuffer)
        clear_to_color (gBackBuffer, 0);
    presentFrame ();
}
