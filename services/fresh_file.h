// Creating a file afresh, never through a symbolic link.
#pragma once

#include <cstdio>

// Creates `path` for binary writing with mode 0644 (less the umask). Fails,
// returning nullptr, when anything of that name exists already: a file, a
// folder or a symbolic link, which is therefore never written through.
FILE *createFreshFile (const char *path);
