// The three-character number encoding and the table readers built on it.
#pragma once

#include <cstdio>
#include <cstring>

#include "common/definitions.h"

struct BITMAP;

constexpr int DEF_WORDS = 32;       // words in every ".def" record

int readNumber (FILE *stream);
int readSignedNumber (FILE *stream);
int readSignedNumberBare (FILE *stream);
void writeNumber (int value, FILE *stream);

// What an act record's frame numbers name, for the act readers' `translate`.
enum ActFrames
{
    ACT_FRAMES_ARE_PICTURES = 0,     // picture slots, used as they are (the player's acts)
    ACT_FRAMES_ARE_SPRITE_IDS = 1    // sprite IDs, turned into sprite slots (the things' acts)
};

// The table readers on an open stream: they read the stream to its end, store
// at most `capacity` records and never stop the program, whatever it holds.
void readActStream (FILE *stream, Act *table, int capacity, BITMAP **pictures, int pictureCount, int translate);
void readDefStream (FILE *stream, void *records, int capacity);
void readTrackStream (FILE *stream, TrackInfo *table, int capacity);

// Reads an ".act" object into table[0..capacity); pictures[frame] gives the
// picture sizes (pictureCount entries); translate is an ActFrames value.
void loadActTable (const char *name, Act *table, int capacity, BITMAP **pictures, int pictureCount, int translate);

// Reads a ".def" object as records of 32 words into `records` (capacity
// records of 128 bytes each); words past the end of the object keep their values.
void loadDefWords (const char *name, void *records, int capacity);

template <class Record>
void loadDefTable (const char *name, Record *table, int capacity)
{
    static_assert (sizeof (Record) == DEF_WORDS * 4);
    loadDefWords (name, table, capacity);
}

void loadTrackTable (const char *name, TrackInfo *table, int capacity);
