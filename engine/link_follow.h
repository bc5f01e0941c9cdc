// Linked things following their parents.
#pragma once

void updateThingLink (int slot);
extern void (*gUpdateThingLinkObserver) (int slot);
