#include "services/pending_services.h"

// Nothing to feed until the module player lands.
void pollMusic ()
{
}
