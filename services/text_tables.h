// The three-character number encoding and the table readers built on it.
#pragma once

#include <cstdio>
#include <cstring>

#include "common/definitions.h"

struct BITMAP;

int readNumber (FILE *stream);
int readSignedNumber (FILE *stream);
int readSignedNumberBare (FILE *stream);
void writeNumber (int value, FILE *stream);

// Reads an ".act" object into table[0..capacity); pictures[frame] gives the
// picture sizes (pictureCount entries). translate turns sprite IDs into slots.
void loadActTable (const char *name, Act *table, int capacity, BITMAP **pictures, int pictureCount, int translate);

// Reads a ".def" object as records of 32 words into `records` (capacity
// records of 128 bytes each); words past the end of the object keep their values.
void loadDefWords (const char *name, void *records, int capacity);

template <class Record>
void loadDefTable (const char *name, Record *table, int capacity)
{
    static_assert (sizeof (Record) == 128);
    loadDefWords (name, table, capacity);
}

void loadTrackTable (const char *name, TrackInfo *table, int capacity);
