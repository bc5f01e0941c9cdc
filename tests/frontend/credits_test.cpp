// The credits: the block's scroll, its lines read back from the frame, and
// the confirm inputs that leave for the main menu with the confirm sound.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/timing.h"
#include "frontend/credits.h"
#include "frontend/screen_pictures.h"
#include "frontend/front_end.h"
#include "frontend/main_menu.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_style.h"
#include "services/sound.h"
#include "tests/frontend/front_end_fixture.h"
#include "tests/support/picture_text.h"

namespace {

std::vector<int> gSamplesPlayed;

// Stands in for the sample player. It compares the pointer with every entry of gSamples, so a test
// sees slot numbers, and a sample held by no slot leaves no trace. Each recorded play must also be
// at the current volume, centred, at unchanged speed and not looped.
int recordSample (const SAMPLE *sample, int volume, int pan, int frequency, int loop)
{
    for (int slot = 0; slot < MAX_SAMPLES; slot++)
        if (gSamples[slot] == sample)
        {
            gSamplesPlayed.push_back (slot);
            EXPECT_EQ (volume, gSoundVolume);
            EXPECT_EQ (pan, PAN_CENTRE);
            EXPECT_EQ (frequency, 1000);
            EXPECT_EQ (loop, 0);
        }
    return 0;
}

// Swaps the font sheet, the sample hook and two sound slots for known ones, and puts the kept
// globals back afterwards, so that nothing leaks into other tests.
class CreditsTest : public FrontEndTest
{
protected:
    void SetUp () override
    {
        mFixtureSheet = gFontSheet;
        gFontSheet = sampleFontSheet ();
        ASSERT_NE (gFontSheet, nullptr);
        mKeptSample = gPlaySampleHook;
        gPlaySampleHook = recordSample;
        for (int slot : {SOUND_MOVE, SOUND_CONFIRM})
        {
            // The comparison is the index: the move sample is kept at 1, the confirm sample at 0.
            // TearDown must use the same expression or the two come back swapped.
            mKeptSamples[slot == SOUND_MOVE] = gSamples[slot];
            // Sixteen frames are enough, since the hook plays nothing; what counts is that the two
            // slots hold different addresses for recordSample to tell apart.
            gSamples[slot] = create_sample (8, 0, 11025, 16);
        }
        gSoundVolume = 180;
        gSamplesPlayed.clear ();
    }

    void TearDown () override
    {
        for (int slot : {SOUND_MOVE, SOUND_CONFIRM})
        {
            destroy_sample (gSamples[slot]);
            gSamples[slot] = mKeptSamples[slot == SOUND_MOVE];
        }
        gPlaySampleHook = mKeptSample;
        gFontSheet = mFixtureSheet;
    }

    // Sets the tick count rather than adding to it, so each call asks for one step whatever was
    // pending, and hands back the step's answer: 0 while the credits stay.
    static int tick ()
    {
        gTimerTicks = 1;
        return runPendingSteps (stepCredits);
    }

    BITMAP *mFixtureSheet = nullptr;
    int (*mKeptSample) (const SAMPLE *, int, int, int, int) = nullptr;
    SAMPLE *mKeptSamples[2] = {};
};

TEST_F (CreditsTest, theBlockRisesFor300TicksThenStands)
{
    enterCredits ();
    EXPECT_EQ (gCreditsY, 300);
    // Step 1 gives 299, step 299 gives 1 and step 300 gives 0; the last ten steps show that it
    // goes no further.
    for (int step = 1; step <= 310; step++)
    {
        ASSERT_EQ (tick (), 0);
        ASSERT_EQ (gCreditsY, step < 300 ? 300 - step : 0) << step;
    }
    EXPECT_TRUE (gSamplesPlayed.empty ());
}

TEST_F (CreditsTest, theLinesAreDrawnCentredAtTheirOffsetsInTheirRows)
{
    const struct
    {
        int offset, row;
        const char *text;
    } fixed[] = {{2, 0, "QIV Drosk Tavok"}, {26, 0, "Code"},         {50, 0, "Design/Graphics"},
                 {98, 0, "Game Design"},    {122, 0, "Level Design"}, {146, 0, "Music"},
                 {178, 0, "Special Thanks to"}, {202, 64, "And all fans!"}};
    for (const auto &entry : fixed)
    {
        bool found = false;
        for (const CreditsLine &line : CREDITS_TEXT)
            found |= line.offset == entry.offset && line.row == entry.row && strcmp (line.text, entry.text) == 0;
        EXPECT_TRUE (found) << entry.text;
    }
    enterCredits ();
    // After 120 ticks gCreditsY is 180: the line at offset 98 stands at 278 and is read, the one
    // at 122 would stand at 302 and is skipped.
    for (int step = 0; step < 120; step++)
        ASSERT_EQ (tick (), 0);
    drawCreditsFrame ();
    int shown = 0;
    for (const CreditsLine &line : CREDITS_TEXT)
    {
        const int y = gCreditsY + line.offset;
        if (y < 0 || y > 292)
            continue;
        const int length = (int) strlen (line.text);
        // Half of an 8-pixel cell per character left of x 140 centres the line: "Code" starts at
        // 140 - 16 = 124.
        EXPECT_EQ (readMaskedText (gBackBuffer, gFontSheet, 140 - 4 * length, y, length, line.row), line.text);
        shown++;
    }
    // Without a lower bound, a loop that skipped every line would pass having compared nothing.
    EXPECT_GT (shown, 5);
    EXPECT_LT (shown, CREDITS_LINES) << "the lower lines are still below the frame";
}

// Any of mouse button 1, ENTER, fire or ESC leaves, with the confirm sound;
// a direction does not.
TEST_F (CreditsTest, eachConfirmInputLeavesForTheMainMenuWithSample9)
{
    struct Case
    {
        const char *name;
        int code;   // a key, or -1 for mouse button 1
        bool leaves;
    };
    const Case cases[] = {
        {"mouse button 1", -1, true},
        {"ENTER", KEY_ENTER, true},
        {"fire", DEFAULT_KEY_BINDINGS[CONTROL_FIRE], true},
        {"ESC", KEY_ESC, true},
        {"left", DEFAULT_KEY_BINDINGS[CONTROL_LEFT], false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.name);
        gSamplesPlayed.clear ();
        enterCredits ();
        for (int step = 0; step < 400; step++)
            ASSERT_EQ (tick (), 0);
        if (c.code < 0)
            mouse_b = 1;
        else
            key[c.code] = 1;
        EXPECT_EQ (tick (), c.leaves ? SCREEN_MAIN_MENU : SCREEN_NONE);
        EXPECT_EQ (gSamplesPlayed, c.leaves ? std::vector<int> {SOUND_CONFIRM} : std::vector<int> {});
        // Keys and mouse button are globals: still held, they would make the next case leave
        // during its 400 quiet ticks.
        releaseEverything ();
    }
}

// The slot empties when a stage starts: the credits load the background again.
TEST_F (CreditsTest, theBackgroundIsLoadedWheneverItsSlotIsEmpty)
{
    ASSERT_EQ (gPictures[MENU_BACKGROUND_SLOT], nullptr);
    enterCredits ();
    ASSERT_NE (gPictures[MENU_BACKGROUND_SLOT], nullptr);
    BITMAP *first = gPictures[MENU_BACKGROUND_SLOT];
    enterCredits ();
    EXPECT_EQ (gPictures[MENU_BACKGROUND_SLOT], first) << "kept while it stays";
    destroy_bitmap (first);
    // destroy_bitmap leaves the pointer as it was, so without the null the slot would still look
    // filled.
    gPictures[MENU_BACKGROUND_SLOT] = nullptr;
    enterCredits ();
    // Not compared with the first pointer, since the new bitmap may be given the freed address.
    EXPECT_NE (gPictures[MENU_BACKGROUND_SLOT], nullptr);
}

// From the menu's credits item to the credits and back, through the loop:
// the menu is entered again at the same depth.
TEST_F (CreditsTest, theLoopRunsTheCreditsAndComesBackToTheMenu)
{
    static int menuEntries;
    // The static count outlives the test, so a repeated run must start it from zero.
    menuEntries = 0;
    gMainMenuEntryObserver = [] { menuEntries++; };
    sIdleScript = [] (int turn) {
        releaseEverything ();
        if (menuEntries >= 2)
            key[KEY_ESC] = 1;
        else if (turn == 3)
            key[KEY_ENTER] = 1;
    };
    EXPECT_EQ (runScreen (SCREEN_CREDITS), SCREEN_MAIN_MENU);
    EXPECT_EQ (gSamplesPlayed, std::vector<int> {SOUND_CONFIRM});
    gMainMenuEntryObserver = nullptr;
    sIdleScript = nullptr;
    releaseEverything ();   // the ESC that left the menu
}

}
