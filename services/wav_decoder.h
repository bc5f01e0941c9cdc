// Decoding a RIFF/WAVE sample straight out of an open stream.
#pragma once

#include <cstdio>

struct SAMPLE;

// Decodes the 8- or 16-bit PCM WAVE that starts at the stream's position
// into a new sample (16-bit data stored unsigned). Returns no sample when
// the stream is absent or the sample cannot be decoded; the stream is
// neither closed nor moved back.
SAMPLE *loadWavFromStream (FILE *stream);
