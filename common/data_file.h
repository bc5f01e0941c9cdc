// An open archive: its stream and its directory.
#pragma once

#include <cstdio>

constexpr int MAX_OBJECT_NAME = 31;
constexpr int MAX_MAIN_ENTRIES = 2048;
constexpr int MAX_PATCH_ENTRIES = 512;

// Where text and binary objects are copied out of the archive to be read.
constexpr const char *TEMP_FILE_NAME = "qiv.tmp";

struct DataFile
{
    FILE *stream;
    int count;
    int capacity;
    long fileSize;                  // bytes in the archive, for offset checks
    long offsets[MAX_MAIN_ENTRIES]; // absolute positions in the file
    char names[MAX_MAIN_ENTRIES][MAX_OBJECT_NAME + 1];
};

extern DataFile gMainData;
extern DataFile gPatchData;
extern int gPatchPresent;
extern char gObjectName[MAX_OBJECT_NAME + 1];
