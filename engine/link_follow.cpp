#include "engine/link_follow.h"

void (*gUpdateThingLinkObserver) (int);

void updateThingLink (int slot)
{
    // To come: moves a linked thing after its parent or along its chain, one tick.
    if (gUpdateThingLinkObserver)
        gUpdateThingLinkObserver (slot);
}
