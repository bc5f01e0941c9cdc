// Each course's boss in the real program at 400 x 300 ("-res 3"): the
// sample archive with the level's script cut to one that brings the boss as
// the stage loads, the course started from the main menu, and an F12
// screenshot mid-fight. The screenshot, decoded by the PNG library, shows the
// boss, its parts and their bullets where the staged pictures match it pixel
// for pixel, and the orb by its colour; a run of the same archive with a
// script that brings nothing shows none of them.
#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/game_screenshots.h"
#include "tests/e2e/running_game.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const int WIDTH = 400;   // "-res 3": the frame at single size, the panels either side
const int HEIGHT = 300;
const int FRAME_X = WIDTH / 2 - 140;
const int FRAME_WIDTH = 280;
const int FRAME_HEIGHT = 300;
const int KEY_HOLD_MILLISECONDS = 80;
const int SETTLE_MILLISECONDS = 400;
// The boss fires from the stage's first steps on, under the stage-start
// overlay (172 steps); the ship, left where it starts, loses its lives to
// the patterns within about ten seconds, so the screenshots come before.
const int FIGHT_MILLISECONDS = 3500;
// Screenshots apart, one of which must show everything: the boss's chain
// takes its turns (bursts, rings with a fan, a spiral, a pause; a closing
// ring, a swirl, crosses, drones), the pod swings behind the warden, the
// serpent's sting fans its debris by turns, and a bullet drawn over a part
// now and then hides it.
const int MOST_SHOTS = 16;
const int SHOT_PERIOD_MILLISECONDS = 300;
// The empty stage's screenshots, none of which may hold any row.
const int CONTROL_SHOTS = 8;
// Per thousand of a picture's opaque pixels the screenshot must show in the
// picture's colours where it sits: bullets crossing a part cost a few.
const int MATCHED_PER_THOUSAND = 750;
// The relay serpent's head and arms, drawn turned as the head rocks through
// its loop and crossed by its closing ring: a picture with no copy on screen
// matches nowhere by more than a few pixels.
const int SERPENT_MATCHED_PER_THOUSAND = 400;

// Set to a folder, the screenshots used are kept there as boss-X-shot.png.
const char *const KEEP_SHOTS_VARIABLE = "QIV_KEEP_BOSS_SHOTS";

// What a screenshot must hold: copies of a staged sprite (any of the
// pictures, for a thing that shows a lit frame by turns), or pixels of
// colours. Bullets are counted by colour: aimed ones are drawn turned.
struct Shown
{
    const char *what;
    std::vector<const char *> pictures;   // empty: count the pixels of `colours`
    std::vector<int> colours;
    int least;                            // copies, or pixels
    int matchedPerThousand = MATCHED_PER_THOUSAND;   // of a copy's opaque pixels
};

struct BossShot
{
    char level;
    const char *courseKey;   // Left for Arcade, Right for EX on the menu's course row
    const char *script;      // under tests/fixtures/scripts: the boss as the stage loads
    std::vector<Shown> shown;
};

// Colours of the staged bullet pictures as the sprite list's types leave
// them, held by no other picture of the fight: the small bullet's rim and
// glow, the needle's body (type 3, turned frames only), the big bullet's
// ring and rim (type 4 substitutes 114 for 112 and 244 for 252).
const std::vector<int> SMALL_BULLET_COLOURS = {181, 186};
const std::vector<int> NEEDLE_COLOURS = {250, 253};
const std::vector<int> BIG_BULLET_COLOURS = {114, 244};
// The warden's orb: circle.def record 5 draws its halo solid in colour 178.
const std::vector<int> WARDEN_ORB_HALO = {178};
// The debris shard's body and streak (type 10 substitutes 48 for 40 and 10 for 12).
const std::vector<int> DEBRIS_COLOURS = {48, 10};
// The serpent's sting's orb: circle.def record 7, its halo in colour 118.
const std::vector<int> SERPENT_ORB_HALO = {118};

const BossShot BOSS_SHOTS[] = {
    {'A', "Left", "levelA_boss_at_once_scr.txt",
     {
         {"the warden", {"spr_a_warden.png", "spr_a_warden_lit.png"}, {}, 1},
         {"its flank guns", {"spr_a_gun.png"}, {}, 2},
         // The fan and the ring from its eye cross the tail; the pod swings behind it.
         {"its tail's segments", {"spr_a_tail.png"}, {}, 2},
         {"its tail's end (over the orb) or its pod", {"spr_a_tip.png"}, {}, 1},
         {"small bullets: the rings of the tail's end and the warden, the guns' fans", {}, SMALL_BULLET_COLOURS, 200},
         {"needles: the warden's fan", {}, NEEDLE_COLOURS, 60},
         {"big bullets: the tail's end's other ring, the warden's bursts", {}, BIG_BULLET_COLOURS, 40},
         {"the orb's halo", {}, WARDEN_ORB_HALO, 16},
     }},
    {'E', "Right", "levelE_boss_at_once_scr.txt",
     {
         // The head leans into its turns, the arms turning with it.
         {"the serpent's head", {"spr_e_serpent.png", "spr_e_serpent_lit.png"}, {}, 1, SERPENT_MATCHED_PER_THOUSAND},
         {"its arms", {"spr_e_arm.png"}, {}, 2, SERPENT_MATCHED_PER_THOUSAND},
         // Its segments trail one another along the loop, bunched in the turns.
         {"its body's segments", {"spr_e_segment.png"}, {}, 3},
         {"its sting", {"spr_e_sting.png"}, {}, 1},
         {"small bullets: the head's closing ring, the arms' pairs", {}, SMALL_BULLET_COLOURS, 200},
         {"debris: the sting's fan", {}, DEBRIS_COLOURS, 40},
         {"the sting's orb's halo", {}, SERPENT_ORB_HALO, 24},
     }},
};

// The script that brings nothing: the deck stands still, as under the boss.
const char *const EMPTY_SCRIPT = "row 1 scroll w1=0 w2=0\n";

std::string levelName (char level)
{
    return std::string ("level") + level;
}

// The sample archive with level `level`'s script made by the level tool from
// `scriptText`, packed into `folder` as the game's archive.
void packArchiveWithScript (const ScratchDir &folder, char level, const std::string &scriptText)
{
    // The tool makes every short stage from level A's tile list; the script
    // goes in a level folder of its own so that no short stage overwrites it.
    ScratchDir content;
    const std::string tiles = "levels/A/levelAtile.dat";
    content.write (tiles, readWholeFile (std::string (QIV_SOURCE_DIR) + "/content/" + tiles));
    const std::string script = levelName (level) + "scr";
    content.write ("levels/fixture/" + script + ".txt", scriptText);
    ScratchDir staged;
    const ChildResult made = runProgram ({QIV_MAKE_LEVELS, content.path (), staged.path ()}, content.path ());
    ASSERT_EQ (made.exitStatus, 0) << made.errors;

    ScratchDir source;
    fs::copy (std::string (QIV_BUILD_DIR) + "/sample_data", source.file ("data"), fs::copy_options::recursive);
    const std::string target = "data/level/" + levelName (level) + "/" + script + ".dat";
    ASSERT_TRUE (source.exists (target));
    source.write (target, staged.read ("level/levelfixture/" + script + ".dat"));
    ASSERT_EQ (packArchive (folder.file ("qivdrosk.dat"), source.file ("data")), 0);
}

// Places where the frame shows `picture` whole, with at least
// `matchedPerThousand` of its opaque pixels in their colours, added to
// `counted` unless within half its size of one counted (the same copy).
void findCopies (BITMAP *shot, BITMAP *picture, int matchedPerThousand, std::vector<std::pair<int, int>> &counted)
{
    std::vector<int> opaqueX, opaqueY;
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++)
            if (getpixel (picture, x, y))
            {
                opaqueX.push_back (x);
                opaqueY.push_back (y);
            }
    const int opaque = (int) opaqueX.size ();
    const int mostMissed = opaque - opaque * matchedPerThousand / 1000;
    for (int y = 0; y + picture->h <= FRAME_HEIGHT; y++)
        for (int x = FRAME_X; x + picture->w <= FRAME_X + FRAME_WIDTH; x++)
        {
            int missed = 0;
            for (int p = 0; p < opaque && missed <= mostMissed; p++)
                missed += getpixel (shot, x + opaqueX[p], y + opaqueY[p])
                          != getpixel (picture, opaqueX[p], opaqueY[p]);
            if (missed > mostMissed)
                continue;
            bool overlaps = false;
            for (const auto &[cx, cy] : counted)
                overlaps = overlaps || (abs (cx - x) < picture->w / 2 && abs (cy - y) < picture->h / 2);
            if (!overlaps)
                counted.emplace_back (x, y);
        }
}

int pixelsOfColours (BITMAP *shot, const std::vector<int> &colours)
{
    int count = 0;
    for (int y = 0; y < FRAME_HEIGHT; y++)
        for (int x = FRAME_X; x < FRAME_X + FRAME_WIDTH; x++)
            count += std::find (colours.begin (), colours.end (), getpixel (shot, x, y)) != colours.end ();
    return count;
}

int countShown (BITMAP *shot, const Shown &shown)
{
    if (shown.pictures.empty ())
        return pixelsOfColours (shot, shown.colours);
    std::vector<std::pair<int, int>> counted;
    for (const char *name : shown.pictures)
    {
        BITMAP *picture = loadStagedPicture (name, "sprites");
        if (!picture)
        {
            ADD_FAILURE () << "no staged picture " << name;
            continue;
        }
        findCopies (shot, picture, shown.matchedPerThousand, counted);
        destroy_bitmap (picture);
    }
    return (int) counted.size ();
}

// The main menu reached: the window found and given the keyboard.
bool reachMainMenu (RunningGame &game)
{
    const unsigned long window = game.findWindow (WIDTH, HEIGHT);
    if (!window)
        return false;
    focusWindow (window);
    sleepMilliseconds (SETTLE_MILLISECONDS);
    return true;
}

// The course row, the course, the start item, and the first speed, skill and
// mode of the three choosers.
void startCourse (const char *courseKey)
{
    for (const char *name : {"Up", courseKey, "Down", "Return", "Return", "Return", "Return"})
    {
        holdKey (name, KEY_HOLD_MILLISECONDS);
        sleepMilliseconds (SETTLE_MILLISECONDS);
    }
}

std::string listed (const BossShot &boss, const std::vector<int> &counts)
{
    std::ostringstream text;
    for (size_t i = 0; i < boss.shown.size () && i < counts.size (); i++)
        text << boss.shown[i].what << ": " << counts[i] << " (at least " << boss.shown[i].least << "); ";
    return text.str ();
}

struct Counted
{
    std::vector<int> counts;   // of the last screenshot counted
    std::vector<int> most;     // the most any screenshot showed, row by row
    bool allShown = false;
    int shots = 0;
    std::string shotPath;      // the last screenshot counted
    std::string history;       // the counts of every screenshot, in turn
};

// The course started on the archive in `folder`; `mostShots` screenshots
// mid-fight, counted in turn, after the game has ended, until one holds every
// row of `boss.shown`. Counting a screenshot takes a while (the more so in
// an instrumented build), and the fight runs on meanwhile: the ship would
// have lost its lives before the later ones.
Counted countInFight (const ScratchDir &folder, const BossShot &boss, int mostShots)
{
    Counted result;
    std::vector<BITMAP *> shots;
    std::vector<int> numbers;
    {
        RunningGame game (folder.path (), {"-nosound", "-res", "3"});
        if (!reachMainMenu (game))
        {
            ADD_FAILURE () << "no window; " << game.wait ().errors;
            return result;
        }
        startCourse (boss.courseKey);
        sleepMilliseconds (FIGHT_MILLISECONDS);
        int number = 0;
        for (int taken = 0; taken < mostShots; taken++)
        {
            if (taken > 0)
                sleepMilliseconds (SHOT_PERIOD_MILLISECONDS);
            BITMAP *shot = takeScreenshot (folder, game, &number);
            if (!shot)
                break;
            shots.push_back (shot);
            numbers.push_back (number - 1);
        }
        const ChildResult ended = game.quitWithEsc ();
        EXPECT_EQ (ended.signal, 0);
        EXPECT_EQ (ended.exitStatus, 0) << ended.errors;
    }
    for (size_t taken = 0; taken < shots.size () && !result.allShown; taken++)
    {
        BITMAP *shot = shots[taken];
        EXPECT_EQ (shot->w, WIDTH);
        EXPECT_EQ (shot->h, HEIGHT);
        EXPECT_EQ (bitmap_color_depth (shot), 8);
        result.counts.clear ();
        result.most.resize (boss.shown.size ());
        result.allShown = shot->w == WIDTH && shot->h == HEIGHT;
        for (const Shown &shown : boss.shown)
        {
            const int count = countShown (shot, shown);
            result.most[result.counts.size ()] = std::max (result.most[result.counts.size ()], count);
            result.counts.push_back (count);
            result.allShown = result.allShown && count >= shown.least;
        }
        result.shots++;
        result.history += "\n  " + std::to_string (result.shots) + ": " + listed (boss, result.counts);
        result.shotPath = folder.file ("qiv" + std::to_string (numbers[taken]) + ".png");
    }
    for (BITMAP *shot : shots)
        destroy_bitmap (shot);
    return result;
}

TEST (BossScreenshots, eachBossFightShowsTheBossItsPartsTheirBulletsAndTheOrbThatAnEmptyStageLacks)
{
    startAllegroOnce ();
    for (const BossShot &boss : BOSS_SHOTS)
    {
        SCOPED_TRACE (levelName (boss.level));
        ScratchDir fight;
        packArchiveWithScript (fight, boss.level,
                               readWholeFile (std::string (QIV_SOURCE_DIR) + "/tests/fixtures/scripts/" + boss.script));
        const Counted inFight = countInFight (fight, boss, MOST_SHOTS);
        ASSERT_EQ (inFight.counts.size (), boss.shown.size ()) << "no screenshot of the fight";
        EXPECT_TRUE (inFight.allShown) << "no screenshot holds everything:" << inFight.history;
        RecordProperty (levelName (boss.level) + "_fight",
                        "screenshot " + std::to_string (inFight.shots) + ": " + listed (boss, inFight.counts));
        if (const char *keep = getenv (KEEP_SHOTS_VARIABLE))
            fs::copy_file (inFight.shotPath, std::string (keep) + "/boss-" + boss.level + "-shot.png",
                           fs::copy_options::overwrite_existing);

        ScratchDir empty;
        packArchiveWithScript (empty, boss.level, EMPTY_SCRIPT);
        const Counted control = countInFight (empty, boss, CONTROL_SHOTS);
        ASSERT_EQ (control.most.size (), boss.shown.size ()) << "no screenshot of the empty stage";
        RecordProperty (levelName (boss.level) + "_empty", listed (boss, control.most));
        for (size_t i = 0; i < boss.shown.size (); i++)
            EXPECT_LT (control.most[i], boss.shown[i].least)
                << boss.shown[i].what << " shown without the boss; " << listed (boss, control.most);
    }
}

}
