#include "services/ticks.h"

#include <allegro.h>

#include "common/timing.h"

// The library's timer counts 1193181 units a second.
constexpr long TIMER_UNITS_PER_SECOND = 1193181;

void addTimerTick ()
{
    gTimerTicks.fetch_add (1);
}
END_OF_FUNCTION (addTimerTick)

void resetTimerTicks ()
{
    gTimerTicks.store (0);
    gDrawPending = 0;
}
END_OF_FUNCTION (resetTimerTicks)

void consumeTimerTick ()
{
    gTimerTicks.fetch_sub (1);
}
END_OF_FUNCTION (consumeTimerTick)

static void installAllegroTimer (void (*callback) (), long units)
{
    LOCK_VARIABLE (gTimerTicks);
    LOCK_FUNCTION (addTimerTick);
    LOCK_FUNCTION (resetTimerTicks);
    LOCK_FUNCTION (consumeTimerTick);
    install_int_ex (callback, units);
}

void (*gInstallTimerHook) (void (*callback) (), long units) = installAllegroTimer;

void installLogicTimer (int fps)
{
    // A rate of 0 or less would divide by zero; such a rate never comes from
    // the game, so it is refused rather than guessed at.
    if (fps <= 0)
        return;
    gInstallTimerHook (addTimerTick, TIMER_UNITS_PER_SECOND / fps);
}
