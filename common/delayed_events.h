// The queue of delayed events: explosions, repeated spawn waves and script
// rows that fire when their delay runs out.
#pragma once

#include <cstdint>

constexpr int MAX_DELAYED_EVENTS = 512;
constexpr int EVENT_FREE = -1;              // the delay of a free entry
constexpr int EVENT_EXPLOSION_ROW = 900;    // rows from here on: explosion record row - 900
constexpr int EVENT_NO_OWNER = -1;          // a free-standing explosion at (x, y, z)
constexpr int EVENT_REPEATED_WAVE = 555;    // the owner of one copy of a repeated wave

struct DelayedEvent
{
    int32_t delay;   // steps left; EVENT_FREE for a free entry
    int32_t row;
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t owner;
};

extern DelayedEvent gDelayedEvents[MAX_DELAYED_EVENTS];
