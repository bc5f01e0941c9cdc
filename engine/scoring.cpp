#include "engine/scoring.h"

void (*gApplyCancelModeKillObserver) (int);

void applyCancelModeKill (int slot)
{
    // To come: Cancel mode's part of a kill.
    if (gApplyCancelModeKillObserver)
        gApplyCancelModeKillObserver (slot);
}
