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

// Volumes and pans: 0 to 255.
inline int clampToByte (int value)
{
    return clampToRange (value, 0, 255);
}
