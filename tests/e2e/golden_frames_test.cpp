// The real program under the virtual display, walked along the routes its
// golden frames were drawn along: on the sample archive the intro left with
// ESC, the menu and every screen it opens, the choosers of a new game; on
// the quick archive a single level's tally, initials, offer and best. Each
// still screen's F12 screenshot equals its golden frame pixel for pixel
// outside the regions that change every frame. The demo dialogs, "PRESS
// KEY" and the ending take no screenshot (F12 is ignored or bound there):
// the window is read from the X server and compared through the palette's
// colours as the window shows them, which the screenshots and the window
// read together confirm. Moving scenes are probed: the intro's desert shows
// its picture scrolled by whole rows, the scrolling credits their standing
// frame's text lower down over the background, the pause overlay its
// picture over the stage, the quick course's ending its first page's
// picture above its rising first line.
#include <gtest/gtest.h>

#include <allegro.h>
#include <loadpng.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/game_screenshots.h"
#include "tests/e2e/running_game.h"
#include "tests/frontend/golden_route.h"
#include "tests/support/picture_text.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A screen may take a moment longer than the route's wait on a busy machine.
const int ATTEMPTS = 6;
const int ATTEMPT_PAUSE_MILLISECONDS = 300;
const int PLAY_MILLISECONDS = 1500;
// The desert is the intro's fifth scene, 436 steps in, and scrolls for 214:
// screenshots from a little before, until one shows it.
const int DESERT_FIRST_MILLISECONDS = 6500;
const int DESERT_ATTEMPTS = 24;
const int DESERT_PAUSE_MILLISECONDS = 150;
constexpr int PAUSE_PICTURE_X = 0;
constexpr int PAUSE_PICTURE_Y = 120;
constexpr int FONT_ROW_PLAIN_TEXT = 0;

std::string goldenPath (const std::string &name)
{
    return std::string (QIV_SOURCE_DIR) + "/tests/fixtures/golden/frames/" + name + ".png";
}

std::string failuresFolder ()
{
    const std::string folder = std::string (QIV_BUILD_DIR) + "/golden_frames_e2e";
    fs::create_directories (folder);
    return folder;
}

// The golden frame and, for a blinking screen, its other phase.
std::vector<BITMAP *> loadGolden (const std::string &name)
{
    std::vector<BITMAP *> phases;
    for (const std::string &file : {name, name + GOLDEN_BLINK_SUFFIX})
    {
        if (!fs::exists (goldenPath (file)))
            continue;
        PALETTE palette;
        if (BITMAP *golden = load_png (goldenPath (file).c_str (), palette))
            phases.push_back (golden);
    }
    return phases;
}

// What the screen showed in the frame's place: colour indices from a
// screenshot, or 0xRRGGBB from the window.
struct Capture
{
    std::vector<uint32_t> pixels;   // ROUTE_FRAME_WIDTH x ROUTE_FRAME_HEIGHT
    bool colours = false;
};

Capture frameOfScreenshot (BITMAP *shot)
{
    Capture capture;
    if (!shot || shot->w != ROUTE_SCREEN_WIDTH || shot->h != ROUTE_SCREEN_HEIGHT || bitmap_color_depth (shot) != 8)
        return capture;
    for (int y = 0; y < ROUTE_FRAME_HEIGHT; y++)
        for (int x = 0; x < ROUTE_FRAME_WIDTH; x++)
            capture.pixels.push_back (shot->line[ROUTE_FRAME_Y + y][ROUTE_FRAME_X + x]);
    return capture;
}

Capture frameOfWindow (unsigned long window)
{
    Capture capture;
    capture.colours = true;
    const std::vector<uint32_t> pixels = captureWindow (window, ROUTE_SCREEN_WIDTH, ROUTE_SCREEN_HEIGHT);
    if (pixels.size () != (size_t) ROUTE_SCREEN_WIDTH * ROUTE_SCREEN_HEIGHT)
        return capture;
    for (int y = 0; y < ROUTE_FRAME_HEIGHT; y++)
        for (int x = 0; x < ROUTE_FRAME_WIDTH; x++)
            capture.pixels.push_back (pixels[(size_t) (ROUTE_FRAME_Y + y) * ROUTE_SCREEN_WIDTH + ROUTE_FRAME_X + x]);
    return capture;
}

// The colour each index showed in the window, learnt from screenshots and
// the window read just after, where the screen does not blink: the colour
// most pixels of the index showed.
using ShownColours = std::map<int, uint32_t>;
using ColourVotes = std::map<int, std::map<uint32_t, long>>;

bool steady (const std::vector<BITMAP *> &phases, int x, int y)
{
    for (BITMAP *phase : phases)
        if (phase->line[y][x] != phases[0]->line[y][x])
            return false;
    return true;
}

void learnColours (const Capture &indices, const Capture &colours, const RouteStep &step,
                   const std::vector<BITMAP *> &phases, ColourVotes &votes, ShownColours &shown)
{
    if (indices.pixels.size () != colours.pixels.size ())
        return;
    for (int y = 0; y < ROUTE_FRAME_HEIGHT; y++)
        for (int x = 0; x < ROUTE_FRAME_WIDTH; x++)
            if (!maskedOut (step, x, y) && steady (phases, x, y))
            {
                const size_t i = (size_t) y * ROUTE_FRAME_WIDTH + x;
                votes[(int) indices.pixels[i]][colours.pixels[i]]++;
            }
    for (const auto &[index, counts] : votes)
    {
        long most = 0;
        for (const auto &[colour, count] : counts)
            if (count > most)
            {
                most = count;
                shown[index] = colour;
            }
    }
}

struct Comparison
{
    long differing = 0;
    long unknown = 0;   // window pixels of an index with no known colour
    int firstX = -1, firstY = -1;
    uint32_t seen = 0, expected = 0;
};

Comparison compare (const Capture &capture, BITMAP *golden, const RouteStep &step, const ShownColours &shown)
{
    Comparison result;
    for (int y = 0; y < ROUTE_FRAME_HEIGHT; y++)
        for (int x = 0; x < ROUTE_FRAME_WIDTH; x++)
        {
            if (maskedOut (step, x, y))
                continue;
            const uint32_t seen = capture.pixels[(size_t) y * ROUTE_FRAME_WIDTH + x];
            uint32_t expected = golden->line[y][x];
            if (capture.colours)
            {
                const auto colour = shown.find ((int) expected);
                if (colour == shown.end ())
                {
                    result.unknown++;
                    continue;
                }
                expected = colour->second;
            }
            if (seen == expected)
                continue;
            if (result.differing++ == 0)
            {
                result.firstX = x;
                result.firstY = y;
                result.seen = seen;
                result.expected = expected;
            }
        }
    return result;
}

bool equal (const Comparison &comparison)
{
    return comparison.differing == 0 && comparison.unknown == 0;
}

// The window's colour of a palette entry: its six-bit channels widened to eight.
uint32_t windowColour (const RGB &entry)
{
    auto widen = [] (int v) { return (uint32_t) ((v << 2) | (v >> 4)); };
    return widen (entry.r) << 16 | widen (entry.g) << 8 | widen (entry.b);
}

// The learnt colours, and for the indices no screenshot showed, the golden
// frame's palette (the game's) as the window shows it.
ShownColours completedColours (const ShownColours &learnt, const std::string &name)
{
    ShownColours colours = learnt;
    PALETTE palette;
    if (BITMAP *golden = load_png (goldenPath (name).c_str (), palette))
    {
        destroy_bitmap (golden);
        for (int index = 0; index < PAL_SIZE; index++)
            colours.emplace (index, windowColour (palette[index]));
    }
    return colours;
}

// The capture, the golden frame and the differing pixels (white; masked
// grey) kept in the build folder.
std::string keepFailure (const std::string &name, const Capture &capture, BITMAP *golden, const RouteStep &step,
                         const ShownColours &shown)
{
    const std::string folder = failuresFolder ();
    PALETTE palette;
    for (int i = 0; i < PAL_SIZE; i++)
        palette[i] = {0, 0, 0, 0};
    palette[1] = {63, 63, 63, 0};
    palette[2] = {20, 20, 20, 0};
    BITMAP *seen = create_bitmap_ex (capture.colours ? 24 : 8, ROUTE_FRAME_WIDTH, ROUTE_FRAME_HEIGHT);
    BITMAP *diff = create_bitmap_ex (8, ROUTE_FRAME_WIDTH, ROUTE_FRAME_HEIGHT);
    for (int y = 0; y < ROUTE_FRAME_HEIGHT; y++)
        for (int x = 0; x < ROUTE_FRAME_WIDTH; x++)
        {
            const uint32_t pixel = capture.pixels[(size_t) y * ROUTE_FRAME_WIDTH + x];
            if (capture.colours)
                putpixel (seen, x, y, makecol24 (pixel >> 16 & 0xff, pixel >> 8 & 0xff, pixel & 0xff));
            else
                seen->line[y][x] = (unsigned char) pixel;
            uint32_t expected = golden->line[y][x];
            if (capture.colours)
            {
                const auto colour = shown.find ((int) expected);
                expected = colour == shown.end () ? pixel : colour->second;
            }
            diff->line[y][x] = maskedOut (step, x, y) ? 2 : pixel != expected ? 1 : 0;
        }
    PALETTE goldenPalette;
    BITMAP *reloaded = load_png (goldenPath (name).c_str (), goldenPalette);
    save_png ((folder + "/" + name + "-capture.png").c_str (), seen, goldenPalette);
    if (reloaded)
    {
        save_png ((folder + "/" + name + "-golden.png").c_str (), reloaded, goldenPalette);
        destroy_bitmap (reloaded);
    }
    save_png ((folder + "/" + name + "-diff.png").c_str (), diff, palette);
    destroy_bitmap (seen);
    destroy_bitmap (diff);
    return folder + "/" + name + "-{capture,golden,diff}.png";
}

std::string describe (const Comparison &comparison, bool colours)
{
    if (comparison.differing == 0)
        return std::to_string (comparison.unknown) + " pixels of indices with no known colour";
    auto value = [colours] (uint32_t v) {
        char text[16];
        snprintf (text, sizeof text, colours ? "#%06x" : "%u", v);
        return std::string (text);
    };
    return std::to_string (comparison.differing) + " pixels differ, the first at (" + std::to_string (comparison.firstX)
        + ", " + std::to_string (comparison.firstY) + "): " + value (comparison.seen) + " where the golden frame has "
        + value (comparison.expected);
}

// How many rows below its golden place the scrolling frame's text stands:
// the golden frame's pixels that differ from the background, moved down by
// that many rows, over the background, and nothing else; -1 when no shift fits.
int scrolledRows (const Capture &shot, BITMAP *golden, BITMAP *background)
{
    auto behind = [background] (int x, int y) {
        return x < background->w && y < background->h ? background->line[y][x] : 0;
    };
    for (int rows = 1; rows < ROUTE_FRAME_HEIGHT; rows++)
    {
        bool fits = true;
        for (int y = 0; y < ROUTE_FRAME_HEIGHT && fits; y++)
            for (int x = 0; x < ROUTE_FRAME_WIDTH && fits; x++)
            {
                int expected = behind (x, y);
                const int from = y - rows;
                if (from >= 0 && golden->line[from][x] != behind (x, from))
                    expected = golden->line[from][x];
                fits = shot.pixels[(size_t) y * ROUTE_FRAME_WIDTH + x] == (uint32_t) expected;
            }
        if (fits)
            return rows;
    }
    return -1;
}

// The intro's desert scene scrolls its picture up by at most this many rows
// before its static; its robots and sand stay below the sky's rows, and its
// flare scrolls at half the rate, lighting what lies under it.
constexpr int DESERT_MOST_SCROLL = 98;
constexpr int DESERT_SKY_ROWS = 200;
constexpr long DESERT_LEAST_COMPARED = 20000;

// How far the desert has scrolled up in the frame: every sky pixel outside
// the flare shows the picture's colour there; -1 when no scroll fits.
int desertScroll (const Capture &shot, BITMAP *desert, BITMAP *flare)
{
    for (int scroll = 0; scroll <= DESERT_MOST_SCROLL; scroll++)
    {
        long compared = 0;
        bool fits = true;
        for (int y = 0; y < DESERT_SKY_ROWS && fits; y++)
            for (int x = 0; x < ROUTE_FRAME_WIDTH && x < desert->w && fits; x++)
            {
                const int row = y + scroll;
                const int flareRow = y + scroll / 2;
                if (row >= desert->h || !desert->line[row][x]
                    || (flareRow < flare->h && x < flare->w && flare->line[flareRow][x]))
                    continue;
                compared++;
                fits = shot.pixels[(size_t) y * ROUTE_FRAME_WIDTH + x] == desert->line[row][x];
            }
        if (fits && compared >= DESERT_LEAST_COMPARED)
            return scroll;
    }
    return -1;
}

class Walker
{
public:
    Walker (const ScratchDir &folder, RunningGame &game, unsigned long window)
        : mFolder (folder), mGame (game), mWindow (window)
    {
    }

    // The screen the step names, taken until it equals one of its phases.
    void take (const RouteStep &step)
    {
        const std::vector<BITMAP *> phases = loadGolden (step.frame);
        ASSERT_FALSE (phases.empty ()) << "no golden frame " << goldenPath (step.frame);
        const ShownColours shown = step.take == ROUTE_TAKE_WINDOW ? completedColours (mShown, step.frame) : mShown;
        Capture last;
        Comparison closest;
        size_t closestPhase = 0;
        bool matched = false;
        const int attempts = ATTEMPTS + step.patienceMilliseconds / ATTEMPT_PAUSE_MILLISECONDS;
        for (int attempt = 0; attempt < attempts && !matched && mGame.running (); attempt++)
        {
            if (attempt > 0)
                sleepMilliseconds (ATTEMPT_PAUSE_MILLISECONDS);
            last = capture (step, phases);
            if (last.pixels.empty ())
                continue;
            for (size_t phase = 0; phase < phases.size () && !matched; phase++)
            {
                const Comparison comparison = compare (last, phases[phase], step, shown);
                matched = equal (comparison);
                if (phase == 0 || comparison.differing < closest.differing)
                {
                    closest = comparison;
                    closestPhase = phase;
                }
            }
        }
        if (!matched)
        {
            if (last.pixels.empty ())
                ADD_FAILURE () << step.frame << ": no capture";
            else
                ADD_FAILURE () << step.frame << ": " << describe (closest, last.colours) << "; kept as "
                               << keepFailure (step.frame, last, phases[closestPhase], step, shown);
        }
        for (BITMAP *phase : phases)
            destroy_bitmap (phase);
    }

    // The learnt colours that the golden frames' palette does not give.
    std::string coloursUnlikeThePalette () const
    {
        std::string unlike;
        const ShownColours palette = completedColours ({}, GOLDEN_ROUTE[0].frame);
        for (const auto &[index, colour] : mShown)
            if (palette.at (index) != colour)
                unlike += " " + std::to_string (index);
        return unlike;
    }

    // Screenshots until one shows the golden frame's text scrolled down over the background.
    void probeScroll (const RouteStep &step)
    {
        const std::vector<BITMAP *> phases = loadGolden (step.frame);
        BITMAP *background = loadStagedPicture ("menu01bg.png");
        ASSERT_FALSE (phases.empty ());
        ASSERT_NE (background, nullptr);
        int rows = -1;
        for (int attempt = 0; attempt < ATTEMPTS && rows < 0 && mGame.running (); attempt++)
        {
            BITMAP *shot = screenshot ();
            const Capture frame = frameOfScreenshot (shot);
            if (shot)
                destroy_bitmap (shot);
            if (!frame.pixels.empty ())
                rows = scrolledRows (frame, phases[0], background);
        }
        EXPECT_GT (rows, 0) << step.frame << ": no screenshot showed its frame scrolling";
        ::testing::Test::RecordProperty (std::string (step.frame) + "_scrolled_rows", rows);
        destroy_bitmap (background);
        for (BITMAP *phase : phases)
            destroy_bitmap (phase);
    }

    // Screenshots from the intro's start until one shows its desert scene.
    void probeIntroDesert ()
    {
        BITMAP *desert = loadStagedPicture ("intro_desert.png");
        BITMAP *flare = loadStagedPicture ("intro_desert_lensflare.png");
        ASSERT_NE (desert, nullptr);
        ASSERT_NE (flare, nullptr);
        int scroll = -1;
        for (int attempt = 0; attempt < DESERT_ATTEMPTS && scroll < 0 && mGame.running (); attempt++)
        {
            BITMAP *shot = screenshot ();
            const Capture frame = frameOfScreenshot (shot);
            if (shot)
                destroy_bitmap (shot);
            if (!frame.pixels.empty ())
                scroll = desertScroll (frame, desert, flare);
            if (scroll < 0)
                sleepMilliseconds (DESERT_PAUSE_MILLISECONDS);
        }
        EXPECT_GE (scroll, 0) << "no screenshot of the intro showed its desert scene";
        ::testing::Test::RecordProperty ("intro_desert_scroll", scroll);
        destroy_bitmap (desert);
        destroy_bitmap (flare);
    }

    BITMAP *screenshot ()
    {
        return takeScreenshot (mFolder, mGame, &mNumber);
    }

private:
    Capture capture (const RouteStep &step, const std::vector<BITMAP *> &phases)
    {
        if (step.take == ROUTE_TAKE_WINDOW)
            return frameOfWindow (mWindow);
        BITMAP *shot = screenshot ();
        Capture indices = frameOfScreenshot (shot);
        if (shot)
            destroy_bitmap (shot);
        // The screen stands as the screenshot saved it: the window shows the same.
        learnColours (indices, frameOfWindow (mWindow), step, phases, mVotes, mShown);
        return indices;
    }

    const ScratchDir &mFolder;
    RunningGame &mGame;
    unsigned long mWindow;
    int mNumber = 0;
    ColourVotes mVotes;
    ShownColours mShown;
};

void tap (const char *name)
{
    holdKey (name, ROUTE_HOLD_MILLISECONDS);
}

// The pause picture's opaque pixels where the pause overlay puts it.
long pausePictureMisses (BITMAP *shot)
{
    BITMAP *picture = loadStagedPicture ("pause.png");
    if (!picture || !shot)
        return -1;
    long misses = 0;
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++)
        {
            const int colour = picture->line[y][x];
            const int fx = PAUSE_PICTURE_X + x;
            const int fy = PAUSE_PICTURE_Y + y;
            if (colour && fx < ROUTE_FRAME_WIDTH && fy < ROUTE_FRAME_HEIGHT)
                misses += shot->line[ROUTE_FRAME_Y + fy][ROUTE_FRAME_X + fx] != colour;
        }
    destroy_bitmap (picture);
    return misses;
}

// The route's steps in the running game, from the main menu on.
void walkRoute (const GoldenRoute &route, RunningGame &game, Walker &walker)
{
    for (size_t i = 0; i < route.count; i++)
    {
        const RouteStep &step = route.steps[i];
        if (step.key)
            tap (step.key);
        sleepMilliseconds (std::max (step.waitMilliseconds, ROUTE_SETTLE_MILLISECONDS));
        if (step.take == ROUTE_PROBE_SCROLL)
            walker.probeScroll (step);
        else if (step.take != ROUTE_NO_TAKE)
            walker.take (step);
        ASSERT_TRUE (game.running ()) << "the game ended at step " << i << " of " << route.name << ": "
                                      << game.wait ().errors;
    }
}

// The ending's first page: its picture, and its first line, "Code", rising
// from the frame's foot at one row every seven steps.
constexpr int ENDING_TEXT_ROW = 192;
constexpr int ENDING_FIRST_LINE_X = 124;
const char *const ENDING_FIRST_LINE = "Code";
// The tally's first line, read in the shown frames of every stage's tally.
constexpr int TALLY_TEXT_X = 13;
constexpr int TALLY_FIRST_LINE_Y = 187;
const char *const TALLY_FIRST_LINE = "Destruction";
const int COURSE_MOST_SECONDS = 60;

// The window's frame as colour indices: each colour read back as the first
// index of `palette` the window shows in it (0 for none).
BITMAP *indexedFrame (const Capture &window, const PALETTE palette)
{
    std::map<uint32_t, int> indices;
    for (int index = PAL_SIZE - 1; index >= 0; index--)
        indices[windowColour (palette[index])] = index;
    BITMAP *frame = create_bitmap_ex (8, ROUTE_FRAME_WIDTH, ROUTE_FRAME_HEIGHT);
    for (int y = 0; y < ROUTE_FRAME_HEIGHT; y++)
        for (int x = 0; x < ROUTE_FRAME_WIDTH; x++)
        {
            const auto found = indices.find (window.pixels[(size_t) y * ROUTE_FRAME_WIDTH + x]);
            frame->line[y][x] = found == indices.end () ? 0 : (unsigned char) found->second;
        }
    return frame;
}

// The rows the ending's first line has risen by, or -1 for a window that
// does not show its first page: that line, and the page's picture above it.
int endingRise (const Capture &window, BITMAP *picture, const PALETTE palette, BITMAP *font)
{
    BITMAP *frame = indexedFrame (window, palette);
    int found = -1;
    for (int rise = 1; rise < ROUTE_FRAME_HEIGHT && found < 0; rise++)
    {
        const int top = ROUTE_FRAME_HEIGHT - rise;
        if (readMaskedText (frame, font, ENDING_FIRST_LINE_X, top, (int) strlen (ENDING_FIRST_LINE), ENDING_TEXT_ROW)
            != ENDING_FIRST_LINE)
            continue;
        bool above = true;
        for (int y = 0; y < top && above; y++)
            for (int x = 0; x < ROUTE_FRAME_WIDTH && above; x++)
                above = window.pixels[(size_t) y * ROUTE_FRAME_WIDTH + x]
                        == windowColour (palette[x < picture->w && y < picture->h ? picture->line[y][x] : 0]);
        found = above ? rise : -2;
    }
    destroy_bitmap (frame);
    return found;
}

bool showsTally (BITMAP *frame, BITMAP *font)
{
    return readMaskedText (frame, font, TALLY_TEXT_X, TALLY_FIRST_LINE_Y, (int) strlen (TALLY_FIRST_LINE),
                           FONT_ROW_PLAIN_TEXT)
        == TALLY_FIRST_LINE;
}

class GoldenFramesOnScreen : public ::testing::Test
{
protected:
    // The game on `archive` in a fresh folder, its window found (the intro
    // passed with ESC unless `inIntro`) and given the keyboard.
    void launch (const char *archive, bool inIntro = false)
    {
        startAllegroOnce ();
        fs::copy_file (archive, mFolder.file ("qivdrosk.dat"));
        mGame = std::make_unique<RunningGame> (mFolder.path (), std::vector<std::string> {"-nosound", "-res",
                                                                                          std::to_string (ROUTE_SCREEN_MODE)});
        mWindow = inIntro ? mGame->findIntroWindow (ROUTE_SCREEN_WIDTH, ROUTE_SCREEN_HEIGHT)
                          : mGame->findWindow (ROUTE_SCREEN_WIDTH, ROUTE_SCREEN_HEIGHT);
        ASSERT_NE (mWindow, 0u) << mGame->wait ().errors;
        focusWindow (mWindow);
        mWalker = std::make_unique<Walker> (mFolder, *mGame, mWindow);
    }

    void expectEndsWithEsc ()
    {
        const ChildResult ended = mGame->quitWithEsc ();
        EXPECT_EQ (ended.signal, 0);
        EXPECT_EQ (ended.exitStatus, 0) << ended.errors;
    }

    ScratchDir mFolder;
    std::unique_ptr<RunningGame> mGame;
    unsigned long mWindow = 0;
    std::unique_ptr<Walker> mWalker;
};

TEST_F (GoldenFramesOnScreen, theScreensEqualTheirGoldenFramesTheIntroAndCreditsMoveAndThePauseShowsItsPicture)
{
    ASSERT_NO_FATAL_FAILURE (launch (QIV_SAMPLE_ARCHIVE, true));
    sleepMilliseconds (DESERT_FIRST_MILLISECONDS);
    mWalker->probeIntroDesert ();
    // ESC leaves the intro for the menu, where the route starts.
    ASSERT_EQ (mGame->findWindow (ROUTE_SCREEN_WIDTH, ROUTE_SCREEN_HEIGHT), mWindow) << mGame->wait ().errors;
    walkRoute (GOLDEN_ROUTES[0], *mGame, *mWalker);
    EXPECT_EQ (mWalker->coloursUnlikeThePalette (), "") << "the window showed these indices in other colours";

    // The mode chooser's Return starts the game; P pauses it.
    tap ("Return");
    sleepMilliseconds (PLAY_MILLISECONDS);
    tap ("p");
    sleepMilliseconds (ROUTE_SETTLE_MILLISECONDS);
    long misses = -1;
    for (int attempt = 0; attempt < ATTEMPTS && misses != 0 && mGame->running (); attempt++)
    {
        BITMAP *shot = mWalker->screenshot ();
        misses = pausePictureMisses (shot);
        if (shot)
            destroy_bitmap (shot);
        if (misses != 0)
            sleepMilliseconds (ATTEMPT_PAUSE_MILLISECONDS);
    }
    EXPECT_EQ (misses, 0) << "the pause picture's pixels missing from the paused frame";
    // ESC in the pause abandons the game; ESC in the menu ends the program.
    expectEndsWithEsc ();
}

TEST_F (GoldenFramesOnScreen, aQuickSingleLevelsTallyInitialsOfferAndBestEqualTheirGoldenFrames)
{
    ASSERT_NO_FATAL_FAILURE (launch (QIV_QUICK_ARCHIVE));
    walkRoute (GOLDEN_ROUTES[1], *mGame, *mWalker);
    EXPECT_FALSE (mFolder.exists ("temp.dmo")) << "the offer declined keeps no recording";
    expectEndsWithEsc ();
}

// The quick "Arcade" course, each tally skipped once it shows, to its ending.
TEST_F (GoldenFramesOnScreen, aQuickCoursesEndingShowsItsPictureAndItsRisingText)
{
    ASSERT_NO_FATAL_FAILURE (launch (QIV_QUICK_ARCHIVE));
    PALETTE palette;
    BITMAP *picture = load_png ((std::string (QIV_BUILD_DIR) + "/quick_data/png/system/endgame0.png").c_str (), palette);
    BITMAP *font = sampleFontSheet ();
    ASSERT_NE (picture, nullptr);
    ASSERT_NE (font, nullptr);
    for (const char *name : {"Return", "Return", "Return", "Return"})
    {
        tap (name);
        sleepMilliseconds (ROUTE_SETTLE_MILLISECONDS);
    }
    // The ending takes no screenshot: its window is read.
    int rise = -1;
    int tallies = 0;
    const int most = COURSE_MOST_SECONDS * 1000 / ATTEMPT_PAUSE_MILLISECONDS;
    for (int attempt = 0; attempt < most && rise < 0 && mGame->running (); attempt++)
    {
        const Capture window = frameOfWindow (mWindow);
        if (window.pixels.empty ())
            continue;
        rise = endingRise (window, picture, palette, font);
        if (rise == -1)
        {
            BITMAP *shown = indexedFrame (window, palette);
            if (showsTally (shown, font))
            {
                tallies++;
                tap ("Return");
            }
            destroy_bitmap (shown);
        }
        sleepMilliseconds (ATTEMPT_PAUSE_MILLISECONDS);
    }
    destroy_bitmap (picture);
    EXPECT_GT (rise, 0) << "the window never showed the ending's first page (-2: its line, not its picture); "
                        << "tallies skipped: " << tallies;
    RecordProperty ("ending_rise", rise);
    RecordProperty ("tallies_seen", tallies);
    // ESC ends the ending; the run's initials, the offer declined, the table, the menu.
    tap ("Escape");
    sleepMilliseconds (1500);
    for (const char *name : {"a", "b", "c"})
    {
        tap (name);
        sleepMilliseconds (ROUTE_SETTLE_MILLISECONDS);
    }
    sleepMilliseconds (1000);
    tap ("Escape");
    sleepMilliseconds (800);
    expectEndsWithEsc ();
}

}
