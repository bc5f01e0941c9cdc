#include "services/fresh_file.h"

#include <fcntl.h>
#include <unistd.h>

FILE *createFreshFile (const char *path)
{
    int descriptor = open (path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return nullptr;
    FILE *stream = fdopen (descriptor, "wb");
    if (!stream)
        close (descriptor);
    return stream;
}
