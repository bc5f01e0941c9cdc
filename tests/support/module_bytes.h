// Reading and changing the little-endian fields of music modules in tests,
// to make damaged modules from the sample game's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/scratch_dir.h"

inline std::string sampleModule (const char *name)
{
    return readWholeFile (std::string (QIV_BUILD_DIR) + "/sample_data/mod/" + name);
}

inline unsigned word (const std::string &bytes, size_t at)
{
    return (unsigned char) bytes[at] | ((unsigned char) bytes[at + 1] << 8);
}

inline uint32_t longAt (const std::string &bytes, size_t at)
{
    return word (bytes, at) | ((uint32_t) word (bytes, at + 2) << 16);
}

inline void putWord (std::string &bytes, size_t at, unsigned value)
{
    bytes[at] = (char) (value & 0xFF);
    bytes[at + 1] = (char) ((value >> 8) & 0xFF);
}

inline void putLong (std::string &bytes, size_t at, uint32_t value)
{
    putWord (bytes, at, value & 0xFFFF);
    putWord (bytes, at + 2, value >> 16);
}

// Where the parts of an XM module start, found by walking its sizes.
struct XmLayout
{
    size_t lastPattern;
    size_t firstInstrument;
    size_t firstSampleHeader;
};

inline XmLayout layoutOfXm (const std::string &xm)
{
    XmLayout layout = {};
    size_t at = 60 + longAt (xm, 60);
    for (unsigned pattern = 0; pattern < word (xm, 70); pattern++)
    {
        layout.lastPattern = at;
        at += longAt (xm, at) + word (xm, at + 7);
    }
    layout.firstInstrument = at;
    layout.firstSampleHeader = at + longAt (xm, at);
    return layout;
}
