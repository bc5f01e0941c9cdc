#include "services/pending_services.h"
