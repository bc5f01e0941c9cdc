// Playing the real program's Arcade course at 400 x 300 ("-res 3"): holding
// fire raises the score the status bar shows; flying up into the bullets
// without firing costs every life, shows the game-over picture and ends in
// the menus; ESC leaves with status 0. The status bar is read from F12
// screenshots by matching its cells against the sample's font sheet.
#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/game_screenshots.h"
#include "tests/e2e/running_game.h"
#include "tests/support/picture_text.h"
#include "tests/support/scratch_dir.h"

namespace {

const int WIDTH = 400;   // "-res 3": the frame at single size, the panels either side
const int HEIGHT = 300;
const int FRAME_X = WIDTH / 2 - 140;
const int FRAME_Y = HEIGHT / 2 - 150;
const int PLAYFIELD_ROWS = 300;
const int KEY_HOLD_MILLISECONDS = 80;
const int SETTLE_MILLISECONDS = 400;
// The stage-start overlay runs 172 steps; the load before it is quick.
const int STAGE_START_MILLISECONDS = 4500;

// Where the status bar draws, in the frame.
const int LIVES_LABEL_X = 1;
const int LIVES_LABEL_Y = 1;
const int SCORE_X = 120;
const int SCORE_Y = 1;
const int SCORE_CELLS = 16;   // "SCORE:" and up to ten digits
const int LIFE_ICON_X = 74;
const int LIFE_ICON_STEP = 9;
const int MOST_LIFE_ICONS = 5;
const int GAME_OVER_X = 60;
const int GAME_OVER_Y = 120;
// A shaken frame is shown this many rows lower at most, for the shots read.
const int MOST_SHAKE_ROWS = 16;
// The menu picture's rows above its items, which nothing draws over.
const int MENU_ROWS_UNDRAWN = 116;

// The fire key and the directions of the default key bindings.
const char *const FIRE_KEY = "z";
const char *const UP_KEY = "Up";

const int SCORE_PERIOD_MILLISECONDS = 1500;
const int MOST_SCORE_SHOTS = 14;   // the opening wave crosses the start column within 10 s
const int DEATH_PERIOD_MILLISECONDS = 700;
const int MOST_DEATH_SECONDS = 150;
// The game-over count runs 318 steps, then the wipe and the router; the
// screenshot asked for while the offer's dialog waits gives up after its 30 s.
const int MOST_GAME_OVER_SECONDS = 50;

void pressInTurn (std::initializer_list<const char *> names)
{
    for (const char *name : names)
    {
        holdKey (name, KEY_HOLD_MILLISECONDS);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
}

// Per thousand of the picture's non-zero pixels (in its first `rows` rows)
// that the shot shows where the frame puts the picture at (x, y).
int pictureShown (BITMAP *shot, BITMAP *picture, int x, int y, int rows = PLAYFIELD_ROWS)
{
    if (!shot || !picture)
        return 0;
    int drawn = 0;
    int shown = 0;
    for (int py = 0; py < picture->h && py < rows; py++)
        for (int px = 0; px < picture->w; px++)
        {
            const int colour = getpixel (picture, px, py);
            if (!colour)
                continue;
            drawn++;
            shown += getpixel (shot, FRAME_X + x + px, FRAME_Y + y + py) == colour;
        }
    return drawn ? shown * 1000 / drawn : 0;
}

// The rows the screen shake moved the frame down by, found by the status
// bar's "LIVES:"; -1 when it is not shown whole (no status bar, or the frame
// shaken up or too far).
int hudShift (BITMAP *shot, BITMAP *font)
{
    for (int shift = 0; shift <= MOST_SHAKE_ROWS; shift++)
        if (readMaskedText (shot, font, FRAME_X + LIVES_LABEL_X, FRAME_Y + LIVES_LABEL_Y + shift, 6, 0) == "LIVES:")
            return shift;
    return -1;
}

std::string hudScoreText (BITMAP *shot, BITMAP *font, int shift)
{
    return readMaskedText (shot, font, FRAME_X + SCORE_X, FRAME_Y + SCORE_Y + shift, SCORE_CELLS, 0);
}

// The life icons shown in a row from the first place: the lives in reserve.
int lifeIconsShown (BITMAP *shot, BITMAP *icon, int shift)
{
    int icons = 0;
    while (icons < MOST_LIFE_ICONS
           && pictureShown (shot, icon, LIFE_ICON_X + LIFE_ICON_STEP * icons, shift) == 1000)
        icons++;
    return icons;
}

bool menuShown (BITMAP *shot, BITMAP *menu)
{
    return pictureShown (shot, menu, 0, 0, MENU_ROWS_UNDRAWN) == 1000;
}

template <typename T>
std::string listed (const std::vector<T> &values)
{
    std::ostringstream text;
    for (const T &value : values)
        text << value << ' ';
    return text.str ();
}

class ArcadePlayOnScreen : public ::testing::Test
{
protected:
    void SetUp () override
    {
        startAllegroOnce ();
        font = loadStagedPicture ("qivfont.png");
        lifeIcon = loadStagedPicture ("pshipicon.png");
        gameOver = loadStagedPicture ("gameover.png");
        menu = loadStagedPicture ("menu01.png");
        ASSERT_TRUE (font && lifeIcon && gameOver && menu);
        std::filesystem::copy_file (QIV_SAMPLE_ARCHIVE, folder.file ("qivdrosk.dat"));
    }

    void TearDown () override
    {
        for (BITMAP *bitmap : {font, lifeIcon, gameOver, menu})
            if (bitmap)
                destroy_bitmap (bitmap);
    }

    BITMAP *screenshot (RunningGame &game)
    {
        return takeScreenshot (folder, game, &number);
    }

    // Arcade from the main menu: the course row, Left, the start item, fire;
    // three fires take the first speed, skill and mode. Returns the first
    // screenshot after the stage start, or null.
    BITMAP *startArcade (RunningGame &game)
    {
        const unsigned long window = game.findWindow (WIDTH, HEIGHT);
        if (!window)
        {
            ADD_FAILURE () << "no window";
            return nullptr;
        }
        focusWindow (window);
        sleepMilliseconds (SETTLE_MILLISECONDS);
        pressInTurn ({"Up", "Left", "Down", "Return", "Return", "Return", "Return"});
        sleepMilliseconds (STAGE_START_MILLISECONDS);
        return screenshot (game);
    }

    ScratchDir folder;
    int number = 0;
    BITMAP *font = nullptr;
    BITMAP *lifeIcon = nullptr;
    BITMAP *gameOver = nullptr;
    BITMAP *menu = nullptr;
};

TEST_F (ArcadePlayOnScreen, holdingFireInArcadeRaisesTheScoreTheStatusBarShows)
{
    RunningGame game (folder.path (), {"-nosound", "-res", "3"});
    BITMAP *first = startArcade (game);
    ASSERT_NE (first, nullptr) << game.quitWithEsc ().errors;
    const int startShift = hudShift (first, font);
    const std::string startText = hudScoreText (first, font, startShift);
    const int startIcons = lifeIconsShown (first, lifeIcon, startShift);
    destroy_bitmap (first);
    ASSERT_GE (startShift, 0) << "no status bar; " << game.quitWithEsc ().errors;
    EXPECT_EQ (startIcons, 2) << "a new game keeps two lives in reserve";
    ASSERT_EQ (numberAfter (startText, "SCORE:"), 0) << "read \"" << startText << "\"; " << game.quitWithEsc ().errors;

    // Fire held down through the opening wave, a screenshot now and then.
    std::vector<long long> scores;
    pressKey (FIRE_KEY);
    for (int taken = 0; taken < MOST_SCORE_SHOTS && game.running (); taken++)
    {
        sleepMilliseconds (SCORE_PERIOD_MILLISECONDS);
        BITMAP *shot = screenshot (game);
        if (!shot)
            break;
        const int shift = hudShift (shot, font);
        if (shift >= 0)
            scores.push_back (numberAfter (hudScoreText (shot, font, shift), "SCORE:"));
        destroy_bitmap (shot);
        if (scores.size () >= 3 && scores.back () > scores[scores.size () - 3] && scores[scores.size () - 3] > 0)
            break;   // it has risen twice over: enough
    }
    releaseKey (FIRE_KEY);
    ASSERT_FALSE (scores.empty ()) << game.quitWithEsc ().errors;
    for (size_t i = 0; i < scores.size (); i++)
    {
        EXPECT_GE (scores[i], 0) << "no score read from shot " << i << ": " << listed (scores);
        if (i > 0)
        {
            EXPECT_GE (scores[i], scores[i - 1]) << "the score fell: " << listed (scores);
        }
    }
    EXPECT_GT (scores.back (), 0) << listed (scores);
    EXPECT_GT (scores.back (), scores.front ()) << listed (scores);

    // ESC pauses, ESC again abandons the game for the menu, ESC there ends the run.
    pressInTurn ({"Escape", "Escape"});
    BITMAP *back = screenshot (game);
    ASSERT_NE (back, nullptr) << game.quitWithEsc ().errors;
    EXPECT_TRUE (menuShown (back, menu));
    destroy_bitmap (back);
    game.expectEscLeavesWithStatusZero (folder);
}

TEST_F (ArcadePlayOnScreen, flyingUpIntoTheBulletsCostsEveryLifeShowsGameOverAndEndsInTheMenus)
{
    RunningGame game (folder.path (), {"-nosound", "-res", "3"});
    BITMAP *first = startArcade (game);
    ASSERT_NE (first, nullptr) << game.quitWithEsc ().errors;
    const int startIcons = lifeIconsShown (first, lifeIcon, hudShift (first, font));
    destroy_bitmap (first);
    ASSERT_EQ (startIcons, 2) << "a new game keeps two lives in reserve; " << game.quitWithEsc ().errors;

    // Up held, fire never pressed: the life icons go, the game-over picture
    // shows, then the router puts the menus back.
    std::vector<int> icons;
    int gameOverShot = -1;
    int menuShot = -1;
    std::chrono::steady_clock::time_point gameOverSeen;
    double gameOverSeconds = 0;   // from the first game-over shot to the menus
    bool offerDeclined = false;
    pressKey (UP_KEY);
    for (int taken = 0; taken < MOST_DEATH_SECONDS * 1000 / DEATH_PERIOD_MILLISECONDS && game.running ()
                        && menuShot < 0;
         taken++)
    {
        sleepMilliseconds (DEATH_PERIOD_MILLISECONDS);
        BITMAP *shot = screenshot (game);
        if (!shot && gameOverShot >= 0 && !offerDeclined)
        {
            // Before the table, the offer to keep the game's recording waits
            // for its answer in a loop of its own, which takes no screenshot:
            // ESC declines it.
            number--;
            holdKey ("Escape", KEY_HOLD_MILLISECONDS);
            offerDeclined = true;
            continue;
        }
        if (!shot)
            break;
        const int shift = hudShift (shot, font);
        if (gameOverShot < 0 && shift >= 0 && pictureShown (shot, gameOver, GAME_OVER_X, GAME_OVER_Y + shift) >= 990)
        {
            gameOverShot = taken;
            gameOverSeen = std::chrono::steady_clock::now ();
            releaseKey (UP_KEY);   // nothing to steer now; the menus should not see it held
        }
        // A course run's game over opens the after-game table (initials first for a place in it).
        if (gameOverShot >= 0 && readMaskedText (shot, font, FRAME_X + 108, FRAME_Y + 60, 8, 64) == "initials")
            holdKey ("a", KEY_HOLD_MILLISECONDS);
        else if (gameOverShot >= 0 && readMaskedText (shot, font, FRAME_X + 10, FRAME_Y + 58, 21, 0) == "Rank Name Level Score")
            holdKey ("Return", KEY_HOLD_MILLISECONDS);
        // Then the offer to keep the game's recording: ESC declines it.
        else if (gameOverShot >= 0 && readMaskedText (shot, font, FRAME_X + 2, FRAME_Y + 60, 15, 0) == "Save this demo?")
            holdKey ("Escape", KEY_HOLD_MILLISECONDS);
        if (gameOverShot >= 0 && menuShown (shot, menu))
        {
            menuShot = taken;
            gameOverSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now () - gameOverSeen).count ();
        }
        else if (gameOverShot < 0 && shift >= 0)
            icons.push_back (lifeIconsShown (shot, lifeIcon, shift));
        destroy_bitmap (shot);
        if (gameOverShot >= 0 && menuShot < 0
            && std::chrono::steady_clock::now () - gameOverSeen > std::chrono::seconds (MOST_GAME_OVER_SECONDS))
            break;
    }
    releaseKey (UP_KEY);
    ASSERT_FALSE (icons.empty ()) << game.quitWithEsc ().errors;
    EXPECT_EQ (icons.front (), 2) << listed (icons);
    for (size_t i = 1; i < icons.size (); i++)
        EXPECT_LE (icons[i], icons[i - 1]) << "a life came back: " << listed (icons);
    EXPECT_NE (std::find (icons.begin (), icons.end (), 1), icons.end ()) << listed (icons);
    EXPECT_EQ (icons.back (), 0) << listed (icons);
    EXPECT_GE (gameOverShot, 0) << "no game-over picture; icons " << listed (icons);
    EXPECT_GT (menuShot, gameOverShot) << "the menus did not come back within " << MOST_GAME_OVER_SECONDS << " s";
    EXPECT_LT (gameOverSeconds, MOST_GAME_OVER_SECONDS);
    if (menuShot < 0)
    {
        EXPECT_EQ (game.quitWithEsc ().exitStatus, 0);
        return;
    }
    sleepMilliseconds (SETTLE_MILLISECONDS);
    game.expectEscLeavesWithStatusZero (folder);
}

}
