#include "services/text_tables.h"

#include <allegro.h>

#include "common/pictures.h"
#include "services/archive.h"

constexpr int NEXT_RECORD = 888;      // next act: the record that follows this one
constexpr int WHOLE_PICTURE = 666;    // box x1: the box is the whole picture
constexpr int CENTRED_OFFSET = 600;   // offsets above it count from the picture's centre

// Three characters c1 c2 c3 worth c1 * 100 + c2 * 10 + c3 - 5328 on their
// codes: digits as they are, so "00/" is -1 and other characters other values.
static int readDigits (FILE *stream)
{
    int c1 = getc (stream);
    int c2 = getc (stream);
    int c3 = getc (stream);
    return c1 * 100 + c2 * 10 + c3 - 5328;
}

// A read that ran into the end of the object (or a read error).
static int streamEnded (FILE *stream)
{
    return feof (stream) || ferror (stream);
}

int readNumber (FILE *stream)
{
    int value = readDigits (stream);
    getc (stream);
    return value;
}

int readSignedNumberBare (FILE *stream)
{
    int sign = getc (stream);
    int value = readDigits (stream);
    return sign == '-' ? -value : value;
}

int readSignedNumber (FILE *stream)
{
    int value = readSignedNumberBare (stream);
    getc (stream);
    return value;
}

void writeNumber (int value, FILE *stream)
{
    putc ('[', stream);
    putc ('0' + value / 100, stream);
    putc ('0' + (value % 100) / 10, stream);
    putc ('0' + value % 10, stream);
}

// The first slot whose sprite ID is `spriteId`, -1 when none holds it.
static int spriteSlotOf (int spriteId)
{
    for (int slot = 0; slot < MAX_SPRITE_IDS; slot++)
        if (gSpriteIds[slot] == spriteId)
            return slot;
    return -1;
}

// Reads the 76 characters after a '[' and completes the record; `count` is
// the record's place in the file counted from 1. Returns 0 when the object
// ends before the record's last digit: such a record is not stored.
static int readActRecord (FILE *stream, int count, BITMAP **pictures, int pictureCount, int translate, Act *act)
{
    int frame = readNumber (stream);
    int length = readNumber (stream);
    int nextAct = readNumber (stream);
    getc (stream);
    int x1 = readNumber (stream);
    int y1 = readNumber (stream);
    int x2 = readNumber (stream);
    int y2 = readNumber (stream);
    getc (stream);
    int command = readSignedNumber (stream);
    int params[5];
    for (int &param : params)
        param = readSignedNumber (stream);
    getc (stream);
    int offsetX = readSignedNumber (stream);
    int offsetY = readSignedNumber (stream);
    getc (stream);
    int move = readDigits (stream);
    if (streamEnded (stream))
        return 0;
    getc (stream);   // the last separator may be the end of the object

    if (nextAct == NEXT_RECORD)
        nextAct = count;
    if (translate != ACT_FRAMES_ARE_PICTURES)
    {
        if (frame != -1)
            frame = spriteSlotOf (frame);
        if (!spriteSlotInRange (frame))
            frame = 0;
    }
    // A frame outside the picture table counts as an absent picture.
    BITMAP *picture = nullptr;
    if (pictures && frame >= 0 && frame < pictureCount)
        picture = pictures[frame];
    int width = 1;
    int height = 1;
    if (picture)
    {
        width = picture->w;
        height = picture->h;
    }
    else
        frame = 0;
    if (x1 == WHOLE_PICTURE)
    {
        x1 = 0;
        y1 = 0;
        x2 = width;
        y2 = height;
    }
    if (offsetX > CENTRED_OFFSET)
        offsetX = offsetX - CENTRED_OFFSET - width / 2;
    if (offsetY > CENTRED_OFFSET)
        offsetY = offsetY - CENTRED_OFFSET - height / 2;

    act->frame = frame;
    act->length = length;
    act->nextAct = nextAct;
    act->boxX1 = x1 + offsetX;
    act->boxY1 = y1 + offsetY;
    act->boxX2 = x2 + offsetX;
    act->boxY2 = y2 + offsetY;
    act->boxWidth = x2 - x1;
    act->boxHeight = y2 - y1;
    act->mirrorX1 = width - act->boxX2;
    act->mirrorX2 = width - act->boxX1;
    act->command = (int16_t) command;
    act->param1 = (int16_t) params[0];
    act->param2 = (int16_t) params[1];
    act->param3 = (int16_t) params[2];
    act->param4 = (int16_t) params[3];
    act->param5 = (int16_t) params[4];
    act->offsetX = offsetX;
    act->offsetY = offsetY;
    act->halfWidth = picture ? width / 2 : 0;
    act->halfHeight = picture ? height / 2 : 0;
    act->move = move;
    return 1;
}

void readActStream (FILE *stream, Act *table, int capacity, BITMAP **pictures, int pictureCount, int translate)
{
    int count = 0;
    int c;
    while ((c = getc (stream)) != EOF)
    {
        if (c != '[')
            continue;
        Act act;
        if (!readActRecord (stream, count + 1, pictures, pictureCount, translate, &act))
            break;
        // Records past the table's end are read and dropped.
        if (count < capacity)
            table[count++] = act;
    }
}

void readDefStream (FILE *stream, void *records, int capacity)
{
    int32_t *words = (int32_t *) records;
    long wordCount = capacity > 0 ? (long) capacity * DEF_WORDS : 0;
    long index = 0;
    int c;
    while ((c = getc (stream)) != EOF)
    {
        if (c != '[')
            continue;
        int value = readSignedNumberBare (stream);
        // A group cut short leaves its word, and the record's rest, as they were.
        if (streamEnded (stream))
            break;
        if (index < wordCount)
            words[index++] = value;
    }
}

// Reads up to the character `end` into a field of `size` bytes, cutting a
// longer text; the field always ends with a zero. Returns 0 at the end of the
// object.
static int readTrackText (FILE *stream, int end, char *field, int size)
{
    int length = 0;
    int c;
    while ((c = getc (stream)) != end)
    {
        if (c == EOF)
        {
            field[length] = 0;
            return 0;
        }
        if (length < size - 1)
            field[length++] = (char) c;
    }
    field[length] = 0;
    return 1;
}

void readTrackStream (FILE *stream, TrackInfo *table, int capacity)
{
    int count = 0;
    int c;
    while ((c = getc (stream)) != EOF)
    {
        if (c != '[')
            continue;
        TrackInfo track;
        memset (&track, 0, sizeof track);
        // The title runs to the bar, so it may hold ']'; a record cut off by
        // the end of the object is not stored.
        if (!readTrackText (stream, ']', track.file, sizeof track.file)
            || !readTrackText (stream, '|', track.title, sizeof track.title)
            || !readTrackText (stream, ']', track.composer, sizeof track.composer))
            break;
        if (count < capacity)
            table[count++] = track;
    }
}

// Tables are named by their path and found by its bare file name.
static FILE *openTableObject (const char *path)
{
    // The shared name buffer is never copied onto itself.
    if (path == gObjectName)
        return openTextObject (gObjectName);
    return openTextObject (makeObjectName (path));
}

void loadActTable (const char *name, Act *table, int capacity, BITMAP **pictures, int pictureCount, int translate)
{
    FILE *stream = openTableObject (name);
    readActStream (stream, table, capacity, pictures, pictureCount, translate);
    fclose (stream);
}

void loadDefWords (const char *name, void *records, int capacity)
{
    FILE *stream = openTableObject (name);
    readDefStream (stream, records, capacity);
    fclose (stream);
}

void loadTrackTable (const char *name, TrackInfo *table, int capacity)
{
    FILE *stream = openTableObject (name);
    readTrackStream (stream, table, capacity);
    fclose (stream);
}
