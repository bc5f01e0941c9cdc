#include "services/settings_files.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/controls.h"
#include "common/game_modes.h"
#include "common/high_scores.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "services/fatal_errors.h"
#include "services/text_tables.h"

namespace {

constexpr int ERROR_HIGH_SCORE_FILE_ENDS = 2;
constexpr int ERROR_SAVE_OPTIONS = 20;
constexpr int ERROR_CREATE_HIGH_SCORES = 25;

constexpr int FIELD_CHARACTERS = 3;   // a field's digits after its '['

// A settings field and what a stored value outside its range becomes.
enum OutOfRange
{
    TAKE_DEFAULT,
    TAKE_AUTOMATIC,   // the screen mode: -1 chooses one at start-up
    CLAMP             // the skill: limited to its range
};

struct SettingField
{
    int *global;
    int defaultValue;
    int low;
    int high;
    OutOfRange outOfRange;
};

// Options fields 1 to 10; fields 11 to 26 are the bindings.
const SettingField OPTION_FIELDS[] = {
    {&gExplosions, 2, 0, 5, TAKE_DEFAULT},
    {&gControlType, CONTROL_TYPE_KEYBOARD, CONTROL_TYPE_NONE, CONTROL_TYPE_LAST, TAKE_DEFAULT},
    {&gSkill, 3, 3, 6, CLAMP},
    {&gSoundVolume, 255, 0, 255, TAKE_DEFAULT},
    {&gMusicVolume, 160, 0, 255, TAKE_DEFAULT},
    {&gScreenMode, 0, -1, 5, TAKE_AUTOMATIC},
    {&gShipSpeed, 1, 0, 2, TAKE_DEFAULT},
    {&gEffect, 2, 0, 3, TAKE_DEFAULT},
    {&gGameMode, GAME_MODE_ORIGINAL, GAME_MODE_ORIGINAL, GAME_MODE_LAST, TAKE_DEFAULT},
    {&gAutoOverdrive, 0, 0, 1, TAKE_DEFAULT},
};
constexpr int SETTING_OPTION_FIELDS = (int) (sizeof OPTION_FIELDS / sizeof OPTION_FIELDS[0]);
static_assert (SETTING_OPTION_FIELDS + 2 * CONTROL_COUNT == OPTIONS_FIELD_COUNT);

const SettingField EXTRAS_FIELDS[EXTRAS_FIELD_COUNT] = {
    {&gSimulateLag, 1, 0, 1, TAKE_DEFAULT},
    {&gShowMusicInfo, 0, 0, 1, TAKE_DEFAULT},
    {&gWideView, 0, 0, 1, TAKE_DEFAULT},
    {&gShowScoreTags, 1, 0, 1, TAKE_DEFAULT},
};

constexpr int HIGH_SCORE_MARK = 64;
constexpr int HIGH_SCORE_KEYS = 3;
constexpr int HIGH_SCORE_KEY_RANGE = 50;       // keys 1 to 50
constexpr int HIGH_SCORE_ENTRY_SIZE = 12;
constexpr int FIRST_PRINTABLE = 32;
constexpr int LAST_PRINTABLE = 126;
constexpr uint32_t DEFAULT_LEVEL_BEST = 10000;
static_assert (4 + 2 * HIGH_SCORE_STORED_ROWS * HIGH_SCORE_ENTRY_SIZE == HIGH_SCORE_FILE_SIZE);

void setDefaults (const SettingField *fields, int count)
{
    for (int i = 0; i < count; i++)
        *fields[i].global = fields[i].defaultValue;
}

int valueInRange (const SettingField &field, int value)
{
    if (field.outOfRange == CLAMP)
        return value < field.low ? field.low : value > field.high ? field.high : value;
    if (value >= field.low && value <= field.high)
        return value;
    return field.outOfRange == TAKE_AUTOMATIC ? -1 : field.defaultValue;
}

// Reads up to `capacity` fields after the leading '['; returns how many were
// whole. A field cut off by the end of the file is not counted, and nor is
// anything after it.
int readFields (FILE *stream, int *values, int capacity)
{
    int count = 0;
    while (count < capacity)
    {
        long start = ftell (stream);
        int value = readNumber (stream);
        if (start < 0 || ftell (stream) - start < FIELD_CHARACTERS)
            break;
        values[count++] = value;
    }
    return count;
}

void applyFields (const SettingField *fields, const int *values, int count)
{
    for (int i = 0; i < count; i++)
        *fields[i].global = valueInRange (fields[i], values[i]);
}

// Makes `name` afresh: the old file goes first and the new one is created
// exclusively, so a symbolic link of that name is never written through.
FILE *createFresh (const char *name, const char *mode)
{
    remove (name);
    int descriptor = open (name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    FILE *stream = fdopen (descriptor, mode);
    if (!stream)
        close (descriptor);
    return stream;
}

// A write that failed (a full disk) is the same error as a failed creation;
// the partial file is removed so that it is not read as a damaged one later.
void finishFile (FILE *stream, const char *name, int errorCode)
{
    int failed = ferror (stream);
    if (fclose (stream) != 0)
        failed = 1;
    if (failed)
    {
        remove (name);
        exitWithError (errorCode, 0);
    }
}

void writeSettingsFile (const char *name, void (*write) (FILE *stream))
{
    FILE *stream = createFresh (name, "w");
    if (!stream)
        exitWithError (ERROR_SAVE_OPTIONS, 0);
    write (stream);
    finishFile (stream, name, ERROR_SAVE_OPTIONS);
}

int readSettingsFile (const char *name, int (*read) (FILE *stream))
{
    FILE *stream = fopen (name, "r");
    if (!stream)
        return SETTINGS_FILE_MISSING;
    int result = read (stream);
    fclose (stream);
    return result;
}

void setDefaultRow (HighScoreEntry *entry, uint32_t score)
{
    entry->score = score;
    entry->skill = gSkill;
    entry->level = 1;
    memcpy (entry->name, "QIV", sizeof entry->name);
}

// A stored name character; bytes that no name holds read as '?'.
char nameCharacter (int stored, int key)
{
    int c = (stored - key) & 0xff;
    return c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE ? (char) c : '?';
}

// Returns 0 when the stream ends inside the entry.
int readEntry (FILE *stream, const int *keys, HighScoreEntry *entry)
{
    unsigned char bytes[HIGH_SCORE_ENTRY_SIZE];
    if (fread (bytes, 1, sizeof bytes, stream) != sizeof bytes)
        return 0;
    entry->name[0] = nameCharacter (bytes[0], keys[0]);
    entry->name[1] = nameCharacter (bytes[2], keys[1]);
    entry->name[2] = nameCharacter (bytes[4], keys[2]);
    entry->name[3] = 0;
    entry->skill = (bytes[6] - keys[0]) & 0xff;
    entry->level = (bytes[7] - keys[2]) & 0xff;
    entry->score = (uint32_t) bytes[8] | (uint32_t) bytes[9] << 8 | (uint32_t) bytes[10] << 16
                   | (uint32_t) bytes[11] << 24;
    return 1;
}

int filler ()
{
    return FIRST_PRINTABLE + rand () % (LAST_PRINTABLE - FIRST_PRINTABLE + 1);
}

void writeEntry (FILE *stream, const int *keys, const HighScoreEntry *entry)
{
    unsigned char bytes[HIGH_SCORE_ENTRY_SIZE];
    bytes[0] = (unsigned char) (entry->name[0] + keys[0]);
    bytes[1] = (unsigned char) filler ();
    bytes[2] = (unsigned char) (entry->name[1] + keys[1]);
    bytes[3] = (unsigned char) filler ();
    bytes[4] = (unsigned char) (entry->name[2] + keys[2]);
    bytes[5] = (unsigned char) filler ();
    bytes[6] = (unsigned char) (entry->skill + keys[0]);
    bytes[7] = (unsigned char) (entry->level + keys[2]);
    for (int i = 0; i < 4; i++)
        bytes[8 + i] = (unsigned char) (entry->score >> (8 * i));
    fwrite (bytes, 1, sizeof bytes, stream);
}

}

void setDefaultControls ()
{
    memcpy (gKeyBindings, DEFAULT_KEY_BINDINGS, sizeof gKeyBindings);
    memcpy (gJoyBindings, DEFAULT_JOY_BINDINGS, sizeof gJoyBindings);
}

void setDefaultOptions ()
{
    setDefaults (OPTION_FIELDS, SETTING_OPTION_FIELDS);
    setDefaultControls ();
}

void setDefaultExtras ()
{
    setDefaults (EXTRAS_FIELDS, EXTRAS_FIELD_COUNT);
}

// Stored bindings are kept as read: the input code reads one that names no
// key or button as not held.
int readOptionsStream (FILE *stream)
{
    if (getc (stream) == EOF)
        return SETTINGS_FILE_MISSING;
    int values[OPTIONS_FIELD_COUNT];
    int count = readFields (stream, values, OPTIONS_FIELD_COUNT);
    applyFields (OPTION_FIELDS, values, count < SETTING_OPTION_FIELDS ? count : SETTING_OPTION_FIELDS);
    for (int i = SETTING_OPTION_FIELDS; i < count; i++)
    {
        int binding = i - SETTING_OPTION_FIELDS;
        if (binding < CONTROL_COUNT)
            gKeyBindings[binding] = values[i];
        else
            gJoyBindings[binding - CONTROL_COUNT] = values[i];
    }
    return SETTINGS_FILE_READ;
}

int readExtrasStream (FILE *stream)
{
    if (getc (stream) == EOF)
        return SETTINGS_FILE_MISSING;
    int values[EXTRAS_FIELD_COUNT];
    int count = readFields (stream, values, EXTRAS_FIELD_COUNT);
    applyFields (EXTRAS_FIELDS, values, count);
    return SETTINGS_FILE_READ;
}

void writeOptionsStream (FILE *stream)
{
    for (const SettingField &field : OPTION_FIELDS)
        writeNumber (*field.global, stream);
    for (int binding : gKeyBindings)
        writeNumber (binding, stream);
    for (int binding : gJoyBindings)
        writeNumber (binding, stream);
}

void writeExtrasStream (FILE *stream)
{
    for (const SettingField &field : EXTRAS_FIELDS)
        writeNumber (*field.global, stream);
}

int loadOptions ()
{
    return readSettingsFile (OPTIONS_FILE_NAME, readOptionsStream);
}

void saveOptions ()
{
    writeSettingsFile (OPTIONS_FILE_NAME, writeOptionsStream);
}

int loadExtras ()
{
    return readSettingsFile (EXTRAS_FILE_NAME, readExtrasStream);
}

void saveExtras ()
{
    writeSettingsFile (EXTRAS_FILE_NAME, writeExtrasStream);
}

void formatHighScoreFileName (char *out, size_t size)
{
    snprintf (out, size, "qivhi%i%i%i.dat", gSkill, gGameMode, gCourse);
}

void setDefaultHighScores ()
{
    for (int row = 0; row < HIGH_SCORE_ROWS; row++)
    {
        // Row 11, never shown, holds 10,000 rather than 12,000.
        setDefaultRow (&gHighScores[row], row == 11 ? 10000u : 1000u * (uint32_t) (row + 1));
        setDefaultRow (&gLevelBests[row], DEFAULT_LEVEL_BEST);
    }
}

HighScoreRead readHighScoreStream (FILE *stream)
{
    if (getc (stream) != HIGH_SCORE_MARK)
        return HIGH_SCORES_ABSENT;
    int keys[HIGH_SCORE_KEYS];
    for (int &key : keys)
        key = getc (stream);
    if (keys[HIGH_SCORE_KEYS - 1] == EOF)
        return HIGH_SCORES_CUT;
    for (int row = 0; row < HIGH_SCORE_STORED_ROWS; row++)
        if (!readEntry (stream, keys, &gHighScores[row]))
            return HIGH_SCORES_CUT;
    // Level bests that the file no longer holds take the default row.
    for (int row = 0; row < HIGH_SCORE_STORED_ROWS; row++)
        if (!readEntry (stream, keys, &gLevelBests[row]))
            setDefaultRow (&gLevelBests[row], DEFAULT_LEVEL_BEST);
    for (HighScoreEntry &entry : gLevelBests)
        if (entry.score == 0)
            setDefaultRow (&entry, DEFAULT_LEVEL_BEST);
    return HIGH_SCORES_READ;
}

void writeHighScoreStream (FILE *stream)
{
    int keys[HIGH_SCORE_KEYS];
    for (int &key : keys)
        key = 1 + rand () % HIGH_SCORE_KEY_RANGE;
    putc (HIGH_SCORE_MARK, stream);
    for (int key : keys)
        putc (key, stream);
    for (int row = 0; row < HIGH_SCORE_STORED_ROWS; row++)
        writeEntry (stream, keys, &gHighScores[row]);
    for (int row = 0; row < HIGH_SCORE_STORED_ROWS; row++)
        writeEntry (stream, keys, &gLevelBests[row]);
}

void loadHighScores ()
{
    char name[HIGH_SCORE_NAME_SIZE];
    formatHighScoreFileName (name, sizeof name);
    HighScoreRead result = HIGH_SCORES_ABSENT;
    FILE *stream = fopen (name, "rb");
    if (stream)
    {
        result = readHighScoreStream (stream);
        fclose (stream);
    }
    if (result == HIGH_SCORES_CUT)
        exitWithError (ERROR_HIGH_SCORE_FILE_ENDS, 0);
    if (result == HIGH_SCORES_ABSENT)
    {
        setDefaultHighScores ();
        saveHighScores ();
    }
}

void saveHighScores ()
{
    char name[HIGH_SCORE_NAME_SIZE];
    formatHighScoreFileName (name, sizeof name);
    FILE *stream = createFresh (name, "wb");
    if (!stream)
        exitWithError (ERROR_CREATE_HIGH_SCORES, 0);
    writeHighScoreStream (stream);
    finishFile (stream, name, ERROR_CREATE_HIGH_SCORES);
}
