#include "services/fresh_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t NEW_FILE_MODE = 0644;
constexpr mode_t PRIVATE_MODE = 0600;

FILE *openFresh (const char *path, mode_t mode)
{
    int descriptor = open (path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor < 0)
        return nullptr;
    FILE *stream = fdopen (descriptor, "wb");
    if (!stream)
        close (descriptor);
    return stream;
}

}

FILE *createFreshFile (const char *path)
{
    return openFresh (path, NEW_FILE_MODE);
}

FILE *createFreshFileWithMode (const char *path, mode_t mode)
{
    // Private until it has its mode: a player's private file is never
    // readable by others on its way, and stays private if the change fails.
    FILE *stream = openFresh (path, PRIVATE_MODE);
    if (stream)
        fchmod (fileno (stream), mode & PERMISSION_BITS);
    return stream;
}
