// The one fatal-error path: numbered messages, then the single exit.
#pragma once

#include <cstddef>

// Fill `out` with the full message "Ack!  Error %i: %s\n\n" for an error code
// (codes above 40 and codes without a text read "Unknown Error").
void formatErrorMessage (int code, int value, const char *libraryError, char *out, size_t size);
// The same for a file error kind; the printed number is 200 + kind.
void formatFileErrorMessage (int kind, const char *name, char *out, size_t size);

// Copies a name or text taken from a file into `out` for a message, each byte
// below 32, 127 and above shown as "\xHH" (upper-case hex) so that it cannot
// drive the terminal. A copy too long for `out` is cut before a whole escape.
void escapeForMessage (const char *text, char *out, size_t size);

[[noreturn]] void exitWithError (int code, int value);
[[noreturn]] void exitWithFileError (int kind, const char *name);
