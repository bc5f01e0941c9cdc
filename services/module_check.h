// The game's own reader of XM and IT module headers: it checks that what a
// module declares fits its object before the module player ever sees it.
#pragma once

#include <cstddef>

enum ModuleFormat { MODULE_XM, MODULE_IT };

// DUMB divides by zero at a tempo of 256 or 512 as it does at 0.
constexpr int MODULE_MAX_TEMPO = 255;

// FastTracker 2 XM, version 1.04 (the only layout checked).
constexpr int XM_VERSION = 0x0104;
constexpr int XM_MAX_CHANNELS = 32;
constexpr int XM_MAX_PATTERNS = 256;
constexpr int XM_MAX_INSTRUMENTS = 128;
constexpr int XM_MAX_ROWS = 256;
constexpr int XM_MAX_SAMPLES_PER_INSTRUMENT = 16;
constexpr int XM_MAX_SONG_LENGTH = 256;   // the order table's size
constexpr int XM_MAX_ENVELOPE_POINTS = 12;
constexpr int XM_MAX_ENVELOPE_VALUE = 64;
constexpr int XM_MAX_VIBRATO_TYPE = 3;    // sine, square, ramp down, ramp up

// Impulse Tracker IT, the limits of the tracker that defined the format.
constexpr int IT_MAX_ORDERS = 256;
constexpr int IT_MAX_INSTRUMENTS = 99;
constexpr int IT_MAX_SAMPLES = 99;
constexpr int IT_MAX_PATTERNS = 200;
constexpr int IT_MAX_ROWS = 200;
constexpr int IT_MAX_ENVELOPE_NODES = 25;
// Samples a second at C-5: 0 divides by zero in the player, far more stalls it.
constexpr unsigned IT_MIN_C5_SPEED = 1;
constexpr unsigned IT_MAX_C5_SPEED = 9999999;

// Null when the module's header is sound for its object of `size` bytes:
// counts and values within the limits above, every declared length and
// offset inside the object, initial speed above 0. Else a short reason.
const char *findModuleFault (const unsigned char *bytes, size_t size, ModuleFormat format);
