// Firing: shot records, timing and bullet spawning.
#pragma once

// The observer lets tests watch the placeholder; it goes when the real code
// lands, and the tests then check the real effect instead.

void fireShot (int shooter, int shotRecord);
extern void (*gFireShotObserver) (int shooter, int shotRecord);
