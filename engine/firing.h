// Firing: shot records, timing and bullet spawning.
#pragma once

void fireShot (int shooter, int shotRecord);
extern void (*gFireShotObserver) (int shooter, int shotRecord);
