#include "services/pending_services.h"

// Input polling lands with the controls.
void pollInput ()
{
}
