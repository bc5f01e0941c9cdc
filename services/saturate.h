// The saturating conversions and clamps: a value outside the target range
// becomes its nearest end instead of overflowing or wrapping.
#pragma once

#include <climits>
#include <cstdint>

// Floating point to a whole number: truncation toward zero, clamped to the
// int range, NaN as 0.
inline int saturateToInt (double v)
{
    if (!(v == v))
        return 0;
    if (v >= (double) INT_MAX)
        return INT_MAX;
    if (v <= (double) INT_MIN)
        return INT_MIN;
    return (int) v;
}

inline int clampToRange (int value, int low, int high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// A wide sum back to an int.
inline int clampToInt (int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int) value;
}

// A sine or cosine rounded just past 1 back to -1 to 1.
inline float clampToUnit (float v)
{
    return v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v;
}

// Volumes and pans: 0 to 255.
inline int clampToByte (int value)
{
    return clampToRange (value, 0, 255);
}

// Counters and timers that never stop wrap around instead of overflowing.
inline int32_t wrapAdd (int32_t value, int64_t step)
{
    return (int32_t) ((uint32_t) value + (uint32_t) step);
}
