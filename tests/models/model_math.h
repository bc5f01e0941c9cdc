// The arithmetic the models share: a point turned by a 1/256-turn angle and
// a float cut to a whole number. Written from the rules, like the models.
#pragma once

#include <cmath>
#include <cstdint>

inline float gTurnedX, gTurnedY;

// The stored radian factor is a double, widened; one combined sine and
// cosine in extended precision; each result rounded to float as stored.
inline void turnPoint (float x, float y, float angle)
{
    long double radians = (long double) angle * (long double) 0.02454368985415403;
    long double s, c;
    sincosl (radians, &s, &c);
    gTurnedX = (float) ((long double) x * c - (long double) y * s);
    gTurnedY = (float) ((long double) x * s + (long double) y * c);
}

// A float cut towards zero to a whole number, saturating; NaN gives 0.
inline int64_t truncated (float v)
{
    if (std::isnan (v))
        return 0;
    double t = std::trunc ((double) v);
    if (t > 2147483647.0)
        return 2147483647;
    if (t < -2147483648.0)
        return -2147483648LL;
    return (int64_t) t;
}
