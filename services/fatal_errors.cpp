/*
 * Turns an error code or a file error kind into one message, prints it to standard error and hands
 * over to shutdownAndExit. The two exit functions remove the temporary data file, let the matching
 * formatter fill a stack buffer and pass it to showAndExit, which does not return. The formatters
 * only write into the caller's buffer, so they can be used without ending the program. The wording
 * comes from two tables indexed by number, and a gap in either reads as the unknown text.
 */
#include "services/fatal_errors.h"

#include <allegro.h>
#include <cstdio>

#include "common/data_file.h"
#include "common/file_errors.h"
#include "common/settings.h"
#include "services/shutdown.h"

namespace {

// Tells formatErrorMessage which argument an entry's format string takes. The two must agree: a
// text with %s marked FILL_VALUE would make snprintf read an int as a pointer.
enum Fill
{
    FILL_NONE,
    FILL_VALUE,          // the text has one %i
    FILL_LIBRARY_ERROR   // the text has one %s: the library's last error
};

struct ErrorText
{
    const char *text;
    Fill fill;
};

// Sizes the table below and bounds the lookup in formatErrorMessage, so a code past 40 needs this
// raised too. Entries left out at the end become null and read as unknown.
constexpr int LAST_NUMBERED_ERROR = 40;

// Indexed by code; codes without a text read "Unknown Error".
const ErrorText ERROR_TEXTS[LAST_NUMBERED_ERROR + 1] = {
    {nullptr, FILL_NONE},
    {"Can't run more than one instance of the game at once.", FILL_NONE},
    {"Sudden end of Highscore file!", FILL_NONE},
    {"Data file Corrupted!", FILL_NONE},
    {nullptr, FILL_NONE},
    {"tile png file %i is missing in level.til", FILL_VALUE},
    {"sprite png file %i is missing or invalid in sprite.dat", FILL_VALUE},
    {"Unable to init sound : %s. Try -nosound", FILL_LIBRARY_ERROR},
    {"Unable to init graphics mode : %s", FILL_LIBRARY_ERROR},
    {nullptr, FILL_NONE},
    {nullptr, FILL_NONE},
    {nullptr, FILL_NONE},
    {nullptr, FILL_NONE},
    {"%i", FILL_VALUE},
    {"Unable to create demo file", FILL_NONE},
    {nullptr, FILL_NONE},
    {nullptr, FILL_NONE},
    {"Unable to allocate space for map/script data, requested amount was %i bytes", FILL_VALUE},
    {"Unable to init mod music, try -nomusic", FILL_NONE},
    {"wav file %i is missing or invalid in sound.dat", FILL_VALUE},
    {"Unable to save options", FILL_NONE},
    {"Unable to find data directory", FILL_NONE},
    {"sprite png file %i is missing or invalid in level.spr", FILL_VALUE},
    {"Duplicate sprite ID %i", FILL_VALUE},
    {"Couldn't write temp data file", FILL_NONE},
    {"Unable to create highscore file", FILL_NONE},
    {"Invalid level %i", FILL_VALUE},
    {"Sprite limit reached (max 512)", FILL_NONE},
    {"Thing %i doesn't have a matching entry in tact.def/tdef.def", FILL_VALUE},
    {"Not enough things for chained thing", FILL_NONE},
    {"Invalid script number on line %i", FILL_VALUE},
    {"Attempted to create a chain/snake link without a head link", FILL_NONE},
    {nullptr, FILL_NONE},
    {"Unable to access demo file", FILL_NONE},
    {"Demo file version is incompatible; unable to play", FILL_NONE},
    {nullptr, FILL_NONE},
    {nullptr, FILL_NONE},
    {nullptr, FILL_NONE},
    {nullptr, FILL_NONE},
    {nullptr, FILL_NONE},
    {"Invalid demo input value %i", FILL_VALUE},
};

// Indexed by kind, each with one %s for the file name.
const char *const FILE_ERROR_TEXTS[FILE_ERROR_LAST_KIND + 1] = {
    "Couldn't find file %s",
    "Error reading file %s",
    "Unable to open datafile %s",
    "File name '%s' is too long (max 32 chars)",
    "Attempted to use out-of-bounds datObj in %s",
    nullptr,
    "Invalid color format in file %s",
};

const char *const UNKNOWN_ERROR_TEXT = "Unknown Error";

// Room for the longest text with a generous name; longer names are cut, and
// the message still ends with its two line ends.
constexpr int ERROR_TEXT_SIZE = 320;
// Holds an uncut text with all that surrounds it: 12 characters of prefix, up to 11 for the
// number, 2 for the colon and space, 319 of text and 2 line ends make 346.
constexpr int ERROR_MESSAGE_SIZE = 400;

void formatFilled (long long number, const char *text, char *out, size_t size)
{
    snprintf (out, size, "Ack!  Error %lld: %s\n\n", number, text);
}

// The message is shown after the temporary file is gone and the screen is back
// in text mode; standard error stays readable after the program has ended.
[[noreturn]] void showAndExit (const char *message)
{
    // Allegro sets system_driver when it is initialised, so a failure before that prints without a
    // graphics call.
    if (system_driver)
        set_gfx_mode (GFX_TEXT, 0, 0, 0, 0);
    // Not printf: a file name in the message may hold a percent sign, which must not be read as a
    // format.
    fputs (message, stderr);
    fflush (stderr);
    shutdownAndExit (1);
}

}

// Code 5 with value 12 gives "Ack!  Error 5: tile png file 12 is missing in level.til". The value
// is ignored unless the entry asks for it.
void formatErrorMessage (int code, int value, const char *libraryError, char *out, size_t size)
{
    // The range tests must come first, since the last test already indexes the table with the
    // code.
    if (code < 0 || code > LAST_NUMBERED_ERROR || !ERROR_TEXTS[code].text)
    {
        formatFilled (code, UNKNOWN_ERROR_TEXT, out, size);
        return;
    }
    const ErrorText &entry = ERROR_TEXTS[code];
    char text[ERROR_TEXT_SIZE];
    switch (entry.fill)
    {
    case FILL_VALUE:
        snprintf (text, sizeof text, entry.text, value);
        break;
    case FILL_LIBRARY_ERROR:
        // Passing null for %s is undefined, so a missing library error becomes an empty string.
        snprintf (text, sizeof text, entry.text, libraryError ? libraryError : "");
        break;
    case FILL_NONE:
        snprintf (text, sizeof text, "%s", entry.text);
        break;
    }
    formatFilled (code, text, out, size);
}

// Kind 1 with the name a.dat gives "Ack!  Error 201: Error reading file a.dat"; kind 5 has no text
// and gives 205 with the unknown text.
void formatFileErrorMessage (int kind, const char *name, char *out, size_t size)
{
    // Printed as 200 + kind, worked out wide so that no kind overflows.
    long long number = 200LL + kind;
    if (kind < 0 || kind > FILE_ERROR_LAST_KIND || !FILE_ERROR_TEXTS[kind])
    {
        formatFilled (number, UNKNOWN_ERROR_TEXT, out, size);
        return;
    }
    char shownName[ERROR_TEXT_SIZE];
    escapeForMessage (name ? name : "", shownName, sizeof shownName);
    char text[ERROR_TEXT_SIZE];
    snprintf (text, sizeof text, FILE_ERROR_TEXTS[kind], shownName);
    formatFilled (number, text, out, size);
}

void escapeForMessage (const char *text, char *out, size_t size)
{
    static const char HEX_DIGITS[] = "0123456789ABCDEF";
    if (size == 0)
        return;
    size_t length = 0;
    // Read as unsigned, so that bytes from 128 up do not turn negative and index HEX_DIGITS out of
    // range.
    for (const unsigned char *byte = (const unsigned char *) text; *byte; byte++)
    {
        bool plain = *byte >= 32 && *byte < 127;
        size_t needed = plain ? 1 : 4;
        // Using >= keeps one place for the final zero: an escape of 4 fits a buffer of 5, but not
        // one of 4.
        if (length + needed >= size)
            break;
        if (plain)
        {
            out[length++] = (char) *byte;
            continue;
        }
        out[length++] = '\\';
        out[length++] = 'x';
        // High half first: byte 27 is 1 and 11, shown as \x1B.
        out[length++] = HEX_DIGITS[*byte >> 4];
        out[length++] = HEX_DIGITS[*byte & 15];
    }
    out[length] = 0;
}

void exitWithError (int code, int value)
{
    removeTempDataFile ();
    char message[ERROR_MESSAGE_SIZE];
    // Formatted before showAndExit changes the graphics mode, which may overwrite allegro_error.
    // Only codes 7 and 8 print it.
    formatErrorMessage (code, value, allegro_error, message, sizeof message);
    showAndExit (message);
}

void exitWithFileError (int kind, const char *name)
{
    removeTempDataFile ();
    char message[ERROR_MESSAGE_SIZE];
    formatFileErrorMessage (kind, name, message, sizeof message);
    showAndExit (message);
}
