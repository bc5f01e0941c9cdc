// The game's table number encoding, shared by the tools that write tables.
#pragma once

#include <string>

// Three characters the game reads back as the value: '0' + v / 100,
// '0' + (v % 100) / 10, '0' + v % 10, truncating (so -1 is "00/").
inline void putNumber (std::string &out, int value)
{
    out += (char) ('0' + value / 100);
    out += (char) ('0' + (value % 100) / 10);
    out += (char) ('0' + value % 10);
}

// A sign character and the three characters of the magnitude.
inline void putSignedNumber (std::string &out, int value)
{
    out += value < 0 ? '-' : '+';
    putNumber (out, value < 0 ? -value : value);
}
