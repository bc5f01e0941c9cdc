#include "engine/moves.h"

void (*gStartMoveObserver) (int, int);

void startMove (int slot, int moveRecord)
{
    // To come: starts move record `moveRecord` on the thing: velocity, timer, group command.
    if (gStartMoveObserver)
        gStartMoveObserver (slot, moveRecord);
}
