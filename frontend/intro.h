// The animated intro before the main menu.
#pragma once

#include "common/screen_requests.h"

ScreenRequest runIntro ();
