#include "services/settings_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/controls.h"
#include "common/game_modes.h"
#include "common/high_scores.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "services/fatal_errors.h"
#include "services/fresh_file.h"
#include "services/text_tables.h"

namespace {

constexpr int ERROR_SAVE_OPTIONS = 20;
constexpr int ERROR_CREATE_HIGH_SCORES = 25;

constexpr int FIELD_SIZE = 4;         // '[' and three characters
constexpr char FIELD_MARK = '[';

constexpr const char *DAMAGED_SUFFIX = ".damaged";
constexpr const char *TEMPORARY_SUFFIX = ".tmp";
constexpr int MAX_DAMAGED_COPIES = 1000;   // ".damaged", then ".damaged1" to ".damaged999"
constexpr int FILE_NAME_SIZE = HIGH_SCORE_NAME_SIZE + 16;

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

// Reads a settings file's first `capacity` fields (and one byte more, to tell
// whether it goes on) into `bytes`. Returns the whole fields held, -1 when a
// field lacks its '[' or the file ends inside one, or when it cannot be read.
int readFieldText (FILE *stream, char *bytes, int capacity, size_t *length)
{
    *length = fread (bytes, 1, (size_t) (capacity * FIELD_SIZE + 1), stream);
    if (ferror (stream))
        return -1;
    int whole = (int) (*length / FIELD_SIZE) < capacity ? (int) (*length / FIELD_SIZE) : capacity;
    if (whole < capacity && *length % FIELD_SIZE != 0)
        return -1;
    for (int field = 0; field < whole; field++)
        if (bytes[field * FIELD_SIZE] != FIELD_MARK)
            return -1;
    return whole;
}

// Decodes `count` whole fields of a text readFieldText has checked; false
// when no stream over them could be made.
bool decodeFields (char *bytes, int count, int *values)
{
    FILE *stream = fmemopen (bytes + 1, (size_t) (count * FIELD_SIZE - 1), "r");
    if (!stream)
        return false;
    for (int i = 0; i < count; i++)
        values[i] = readNumber (stream);
    fclose (stream);
    return true;
}

void applyFields (const SettingField *fields, const int *values, int count)
{
    for (int i = 0; i < count; i++)
        *fields[i].global = valueInRange (fields[i], values[i]);
}

// How a stored file was found.
enum FileState
{
    FILE_OPENED,
    FILE_ABSENT,
    FILE_UNREADABLE,    // errno says why
    FILE_NOT_REGULAR    // a folder or anything else that is not a file
};

FileState openStoredFile (const char *name, FILE **stream)
{
    // Non-blocking, so that a pipe of that name cannot hold the start.
    int descriptor = open (name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? FILE_ABSENT : FILE_UNREADABLE;
    struct stat status;
    FileState state = fstat (descriptor, &status) != 0 ? FILE_UNREADABLE
                      : !S_ISREG (status.st_mode)      ? FILE_NOT_REGULAR
                      : (*stream = fdopen (descriptor, "rb")) ? FILE_OPENED
                                                              : FILE_UNREADABLE;
    if (state != FILE_OPENED)
    {
        int reason = errno;
        close (descriptor);
        errno = reason;
    }
    return state;
}

// Renames a damaged file to the first free "<name>.damaged", "<name>.damaged1",
// ... into `aside`; an existing copy is never replaced.
bool keepAside (const char *name, char *aside, size_t size)
{
    for (int copy = 0; copy < MAX_DAMAGED_COPIES; copy++)
    {
        if (copy == 0)
            snprintf (aside, size, "%s%s", name, DAMAGED_SUFFIX);
        else
            snprintf (aside, size, "%s%s%i", name, DAMAGED_SUFFIX, copy);
        if (renameat2 (AT_FDCWD, name, AT_FDCWD, aside, RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EINVAL || errno == ENOSYS)
        {
            // A file system that cannot refuse to replace: look first.
            struct stat status;
            if (lstat (aside, &status) == 0)
                continue;
            if (rename (name, aside) == 0)
                return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// What loadStoredFile found; the stream readers give the first three.
enum StoredFile
{
    STORED_READ = SETTINGS_FILE_READ,
    STORED_EMPTY = SETTINGS_FILE_MISSING,
    STORED_DAMAGED = SETTINGS_FILE_DAMAGED,
    STORED_ABSENT,
    STORED_KEPT_ASIDE,   // it was damaged and now has a new name
    STORED_LEFT_ALONE    // unreadable, or damaged and could not be moved: never written over
};

// Why a stored file was left alone when it was last read.
enum LeftAlone
{
    NOT_LEFT_ALONE,
    LEFT_UNREADABLE,
    LEFT_DAMAGED      // and it could not be moved aside
};

// A stored file that was left alone this run: no save replaces it until a
// later load reads it or moves it aside, and its line is printed once.
struct LeftAloneFile
{
    char name[FILE_NAME_SIZE];
    LeftAlone why;
    LeftAlone reported;   // the last reason printed for it
};

// The options, the extras and a high-score file for each skill (4), game
// mode (7) and course (2) make 58 names.
constexpr int MAX_LEFT_ALONE_FILES = 64;
LeftAloneFile gLeftAloneFiles[MAX_LEFT_ALONE_FILES];
int gLeftAloneFileCount;

// The entry for `name`; a new one when `add` is set and there is room, else
// nullptr when it has none.
LeftAloneFile *leftAloneFile (const char *name, bool add)
{
    for (int i = 0; i < gLeftAloneFileCount; i++)
        if (strcmp (gLeftAloneFiles[i].name, name) == 0)
            return &gLeftAloneFiles[i];
    if (!add || gLeftAloneFileCount == MAX_LEFT_ALONE_FILES)
        return nullptr;
    LeftAloneFile *file = &gLeftAloneFiles[gLeftAloneFileCount++];
    snprintf (file->name, sizeof file->name, "%s", name);
    file->why = NOT_LEFT_ALONE;
    file->reported = NOT_LEFT_ALONE;
    return file;
}

void noteLoaded (const char *name)
{
    if (LeftAloneFile *file = leftAloneFile (name, false))
        file->why = NOT_LEFT_ALONE;
}

void noteLeftAlone (const char *name, LeftAlone why, int reason, const char *defaults)
{
    LeftAloneFile *file = leftAloneFile (name, true);
    if (file && file->reported == why)
    {
        file->why = why;
        return;
    }
    fprintf (stderr, "%s %s (%s): using the default %s and leaving the file as it is\n", name,
             why == LEFT_UNREADABLE ? "cannot be read" : "is damaged and cannot be moved aside", strerror (reason),
             defaults);
    if (file)
        file->why = file->reported = why;
}

// Reads `name` with `read`. A damaged file is renamed aside; a file that cannot
// be read, or moved aside, is left alone. Each is said on standard error.
StoredFile loadStoredFile (const char *name, int (*read) (FILE *stream), const char *defaults)
{
    FILE *stream = nullptr;
    FileState state = openStoredFile (name, &stream);
    if (state == FILE_ABSENT)
    {
        noteLoaded (name);
        return STORED_ABSENT;
    }
    int result = STORED_DAMAGED;
    if (state == FILE_OPENED)
    {
        result = read (stream);
        if (ferror (stream))
            state = FILE_UNREADABLE;
        int reason = errno;
        fclose (stream);
        errno = reason;
    }
    if (state == FILE_UNREADABLE)
    {
        noteLeftAlone (name, LEFT_UNREADABLE, errno, defaults);
        return STORED_LEFT_ALONE;
    }
    if (result != STORED_DAMAGED)
    {
        noteLoaded (name);
        return (StoredFile) result;
    }
    char aside[FILE_NAME_SIZE];
    if (!keepAside (name, aside, sizeof aside))
    {
        noteLeftAlone (name, LEFT_DAMAGED, errno, defaults);
        return STORED_LEFT_ALONE;
    }
    noteLoaded (name);
    fprintf (stderr, "%s is damaged: kept aside as %s; using the default %s\n", name, aside, defaults);
    return STORED_KEPT_ASIDE;
}

// Whether a save may put a new file in `name`'s place: only where there is
// none, or over one this process can read. `mode` gets the permission bits
// of a file there, or -1.
bool mayReplace (const char *name, int *mode)
{
    *mode = -1;
    int descriptor = open (name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT;
    struct stat status;
    if (fstat (descriptor, &status) == 0 && S_ISREG (status.st_mode))
        *mode = (int) (status.st_mode & PERMISSION_BITS);
    close (descriptor);
    return true;
}

// Writes `name` anew through a temporary file in the same folder, renamed over
// it only once whole: a failed save leaves the old file as it was. A file
// left alone when read, or one that cannot be read now, is never replaced;
// the skipped save is said in one line.
void saveStoredFile (const char *name, void (*write) (FILE *stream), int errorCode)
{
    LeftAloneFile *file = leftAloneFile (name, false);
    int mode = -1;
    if (file && file->why == LEFT_DAMAGED)
    {
        fprintf (stderr, "%s not saved: it is damaged and was left as it is\n", name);
        return;
    }
    if ((file && file->why == LEFT_UNREADABLE) || !mayReplace (name, &mode))
    {
        fprintf (stderr, "%s not saved: it could not be read, so it is left as it is\n", name);
        return;
    }
    char temporary[FILE_NAME_SIZE];
    snprintf (temporary, sizeof temporary, "%s%s", name, TEMPORARY_SUFFIX);
    // What an interrupted save left behind; a link is removed, never followed.
    remove (temporary);
    // The new file keeps the old one's permissions: a private one stays so.
    FILE *stream = mode >= 0 ? createFreshFileWithMode (temporary, (mode_t) mode) : createFreshFile (temporary);
    if (!stream)
        exitWithError (errorCode, 0);
    write (stream);
    bool failed = fflush (stream) != 0 || ferror (stream) || fsync (fileno (stream)) != 0;
    if (fclose (stream) != 0)
        failed = true;
    if (failed || rename (temporary, name) != 0)
    {
        remove (temporary);
        exitWithError (errorCode, 0);
    }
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
// key or button as not held. Nothing changes unless the file is whole.
int readOptionsStream (FILE *stream)
{
    char bytes[OPTIONS_FIELD_COUNT * FIELD_SIZE + 1];
    size_t length;
    int whole = readFieldText (stream, bytes, OPTIONS_FIELD_COUNT, &length);
    if (length == 0 && !ferror (stream))
        return SETTINGS_FILE_MISSING;
    // A file written before the bindings existed holds the first ten fields only.
    if (whole != OPTIONS_FIELD_COUNT && !(whole == SETTING_OPTION_FIELDS && length == SETTING_OPTION_FIELDS * FIELD_SIZE))
        return SETTINGS_FILE_DAMAGED;
    int values[OPTIONS_FIELD_COUNT];
    if (!decodeFields (bytes, whole, values))
        return SETTINGS_FILE_MISSING;
    applyFields (OPTION_FIELDS, values, SETTING_OPTION_FIELDS);
    for (int i = SETTING_OPTION_FIELDS; i < whole; i++)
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
    char bytes[EXTRAS_FIELD_COUNT * FIELD_SIZE + 1];
    size_t length;
    int whole = readFieldText (stream, bytes, EXTRAS_FIELD_COUNT, &length);
    if (length == 0 && !ferror (stream))
        return SETTINGS_FILE_MISSING;
    if (whole != EXTRAS_FIELD_COUNT)
        return SETTINGS_FILE_DAMAGED;
    int values[EXTRAS_FIELD_COUNT];
    if (!decodeFields (bytes, whole, values))
        return SETTINGS_FILE_MISSING;
    applyFields (EXTRAS_FIELDS, values, EXTRAS_FIELD_COUNT);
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
    StoredFile found = loadStoredFile (OPTIONS_FILE_NAME, readOptionsStream, "options");
    return found == STORED_READ ? SETTINGS_FILE_READ : SETTINGS_FILE_MISSING;
}

void saveOptions ()
{
    saveStoredFile (OPTIONS_FILE_NAME, writeOptionsStream, ERROR_SAVE_OPTIONS);
}

int loadExtras ()
{
    StoredFile found = loadStoredFile (EXTRAS_FILE_NAME, readExtrasStream, "extras");
    return found == STORED_READ ? SETTINGS_FILE_READ : SETTINGS_FILE_MISSING;
}

void saveExtras ()
{
    saveStoredFile (EXTRAS_FILE_NAME, writeExtrasStream, ERROR_SAVE_OPTIONS);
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
        return HIGH_SCORES_NOT_MARKED;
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
    StoredFile found = loadStoredFile (
        name, [] (FILE *stream) -> int { return readHighScoreStream (stream) == HIGH_SCORES_READ ? STORED_READ : STORED_DAMAGED; },
        "high scores");
    if (found == STORED_READ)
        return;
    setDefaultHighScores ();
    if (found != STORED_LEFT_ALONE)
        saveHighScores ();
}

void saveHighScores ()
{
    char name[HIGH_SCORE_NAME_SIZE];
    formatHighScoreFileName (name, sizeof name);
    saveStoredFile (name, writeHighScoreStream, ERROR_CREATE_HIGH_SCORES);
}
