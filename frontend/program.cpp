#include "frontend/program.h"

#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/settings.h"
#include "common/startup_state.h"
#include "frontend/front_end.h"
#include "services/archive.h"
#include "services/exit_guards.h"
#include "services/input.h"
#include "services/screen_modes.h"
#include "services/settings_files.h"
#include "services/shutdown.h"
#include "services/sound.h"
#include "services/startup.h"

void runProgram (int argc, char **argv)
{
    if (install_allegro (SYSTEM_AUTODETECT, &errno, atexit) != 0)
    {
        // Nothing else can work without the library; its error text is often
        // empty when there is no display, so the line says what failed.
        fprintf (stderr, "Unable to start Allegro (no display?)%s%s\n", allegro_error[0] ? ": " : "", allegro_error);
        shutdownAndExit (1);
    }
    installExitGuards ();
    install_timer ();
    install_keyboard ();
    install_mouse ();

    gSoundDisabled = 0;
    gMusicDisabled = 0;
    gNoJoystick = 0;
    snprintf (gDataFileBase, sizeof gDataFileBase, "%s", "qivdrosk");

    CommandLine line;
    parseCommandLine (argc, argv, &line);
    applyCommandLineSwitches (&line);
    initJoystick (JOY_TYPE_AUTODETECT);

    setDefaultOptions ();
    // The defaults keep the keyboard; without a readable options file the
    // screen mode is chosen by the machine, not the stored default.
    if (loadOptions () == SETTINGS_FILE_MISSING)
        gScreenMode = -1;
    applyCommandLineScreenMode (&line);
    setDefaultExtras ();
    loadExtras ();
    startSound ();
    gScreenMode = setGraphicsMode (MODE_POLICY_FALL_BACK, gScreenMode);

    char mainPath[sizeof gDataFileBase + 8];
    snprintf (mainPath, sizeof mainPath, "%s.dat", gDataFileBase);
    openMainDataFile (mainPath);
    openPatchDataFile ("patch.dat");
    loadEverything ();
    startFrontEnd ();
}
