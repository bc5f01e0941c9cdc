// The high-score table, and its after-game form with the initials entry.
#pragma once

#include <cstddef>

#include "common/screen_requests.h"

struct BITMAP;

constexpr int HIGH_SCORE_TABLE_ROWS = 10;      // rows 0 to 9 are shown
constexpr int HIGH_SCORE_CANDIDATE_ROW = 10;   // the after-game form's run, out of the table once sorted there
constexpr char HIGH_SCORE_WAITING_MARK = '~';  // a name starting so waits for initials
constexpr int LEVEL_SHOWN_AS_ALL = 5;          // a level reached above this reads "ALL"

// What lives only while the table runs.
struct HighScoreTableState
{
    int afterGame;
    int newEntry;                        // the row given initials in the after-game form, or -1
    int offsets[HIGH_SCORE_TABLE_ROWS];  // the rows' slide-in, pixels to the right of their place
};
extern HighScoreTableState gHighScoreTable;

// Opens the form (1 after a course run, 0 from the menu) and runs it until it
// names the main menu, or itself again in the normal form for another skill
// or game mode.
ScreenRequest showHighScores (int afterGame);
// Entry up to the release of the confirm controls; the after-game form enters
// the run, asks for initials, saves the file and starts the menu music.
void enterHighScoreTable (int afterGame);
// One logic step without the tick bookkeeping: SCREEN_NONE to stay.
int stepHighScoreTable ();
void drawHighScoreTableFrame ();

// Rows 0 to rows - 1 by score, highest first; equal scores keep their order.
void sortHighScores (int rows);

// The initials dialog's place for the level select's best score.
constexpr int PLACE_LEVEL_BEST = -1;
constexpr int INITIALS_ALPHABET_SIZE = 38;
constexpr int INITIALS_LETTERS = 3;
constexpr int INITIALS_REPEAT_STEPS = 12;
extern const char INITIALS_ALPHABET[INITIALS_ALPHABET_SIZE + 1];

// What lives only while the initials dialog runs.
struct InitialsDialogState
{
    int place;
    char name[INITIALS_LETTERS + 1];
    int count;         // letters taken
    int cursor;        // index into the alphabet
    int repeatDelay;   // steps before left or right moves the cursor again
    int latch;         // set by a taken letter, cleared once fire and the letter keys are up
    float scrollA, scrollB;
    BITMAP *strip;     // the letters, drawn 16 x 16 side by side
    BITMAP *glyphs;    // one 16 x 16 glyph per alphabet character
    BITMAP *picture;   // the scrolling side picture
    BITMAP *turned;    // the same, flipped on both axes
};
extern InitialsDialogState gInitialsDialog;

// Asks for three letters for place 1 to 10, or PLACE_LEVEL_BEST; returns
// them in a buffer of its own, which the next call overwrites.
const char *enterHighScoreInitials (int place);
// The dialog's parts: entry, one logic step (1 once the third letter is
// taken, else 0), one drawn frame, and the end (the name returned).
void enterInitialsDialog (int place);
int stepInitialsDialog ();
void drawInitialsFrame ();
const char *leaveInitialsDialog ();
// "Got the highscore!" for PLACE_LEVEL_BEST, else "You got 1st place" and so on.
void formatPlaceText (char *out, size_t size, int place);
