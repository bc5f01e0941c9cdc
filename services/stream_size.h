// How much of a C stream is left, for decoders that check declared lengths.
#pragma once

#include <cstdio>

// Where the stream ends, or -1 when it cannot tell (it is not seekable).
// A file's size comes from the system, so that its read buffer is kept.
long long streamEnd (FILE *stream);

// Bytes from the position to `end`, or -1 when unknown.
long long bytesLeft (FILE *stream, long long end);
