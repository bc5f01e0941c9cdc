#include "engine/nesting_bound.h"

int gEngineNesting;

int enterEngineNesting ()
{
    if (gEngineNesting >= MAX_ENGINE_NESTING)
        return 0;
    gEngineNesting++;
    return 1;
}

void leaveEngineNesting ()
{
    if (gEngineNesting > 0)
        gEngineNesting--;
}
