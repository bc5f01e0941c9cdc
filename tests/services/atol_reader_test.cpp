/*
 * Feeds texts to the reader one byte at a time and compares the results with the C library's atol,
 * then checks out-of-range numbers, for which atol's behaviour is undefined.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "services/atol_reader.h"

namespace {

long readByCharacters (const std::string &text)
{
    AtolReader reader;
    startAtol (&reader);
    // The cast below keeps bytes such as 0xFF positive where char is signed.
    for (char c : text)
        feedAtol (&reader, (unsigned char) c);
    return atolValue (&reader);
}

TEST (AtolReader, readsEveryTextInRangeAsTheCLibrarysAtol)
{
    const char *const texts[] = {
        "0", "7", "-17", "+42", "  \t\n\v\f\r25", "-0", "+-3", "--4", "- 7", "+ 7", "12abc", "7 8", "",
        "   ", "-", "+", "x12", "0009", "-000000000000000000000000013", "123]456", "9223372036854775807",
        "-9223372036854775807", "\xff" "5", "5\xff" "6",
    };
    for (const char *text : texts)
        EXPECT_EQ (readByCharacters (text), atol (text)) << '"' << text << '"';
}

TEST (AtolReader, numbersPastTheLongRangeSaturate)
{
    EXPECT_EQ (readByCharacters ("9223372036854775808"), LONG_MAX);
    EXPECT_EQ (readByCharacters (std::string (5000, '9') + "1"), LONG_MAX);
    // The lower limit is -LONG_MAX, one above LONG_MIN.
    EXPECT_EQ (readByCharacters ("-" + std::string (5000, '9')), -LONG_MAX);
}

}
