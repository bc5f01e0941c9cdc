// The options file, the extras file and the high-score files, all kept in the
// current directory.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr const char *OPTIONS_FILE_NAME = "qivopt.dat";
constexpr const char *EXTRAS_FILE_NAME = "qivext.dat";

// What the settings loaders return.
constexpr int SETTINGS_FILE_READ = 2;
constexpr int SETTINGS_FILE_MISSING = 3;   // missing, unreadable or empty: nothing changed

constexpr int OPTIONS_FIELD_COUNT = 26;
constexpr int EXTRAS_FIELD_COUNT = 4;
constexpr int HIGH_SCORE_FILE_SIZE = 292;
constexpr int HIGH_SCORE_NAME_SIZE = 48;   // "qivhi%i%i%i.dat" with any three numbers

void setDefaultOptions ();
void setDefaultControls ();
int loadOptions ();
void saveOptions ();      // error 20 when the file cannot be written

void setDefaultExtras ();
int loadExtras ();
void saveExtras ();       // error 20 when the file cannot be written

// Reads the file of the current gSkill, gGameMode and gCourse; without one
// (or with a first byte other than 64) the default tables are set and saved.
// A file that ends inside its first twelve entries is error 2.
void loadHighScores ();
void saveHighScores ();   // error 25 when the file cannot be written
void setDefaultHighScores ();
void formatHighScoreFileName (char *out, size_t size);

// The readers and writers on an open stream. They never stop the program,
// whatever the stream holds.
int readOptionsStream (FILE *stream);
int readExtrasStream (FILE *stream);
void writeOptionsStream (FILE *stream);
void writeExtrasStream (FILE *stream);

enum HighScoreRead
{
    HIGH_SCORES_ABSENT,   // empty, or not a high-score file: the defaults are due
    HIGH_SCORES_READ,
    HIGH_SCORES_CUT       // the stream ended inside the first twelve entries
};
HighScoreRead readHighScoreStream (FILE *stream);
void writeHighScoreStream (FILE *stream);
