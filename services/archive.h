// The data archives and access to their objects.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/data_file.h"
#include "common/file_errors.h"

struct BITMAP;

void openMainDataFile (const char *path);
void openPatchDataFile (const char *path);
void closeMainDataFile ();
void closePatchDataFile ();

int mainHasObject (const char *name);    // 0 found, -1 not
int patchHasObject (const char *name);
void seekMainObject (const char *name);
void seekPatchObject (const char *name);

// What a lookup does when the archive lacks the object.
enum MissingObject
{
    MISSING_OBJECT_IS_FATAL = 0,   // file error 200 naming the object
    MISSING_OBJECT_IS_SKIPPED = 1  // nothing happens
};

// Copies an object of the main archive into a fresh file; `missing` is a MissingObject value.
void extractObjectToFile (const char *name, const char *outputPath, int missing);
FILE *openTextObject (const char *name);
FILE *openBinaryObject (const char *name);
// Decodes with the scratch palette gScratchPalette (declared in common/screen.h).
BITMAP *loadImageObject (const char *name);

const char *makeObjectName (const char *path);

// The directory reader without its fatal errors: reads the header of an open
// archive stream into `file` (at most `capacity` entries) and returns 0, or
// the file-error kind that stops it: FILE_ERROR_NAME_TOO_LONG (copied cut to
// `badNameSize` into `badName`) or FILE_ERROR_OUT_OF_BOUNDS (more entries than
// the table holds).
int readDataFileDirectory (FILE *stream, DataFile *file, int capacity, char *badName, size_t badNameSize);
// Index of the first entry of that name, or -1.
int findDataFileEntry (const DataFile *file, const char *name);
// 1 when the entry's offset lies inside the archive (the end itself included).
int dataFileOffsetIsValid (const DataFile *file, int index);
// Copies from `offset` of the archive to `out` up to the end marker or the
// end of the archive; returns 0, or -1 when writing failed.
int copyObjectToStream (FILE *archive, long offset, FILE *out);
