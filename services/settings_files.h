// The options file, the extras file and the high-score files, all kept in the
// current directory.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr const char *OPTIONS_FILE_NAME = "qivopt.dat";
constexpr const char *EXTRAS_FILE_NAME = "qivext.dat";

// What the settings loaders return.
constexpr int SETTINGS_FILE_READ = 2;
constexpr int SETTINGS_FILE_MISSING = 3;   // missing, unreadable, empty or damaged: nothing changed
constexpr int SETTINGS_FILE_DAMAGED = 4;   // from the stream readers only: not a whole settings file

constexpr int OPTIONS_FIELD_COUNT = 26;
constexpr int EXTRAS_FIELD_COUNT = 4;
constexpr int HIGH_SCORE_FILE_SIZE = 292;
constexpr int HIGH_SCORE_NAME_SIZE = 48;   // "qivhi%i%i%i.dat" with any three numbers

void setDefaultOptions ();
void setDefaultControls ();
// A damaged file (not whole fields each opened by '[': 26 of them, or the first
// ten alone) is renamed to the first free "<name>.damaged", "<name>.damaged1",
// ... and the defaults stay; one that cannot be read is left alone and never
// saved over. Each of these prints one line on standard error.
int loadOptions ();
// Saves write a temporary file and rename it over the old one, which a failed
// save leaves as it was; the new file keeps the old one's permissions. A file
// left alone when read, or one this process cannot read, is not saved over
// (one line on standard error each time).
void saveOptions ();      // error 20 when the file cannot be written

void setDefaultExtras ();
int loadExtras ();        // as loadOptions; a whole file holds four fields
void saveExtras ();       // error 20 when the file cannot be written

// Reads the file of the current gSkill, gGameMode and gCourse; without one the
// default tables are set and saved. A damaged one (a first byte other than
// 64, an end inside the first twelve entries, a folder) is renamed aside as
// the settings files are and the defaults are saved in its place; one that
// cannot be read gives the defaults and is never saved over.
void loadHighScores ();
void saveHighScores ();   // error 25 when the file cannot be written
void setDefaultHighScores ();
void formatHighScoreFileName (char *out, size_t size);

// The readers and writers on an open stream. They never stop the program,
// whatever the stream holds; the settings readers give SETTINGS_FILE_READ,
// SETTINGS_FILE_MISSING (empty) or SETTINGS_FILE_DAMAGED.
int readOptionsStream (FILE *stream);
int readExtrasStream (FILE *stream);
void writeOptionsStream (FILE *stream);
void writeExtrasStream (FILE *stream);

enum HighScoreRead
{
    HIGH_SCORES_NOT_MARKED,   // empty, or a first byte other than 64
    HIGH_SCORES_READ,
    HIGH_SCORES_CUT           // the stream ended inside the first twelve entries
};
HighScoreRead readHighScoreStream (FILE *stream);
void writeHighScoreStream (FILE *stream);
