// The one conversion from floating point to a whole number that cannot
// overflow: truncation toward zero, clamped to the int range, NaN as 0.
#pragma once

#include <climits>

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
