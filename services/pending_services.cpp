#include "services/pending_services.h"

// Input polling lands with the controls.
void pollInput ()
{
}

// Screenshots land with the screen modes.
void takeScreenshot ()
{
}

// The PNG decoder lands with the pictures; until then no picture decodes.
BITMAP *loadPngFromStream (FILE *, RGB *)
{
    return nullptr;
}
