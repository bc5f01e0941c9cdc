// Services whose full behaviour arrives with later work; until then these
// entry points exist so the start-up order and the per-step service run.
#pragma once

#include <cstdio>

#include "services/input.h"
#include "services/music.h"
#include "services/png_decoder.h"
#include "services/screen_modes.h"

struct BITMAP;
struct RGB;
