// The extras screen and the demo dialogs.
#pragma once

#include "common/screen_requests.h"

ScreenRequest runExtrasMenu ();
