/*
 * Defines the thing, circle and draw-list storage; gBossThing starts at -1 because 0 is a valid
 * slot.
 */
#include "common/things.h"

Thing gThings[MAX_THINGS];
uint8_t gThingBusy[MAX_THINGS];
int gThingHighWater;
int gThingsChanged;
int gBossThing = -1;

Circle gCircles[MAX_CIRCLES];

DrawListEntry gDrawList[MAX_THINGS];
int gDrawCount;
