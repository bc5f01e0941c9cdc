#include "services/archive.h"

#include <allegro.h>
#include <climits>
#include <cstring>

#include "common/data_file.h"
#include "common/screen.h"
#include "common/settings.h"
#include "services/atol_reader.h"
#include "services/fatal_errors.h"
#include "services/fresh_file.h"
#include "services/png_decoder.h"

constexpr int ERROR_TEMP_FILE = 24;

constexpr int COPY_BUFFER_SIZE = 4096;
constexpr long INVALID_OFFSET = -1;

namespace {

// A negative offset would point into the header or before the file: it is
// kept as invalid and reported when the object is used. A huge one simply
// lies past the end of the archive.
long finishOffset (const AtolReader *reader)
{
    long value = atolValue (reader);
    return value < 0 ? INVALID_OFFSET : value;
}

// The text may lie inside the output buffer (a name made from gObjectName
// itself), so it is moved, not formatted over itself.
void copyBounded (char *out, size_t size, const char *text)
{
    if (size == 0)
        return;
    size_t length = strnlen (text, size - 1);
    memmove (out, text, length);
    out[length] = 0;
}

void closeDataFile (DataFile *file)
{
    if (file->stream)
        fclose (file->stream);
    file->stream = nullptr;
    file->count = 0;
}

// Opens and reads one archive; returns 0 when it could not be opened.
int openDataFile (DataFile *file, const char *path, int capacity)
{
    closeDataFile (file);
    FILE *stream = fopen (path, "rb");
    if (!stream)
        return 0;
    char badName[MAX_OBJECT_NAME * 8];
    int kind = readDataFileDirectory (stream, file, capacity, badName, sizeof badName);
    if (kind == FILE_ERROR_NAME_TOO_LONG)
        exitWithFileError (kind, badName);
    if (kind != 0)
        exitWithFileError (kind, path);
    return 1;
}

int hasObject (const DataFile *file, const char *name)
{
    if (!file->stream)
        return -1;
    return findDataFileEntry (file, name) >= 0 ? 0 : -1;
}

// The offset of a named object, checked against the archive; a missing object
// is file error 200, or -1 when `missing` skips it.
long locateObject (const DataFile *file, const char *name, int missing)
{
    int index = file->stream ? findDataFileEntry (file, name) : -1;
    if (index < 0)
    {
        if (missing == MISSING_OBJECT_IS_SKIPPED)
            return -1;
        exitWithFileError (FILE_ERROR_NOT_FOUND, name);
    }
    if (!dataFileOffsetIsValid (file, index))
        exitWithFileError (FILE_ERROR_OUT_OF_BOUNDS, name);
    return file->offsets[index];
}

void seekObject (const DataFile *file, const char *name)
{
    long offset = locateObject (file, name, MISSING_OBJECT_IS_FATAL);
    if (fseek (file->stream, offset, SEEK_SET) != 0)
        exitWithFileError (FILE_ERROR_OUT_OF_BOUNDS, name);
}

// A buffered reader over the archive stream for the copy loop.
struct ByteSource
{
    FILE *stream;
    unsigned char bytes[COPY_BUFFER_SIZE];
    size_t position;
    size_t length;
};

int refill (ByteSource *source)
{
    source->position = 0;
    source->length = fread (source->bytes, 1, sizeof source->bytes, source->stream);
    return source->length > 0;
}

int nextByte (ByteSource *source)
{
    if (source->position == source->length && !refill (source))
        return EOF;
    return source->bytes[source->position++];
}

}

int readDataFileDirectory (FILE *stream, DataFile *file, int capacity, char *badName, size_t badNameSize)
{
    if (capacity > MAX_MAIN_ENTRIES)
        capacity = MAX_MAIN_ENTRIES;
    if (capacity < 0)
        capacity = 0;
    file->stream = stream;
    file->count = 0;
    file->capacity = capacity;
    file->fileSize = 0;
    copyBounded (badName, badNameSize, "");

    long headerLength = 0;
    int c;
    while ((c = getc (stream)) != EOF)
    {
        headerLength++;
        if (c == '*')
            break;
        if (c != '[')
            continue;

        // The name: every byte up to the next ']', counted as it comes; a
        // copy bounded by the message buffer is kept for the error.
        char name[MAX_OBJECT_NAME + 1];
        int nameLength = 0;
        size_t shown = 0;
        int closed = 0;
        while ((c = getc (stream)) != EOF)
        {
            headerLength++;
            if (c == ']')
            {
                closed = 1;
                break;
            }
            if (nameLength < MAX_OBJECT_NAME)
                name[nameLength] = (char) c;
            if (nameLength <= MAX_OBJECT_NAME)
                nameLength++;
            if (shown + 1 < badNameSize)
            {
                badName[shown++] = (char) c;
                badName[shown] = '\0';
            }
        }
        if (nameLength > MAX_OBJECT_NAME)
            return FILE_ERROR_NAME_TOO_LONG;
        if (!closed)
            break;
        name[nameLength] = '\0';
        copyBounded (badName, badNameSize, "");

        AtolReader offset;
        startAtol (&offset);
        closed = 0;
        while ((c = getc (stream)) != EOF)
        {
            headerLength++;
            if (c == ']')
            {
                closed = 1;
                break;
            }
            feedAtol (&offset, c);
        }
        // An entry cut off by the end of the file is not stored.
        if (!closed)
            break;
        if (file->count >= capacity)
            return FILE_ERROR_OUT_OF_BOUNDS;
        memcpy (file->names[file->count], name, (size_t) nameLength + 1);
        file->offsets[file->count] = finishOffset (&offset);
        file->count++;
    }

    for (int index = 0; index < file->count; index++)
    {
        long relative = file->offsets[index];
        if (relative == INVALID_OFFSET)
            continue;
        file->offsets[index] = relative > LONG_MAX - headerLength ? LONG_MAX : relative + headerLength;
    }

    file->fileSize = headerLength;
    if (fseek (stream, 0, SEEK_END) == 0)
    {
        long size = ftell (stream);
        if (size > headerLength)
            file->fileSize = size;
    }
    return 0;
}

int findDataFileEntry (const DataFile *file, const char *name)
{
    int count = file->count;
    if (count > file->capacity)
        count = file->capacity;
    for (int index = 0; index < count; index++)
        if (strcmp (file->names[index], name) == 0)
            return index;
    return -1;
}

int dataFileOffsetIsValid (const DataFile *file, int index)
{
    if (index < 0 || index >= file->count || index >= file->capacity)
        return 0;
    long offset = file->offsets[index];
    return offset >= 0 && offset <= file->fileSize;
}

int copyObjectToStream (FILE *archive, long offset, FILE *out)
{
    static ByteSource source;
    source.stream = archive;
    source.position = 0;
    source.length = 0;
    if (fseek (archive, offset, SEEK_SET) != 0)
        return -1;

    int failed = 0;
    for (;;)
    {
        if (source.position == source.length && !refill (&source))
            break;
        // Plain bytes up to the next '{' go out in one piece.
        const unsigned char *start = source.bytes + source.position;
        size_t available = source.length - source.position;
        const unsigned char *brace = (const unsigned char *) memchr (start, '{', available);
        size_t run = brace ? (size_t) (brace - start) : available;
        if (run > 0 && fwrite (start, 1, run, out) != run)
            failed = 1;
        source.position += run;
        if (!brace)
            continue;
        source.position++;

        // The three bytes after '{' are taken together: a marker that starts
        // inside them is not seen. Only bytes actually read are written.
        unsigned char group[4] = {'{', 0, 0, 0};
        size_t got = 1;
        while (got < 4)
        {
            int c = nextByte (&source);
            if (c == EOF)
                break;
            group[got++] = (unsigned char) c;
        }
        if (got == 4 && group[1] == '-' && group[2] == '>' && group[3] == ':')
            break;
        if (fwrite (group, 1, got, out) != got)
            failed = 1;
        if (got < 4)
            break;
    }
    return failed ? -1 : 0;
}

void openMainDataFile (const char *path)
{
    if (!openDataFile (&gMainData, path, MAX_MAIN_ENTRIES))
        exitWithFileError (FILE_ERROR_NOT_OPENED, path);
}

void openPatchDataFile (const char *path)
{
    gPatchPresent = openDataFile (&gPatchData, path, MAX_PATCH_ENTRIES);
}

void closeMainDataFile ()
{
    closeDataFile (&gMainData);
}

void closePatchDataFile ()
{
    closeDataFile (&gPatchData);
    gPatchPresent = 0;
}

int mainHasObject (const char *name)
{
    return hasObject (&gMainData, name);
}

int patchHasObject (const char *name)
{
    if (!gPatchPresent)
        return -1;
    return hasObject (&gPatchData, name);
}

void seekMainObject (const char *name)
{
    seekObject (&gMainData, name);
}

void seekPatchObject (const char *name)
{
    seekObject (&gPatchData, name);
}

void extractObjectToFile (const char *name, const char *outputPath, int missing)
{
    long offset = locateObject (&gMainData, name, missing);
    if (offset < 0)
        return;

    // A fresh file every time, never one reached through a symbolic link.
    remove (outputPath);
    FILE *out = createFreshFile (outputPath);
    if (!out)
        exitWithError (ERROR_TEMP_FILE, 0);
    int failed = copyObjectToStream (gMainData.stream, offset, out) != 0;
    if (fclose (out) != 0)
        failed = 1;
    // A table cut short by a full disk must not be read as if it were whole.
    if (failed)
        exitWithError (ERROR_TEMP_FILE, 0);
}

static FILE *openExtractedObject (const char *name, const char *mode)
{
    extractObjectToFile (name, TEMP_FILE_NAME, MISSING_OBJECT_IS_FATAL);
    FILE *stream = fopen (TEMP_FILE_NAME, mode);
    if (!stream)
        exitWithError (ERROR_TEMP_FILE, 0);
    return stream;
}

FILE *openTextObject (const char *name)
{
    return openExtractedObject (name, "r");
}

FILE *openBinaryObject (const char *name)
{
    return openExtractedObject (name, "rb");
}

BITMAP *loadImageObject (const char *name)
{
    if (patchHasObject (name) == 0)
    {
        seekPatchObject (name);
        return loadPngFromStream (gPatchData.stream, gScratchPalette);
    }
    seekMainObject (name);
    return loadPngFromStream (gMainData.stream, gScratchPalette);
}

// The library splits at '/' only on this platform; the '\\' and ':' that
// paths written for other systems hold are separators too.
const char *makeObjectName (const char *path)
{
    const char *name = get_filename (path);
    for (const char *c = name; *c; c++)
        if (*c == '\\' || *c == ':')
            name = c + 1;
    copyBounded (gObjectName, sizeof gObjectName, name);
    return gObjectName;
}
