// The front end driven headless: memory bitmaps, the sample archive for the
// palette and the side panel, scripted devices at the loops' idle turn and the
// waits' turns, and no timer, sound or music.
#pragma once

#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

struct BITMAP;

class FrontEndTest : public ::testing::Test
{
public:
    // Runs at every idle turn of the loops, after a tick has been raised;
    // sets the devices for the step that follows. `turn` counts from 0.
    static std::function<void (int turn)> sIdleScript;
    static int sIdleTurns;
    // Where placePointer last put the mouse (screen pixels), and how often.
    static int sPlacedX, sPlacedY, sPlacements;

protected:
    FrontEndTest ();
    ~FrontEndTest () override;

    // Places the mouse so that the pointer's hot spot is at frame point (hx, hy).
    static void pointHotSpotAt (int hx, int hy);
    static void releaseEverything ();

    ScratchDir mScratch;
    ScopedCurrentDir mHere;

private:
    void (*mOldIdle) ();
    void (*mOldWipeWait) ();
    void (*mOldTurn) ();
    void (*mOldTimer) (void (*) (), long);
    void (*mOldPosition) (int, int);
    BITMAP *mOldPictures[64];
    COLOR_MAP *mOldColourMap;
};

// A 280 x 300 picture of colour 1 to 255 with about one pixel in four 0.
BITMAP *makeMenuTestPicture (unsigned seed);

// An idle script that holds the next letter's key for one step whenever the
// initials dialog waits for it, and lets it go at the next turn, so each
// press types once.
std::function<void (int)> holdInitialsWhenAsked (const char *letters);

// A row of the current high-score file, read by the format: a mark, three
// keys, then twelve-byte rows (name bytes 0, 2, 4 less keys 1 to 3, level
// byte 7 less key 3, the score little-endian from byte 8).
struct StoredHighScore
{
    std::string name;
    int level;
    uint32_t score;
};
// The twelve table rows, then the twelve level bests; none when the file is
// missing or not of its size and mark.
std::vector<StoredHighScore> storedHighScores ();
