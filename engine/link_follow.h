// Linked things following their parents.
#pragma once

// The observer lets tests watch the placeholder; it goes when the real code
// lands, and the tests then check the real effect instead.

void updateThingLink (int slot);
extern void (*gUpdateThingLinkObserver) (int slot);
