#include "frontend/demo_dialogs.h"

const char *enterDemoFileName (const char *)
{
    // To come: the dialog; for now nothing is chosen.
    return "";
}

const char *enterDemoFileNameToLoad ()
{
    // To come: the dialog; for now nothing is chosen.
    return "";
}
