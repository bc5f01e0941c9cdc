#include "services/exit_guards.h"

#include <X11/Xlib.h>
#include <allegro.h>
#include <csignal>
#include <unistd.h>

#include "common/data_file.h"
#include "common/demo_states.h"
#include "common/run_state.h"
#include "common/settings.h"

namespace {

const int TERMINATION_SIGNALS[] = {SIGTERM, SIGINT, SIGQUIT, SIGHUP};

// Only async-signal-safe calls from here on: this is the signal-safe copy of
// removeTempDataFile and of shutdownAndExit's removal of "temp.dmo".
void removeTemporaryFiles ()
{
    unlink (TEMP_FILE_NAME);
    if (gDemoRecordState == DEMO_RECORDING_TEMP)
        unlink (TEMP_DEMO_NAME);
}

int onLostDisplay (Display *)
{
    removeTemporaryFiles ();
    static const char message[] = "Lost the connection to the display.\n";
    ssize_t written = write (2, message, sizeof message - 1);
    (void) written;
    _exit (1);
}

void onTerminationSignal (int number)
{
    removeTemporaryFiles ();
    signal (number, SIG_DFL);
    raise (number);
}

}

void installExitGuards ()
{
    // On a console the library's own handlers must stay: they put the text
    // mode back before the process ends.
    if (!system_driver || system_driver->id != SYSTEM_XWINDOWS)
        return;
    XSetIOErrorHandler (onLostDisplay);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset (&action.sa_mask);
    for (int number : TERMINATION_SIGNALS)
        sigaction (number, &action, nullptr);
}
