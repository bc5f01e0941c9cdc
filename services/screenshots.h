// Screenshots "qiv%i.png" on F12.
#pragma once

extern int gScreenshotNumber;   // the next screenshot number to try

// Writes "qiv%i.png" while F12 is held, then waits for its release.
void takeScreenshot ();
