// The kinds of fatal file error: exitWithFileError prints 200 + kind.
#pragma once

enum FileErrorKind
{
    FILE_ERROR_NOT_FOUND = 0,         // "Couldn't find file": not in the archives, or the side panel is unreadable
    FILE_ERROR_NOT_DECODED = 1,       // "Error reading file": a listed picture or sample does not decode
    FILE_ERROR_NOT_OPENED = 2,        // "Unable to open datafile": the main archive is missing
    FILE_ERROR_NAME_TOO_LONG = 3,     // "File name ... is too long": an archive header name over 31 characters
    FILE_ERROR_OUT_OF_BOUNDS = 4,     // "out-of-bounds datObj": a directory past its capacity or an offset past the end
    // Kind 5 has no text and prints "Unknown Error".
    FILE_ERROR_COLOUR_FORMAT = 6,     // "Invalid color format": kept in the table, raised by nothing
    FILE_ERROR_LAST_KIND = FILE_ERROR_COLOUR_FORMAT
};
