// Numbers read the way the C library's atol reads a text, one character at a
// time as a stream gives them: leading blanks, one sign, then digits up to the
// first other character; nothing after that counts. The magnitude saturates
// instead of overflowing, so any number of digits is safe.
#pragma once

struct AtolReader
{
    int phase;
    int negative;
    long magnitude;   // at most LONG_MAX
};

void startAtol (AtolReader *reader);
void feedAtol (AtolReader *reader, int c);
// The signed value read so far (0 when no digit came).
long atolValue (const AtolReader *reader);
