// Ending cleanly when the display goes away or the program is told to stop.
#pragma once

// Under X, Allegro's own shutdown can deadlock when it runs from Xlib's
// lost-connection exit or from a termination signal (both threads wait on
// the library's lock for good). These guards remove the temporary files and
// end the process at once instead. Call after the library is up.
void installExitGuards ();
