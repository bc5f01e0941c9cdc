// Creating a file afresh, never through a symbolic link.
#pragma once

#include <cstdio>
#include <sys/types.h>

// The permission bits a file keeps when another takes its place.
constexpr mode_t PERMISSION_BITS = 0777;

// Creates `path` for binary writing with mode 0644 (less the umask). Fails,
// returning nullptr, when anything of that name exists already: a file, a
// folder or a symbolic link, which is therefore never written through.
FILE *createFreshFile (const char *path);

// The same, for a file that is to take another's place: it gets that file's
// permission bits `mode` as they are, whatever the umask.
FILE *createFreshFileWithMode (const char *path, mode_t mode);
