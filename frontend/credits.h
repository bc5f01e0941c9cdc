// The ending and the credits.
#pragma once

#include "common/screen_requests.h"

ScreenRequest runCredits ();
