#include "services/random_table.h"

#include <cstring>

#include "common/random_table.h"
#include "services/archive.h"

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

static int isBlank (int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One entry: every character up to the next ']' or the end, converted the way
// atol reads a text (leading blanks, a sign, digits up to the first other
// character). Values beyond 32 bits saturate instead of overflowing.
// Returns 0 when the end of the stream ended the entry.
static int readEntry (FILE *stream, int32_t *value)
{
    enum { LEADING, SIGNED, DIGITS, DONE } state = LEADING;
    int negative = 0;
    int64_t magnitude = 0;
    const int64_t limit = (int64_t) INT32_MAX + 1;
    int c;
    while ((c = fgetc (stream)) != EOF && c != ']')
    {
        if (state == DONE)
            continue;
        if (state == LEADING && isBlank (c))
            continue;
        if (state == LEADING && (c == '-' || c == '+'))
        {
            negative = c == '-';
            state = SIGNED;
            continue;
        }
        if (c >= '0' && c <= '9')
        {
            state = DIGITS;
            magnitude = magnitude * 10 + (c - '0');
            if (magnitude > limit)
                magnitude = limit;
            continue;
        }
        state = DONE;
    }
    if (negative)
        *value = (int32_t) -magnitude;
    else
        *value = (int32_t) (magnitude > INT32_MAX ? INT32_MAX : magnitude);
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
