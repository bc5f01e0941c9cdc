// The options screen.
#pragma once

#include "common/screen_requests.h"

ScreenRequest runOptionsMenu ();
