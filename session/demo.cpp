#include "session/demo.h"

#include "services/demo_file.h"

void openDemoRecording (const char *)
{
    // To come: the recording's file and header.
}

void openDemoPlayback (const char *)
{
    // To come: the header's settings in place of the live ones.
}

void readDemoFrame ()
{
    // To come: the next recorded step into the control flags.
}

void stopDemo ()
{
    // To come: the saved settings put back after a playback.
    closeDemoFile ();
}
