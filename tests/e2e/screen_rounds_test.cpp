// Rounds through the real program's screens under the virtual display, on
// the quick archive (stages that end or kill the ship within seconds), with
// held X keys: the credits, the level select and a single level with its
// best score, both after-game forms (a course's game over and its end, the
// ending between) with initials and the offer to keep the recording,
// damaged demos in "Play a Demo", and out-of-range and damaged options with
// the key prompt and a mode set by "Back". What the screens show is read
// from the window itself, so that the dialogs' and the ending's own loops,
// which take no screenshots, are read as well as the rest.
#include <gtest/gtest.h>

#include <allegro.h>
#include <loadpng.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/game_screenshots.h"
#include "tests/e2e/running_game.h"
#include "tests/support/picture_text.h"
#include "tests/support/scratch_dir.h"

namespace {

// The window of "-res 1" and "-res 2": the frame at single size in the middle.
struct WindowSize
{
    const char *mode;
    int width, height;
};
const WindowSize RES_640 = {"1", 640, 480};
const WindowSize RES_512 = {"2", 512, 384};
const int FRAME_W = 280;
const int FRAME_H = 300;
const int PLAIN = 0;     // the font sheet's colour variants
const int BRIGHT = 64;
const int KEY_HOLD_MILLISECONDS = 80;
const int LETTER_HOLD_MILLISECONDS = 100;
const int SETTLE_MILLISECONDS = 350;
const int POLL_MILLISECONDS = 100;
const int SCREEN_WAIT_SECONDS = 15;
const int COURSE_SECONDS = 120;
const int MENU_ROWS_UNDRAWN = 116;   // the menu picture's rows above its items
const int ENDING_ROWS_UNTEXTED = 100;   // the first page's rows its text has not risen to
const int TALLY_PANEL_Y = 32;
const int TALLY_PANEL_ROWS = 120;
const int SLOT_TEXT_X = 2 + 8 * 3;    // the demo dialogs' slot texts after "1: "
const int LEVEL_NAME_X = 2 + 8 * 8;   // the level select's name column
const int LEVEL_BESTS_FIRST_ROW = 12;   // the file's rows after the table's
const int ENTRY_BYTES = 12;
const int HIGH_SCORE_HEADER_BYTES = 4;

using Picture = std::unique_ptr<BITMAP, decltype (&destroy_bitmap)>;

Picture noPicture ()
{
    return Picture (nullptr, destroy_bitmap);
}

void tap (const char *name, int times = 1)
{
    for (int k = 0; k < times; k++)
    {
        holdKey (name, KEY_HOLD_MILLISECONDS);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
}

// Each letter held on its own, as a player types initials.
void holdLetters (const std::string &letters)
{
    for (char letter : letters)
    {
        holdKey (std::string (1, letter).c_str (), LETTER_HOLD_MILLISECONDS);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
}

void typeText (const std::string &text)
{
    const std::string command = "xdotool type --delay 120 " + text + " >/dev/null 2>&1";
    (void) !system (command.c_str ());
    sleepMilliseconds (SETTLE_MILLISECONDS);
}

int sixBits (uint32_t value)
{
    return (int) ((value * 63 + 127) / 255);
}

int colourKey (int r, int g, int b)
{
    return r << 12 | g << 6 | b;
}

// One row of a high-score file as its format lays it out, decoded from the
// bytes alone: three name characters with keys 1, 2, 3 (each followed by a
// filler), skill, level, then the score little-endian.
struct StoredRow
{
    std::string name;
    uint32_t score = 0;
};

StoredRow storedRow (const std::string &bytes, int row)
{
    StoredRow stored;
    const size_t base = HIGH_SCORE_HEADER_BYTES + (size_t) ENTRY_BYTES * row;
    if (bytes.size () < base + ENTRY_BYTES)
        return stored;
    auto at = [&bytes] (size_t i) { return (int) (unsigned char) bytes[i]; };
    for (int k = 0; k < 3; k++)
        stored.name += (char) ((at (base + 2 * k) - at (1 + k)) & 0xff);
    for (int k = 3; k >= 0; k--)
        stored.score = stored.score << 8 | (uint32_t) at (base + 8 + k);
    return stored;
}

// The number that ends the text, or -1.
long long trailingNumber (const std::string &text)
{
    size_t first = text.size ();
    while (first > 0 && text[first - 1] >= '0' && text[first - 1] <= '9')
        first--;
    return first == text.size () ? -1 : std::stoll (text.substr (first));
}

std::vector<std::string> demoFiles (const ScratchDir &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator (folder.path ()))
        if (entry.path ().extension () == ".dmo")
            names.push_back (entry.path ().filename ().string ());
    return names;
}

// The game started on the quick archive in a folder of its own, and what its
// window shows read back as the game's colour indices: every colour of the
// palette stands for its first index, in the window, the font sheet and the
// staged pictures alike, since the window shows colours and not indices.
class ScreenRounds : public ::testing::Test
{
protected:
    void SetUp () override
    {
        startAllegroOnce ();
        std::filesystem::copy_file (QIV_QUICK_ARCHIVE, folder.file ("qivdrosk.dat"));
    }

    void startGame (const WindowSize &size = RES_640)
    {
        shown = size;
        game = std::make_unique<RunningGame> (folder.path (), std::vector<std::string> {"-nosound", "-res", size.mode});
        window = game->findWindow (size.width, size.height);
        ASSERT_NE (window, 0u) << game->wait ().errors;
        focusWindow (window);
        // The screens place the pointer for the keyboard, which the X server
        // does only while the pointer is inside the window.
        const std::string move = "xdotool mousemove --window " + std::to_string (window) + " " +
                                 std::to_string (size.width / 2) + " " + std::to_string (size.height / 2) + " >/dev/null 2>&1";
        (void) !system (move.c_str ());
        sleepMilliseconds (SETTLE_MILLISECONDS);
        // The game's palette, from a screenshot of the menu.
        int number = 0;
        BITMAP *shot = takeScreenshot (folder, *game, &number);
        ASSERT_NE (shot, nullptr) << game->quitWithEsc ().errors;
        destroy_bitmap (shot);
        PALETTE palette;
        BITMAP *again = load_png (folder.file ("qiv0.png").c_str (), palette);
        ASSERT_NE (again, nullptr);
        destroy_bitmap (again);
        std::filesystem::remove (folder.file ("qiv0.png"));
        firstIndex.assign (1 << 18, 0);
        std::vector<bool> seen (1 << 18, false);
        for (int k = 0; k < 256; k++)
        {
            const int colour = colourKey (palette[k].r, palette[k].g, palette[k].b);
            if (!seen[colour])
                firstIndex[colour] = k;
            seen[colour] = true;
            canonical[k] = firstIndex[colour];
        }
        font = canonicalPicture ("qivfont.png");
        menu = canonicalPicture ("menu01.png");
        ASSERT_TRUE (font && menu);
        ASSERT_TRUE (menuShown ()) << game->quitWithEsc ().errors;
    }

    // A staged picture with each index turned into its colour's first one.
    Picture canonicalPicture (const char *name)
    {
        Picture picture (loadStagedPicture (name), destroy_bitmap);
        if (picture)
            for (int y = 0; y < picture->h; y++)
                for (int x = 0; x < picture->w; x++)
                    picture->line[y][x] = (unsigned char) canonical[picture->line[y][x]];
        return picture;
    }

    // The frame as the window shows it now, or null.
    Picture shownFrame ()
    {
        const std::vector<uint32_t> pixels = captureWindow (window, shown.width, shown.height);
        if (pixels.size () != (size_t) shown.width * shown.height)
            return noPicture ();
        const int frameX = shown.width / 2 - FRAME_W / 2;
        const int frameY = shown.height / 2 - FRAME_H / 2;
        Picture frame (create_bitmap_ex (8, FRAME_W, FRAME_H), destroy_bitmap);
        for (int y = 0; y < FRAME_H; y++)
            for (int x = 0; x < FRAME_W; x++)
            {
                const uint32_t pixel = pixels[(size_t) (frameY + y) * shown.width + frameX + x];
                const int colour = colourKey (sixBits (pixel >> 16 & 255), sixBits (pixel >> 8 & 255), sixBits (pixel & 255));
                frame->line[y][x] = (unsigned char) firstIndex[colour];
            }
        return frame;
    }

    std::string textIn (BITMAP *frame, int x, int y, int cells, int row)
    {
        return withoutTrailingSpaces (readMaskedText (frame, font.get (), x, y, cells, row));
    }

    std::string shownText (int x, int y, int cells, int row)
    {
        Picture frame = shownFrame ();
        return textIn (frame.get (), x, y, cells, row);
    }

    // Per thousand of the picture's non-zero pixels, in its first `rows`
    // rows, that the frame shows at (x, y).
    static int pictureShown (BITMAP *frame, BITMAP *picture, int x, int y, int rows)
    {
        if (!frame || !picture)
            return 0;
        int drawn = 0;
        int shown = 0;
        for (int py = 0; py < picture->h && py < rows && y + py < FRAME_H; py++)
            for (int px = 0; px < picture->w && x + px < FRAME_W; px++)
            {
                const int colour = picture->line[py][px];
                if (!colour)
                    continue;
                drawn++;
                shown += frame->line[y + py][x + px] == colour;
            }
        return drawn ? shown * 1000 / drawn : 0;
    }

    // True once the frame satisfies `shows`, polled until the time runs out
    // or the game ends.
    bool waitFor (const std::function<bool (BITMAP *)> &shows, int seconds = SCREEN_WAIT_SECONDS)
    {
        const auto end = std::chrono::steady_clock::now () + std::chrono::seconds (seconds);
        while (game->running () && std::chrono::steady_clock::now () < end)
        {
            Picture frame = shownFrame ();
            if (frame && shows (frame.get ()))
                return true;
            sleepMilliseconds (POLL_MILLISECONDS);
        }
        return false;
    }

    bool waitForText (int x, int y, const std::string &text, int row, int seconds = SCREEN_WAIT_SECONDS)
    {
        return waitFor ([&] (BITMAP *frame) { return textIn (frame, x, y, (int) text.size (), row) == text; },
                        seconds);
    }

    bool menuShown ()
    {
        return waitFor ([this] (BITMAP *frame) {
            return pictureShown (frame, menu.get (), 0, 0, MENU_ROWS_UNDRAWN) == 1000;
        });
    }

    // The initials dialog with its place text, the letters held, then the
    // offer to keep the game's recording.
    void enterInitials (const char *placeText, const std::string &initials)
    {
        ASSERT_TRUE (waitForText (108, 60, "initials", BRIGHT, COURSE_SECONDS)) << game->quitWithEsc ().errors;
        const int placeX = 140 - 4 * (int) std::string (placeText).size ();
        EXPECT_EQ (shownText (placeX, 36, 24, BRIGHT), placeText);
        EXPECT_EQ (shownText (100, 12, 10, BRIGHT), "Your score");
        holdLetters (initials);
        ASSERT_TRUE (waitForText (2, 60, "Save this demo?  Enter file name", PLAIN)) << game->quitWithEsc ().errors;
    }

    // The offer answered: a typed name renames the recording, ESC drops it.
    void answerOffer (const std::string &typedName)
    {
        ASSERT_TRUE (folder.exists ("temp.dmo")) << "the game was not recorded";
        if (typedName.empty ())
            tap ("Escape");
        else
        {
            typeText (typedName);
            tap ("Return");
        }
    }

    void expectKeptDemo (const std::string &kept, char singleLevel, char course)
    {
        // The offer's answer is written before the next screen reads anything.
        EXPECT_FALSE (folder.exists ("temp.dmo"));
        if (kept.empty ())
        {
            EXPECT_TRUE (demoFiles (folder).empty ()) << demoFiles (folder)[0];
            return;
        }
        ASSERT_TRUE (folder.exists (kept));
        const std::string demo = folder.read (kept);
        ASSERT_GT (demo.size (), 10u);
        EXPECT_EQ (demo[0], 'J');
        EXPECT_EQ (demo[4], singleLevel) << "the single-level flag";
        EXPECT_EQ (demo[8], course) << "the course";
    }

    ScratchDir folder;
    std::unique_ptr<RunningGame> game;
    unsigned long window = 0;
    WindowSize shown = RES_640;
    int canonical[256] = {};
    std::vector<int> firstIndex;
    Picture font = noPicture ();
    Picture menu = noPicture ();
};

TEST_F (ScreenRounds, theCreditsComeAndGoThenALevelFromTheLevelSelectKeepsItsBestScoreUnderInitials)
{
    startGame ();
    ASSERT_FALSE (HasFatalFailure ());

    // The credits item, fire; they rise to their place and fire leaves them.
    tap ("Down", 5);
    tap ("Return");
    EXPECT_TRUE (waitForText (80, 2, "QIV Drosk Tavok", PLAIN)) << "the credits did not rise into place";
    EXPECT_EQ (shownText (76, 186, 16, BRIGHT), "Allegro and DUMB");
    tap ("Return");
    ASSERT_TRUE (menuShown ()) << game->quitWithEsc ().errors;

    // Up to the level select; its first row is level A under the pointer.
    tap ("Up", 4);
    tap ("Return");
    ASSERT_TRUE (waitForText (2, 8, "Select a level", PLAIN)) << game->quitWithEsc ().errors;
    EXPECT_EQ (shownText (2, 24, 18, PLAIN), "  Level Name Score");
    // The pointer covers the first row's number.
    EXPECT_EQ (shownText (LEVEL_NAME_X, 40, 10, BRIGHT), "QIV  10000");
    EXPECT_EQ (shownText (2, 40 + 16 * 5, 18, PLAIN), "  EX1   QIV  10000");
    EXPECT_EQ (shownText (2, 40 + 16 * 12, 19, PLAIN), "  Back to Main Menu");

    // Fire, the first speed, skill and mode: level A alone, to its tally.
    tap ("Return", 4);
    Picture panel = canonicalPicture ("endlevel.png");
    ASSERT_TRUE (panel);
    EXPECT_TRUE (waitFor ([&] (BITMAP *frame) { return pictureShown (frame, panel.get (), 0, TALLY_PANEL_Y, TALLY_PANEL_ROWS) > 900; },
                          COURSE_SECONDS))
        << "no tally";
    tap ("Return");
    enterInitials ("Got the highscore!", "kim");
    ASSERT_FALSE (HasFatalFailure ());
    answerOffer ("levelrun");
    expectKeptDemo ("levelrun.dmo", '1', '0');

    // The level select again, its first row holding the run under the initials.
    ASSERT_TRUE (waitForText (2, 8, "Select a level", PLAIN)) << game->quitWithEsc ().errors;
    const std::string row = shownText (LEVEL_NAME_X, 40, 16, BRIGHT);
    EXPECT_EQ (row.substr (0, 5), "KIM  ") << row;
    const StoredRow best = storedRow (folder.read ("qivhi300.dat"), LEVEL_BESTS_FIRST_ROW);
    EXPECT_EQ (best.name, "KIM");
    EXPECT_GT (best.score, 10000u);
    EXPECT_EQ (trailingNumber (row), (long long) best.score) << row;

    tap ("Escape");
    ASSERT_TRUE (menuShown ()) << game->quitWithEsc ().errors;
    game->expectEscLeavesWithStatusZero (folder);
}

// A course run to its game over or to its end, and the after-game table.
struct CourseRound
{
    const char *name;
    const char *courseKey;       // on the menu's course row
    bool toTheEnding;
    const char *initials;        // held letters
    const char *typedName;       // the offer's answer; empty: ESC declines
    const char *keptDemo;
    const char *tableFile;
    const char *levelShown;      // the table's level column
};

void PrintTo (const CourseRound &round, std::ostream *out)
{
    *out << round.name;
}

class CourseRounds : public ScreenRounds, public ::testing::WithParamInterface<CourseRound>
{
};

const CourseRound COURSE_ROUNDS[] = {
    {"exToItsGameOver", "Right", false, "ben", "", "", "qivhi301.dat", "2"},
    {"arcadeToItsEnding", "Left", true, "eva", "wholerun", "wholerun.dmo", "qivhi300.dat", "ALL"},
};

INSTANTIATE_TEST_SUITE_P (Courses, CourseRounds, ::testing::ValuesIn (COURSE_ROUNDS),
                          [] (const ::testing::TestParamInfo<CourseRound> &info) { return info.param.name; });

TEST_P (CourseRounds, theRunEntersItsInitialsAnswersTheOfferAndTheTableShowsThem)
{
    const CourseRound &round = GetParam ();
    startGame ();
    ASSERT_FALSE (HasFatalFailure ());
    tap ("Up");
    tap (round.courseKey);
    tap ("Down");
    tap ("Return", 4);

    // Every tally skipped by ENTER once it shows, until the ending's first
    // page or the initials.
    Picture panel = canonicalPicture ("endlevel.png");
    Picture ending = canonicalPicture ("endgame0.png");
    ASSERT_TRUE (panel && ending);
    bool endingShown = false;
    bool tallyShown = false;
    int tallies = 0;
    const auto end = std::chrono::steady_clock::now () + std::chrono::seconds (COURSE_SECONDS);
    while (game->running () && std::chrono::steady_clock::now () < end)
    {
        Picture frame = shownFrame ();
        if (pictureShown (frame.get (), ending.get (), 0, 0, ENDING_ROWS_UNTEXTED) > 990)
        {
            endingShown = true;
            break;
        }
        if (textIn (frame.get (), 108, 60, 8, BRIGHT) == "initials")
            break;
        const bool tally = pictureShown (frame.get (), panel.get (), 0, TALLY_PANEL_Y, TALLY_PANEL_ROWS) > 900;
        // One ENTER a tally: a second could end the ending at once.
        if (tally && !tallyShown)
        {
            tallies++;
            tap ("Return");
        }
        tallyShown = tally;
        sleepMilliseconds (POLL_MILLISECONDS);
    }
    EXPECT_EQ (endingShown, round.toTheEnding) << tallies << " tallies";
    EXPECT_EQ (tallies, round.toTheEnding ? 5 : 1);
    if (endingShown)
    {
        // The ending stays on its first page until fire.
        sleepMilliseconds (1000);
        Picture frame = shownFrame ();
        EXPECT_GT (pictureShown (frame.get (), ending.get (), 0, 0, ENDING_ROWS_UNTEXTED), 990);
        holdKey ("z", 120);
    }

    enterInitials ("You got 1st place", round.initials);
    ASSERT_FALSE (HasFatalFailure ());
    answerOffer (round.typedName);
    ASSERT_TRUE (waitForText (10, 58, "Rank Name Level Score", PLAIN)) << game->quitWithEsc ().errors;
    expectKeptDemo (round.keptDemo, '0', round.courseKey[0] == 'R' ? '1' : '0');

    // The rows slide in; the new one heads the table in the plain colour.
    std::string initials = round.initials;
    for (char &letter : initials)
        letter = (char) (letter - 'a' + 'A');
    const std::string expected = "1   " + initials + "  " + round.levelShown;
    EXPECT_TRUE (waitForText (18, 74, expected, PLAIN)) << shownText (18, 74, 30, PLAIN);
    const std::string row = shownText (18, 74, 30, PLAIN);
    const StoredRow first = storedRow (folder.read (round.tableFile), 0);
    EXPECT_EQ (first.name, initials);
    EXPECT_EQ (trailingNumber (row), (long long) first.score) << row;
    EXPECT_TRUE (waitForText (18, 90, "2   QIV  1     10000", BRIGHT)) << shownText (18, 90, 30, BRIGHT);

    tap ("Return");
    ASSERT_TRUE (menuShown ()) << game->quitWithEsc ().errors;
    game->expectEscLeavesWithStatusZero (folder);
}


// A demo "Play a Demo" refuses: the file beside the game, the name typed.
struct RefusedDemo
{
    const char *typed;
    const char *bytes;      // null: no such file
    const char *reason;
};

TEST_F (ScreenRounds, playADemoNamesWhyADamagedOrForeignDemoCannotPlayAndTheExtrasScreenReturns)
{
    const std::string steps (40, '\0');
    const RefusedDemo cases[] = {
        {"demo1", "J!92010000", "Damaged demo file"},        // skill 9
        {"demo2", "F!52010000", "Incompatible demo version"},
        {"cut", "J!52", "Damaged demo file"},
        {"both", "J!52110100", "Damaged demo file"},         // single level and boss rush
        {"gone", nullptr, "File not found!"},
    };
    for (const RefusedDemo &demo : cases)
        if (demo.bytes)
            folder.write (std::string (demo.typed) + ".dmo", demo.bytes + steps);
    startGame ();
    ASSERT_FALSE (HasFatalFailure ());
    // The extras item, which the menu's cursor keeps after each round.
    tap ("Down", 2);

    for (const RefusedDemo &demo : cases)
    {
        SCOPED_TRACE (demo.typed);
        // Fire puts the pointer on "Record a Demo"; "Play a Demo" is two rows down.
        tap ("Return");
        ASSERT_TRUE (waitForText (12, 34, "Play a Demo", PLAIN)) << game->quitWithEsc ().errors;
        tap ("Down", 2);
        tap ("Return");
        ASSERT_TRUE (waitForText (2, 60, "Type in name of the demo to play", PLAIN)) << game->quitWithEsc ().errors;
        // The slot list says the same of the slots' files (the pointer covers
        // the first two numbers).
        EXPECT_EQ (shownText (SLOT_TEXT_X, 120, 25, BRIGHT), "Damaged demo file");
        EXPECT_EQ (shownText (SLOT_TEXT_X, 130, 25, PLAIN), "Incompatible demo version");
        EXPECT_EQ (shownText (2, 140, 24, PLAIN), "3: Empty");
        typeText (demo.typed);
        tap ("Return");

        const std::string name = std::string (demo.typed) + ".dmo";
        EXPECT_TRUE (waitForText (2, 126, "Press a key to continue", PLAIN)) << game->quitWithEsc ().errors;
        EXPECT_EQ (shownText (2, 110, 16, BRIGHT), name);
        EXPECT_EQ (shownText (2, 118, 32, PLAIN), demo.reason);
        tap ("space");
        EXPECT_TRUE (waitForText (12, 2, "Record a Demo", PLAIN)) << "the extras screen did not come back";
        if (demo.bytes)
        {
            EXPECT_EQ (folder.read (name), demo.bytes + steps) << "the file was changed";
        }
        tap ("Escape");
        ASSERT_TRUE (menuShown ()) << game->quitWithEsc ().errors;
    }
    EXPECT_FALSE (folder.exists ("gone.dmo"));
    EXPECT_FALSE (folder.exists ("temp.dmo"));
    game->expectEscLeavesWithStatusZero (folder);
}


// Fields out of range in a whole options file, a damaged file met by "Load
// Options": the screens show what the game took, say what failed, and run
// on; 640x480 chosen there and "Back" give that window.
TEST_F (ScreenRounds, optionsOutOfRangeShowAsTakenAKeyIsPromptedForADamagedLoadIsRefusedAndBackSetsTheMode)
{
    folder.write ("qivopt.dat", "[009[009[009[999[999[009[009[009[009[009"
                                "[084[085[082[083[999[024[003[022"
                                "[00/[00/[00/[00/[000[001[002[003");
    startGame (RES_512);
    ASSERT_FALSE (HasFatalFailure ());
    tap ("Down", 3);
    tap ("Return");
    ASSERT_TRUE (waitForText (12, 34, "Control:", PLAIN)) << game->quitWithEsc ().errors;
    const struct
    {
        int x, y;
        const char *text;
    } taken[] = {
        {84, 34, "Keyboard"}, {68, 50, "Master"}, {100, 66, "Original"}, {108, 82, "Medium"},
        {140, 98, "On"}, {108, 114, "Normal"}, {76, 130, "512x384"}, {76, 146, "Off"},
    };
    for (const auto &value : taken)
        EXPECT_EQ (shownText (value.x, value.y, 13, BRIGHT), value.text) << "at row " << value.y;

    // "Configure Control": the fire key stored as no key at all, then fire
    // on its row prompts for a key, and A pressed takes its place.
    tap ("Down", 10);
    tap ("Return");
    ASSERT_TRUE (waitForText (12, 82, "Fire", PLAIN)) << game->quitWithEsc ().errors;
    EXPECT_EQ (shownText (144, 2, 8, BRIGHT), "Keyboard");
    EXPECT_EQ (shownText (144, 82, 8, BRIGHT), "? KEY");
    EXPECT_EQ (shownText (144, 66, 9, BRIGHT), "RIGHT KEY");
    tap ("Down", 4);
    tap ("Return");
    EXPECT_TRUE (waitForText (206, 82, "PRESS KEY", PLAIN)) << "no prompt";
    tap ("a");
    EXPECT_TRUE (waitForText (144, 82, "A KEY", BRIGHT)) << shownText (144, 82, 8, BRIGHT);
    EXPECT_EQ (shownText (206, 82, 9, PLAIN), "");

    // Back on the options screen, the file damaged under the game's feet.
    tap ("Escape");
    ASSERT_TRUE (waitForText (12, 34, "Control:", PLAIN)) << game->quitWithEsc ().errors;
    const std::string damaged = "[00";
    folder.write ("qivopt.dat", damaged);
    tap ("Down", 13);
    tap ("Return");
    EXPECT_TRUE (waitForText (12, 290, "Unable to load options", BRIGHT)) << shownText (12, 290, 30, BRIGHT);
    EXPECT_EQ (shownText (84, 34, 8, BRIGHT), "Keyboard");
    EXPECT_EQ (folder.read ("qivopt.dat.damaged"), damaged);
    EXPECT_FALSE (folder.exists ("qivopt.dat"));

    // Up to "Screen:", one left gives 640x480; "Back to Main Menu" sets it.
    tap ("Up", 5);
    tap ("Left");
    EXPECT_EQ (shownText (76, 130, 7, BRIGHT), "640x480");
    tap ("Down", 7);
    tap ("Return");
    // The window of the new mode opens on the menu: no intro to pass.
    window = game->findIntroWindow (RES_640.width, RES_640.height, SCREEN_WAIT_SECONDS);
    ASSERT_NE (window, 0u) << "no 640 x 480 window; " << game->quitWithEsc ().errors;
    shown = RES_640;
    ASSERT_TRUE (menuShown ()) << game->quitWithEsc ().errors;
    holdKey ("Escape", KEY_HOLD_MILLISECONDS);
    const ChildResult result = game->wait ();
    EXPECT_EQ (result.exitStatus, 0) << result.errors;
    EXPECT_EQ (result.errors.rfind ("qivopt.dat is damaged: kept aside as qivopt.dat.damaged", 0), 0u) << result.errors;
}

}
