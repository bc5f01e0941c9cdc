// The real program's main menu under the virtual display: the menu picture
// with its static, the start item through the three choosers and back, a
// game that scrolls and pauses, and ESC ending the run. What the screen shows
// is read from F12 screenshots.
#include <gtest/gtest.h>

#include <allegro.h>
#include <loadpng.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/game_screenshots.h"
#include "tests/e2e/running_game.h"
#include "tests/support/scratch_dir.h"

namespace {

const int WIDTH = 512;   // "-res 2": the frame at single size in the middle
const int HEIGHT = 384;
const int FRAME_X = WIDTH / 2 - 140;
const int FRAME_Y = HEIGHT / 2 - 150;
const int KEY_HOLD_MILLISECONDS = 80;
const int SETTLE_MILLISECONDS = 400;

struct Skipped
{
    int left, top, right, bottom;
};

// Frame pixels that differ from the picture, outside the regions the screen
// draws over and, where `zeroSkipped`, outside the picture's colour-0 pixels.
int differencesFrom (BITMAP *shot, BITMAP *picture, std::initializer_list<Skipped> skipped, bool zeroSkipped)
{
    if (!shot || shot->w != WIDTH || shot->h != HEIGHT)
        return -1;
    int count = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
        {
            bool skip = zeroSkipped && picture->line[y][x] == 0;
            for (const Skipped &s : skipped)
                skip = skip || (x >= s.left && x <= s.right && y >= s.top && y <= s.bottom);
            if (!skip)
                count += shot->line[FRAME_Y + y][FRAME_X + x] != picture->line[y][x];
        }
    return count;
}

// The course row, the items with their outline and the pointer, the edition word.
const std::initializer_list<Skipped> MENU_DRAWN = {{75, 118, 197, 299}, {228, 116, 279, 135}};
// The choosers' strips.
const std::initializer_list<Skipped> CHOOSER_DRAWN = {{40, 64, 239, 87}, {40, 96, 239, 119}, {40, 125, 239, 148}};

int staticPixels (BITMAP *shot, BITMAP *picture)
{
    int count = 0;
    for (int y = 183; y < 300; y++)
        for (int x = 0; x < 280; x += 2)
            if ((x <= 64 || x >= 222) && picture->line[y][x] == 0)
                count += shot->line[FRAME_Y + y][FRAME_X + x] != 0;
    return count;
}

TEST (MainMenuOnScreen, theMenuShowsItsPictureTheStartItemPassesTheChoosersAndEscEndsTheRun)
{
    startAllegroOnce ();
    BITMAP *menu = loadStagedPicture ("menu01.png");
    BITMAP *choosers = loadStagedPicture ("menu02bg.png");
    ASSERT_NE (menu, nullptr);
    ASSERT_NE (choosers, nullptr);

    ScratchDir folder;
    std::filesystem::copy_file (QIV_SAMPLE_ARCHIVE, folder.file ("qivdrosk.dat"));
    RunningGame game (folder.path (), {"-nosound", "-res", "2"});
    const unsigned long window = game.findWindow (WIDTH, HEIGHT);
    ASSERT_NE (window, 0u) << game.wait ().errors;
    focusWindow (window);
    int number = 0;

    BITMAP *shot = takeScreenshot (folder, game, &number);
    ASSERT_NE (shot, nullptr) << game.quitWithEsc ().errors;
    EXPECT_EQ (differencesFrom (shot, menu, MENU_DRAWN, true), 0);
    destroy_bitmap (shot);
    // A later frame has the static in the monitors' colour-0 screens.
    sleepMilliseconds (SETTLE_MILLISECONDS);
    shot = takeScreenshot (folder, game, &number);
    ASSERT_NE (shot, nullptr);
    EXPECT_GT (staticPixels (shot, menu), 500);
    destroy_bitmap (shot);

    // Up to the course row, Left for Arcade, Down to the start item, fire.
    for (const char *name : {"Up", "Left", "Down", "Return"})
    {
        holdKey (name, KEY_HOLD_MILLISECONDS);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
    shot = takeScreenshot (folder, game, &number);
    ASSERT_NE (shot, nullptr);
    EXPECT_EQ (differencesFrom (shot, choosers, CHOOSER_DRAWN, false), 0);
    destroy_bitmap (shot);

    // Three fires confirm speed, skill and mode and start the game; ESC
    // pauses it and ESC again abandons it for the menu.
    for (int choice = 0; choice < 3; choice++)
    {
        holdKey ("Return", KEY_HOLD_MILLISECONDS);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
    shot = takeScreenshot (folder, game, &number);
    ASSERT_NE (shot, nullptr);
    EXPECT_GT (differencesFrom (shot, menu, MENU_DRAWN, true), 0) << "the game is not shown";
    destroy_bitmap (shot);
    for (int press = 0; press < 2; press++)
    {
        holdKey ("Escape", KEY_HOLD_MILLISECONDS);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
    shot = takeScreenshot (folder, game, &number);
    ASSERT_NE (shot, nullptr);
    EXPECT_EQ (differencesFrom (shot, menu, MENU_DRAWN, true), 0);
    destroy_bitmap (shot);

    game.expectEscLeavesWithStatusZero (folder);
    destroy_bitmap (menu);
    destroy_bitmap (choosers);
}


// The stage-start overlay runs 172 steps; the load before it is quick.
const int STAGE_START_MILLISECONDS = 4500;

// Pixels of the playfield that differ between two shots; -1 for a bad shot.
int playfieldDifferences (BITMAP *a, BITMAP *b)
{
    if (!a || !b || a->w != WIDTH || b->w != WIDTH || a->h != HEIGHT || b->h != HEIGHT)
        return -1;
    int count = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
            count += a->line[FRAME_Y + y][FRAME_X + x] != b->line[FRAME_Y + y][FRAME_X + x];
    return count;
}

// As playfieldDifferences, leaving out the playfield box (x0, y0)-(x1, y1).
int playfieldDifferencesOutside (BITMAP *a, BITMAP *b, int x0, int y0, int x1, int y1)
{
    if (!a || !b || a->w != WIDTH || b->w != WIDTH || a->h != HEIGHT || b->h != HEIGHT)
        return -1;
    int count = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
            if (x < x0 || x > x1 || y < y0 || y > y1)
                count += a->line[FRAME_Y + y][FRAME_X + x] != b->line[FRAME_Y + y][FRAME_X + x];
    return count;
}

// The vertical shift (-100 to 100 rows) that best lays the first shot's
// playfield onto the second's.
int bestPlayfieldShift (BITMAP *first, BITMAP *second)
{
    int best = 0;
    int bestMatches = -1;
    for (int shift = -100; shift <= 100; shift++)
    {
        int matches = 0;
        for (int y = 100; y < 200; y++)
            for (int x = 0; x < 280; x++)
                matches += first->line[FRAME_Y + y][FRAME_X + x] == second->line[FRAME_Y + y + shift][FRAME_X + x];
        if (matches > bestMatches)
        {
            bestMatches = matches;
            best = shift;
        }
    }
    return best;
}

// Share (per thousand) of the pause picture's pixels shown where play draws it.
int pausePictureShown (BITMAP *shot, BITMAP *pause)
{
    int drawn = 0;
    int shown = 0;
    for (int y = 0; y < pause->h; y++)
        for (int x = 0; x < pause->w && x < 280; x++)
            if (pause->line[y][x])
            {
                drawn++;
                shown += shot->line[FRAME_Y + 120 + y][FRAME_X + x] == pause->line[y][x];
            }
    return drawn ? shown * 1000 / drawn : 0;
}

// Left-panel pixels that match the side-panel picture at its best scroll; the
// sample panels share much, so only which of two matches better tells them apart.
int panelMatches (BITMAP *shot, BITMAP *panel)
{
    int best = 0;
    for (int scroll = 0; scroll < 300; scroll++)
    {
        int matches = 0;
        for (int y = 1; y < 299; y++)
            for (int x = 1; x < 59 && x < panel->w; x++)
            {
                const int row = ((y - scroll) % 300 + 300) % 300;
                if (row < panel->h && panel->line[row][x])
                    matches += shot->line[FRAME_Y + y][FRAME_X - 60 + x] == panel->line[row][x];
            }
        best = std::max (best, matches);
    }
    return best;
}

void pressInTurn (std::initializer_list<const char *> names)
{
    for (const char *name : names)
    {
        holdKey (name, KEY_HOLD_MILLISECONDS);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
}

TEST (PlayOnScreen, arcadeScrollsAndPausesEscReturnsToTheMenuAndExStartsLevelE)
{
    startAllegroOnce ();
    BITMAP *menu = loadStagedPicture ("menu01.png");
    BITMAP *pause = loadStagedPicture ("pause.png");
    BITMAP *panelA = loadStagedPicture ("sidebar_tech8.png", "sidebar");
    BITMAP *panelE = loadStagedPicture ("sidebar_tech2.png", "sidebar");
    ASSERT_TRUE (menu && pause && panelA && panelE);

    ScratchDir folder;
    std::filesystem::copy_file (QIV_SAMPLE_ARCHIVE, folder.file ("qivdrosk.dat"));
    RunningGame game (folder.path (), {"-nosound", "-res", "2"});
    const unsigned long window = game.findWindow (WIDTH, HEIGHT);
    ASSERT_NE (window, 0u) << game.wait ().errors;
    focusWindow (window);
    int number = 0;
    sleepMilliseconds (SETTLE_MILLISECONDS);

    // Arcade: the course row, Left, the start item, fire; three fires pass the choosers.
    pressInTurn ({"Up", "Left", "Down", "Return", "Return", "Return", "Return"});
    sleepMilliseconds (STAGE_START_MILLISECONDS);
    BITMAP *first = takeScreenshot (folder, game, &number);
    sleepMilliseconds (1000);
    BITMAP *second = takeScreenshot (folder, game, &number);
    ASSERT_TRUE (first && second) << game.quitWithEsc ().errors;
    EXPECT_GT (playfieldDifferences (first, second), 1000) << "the playfield stood still";
    EXPECT_GT (bestPlayfieldShift (first, second), 0) << "the tiles did not move down";
    EXPECT_GT (panelMatches (second, panelA), panelMatches (second, panelE)) << "not level A's panel";

    // P pauses: the pause picture over a playfield that stands (well before
    // the far layer's effect starts at 20 seconds).
    pressInTurn ({"p"});
    BITMAP *paused = takeScreenshot (folder, game, &number);
    sleepMilliseconds (1000);
    BITMAP *pausedLater = takeScreenshot (folder, game, &number);
    ASSERT_TRUE (paused && pausedLater);
    EXPECT_GE (pausePictureShown (paused, pause), 990);
    // Only the ship's exhaust flickers, with every frame drawn, paused or not:
    // the ship waits at its start, x 188 less the camera's 60, y 256.
    EXPECT_EQ (playfieldDifferencesOutside (paused, pausedLater, 112, 240, 176, 299), 0);

    // ESC while paused abandons the game for the menu.
    pressInTurn ({"Escape"});
    BITMAP *back = takeScreenshot (folder, game, &number);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (differencesFrom (back, menu, MENU_DRAWN, true), 0);

    // EX: the course row, Right, the start item, fire: level E, by its side panel.
    pressInTurn ({"Up", "Right", "Down", "Return", "Return", "Return", "Return"});
    sleepMilliseconds (STAGE_START_MILLISECONDS);
    BITMAP *ex = takeScreenshot (folder, game, &number);
    ASSERT_NE (ex, nullptr) << game.quitWithEsc ().errors;
    EXPECT_GT (panelMatches (ex, panelE), panelMatches (ex, panelA)) << "not level E's panel";
    // ESC pauses, ESC again abandons; ESC in the menu ends the run.
    pressInTurn ({"Escape", "Escape"});
    BITMAP *menuAgain = takeScreenshot (folder, game, &number);
    ASSERT_NE (menuAgain, nullptr);
    EXPECT_EQ (differencesFrom (menuAgain, menu, MENU_DRAWN, true), 0);

    game.expectEscLeavesWithStatusZero (folder);
    for (BITMAP *bitmap : { first, second, paused, pausedLater, back, ex, menuAgain, menu, pause, panelA, panelE })
        destroy_bitmap (bitmap);
}

}
