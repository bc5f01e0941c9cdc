/*
 * Finds where a stream ends, so that decoders can repeatedly measure what is left from the
 * position alone.
 */
#include "services/stream_size.h"

#include <sys/stat.h>
#include <sys/types.h>

long long streamEnd (FILE *stream)
{
    struct stat status;
    int descriptor = fileno (stream);
    if (descriptor >= 0 && fstat (descriptor, &status) == 0 && S_ISREG (status.st_mode))
        return (long long) status.st_size;
    // Anything but a regular file is measured by seeking to its end and back to the caller's
    // position.
    off_t here = ftello (stream);
    if (here < 0 || fseeko (stream, 0, SEEK_END) != 0)
        return -1;
    off_t end = ftello (stream);
    if (fseeko (stream, here, SEEK_SET) != 0)
        return -1;
    return (long long) end;
}

long long bytesLeft (FILE *stream, long long end)
{
    off_t here = ftello (stream);
    if (end < 0 || here < 0)
        return -1;
    // A position past the end leaves nothing: here 120 with end 100 gives 0, not -20.
    return here < end ? end - (long long) here : 0;
}
