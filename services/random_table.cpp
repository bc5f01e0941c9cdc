#include "services/random_table.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/random_table.h"
#include "common/startup_state.h"
#include "services/archive.h"
#include "services/atol_reader.h"
#include "services/saturate.h"

void resetRandomCursors ()
{
    gRandCursorA = 0;
    gRandCursorB = 0;
    gRandCursorC = 32;
    gRandCursorD = 0;
}

// Advance, wrapping 6,400 to 0, then read. A level script may set cursor C to
// any number: an out-of-range cursor is first brought into the table, which
// leaves every in-range sequence as it was.
static int32_t takeFrom (int *cursor)
{
    int position = *cursor;
    if (position < 0 || position >= RANDOM_TABLE_SIZE)
    {
        position %= RANDOM_TABLE_SIZE;
        if (position < 0)
            position += RANDOM_TABLE_SIZE;
    }
    position++;
    if (position == RANDOM_TABLE_SIZE)
        position = 0;
    *cursor = position;
    return gRandomTable[position];
}

int32_t takeRandomA ()
{
    return takeFrom (&gRandCursorA);
}

int32_t takeRandomB ()
{
    return takeFrom (&gRandCursorB);
}

int32_t takeRandomC ()
{
    return takeFrom (&gRandCursorC);
}

// One entry: every character up to the next ']' or the end, read as atol
// reads it; values beyond 32 bits saturate instead of overflowing.
// Returns 0 when the end of the stream ended the entry.
static int readEntry (FILE *stream, int32_t *value)
{
    AtolReader reader;
    startAtol (&reader);
    int c;
    while ((c = fgetc (stream)) != EOF && c != ']')
        feedAtol (&reader, c);
    *value = clampToInt (atolValue (&reader));
    return c != EOF;
}

void readRandomTableStream (FILE *stream)
{
    memset (gRandomTable, 0, sizeof gRandomTable);
    for (int entry = 0; entry < RANDOM_TABLE_SIZE; entry++)
    {
        if (!readEntry (stream, &gRandomTable[entry]))
            break;
    }
    resetRandomCursors ();
}

void loadRandomTable ()
{
    FILE *stream = openTextObject ("rand.dat");
    readRandomTableStream (stream);
    fclose (stream);
}

void seedStandardGeneratorFromClock ()
{
    long now = (long) time (nullptr);
    gRandomSeed = now < 0 ? -now : now;
    srand ((unsigned) gRandomSeed);
}
