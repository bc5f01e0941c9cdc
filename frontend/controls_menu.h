// The controls screen: key and joystick bindings.
#pragma once

#include "common/screen_requests.h"

ScreenRequest runControlsMenu ();
