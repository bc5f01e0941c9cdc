// The data archives and access to their objects.
#pragma once

#include <cstdio>

#include "common/data_file.h"

struct BITMAP;

void openMainDataFile (const char *path);
void openPatchDataFile (const char *path);
void closeMainDataFile ();
void closePatchDataFile ();

int mainHasObject (const char *name);    // 0 found, -1 not
int patchHasObject (const char *name);
void seekMainObject (const char *name);
void seekPatchObject (const char *name);

void extractObjectToFile (const char *name, const char *outputPath, int allowMissing);
FILE *openTextObject (const char *name);
FILE *openBinaryObject (const char *name);
BITMAP *loadImageObject (const char *name);

const char *makeObjectName (const char *path);
