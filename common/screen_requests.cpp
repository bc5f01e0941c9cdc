/*
 * Defines the pending hand-over, which starts as SCREEN_NONE, the zero value.
 */
#include "common/screen_requests.h"

ScreenRequest gScreenRequest;
