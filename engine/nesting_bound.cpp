/*
 * Counts live nesting levels; only an enter that returned 1 may be matched by a leave.
 */
#include "engine/nesting_bound.h"

int gEngineNesting;
unsigned gEngineRuns;

int enterEngineNesting ()
{
    if (gEngineNesting >= MAX_ENGINE_NESTING)
        return 0;
    if (gEngineNesting == 0)
        gEngineRuns++;
    gEngineNesting++;
    return 1;
}

void leaveEngineNesting ()
{
    if (gEngineNesting > 0)
        gEngineNesting--;
}
