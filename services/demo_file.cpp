/*
 * Owns the demo stream pointer, cleared on close so repeated calls do nothing.
 */
#include "services/demo_file.h"

FILE *gDemoFile;

void closeDemoFile ()
{
    if (!gDemoFile)
        return;
    fclose (gDemoFile);
    gDemoFile = nullptr;
}
