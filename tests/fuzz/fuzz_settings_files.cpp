// Feeds arbitrary bytes to the options, extras and high-score readers: they
// must end, and what they leave must be settings the game can use.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/controls.h"
#include "common/high_scores.h"
#include "common/settings.h"
#include "services/settings_files.h"

namespace {

// Each call opens a new stream at the first byte, so the three readers all see the same input. The
// caller closes it; on null that reader's part is skipped.
FILE *openBytes (const uint8_t *data, size_t size)
{
    // fmemopen refuses an empty buffer; an empty stream stands in.
    if (size == 0)
        return tmpfile ();
    return fmemopen ((void *) data, size, "r");
}

// A trap kills the process, which the fuzzer records as a crash on the current input.
void check (bool holds)
{
    if (!holds)
        __builtin_trap ();
}

// Both ends count: for 3 to 6, the values 3 and 6 pass, while 2 and 7 fail.
bool within (int value, int low, int high)
{
    return value >= low && value <= high;
}

// Runs whichever of the three results the reader gave, so a missing or damaged file must leave
// usable options too.
void checkOptions ()
{
    check (within (gExplosions, 0, 5));
    check (within (gControlType, 0, 3));
    check (within (gSkill, 3, 6));
    check (within (gSoundVolume, 0, 255));
    check (within (gMusicVolume, 0, 255));
    check (within (gScreenMode, -1, 5));
    check (within (gShipSpeed, 0, 2));
    check (within (gEffect, 0, 3));
    check (within (gGameMode, 0, 6));
    check (within (gAutoOverdrive, 0, 1));
}

void checkExtras ()
{
    check (within (gSimulateLag, 0, 1));
    check (within (gShowMusicInfo, 0, 1));
    check (within (gWideView, 0, 1));
    check (within (gShowScoreTags, 0, 1));
}

void checkRows (const HighScoreEntry *table, int count)
{
    for (int row = 0; row < count; row++)
    {
        check (table[row].name[3] == 0);
        // Printable ASCII only, so a zero byte before the terminator at index 3 fails.
        for (int i = 0; i < 3; i++)
            check (within ((unsigned char) table[row].name[i], 32, 126));
        check (within (table[row].skill, 0, 255));
        check (within (table[row].level, 0, 255));
    }
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    FILE *stream;

    // The process handles many inputs in turn; resetting first keeps one input's values from
    // reaching the next.
    setDefaultOptions ();
    if ((stream = openBytes (data, size)))
    {
        int result = readOptionsStream (stream);
        fclose (stream);
        check (result == SETTINGS_FILE_READ || result == SETTINGS_FILE_MISSING || result == SETTINGS_FILE_DAMAGED);
        checkOptions ();
    }

    setDefaultExtras ();
    if ((stream = openBytes (data, size)))
    {
        int result = readExtrasStream (stream);
        fclose (stream);
        check (result == SETTINGS_FILE_READ || result == SETTINGS_FILE_MISSING || result == SETTINGS_FILE_DAMAGED);
        checkExtras ();
    }

    // The options reader above may have changed the skill, so it is fixed again before the score
    // tables are set up.
    gSkill = 3;
    setDefaultHighScores ();
    if ((stream = openBytes (data, size)))
    {
        HighScoreRead result = readHighScoreStream (stream);
        fclose (stream);
        // The rows are checked only after a successful read; other results are accepted as they
        // are.
        if (result == HIGH_SCORES_READ)
        {
            checkRows (gHighScores, HIGH_SCORE_STORED_ROWS);
            checkRows (gLevelBests, HIGH_SCORE_ROWS);
            // Level bests must also have a nonzero score, which is not asked of the main table.
            for (const HighScoreEntry &entry : gLevelBests)
                check (entry.score != 0);
        }
    }
    return 0;
}
