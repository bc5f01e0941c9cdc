/*
 * Reads a number as a small state machine: startAtol resets the reader, feedAtol moves it from
 * blanks to digits to done, and atolValue applies the sign.
 */
#include "services/atol_reader.h"

#include <climits>

namespace {

enum Phase
{
    LEADING,   // blanks are skipped
    DIGITS,    // after the sign or the first digit
    DONE       // a character that is no digit ended the number
};

int isAtolBlank (int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}

void startAtol (AtolReader *reader)
{
    reader->phase = LEADING;
    reader->negative = 0;
    reader->magnitude = 0;
}

void feedAtol (AtolReader *reader, int c)
{
    if (reader->phase == LEADING)
    {
        if (isAtolBlank (c))
            return;
        // A sign also ends the leading phase, so in "+-5" the minus stops the number at 0.
        reader->phase = DIGITS;
        if (c == '-' || c == '+')
        {
            reader->negative = c == '-';
            return;
        }
    }
    if (reader->phase != DIGITS)
        return;
    if (c < '0' || c > '9')
    {
        reader->phase = DONE;
        return;
    }
    int digit = c - '0';
    // Tested before multiplying, as signed overflow is undefined; once at LONG_MAX, further digits
    // keep it there.
    if (reader->magnitude > (LONG_MAX - digit) / 10)
        reader->magnitude = LONG_MAX;
    else
        reader->magnitude = reader->magnitude * 10 + digit;
}

long atolValue (const AtolReader *reader)
{
    return reader->negative ? -reader->magnitude : reader->magnitude;
}
