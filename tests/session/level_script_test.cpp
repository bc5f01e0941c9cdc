// The level script: every command's effect as one table, the chains, the
// boss-rush start phase, the rows the script writes for itself, the bullet
// cancel, and the bounds that end looping script data.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/delayed_events.h"
#include "common/game_modes.h"
#include "common/random_table.h"
#include "common/screen.h"
#include "common/startup_state.h"
#include "common/tiles.h"
#include "common/timing.h"
#include "engine/event_queue.h"
#include "engine/nesting_bound.h"
#include "services/colour_tables.h"
#include "services/music.h"
#include "services/tile_list.h"
#include "session/map_layers.h"
#include "session/tile_layers.h"
#include "tests/engine/thing_world.h"
#include "tests/session/map_writer.h"
#include "tests/support/colour_maps.h"
#include "tests/support/packed_archive.h"
#include "tests/support/pictures.h"

namespace {

// The row that effectOf writes and runs. The number also stands inside expected strings such as
// "spawn 5", "1:5:555" and "row5=", so changing it means changing those too.
constexpr int ROW = 5;
// Larger than the 100 map rows of the fixture's layer 0, so a trigger can sit in the buffer and
// still lie past the map's end. It is also the cap that the visible-rows command runs into: 50
// asked for gives 130.
constexpr int TRIGGER_ROWS = 130;
// SetUp puts these two types in gItemTypes[0] and gItemTypes[2]; the bullet cancel test tells
// narrow bullets from wide ones by which of the two they become.
constexpr int SMALL_ITEM = 30;
constexpr int LARGE_ITEM = 31;
constexpr int BULLET = 40;

using Words = std::vector<std::pair<int, int>>;   // (word number, value)

void writeRow (int row, int command, const Words &words = {})
{
    // Clears the whole entry first, so words the caller doesn't list are 0. That includes the link
    // in word 31, without which a leftover link would carry the chain on into another test's row.
    gScriptEntries[row] = ScriptEntry {};
    gScriptEntries[row].command = command;
    // Word 0 is the command and word 31 the link to the next row. The words between are the
    // arguments, so word n is args[n - 1].
    for (const auto &[word, value] : words)
        setScriptWord (gScriptEntries[row], word, value);
}

// Row `row` adds `amount` to the shake: a mark that shows which rows ran, and how often.
void shakeRow (int row, int amount, int next = 0)
{
    // With the default link of 0 the chain ends here, so the amount is added once per run of the
    // row.
    writeRow (row, SCRIPT_SHAKE, {{1, amount}, {31, next}});
}

// The spawner as the script sees it: one thing of the row's type in the next
// free slot from 20, or none for type 0.
int fakeSpawn (int row)
{
    // Logged before the type is looked at, so a row of type 0 still shows as a spawn call although
    // nothing is placed.
    noteEvent ("spawn", {row});
    int type = gScriptEntries[row].args[SCRIPT_THING_TYPE];
    // 0 tells the script that nothing was spawned, which must also stop it from making a massacre
    // copy or raising hit points.
    if (type < 1 || type >= MAX_TDEFS)
        return 0;
    // A fixed first slot keeps results predictable: the first spawn lands in slot 20 and a
    // massacre copy made straight after it in 21. The tests must leave these slots free
    // beforehand.
    int slot = 20;
    while (gThings[slot].state != STATE_FREE)
        slot++;
    Thing &thing = placeThing (slot, type);
    // Known starting values for the massacre test. A copy is 1.25 times as fast, so 2 and 4 become
    // 2.5 and 5, and its death event goes from 9 to 0 while the first thing keeps all three.
    thing.dx = 2.0f;
    thing.dy = 4.0f;
    thing.deathEvent = 9;
    return slot;
}

void logBurst (int x, int y, int z, int record, int source)
{
    // Keeps the arguments in call order, so the explosion chain case can check both the position
    // and the sequence of records.
    noteEvent ("burst", {x, y, z, record, source});
}

std::string text (float value)
{
    // Stream output drops trailing zeros, so 1.5 prints as "1.5" and a zero as "0"; std::to_string
    // would give six decimals and the expected strings would not match.
    std::ostringstream out;
    out << value;
    return out.str ();
}

// What the commands change, by name; a test compares it before and after a row.
std::map<std::string, std::string> observe ()
{
    // Being sorted by key, the map fixes the order of the entries in an expected string: "calls"
    // before "changed", and "thing20" before "thing3", since keys compare as text and not as
    // numbers.
    std::map<std::string, std::string> seen;
    seen["speed"] = text (gScrollSpeed) + " " + text (gScrollTarget) + " " + text (gScrollRate);
    seen["shake"] = text (gShake);
    seen["paused"] = std::to_string (gSpawnPaused);
    seen["transition"] = std::to_string (gTransitionType) + " " + std::to_string (gTransition);
    seen["hold"] = std::to_string (gHoldFire);
    seen["blend"] = std::to_string (gLayerBlend);
    seen["swap"] = std::to_string (gTileSwapFrom) + " " + std::to_string (gTileSwapTo);
    seen["boss"] = std::to_string (gBossThing);
    seen["cursorC"] = std::to_string (gRandCursorC);
    seen["end"] = std::to_string (gFinalEndState);
    seen["changed"] = std::to_string (gThingsChanged);
    // Only shot record 7 is watched, so a drift row has to name that record for its effect to
    // show.
    seen["drift"] = std::to_string (gShotDefs[7].angleDrift);
    for (int n = 0; n < MAX_TILE_LAYERS; n++)
    {
        // A layer becomes one string: eight fields, then each effect slot after a bar with its
        // type and parameters. A change to one field therefore shows the whole layer, which also
        // proves that the other fields stayed put.
        const TileLayer &layer = gTileLayers[n];
        std::ostringstream out;
        out << layer.ySpeed << " " << layer.xSpeed << " " << layer.xPos << " " << layer.yPos << " " << layer.depth
            << " " << layer.depthFar << " " << layer.visibleRows << " " << layer.currentRow;
        for (const TileLayerEffect &effect : layer.effect)
        {
            out << " |" << effect.type;
            for (int param : effect.param)
                out << " " << param;
        }
        seen["layer" + std::to_string (n)] = out.str ();
    }
    // Events come out in queue slot order, not by delay, as delay:row:owner. "12:5:555" is row 5
    // due in 12 steps with the repeated wave's owner value.
    std::string events;
    for (const DelayedEvent &event : gDelayedEvents)
        if (event.delay != EVENT_FREE)
            events += std::to_string (event.delay) + ":" + std::to_string (event.row) + ":"
                      + std::to_string (event.owner) + " ";
    seen["events"] = events;
    std::string calls;
    // The log is cumulative. A test that compares several runs clears it between them, or the
    // earlier calls would show again in the next difference.
    for (const std::string &call : engineEvents ())
        calls += call + ", ";
    seen["calls"] = calls;
    std::string thrown;
    for (const std::string &particle : shrapnelThrown ())
        thrown += particle + ", ";
    seen["shrapnel"] = thrown;
    // Only slots 0 to 63 are watched; a thing placed above that would change without appearing in
    // an expected string.
    for (int slot = 0; slot < 64; slot++)
    {
        const Thing &thing = gThings[slot];
        std::ostringstream out;
        // The order to read expected strings by: state, type, cycleShot, fireTimer, fireDelay,
        // shot, hitPoints. So "0 20 44 5 666 0 10" is a type 20 thing in state 0 with cycleShot
        // 44, fireTimer 5, fireDelay 666, no shot and 10 hit points.
        out << thing.state << " " << thing.type << " " << thing.cycleShot << " " << thing.fireTimer << " "
            << thing.fireDelay << " " << thing.shot << " " << thing.hitPoints;
        seen["thing" + std::to_string (slot)] = out.str ();
    }
    // Starts at 1 because row 0 can't be run. Watching every word of the rest catches a command
    // that writes into rows it shouldn't touch.
    for (int row = 1; row < MAX_SCRIPT_ROWS; row++)
    {
        std::string words;
        for (int word = 0; word < SCRIPT_WORDS; word++)
            words += std::to_string (scriptWord (gScriptEntries[row], word)) + " ";
        seen["row" + std::to_string (row)] = words;
    }
    return seen;
}

// "key=after" for every key that changed, in key order.
std::string changes (const std::map<std::string, std::string> &before)
{
    std::string out;
    // Takes a second snapshot and compares it with the first. Both come from observe and so have
    // the same keys; at() would throw if a key were missing.
    for (const auto &[key, value] : observe ())
        if (before.at (key) != value)
            out += (out.empty () ? "" : "; ") + key + "=" + value;
    return out;
}

// Fixture that puts the script's global state at known values before each test and gives back the
// tables and settings it replaced. Tests that loop over cases also call TearDown and SetUp by hand
// to get the same fresh start.
class LevelScript : public ThingWorld
{
protected:
    void SetUp () override
    {
        // The base world is set up first; the things and hooks placed below would otherwise be put
        // into a world not yet prepared.
        ThingWorld::SetUp ();
        // These tables are global and shared with the other tests of the program, so their
        // contents are kept here before the memsets below empty them.
        std::memcpy (mSavedPlayDefs, gPlayDefs, sizeof gPlayDefs);
        std::memcpy (mSavedExpDefs, gExpDefs, sizeof gExpDefs);
        std::memcpy (mSavedShotDefs, gShotDefs, sizeof gShotDefs);
        std::memcpy (mSavedRandom, gRandomTable, sizeof gRandomTable);
        std::memcpy (mSavedItems, gItemTypes, sizeof gItemTypes);
        mMusicDisabled = gMusicDisabled;
        // TearDown reads these back by position, so the order here and the indexes there must be
        // changed together.
        mSettings = {gSkill, gCourse, gStageIndex, gLevelState, gRandCursorC};
        // Keeps the music commands from playing anything. The modules they ask for can still be
        // seen through the track information text.
        gMusicDisabled = 1;
        std::memset (gPlayDefs, 0, sizeof gPlayDefs);
        std::memset (gExpDefs, 0, sizeof gExpDefs);
        std::memset (gShotDefs, 0, sizeof gShotDefs);
        std::memset (gRandomTable, 0, sizeof gRandomTable);
        gStageCalls.spawnScriptThing = fakeSpawn;
        gStageCalls.spawnExplosionThings = logBurst;
        clearDelayedEvents ();
        gScrollSpeed = gScrollTarget = 1.0f;
        gScrollRate = 0.0f;
        gShake = 0.0f;
        gSpawnPaused = 0;
        gBossRush = gBossRushStart = gSingleLevelRun = 0;
        // Type 0 with -300 is the idle transition. Expected strings such as "transition=2 600"
        // show only when a command moves it away from these values.
        gTransitionType = 0;
        gTransition = -300;
        gHoldFire = 0;
        gLayerBlend = 0;
        gTileSwapFrom = gTileSwapTo = -1;
        gLives = 3;
        gFinalEndState = 0;
        gLevelState = 0;
        gLevelId = 0;
        gStageIndex = 0;
        gCourse = 0;
        gSkill = 3;
        // A start value other than 0, so the cursor case's 1234 and any unwanted step of the
        // cursor both show up in the difference.
        gRandCursorC = 32;
        gFps = 60;
        gEngineNesting = 0;
        gItemTypes[0] = SMALL_ITEM;
        gItemTypes[2] = LARGE_ITEM;
        // The play record names the samples the commands use: word 11 for the time out, 12 for the
        // boss warning and 14 for a boss going down. With each word equal to its own index, "sound
        // 14 128" tells directly which word was read.
        gPlayDefs[0].words[11] = 11;
        gPlayDefs[0].words[12] = 12;
        gPlayDefs[0].words[14] = 14;
        // Sample 3 is the one the plain sound case plays; the others are those named by the play
        // record above.
        for (int sample : {3, 11, 12, 14})
            giveSample (sample);

        // Layer 0 as a 100-row map of 20-pixel tiles would load, 10 rows in.
        TileLayer &layer = gTileLayers[0];
        layer.active = LAYER_ACTIVE;
        layer.tileSize = 20;
        layer.rows = 100;
        layer.visibleRows = 15;
        layer.bufferRows = TRIGGER_ROWS;
        // Ten rows in, so there are rows on both sides and the seek and row commands can be tried
        // in either direction.
        layer.currentRow = 10;
        // Not 0, so that the y speed command's reset of the x position, asked for with word 3, is
        // visible as 3 turning to 0.
        layer.xPos = 3.0f;
        layer.wrapWidth = LAYER_WRAP_WIDTH;
        // The vector owns the trigger bytes and the layer only borrows the pointer, so the vector
        // must not be resized while the layer points at it.
        mTriggers.assign (TRIGGER_ROWS, 0);
        // 88 lies behind row 10 and 77 ahead of it, so each seek finds one and misses the other.
        // Seeking forward stops the visible rows short of the trigger, 40 - 15 = 25, while seeking
        // back goes to the trigger's own row, 3.
        mTriggers[3] = 88;
        mTriggers[40] = 77;
        mTriggers[105] = 66;   // a trigger past the last map row
        layer.triggers = mTriggers.data ();

        // Group 4: slot 3 normal, slot 7 hit; group 6: slot 9 dying; group 8: slot 11 firing.
        placeThing (3, 20).group = 4;
        // Same group as slot 3 but in the hit state. It separates commands that act on the whole
        // group, such as the fire delay, from those that need state 0, such as a kill, which leave
        // it alone.
        placeThing (7, 21, STATE_HIT).group = 4;
        placeThing (9, 21, STATE_DYING).group = 6;
        placeThing (11, 21, STATE_FIRING).group = 8;
        for (int slot : {3, 7})
        {
            // Non-zero marks: a command that restarts firing shows as fireTimer 0, and one that
            // replaces the cycle shows as another number than 44.
            gThings[slot].fireTimer = 5;
            gThings[slot].cycleShot = 44;
        }
        // Set last, after the things are placed, so "changed=1" in an expected string comes from
        // the row under test.
        gThingsChanged = 0;
    }

    void TearDown () override
    {
        // The bytes belong to mTriggers, so the borrowed pointer is dropped before the base class
        // tears its world down.
        gTileLayers[0].triggers = nullptr;
        clearDelayedEvents ();
        gEngineNesting = 0;
        std::memcpy (gPlayDefs, mSavedPlayDefs, sizeof gPlayDefs);
        std::memcpy (gExpDefs, mSavedExpDefs, sizeof gExpDefs);
        std::memcpy (gShotDefs, mSavedShotDefs, sizeof gShotDefs);
        std::memcpy (gRandomTable, mSavedRandom, sizeof gRandomTable);
        std::memcpy (gItemTypes, mSavedItems, sizeof gItemTypes);
        gMusicDisabled = mMusicDisabled;
        gSkill = mSettings[0];
        gCourse = mSettings[1];
        gStageIndex = mSettings[2];
        gLevelState = mSettings[3];
        gRandCursorC = mSettings[4];
        gShake = 0.0f;
        gSpawnPaused = 0;
        gBossRush = gBossRushStart = 0;
        ThingWorld::TearDown ();
    }

    // Runs row ROW written as given and says what changed.
    std::string effectOf (int command, const Words &words)
    {
        // Written before the snapshot, so the row's own words don't count as a change. A row that
        // rewrites itself while running still shows, as the group-gone case does with "row5=0 12
        // 20 ...".
        writeRow (ROW, command, words);
        std::map<std::string, std::string> before = observe ();
        runScriptRow (ROW);
        std::string seen = changes (before);
        // The row itself is the test's writing, not an effect, unless a command rewrote it.
        return seen;
    }

    // Backing store for layer 0's triggers; it has to outlive every use of that layer within a
    // test.
    std::vector<uint8_t> mTriggers;

private:
    PlayDef mSavedPlayDefs[MAX_PLAY_DEFS];
    ExpDef mSavedExpDefs[MAX_EXP_DEFS];
    ShotDef mSavedShotDefs[MAX_SHOT_DEFS];
    int32_t mSavedRandom[RANDOM_TABLE_SIZE];
    int mSavedItems[3];
    int mMusicDisabled = 0;
    std::vector<int> mSettings;
};

const char *const LAYER0 = "layer0=";

// One row of a table test: the command and words to write to row 5, and the exact difference they
// must cause. Because the whole difference is compared, an extra side effect fails the case just
// as a missing effect does.
struct CommandCase
{
    const char *what;
    int command;
    Words words;
    std::string effect;   // what changed; "" nothing
};

TEST_F (LevelScript, eachCommandHasItsEffect)
{
    // Layer 0 before: ySpeed 0, xSpeed 0, xPos 3, yPos 0, depth 0, far 0, 15 visible rows, row 10.
    const std::string effects0 = " |0 0 0 0 0 0 0 0 0 |0 0 0 0 0 0 0 0 0 |0 0 0 0 0 0 0 0 0 |0 0 0 0 0 0 0 0 0";
    // Words 3 to 31 of an otherwise empty row, 29 zeros. It completes the expected text of the
    // group-gone row, which clears its command but keeps words 1 and 2.
    std::string zeros29;
    for (int word = 3; word < SCRIPT_WORDS; word++)
        zeros29 += "0 ";
    // Joins the eight layer fields to the four untouched effects. The visible-rows cases come out
    // as 15 rows per unit: 2 gives 30, 50 would give 750 and is held at the 130 buffer rows, and
    // -3 gives 0.
    auto layer0 = [&] (const std::string &fields) { return std::string (LAYER0) + fields + effects0; };
    // Several words are coded. A wave spacing of 950 means copy k comes at 12 + 50k, so 12, 62 and
    // 112; a plain 30 gives 30k with 0 raised to 1, so 1, 30 and 60. Two copies mean three events,
    // as k starts at 0. A scroll target of 15 is 1.5 but 905 is 0.05, and a depth shift of 902 is
    // 200. A seek for 333 must fail although 333 - 256 is 77: the value may not be cut down to a
    // byte before the comparison.
    const CommandCase cases[] = {
        {"spawn now", SCRIPT_SPAWN, {{1, 50}}, "calls=spawn 5, ; thing20=0 50 0 0 666 0 10"},
        {"a repeated wave, coded spacing", SCRIPT_SPAWN, {{1, 50}, {10, 2}, {27, 950}},
         "events=12:5:555 62:5:555 112:5:555 "},
        {"a repeated wave, plain spacing", SCRIPT_SPAWN, {{1, 50}, {10, 2}, {27, 30}},
         "events=1:5:555 30:5:555 60:5:555 "},
        {"a repeated wave of no copies", SCRIPT_SPAWN, {{1, 50}, {10, -1}, {27, 30}}, ""},
        {"scroll at once, tenths", SCRIPT_SCROLL_SPEED, {{1, 15}}, "speed=1.5 1.5 0"},
        {"scroll at once, stopped", SCRIPT_SCROLL_SPEED, {{1, -4}}, "speed=0 0 0"},
        {"scroll towards, hundredths", SCRIPT_SCROLL_SPEED, {{1, 905}, {2, 3}}, "speed=1 0.05 3"},
        {"scroll rate below 0 does nothing", SCRIPT_SCROLL_SPEED, {{1, 20}, {2, -1}}, ""},
        {"boss bar: the highest live slot of the groups", SCRIPT_BOSS_BAR, {{1, 4}}, "boss=7"},
        {"boss bar: a dying group finds nothing", SCRIPT_BOSS_BAR, {{1, 6}}, ""},
        {"boss bar: a later group replaces", SCRIPT_BOSS_BAR, {{1, 4}, {2, 8}, {3, 6}}, "boss=11"},
        {"queue rows", SCRIPT_QUEUE_ROWS, {{1, 2}, {2, 10}, {3, 40}}, "events=1:40:0 10:40:0 20:40:0 "},
        {"layer y speed, x position reset", SCRIPT_LAYER_Y_SPEED, {{1, -15}, {3, 1}},
         layer0 ("-1.5 0 0 0 0 0 15 10")},
        {"layer x speed", SCRIPT_LAYER_X_SPEED, {{1, 25}}, layer0 ("0 2.5 3 0 0 0 15 10")},
        {"layer depth", SCRIPT_LAYER_DEPTH, {{1, 40}}, "changed=1; " + layer0 ("0 0 3 0 40 0 15 10")},
        {"layer far depth", SCRIPT_LAYER_DEPTH_FAR, {{1, 60}}, "changed=1; " + layer0 ("0 0 3 0 0 60 15 10")},
        {"shrapnel, x 888 centred", SCRIPT_SHRAPNEL, {{1, 888}, {2, 5}, {3, 6}, {4, 7}},
         "shrapnel=shrapnel 200 5 6 7, "},
        {"type cycle shot", SCRIPT_TYPE_CYCLE_SHOT, {{1, 77}, {2, 20}}, "thing3=0 20 77 5 666 0 10"},
        {"group cycle shot", SCRIPT_GROUP_CYCLE_SHOT, {{1, 55}, {2, 4}},
         "thing3=0 20 55 5 666 0 10; thing7=3 21 55 5 666 0 10"},
        {"kill a type in state 0", SCRIPT_KILL_TYPE, {{1, 20}}, "changed=1; thing3=-1 20 44 5 666 0 -999"},
        {"kill a type: none in state 0", SCRIPT_KILL_TYPE, {{1, 21}}, ""},
        {"end a group: kill, boss-down", SCRIPT_END_GROUP, {{1, 4}, {4, 1}},
         "calls=sound 14 128, ; changed=1; thing3=-1 20 44 5 666 0 -999; transition=4 600"},
        {"end a group: destroy", SCRIPT_END_GROUP, {{1, 4}, {2, 1}}, "changed=1; thing3=-1 20 44 5 666 0 10"},
        {"end a group: another w2 leaves it", SCRIPT_END_GROUP, {{1, 4}, {2, 2}}, ""},
        {"end a group: none in state 0", SCRIPT_END_GROUP, {{1, 8}, {4, 1}}, ""},
        {"queue a row, negative delay in hundreds", SCRIPT_QUEUE_ROW, {{1, -2}, {2, 30}}, "events=200:30:0 "},
        {"queue a row, no delay", SCRIPT_QUEUE_ROW, {{1, 0}, {2, 30}}, "events=1:30:0 "},
        {"queue a row, delay", SCRIPT_QUEUE_ROW, {{1, 7}, {2, 30}}, "events=7:30:0 "},
        {"sound", SCRIPT_SOUND, {{1, 3}, {2, 64}}, "calls=sound 3 64, "},
        {"stage end", SCRIPT_STAGE_END, {}, "transition=1 600"},
        {"layer effect", SCRIPT_LAYER_EFFECT, {{1, 0}, {2, 2}, {3, 5}, {4, 1}, {5, 2}, {11, 8}, {12, 9}},
         std::string (LAYER0) + "0 0 3 0 0 0 15 10 |0 0 0 0 0 0 0 0 0 |0 0 0 0 0 0 0 0 0 |5 1 2 0 0 0 0 0 8"
             " |0 0 0 0 0 0 0 0 0"},
        {"visible rows", SCRIPT_VISIBLE_ROWS, {{1, 2}}, layer0 ("0 0 3 0 0 0 30 10")},
        {"visible rows kept within the buffers", SCRIPT_VISIBLE_ROWS, {{1, 50}}, layer0 ("0 0 3 0 0 0 130 10")},
        {"visible rows never below 0", SCRIPT_VISIBLE_ROWS, {{1, -3}}, layer0 ("0 0 3 0 0 0 0 10")},
        {"rows forward", SCRIPT_ROW_FORWARD, {{1, 5}}, layer0 ("0 0 3 0 0 0 15 15")},
        {"rows back", SCRIPT_ROW_BACK, {{1, 5}}, layer0 ("0 0 3 0 0 0 15 5")},
        {"rows forward saturate", SCRIPT_ROW_FORWARD, {{1, INT32_MAX}}, layer0 ("0 0 3 0 0 0 15 2147483647")},
        {"rows back saturate", SCRIPT_ROW_BACK, {{1, INT32_MIN}}, layer0 ("0 0 3 0 0 0 15 2147483647")},
        {"seek forward", SCRIPT_SEEK_FORWARD, {{1, 77}}, layer0 ("0 0 3 0 0 0 15 25")},
        {"seek forward: not found", SCRIPT_SEEK_FORWARD, {{1, 88}}, ""},
        {"seek forward: past the last map row", SCRIPT_SEEK_FORWARD, {{1, 66}}, ""},
        {"seek forward: a value no byte holds", SCRIPT_SEEK_FORWARD, {{1, 333}}, ""},
        {"seek back", SCRIPT_SEEK_BACK, {{1, 88}}, layer0 ("0 0 3 0 0 0 15 3")},
        {"seek back: not found", SCRIPT_SEEK_BACK, {{1, 77}}, ""},
        {"depth shift", SCRIPT_LAYER_DEPTH_SHIFT, {{1, 20}}, layer0 ("0 0 3 0 20 20 15 10")},
        {"depth shift, coded hundreds", SCRIPT_LAYER_DEPTH_SHIFT, {{1, 902}}, layer0 ("0 0 3 0 200 200 15 10")},
        {"toggle spawns", SCRIPT_TOGGLE_SPAWNS, {}, "paused=1"},
        {"explosion chain, each record once", SCRIPT_EXPLOSION_CHAIN, {{1, 3}, {2, 10}, {3, 20}, {4, -5}},
         "calls=burst 10 20 -5 3 0, burst 10 20 -5 4 0, "},
        {"layer y position", SCRIPT_LAYER_Y_POS, {{1, 7}}, layer0 ("0 0 3 7 0 0 15 10")},
        {"fire delay of a group", SCRIPT_GROUP_FIRE_DELAY, {{1, 4}, {2, 30}},
         "thing3=0 20 44 0 30 0 10; thing7=3 21 44 0 30 0 10"},
        {"fire delay of group 0 does nothing", SCRIPT_GROUP_FIRE_DELAY, {{1, 0}, {2, 30}}, ""},
        {"stop a group's fire", SCRIPT_GROUP_STOP_FIRE, {{1, 4}},
         "thing3=0 20 44 5 666 44 10; thing7=3 21 44 5 666 44 10"},
        {"group check: one in state 0", SCRIPT_GROUP_COMMAND, {{1, 4}, {2, 20}}, ""},
        {"group check: one dying", SCRIPT_GROUP_COMMAND, {{1, 6}, {2, 20}}, ""},
        {"group check: firing counts as gone", SCRIPT_GROUP_COMMAND, {{1, 8}, {2, 20}}, "shake=20"},
        {"group gone once: one in use", SCRIPT_GROUP_GONE_ONCE, {{1, 8}, {2, 20}}, ""},
        {"group gone once", SCRIPT_GROUP_GONE_ONCE, {{1, 12}, {2, 20}},
         "row5=0 12 20 " + zeros29 + "; shake=20"},
        {"time out", SCRIPT_TIME_OUT, {}, "calls=sound 11 128, ; end=1; transition=3 600"},
        {"layer blend", SCRIPT_LAYER_BLEND, {{1, 3}}, "blend=3"},
        {"shot drift", SCRIPT_SHOT_DRIFT, {{1, 7}, {2, -3}}, "drift=-3"},
        {"cursor C", SCRIPT_CURSOR_C, {{1, 1234}}, "cursorC=1234"},
        {"group move", SCRIPT_GROUP_MOVE, {{1, 4}, {2, 9}}, "thing3=0 20 9 0 2 9 10; thing7=3 21 9 0 2 9 10"},
        {"tile swap", SCRIPT_TILE_SWAP, {{1, 3}, {2, 8}}, "swap=2 7"},
        {"shake added", SCRIPT_SHAKE, {{1, 5}}, "shake=5"},
        {"shake set, never below 0", SCRIPT_SHAKE, {{1, -3}, {2, 1}}, ""},
        {"18 is no command", 18, {{1, 5}, {2, 5}}, ""},
        {"33 is no command", 33, {{1, 5}, {2, 5}}, ""},
        {"999 is no command", 999, {{1, 5}, {2, 5}}, ""},
    };
    shakeRow (20, 20);
    gExpDefs[3].next = 4;
    gExpDefs[4].next = 3;   // back to the start: each record still spawns once
    for (const CommandCase &c : cases)
    {
        SCOPED_TRACE (c.what);
        // TearDown has to come before SetUp. Calling SetUp twice in a row would save the already
        // emptied tables over the real ones, and the last TearDown would then restore zeros.
        TearDown ();
        SetUp ();
        // Row 20 is the target that the group check cases run; "shake=20" in their effect means
        // that it ran exactly once.
        shakeRow (20, 20);
        // SetUp has just emptied the explosion table, so the loop of records 3 and 4 has to be
        // built again for each case.
        gExpDefs[3].next = 4;
        gExpDefs[4].next = 3;
        gMoveDefs[9].newCycleShot = 9;   // move 9 shows as a new firing cycle
        // Record 7 is the one the shrapnel case names in its word 4.
        markingShrapnel (7);
        EXPECT_EQ (effectOf (c.command, c.words), c.effect);
    }
}

TEST_F (LevelScript, outOfRangeNumbersDoNothing)
{
    // Indexes are tried one past each end, such as layers 8 and -1 or shot records 1600 and -1.
    // The command has to check before it uses the number, and the empty effect means it left
    // everything observed as it was.
    const CommandCase cases[] = {
        {"layer 8", SCRIPT_LAYER_Y_SPEED, {{1, 5}, {2, 8}}, ""},
        {"layer -1", SCRIPT_LAYER_DEPTH, {{1, 5}, {2, -1}}, ""},
        {"layer 8 seek", SCRIPT_SEEK_FORWARD, {{1, 77}, {2, 8}}, ""},
        {"an unloaded layer's seek", SCRIPT_SEEK_BACK, {{1, 0}, {2, 3}}, ""},
        {"effect layer 8", SCRIPT_LAYER_EFFECT, {{1, 8}, {3, 5}}, ""},
        {"effect slot 4", SCRIPT_LAYER_EFFECT, {{2, 4}, {3, 5}}, ""},
        {"effect slot -1", SCRIPT_LAYER_EFFECT, {{2, -1}, {3, 5}}, ""},
        {"shrapnel record 128", SCRIPT_SHRAPNEL, {{4, 128}}, ""},
        {"shrapnel record -1", SCRIPT_SHRAPNEL, {{4, -1}}, ""},
        {"shot record 1600", SCRIPT_SHOT_DRIFT, {{1, 1600}, {2, 4}}, ""},
        {"shot record -1", SCRIPT_SHOT_DRIFT, {{1, -1}, {2, 4}}, ""},
        {"move record 256", SCRIPT_GROUP_MOVE, {{1, 4}, {2, 256}}, ""},
        {"move record -1", SCRIPT_GROUP_MOVE, {{1, 4}, {2, -1}}, ""},
        {"sample 128", SCRIPT_SOUND, {{1, 128}}, ""},
        {"sample -5", SCRIPT_SOUND, {{1, -5}}, ""},
        {"tile image 128", SCRIPT_FREE_TILE_IMAGE, {{1, 128}}, ""},
        {"tile image -1", SCRIPT_FREE_TILE_IMAGE, {{1, -1}}, ""},
        {"explosion record 256", SCRIPT_EXPLOSION_CHAIN, {{1, 256}}, ""},
        {"explosion record 0", SCRIPT_EXPLOSION_CHAIN, {{1, 0}}, ""},
        {"a map of layer 9", SCRIPT_MAP_LAYER, {{1, 9}}, ""},
        {"a group row of row 300", SCRIPT_GROUP_ROW, {{1, 300}, {2, 4}}, ""},
        {"run rows outside the script", SCRIPT_RUN_ROWS, {{1, 256}, {2, -1}, {3, 0}, {27, 1000}}, ""},
        {"visible rows of a 0 tile size", SCRIPT_VISIBLE_ROWS, {{1, 2}, {2, 3}}, ""},
        {"the tile swaps left alone", SCRIPT_TILE_SWAP, {{1, 1}, {2, 7}}, ""},
    };
    for (const CommandCase &c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown ();
        SetUp ();
        // Set after SetUp, which puts it to 0. At stage index 3 the tile swap pair 1 and 7 is
        // ignored, which the last case relies on.
        gStageIndex = 3;
        EXPECT_EQ (effectOf (c.command, c.words), c.effect);
    }
    // At stage index 5 the ignored pair is 1 and 3, and the pair 1 and 7 works again. The stored
    // numbers are one less than the words, hence "0 6".
    gStageIndex = 5;
    EXPECT_EQ (effectOf (SCRIPT_TILE_SWAP, {{1, 1}, {2, 3}}), "");
    EXPECT_EQ (effectOf (SCRIPT_TILE_SWAP, {{1, 1}, {2, 7}}), "swap=0 6");
    // Taking one from the lowest int would overflow, so that value stays as it is; 0 becomes -1 as
    // usual.
    EXPECT_EQ (effectOf (SCRIPT_TILE_SWAP, {{1, INT32_MIN}, {2, 0}}), "swap=-2147483648 -1");
}

TEST_F (LevelScript, rowsOutsideOneTo255AndCommandsBelowOneRunNothing)
{
    std::map<std::string, std::string> before = observe ();
    // Both neighbours of the valid range 1 to 255, a negative row and one far outside.
    for (int row : {0, 256, -1, 100000})
        runScriptRow (row);
    // Row 6 is the detector: if either command below followed its link, the shake would become 1.
    shakeRow (6, 1);
    writeRow (ROW, 0, {{31, 6}});   // command 0 ends the chain even when w31 names a row
    runScriptRow (ROW);
    writeRow (ROW, -7, {{31, 6}});
    runScriptRow (ROW);
    // The test itself wrote rows 5 and 6 after the snapshot, so their new words are copied into
    // it. Whatever still differs then comes from running the rows.
    before["row6"] = observe ()["row6"];
    before["row5"] = observe ()["row5"];
    EXPECT_EQ (changes (before), "");
}

TEST_F (LevelScript, chainsRunEachRowsCommandBeforeTheNext)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<int, int>> rows;   // (row, its w31), each adds 10^k to the shake
        int start;
        float shake;
    };
    // The k-th listed row adds 10 to the power k, so the digits of the shake say which rows ran
    // and how often: 101 means rows 10 and 12 ran once and row 11 was passed over. A link of 888
    // means the next row, so from row 255 it leads to 256, which is outside the script, and the
    // chain ends.
    const Case cases[] = {
        {"888 names the next row", {{10, 888}, {11, 888}, {12, 0}}, 10, 111.0f},
        {"a row naming itself runs once", {{10, 10}}, 10, 1.0f},
        {"0 ends the chain", {{10, 0}, {11, 0}}, 10, 1.0f},
        {"a negative link ends it", {{10, -11}, {11, 0}}, 10, 1.0f},
        {"a named row", {{10, 12}, {11, 0}, {12, 0}}, 10, 101.0f},
        {"888 from row 255 ends", {{255, 888}}, 255, 1.0f},
        {"a link past the script ends", {{10, 256}}, 10, 1.0f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        gShake = 0.0f;
        int amount = 1;
        for (const auto &[row, next] : c.rows)
        {
            shakeRow (row, amount, next);
            amount *= 10;
        }
        runScriptRow (c.start);
        // An exact comparison holds for these floats, as small whole numbers and their sums are
        // represented exactly.
        EXPECT_EQ (gShake, c.shake);
    }

    // Each command before the next row: row 10 queues, row 11 toggles the spawns, so row 12's wave is paused.
    writeRow (10, SCRIPT_QUEUE_ROW, {{1, 5}, {2, 40}, {31, 888}});
    writeRow (11, SCRIPT_TOGGLE_SPAWNS, {{31, 888}});
    writeRow (12, SCRIPT_SPAWN, {{1, 50}});
    runScriptRow (10);
    EXPECT_EQ (gSpawnPaused, 1);
    // Row 12 was reached but spawned nothing, because row 11's toggle had already taken effect.
    // Running the chain's commands in another order would let the spawn through.
    EXPECT_EQ (countEvents ("spawn 12"), 0);
    EXPECT_EQ (gDelayedEvents[0].row, 40);
}

TEST_F (LevelScript, aLoopingChainEndsAfter4096RowsOfOneCall)
{
    // The loop needs two rows, since a row that names itself runs only once.
    shakeRow (5, 1, 6);
    shakeRow (6, 1, 5);
    runScriptRow (5);
    // Every row adds 1, so the shake is the number of rows run and must equal the limit exactly.
    EXPECT_EQ (gShake, (float) MAX_SCRIPT_ROWS_PER_CALL);
    EXPECT_EQ (gEngineNesting, 0);

    // Every outside call has its own rows.
    runScriptRow (5);
    // The total has doubled, so the row count starts afresh with each call from outside and isn't
    // carried over.
    EXPECT_EQ (gShake, 2.0f * MAX_SCRIPT_ROWS_PER_CALL);
}

TEST_F (LevelScript, rowsThatRunRowsNest64Deep)
{
    // Row 5 runs itself, then row 6: each level that ran adds 1.
    writeRow (5, SCRIPT_RUN_ROWS, {{1, 5}, {2, 6}});
    shakeRow (6, 1);
    // Levels 1 to 63 run row 6 one level down; level 64 can run neither.
    runScriptRow (5);
    // One less than the limit, because the deepest level has no level left to run row 6 in.
    EXPECT_EQ (gShake, (float) (MAX_ENGINE_NESTING - 1));
    EXPECT_EQ (gEngineNesting, 0);

    // The bound is shared: a call made 60 levels deep elsewhere nests 4 levels.
    gShake = 0.0f;
    // With 60 levels taken, the call uses levels 61 to 64. The first three can run row 6 and the
    // last can't, which gives 3.
    gEngineNesting = 60;
    runScriptRow (5);
    EXPECT_EQ (gShake, 3.0f);
    // The call leaves the count as it found it, at 60 and not at 0, so whoever set it can go on
    // counting.
    EXPECT_EQ (gEngineNesting, 60);
    gEngineNesting = 0;

    // Twenty-seven rows naming row 5 again: the row budget ends it long before 27^64 rows.
    Words all;
    for (int word = 1; word <= 27; word++)
        all.push_back ({word, 5});
    writeRow (5, SCRIPT_RUN_ROWS, all);
    // Row 6 is only reached after row 5 returns. The shake stays 0 only if the call's row limit
    // still holds after the nested rows have come back.
    writeRow (7, SCRIPT_RUN_ROWS, {{1, 5}, {2, 6}});
    gShake = 0.0f;
    runScriptRow (7);
    EXPECT_EQ (gShake, 0.0f);   // the rows ran out before any row 6
    EXPECT_EQ (gEngineNesting, 0);
}

TEST_F (LevelScript, nestedRowsShareTheOutsideCallsRows)
{
    // Row 5 queues nothing; row 6 is a group row that runs row 7 for each of two things; row 7 loops on itself by 8.
    shakeRow (7, 1, 8);
    shakeRow (8, 1, 7);
    writeRow (6, SCRIPT_GROUP_ROW, {{1, 7}, {2, 4}});
    runScriptRow (6);
    // The first thing's row 7 takes every row the call has left but the one row 6 used.
    EXPECT_EQ (gShake, (float) (MAX_SCRIPT_ROWS_PER_CALL - 1));
}

TEST_F (LevelScript, aRandomRowTakesCursorCsValueModFour)
{
    // Each row adds its own number, so the shake names the row that was chosen.
    for (int row = 20; row < 24; row++)
        shakeRow (row, row);
    // The remainder picks one of words 1 to 4. A value of 6 leaves 2 and so takes the third, row
    // 22. For -7 the C++ remainder is -3, which has to become 1 and take row 21; used directly it
    // would point before the first word.
    struct Case
    {
        int value;
        float shake;
    };
    // A negative value picks by its non-negative remainder.
    const Case cases[] = {{6, 22.0f}, {4, 20.0f}, {-7, 21.0f}, {INT32_MIN, 20.0f}, {-1, 23.0f}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.value);
        gShake = 0.0f;
        gRandCursorC = 0;
        // Entry 1 and not 0, because the cursor moves on before the table is read; it starts at 0
        // and ends at 1.
        gRandomTable[1] = c.value;
        writeRow (ROW, SCRIPT_RANDOM_ROW, {{1, 20}, {2, 21}, {3, 22}, {4, 23}});
        runScriptRow (ROW);
        EXPECT_EQ (gShake, c.shake);
        EXPECT_EQ (gRandCursorC, 1);
    }
}

TEST_F (LevelScript, aGroupRowSpawnsAtEachMembersCentre)
{
    // Words 2 to 4 hold the spawn position. The 1, 2 and 3 are marks that the group row must
    // replace with each member's centre before it runs this row.
    writeRow (20, SCRIPT_SPAWN, {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
    // The centre is the corner plus half the size, cut towards zero: 100.5 + 8 gives 108, 50.75 +
    // 4 gives 54, and a z of -2.5 gives -2, where rounding down would give -3.
    gThings[3].x = 100.5f;
    gThings[3].halfWidth = 8;
    gThings[3].y = 50.75f;
    gThings[3].halfHeight = 4;
    gThings[3].z = -2.5f;
    gThings[7].x = 10.0f;
    // Reads the row's position at the moment of the call, since the same row is rewritten for the
    // next member. Returning 0 means no thing is placed.
    gStageCalls.spawnScriptThing = [] (int row) {
        const ScriptEntry &entry = gScriptEntries[row];
        noteEvent ("spawn at", {entry.args[1], entry.args[2], entry.args[3]});
        return 0;
    };
    writeRow (ROW, SCRIPT_GROUP_ROW, {{1, 20}, {2, 4}});
    runScriptRow (ROW);
    // Members come in ascending slot order, slot 3 before slot 7.
    std::vector<std::string> expected = {"spawn at 108 54 -2", "spawn at 10 0 0"};
    EXPECT_EQ (engineEvents (), expected);

    // Another row is run as it stands, once per member.
    shakeRow (21, 1);
    writeRow (ROW, SCRIPT_GROUP_ROW, {{1, 21}, {2, 4}});
    runScriptRow (ROW);
    EXPECT_EQ (gShake, 2.0f);
    // Only a spawn row gets positions written into it. In a shake row word 2 has a meaning of its
    // own, so it must stay 0.
    EXPECT_EQ (scriptWord (gScriptEntries[21], 2), 0);
}

TEST_F (LevelScript, theGroupGoneRowRunsItsTargetOnce)
{
    shakeRow (20, 1);
    writeRow (ROW, SCRIPT_GROUP_GONE_ONCE, {{1, 12}, {2, 20}});
    runScriptRow (ROW);
    // The first run sets the row's command to 0, so this one finds nothing to do and the shake
    // stays at 1.
    runScriptRow (ROW);
    EXPECT_EQ (gShake, 1.0f);
    EXPECT_EQ (gScriptEntries[ROW].command, 0);
}

TEST_F (LevelScript, spawnsInMassacreMode)
{
    // Type 50 is the ordinary target, 51 one that can't be hit and 52 a boss; they select the
    // three ways a massacre spawn can go.
    gTdefs[50].hittable = 1;
    gTdefs[51].hittable = 0;
    gTdefs[52].bossClass = 1;
    struct Case
    {
        const char *what;
        int mode;
        int type;
        int z;
        int exempt;
        const char *calls;
        float hitPoints;   // of the first thing, slot 20
        int copyState;     // slot 21
    };
    // A copy is made by running the spawner a second time for the same row, which is why the log
    // reads "spawn 5 spawn 5". The copy of type 51 is still spawned and then freed, so slot 21
    // ends at -1 despite the two calls. For a boss there is one call, and 10 hit points become 13.
    const Case cases[] = {
        {"a copy, faster, without death row", GAME_MODE_MASSACRE, 50, 0, 0, "spawn 5 spawn 5", 10.0f, 0},
        {"a copy not hittable goes at once", GAME_MODE_MASSACRE, 51, 0, 0, "spawn 5 spawn 5", 10.0f, -1},
        {"a boss gets 1.3 times its hit points", GAME_MODE_MASSACRE, 52, 0, 0, "spawn 5", 13.0f, -1},
        {"not with a z", GAME_MODE_MASSACRE, 50, 4, 0, "spawn 5", 10.0f, -1},
        {"not when exempt", GAME_MODE_MASSACRE, 50, 0, 1, "spawn 5", 10.0f, -1},
        {"not in another mode", GAME_MODE_MANIAC, 50, 0, 0, "spawn 5", 10.0f, -1},
        {"nothing spawned, nothing more", GAME_MODE_MASSACRE, 0, 0, 0, "spawn 5", 0.0f, -1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        engineEvents ().clear ();
        // Both slots are freed so that the next case starts at slot 20 again.
        freeSlot (20);
        freeSlot (21);
        gGameMode = c.mode;
        writeRow (ROW, SCRIPT_SPAWN, {{1, c.type}, {4, c.z}, {23, c.exempt}});
        runScriptRow (ROW);
        std::string calls;
        for (const std::string &call : engineEvents ())
            calls += (calls.empty () ? "" : " ") + call;
        EXPECT_EQ (calls, c.calls);
        EXPECT_FLOAT_EQ (gThings[20].hitPoints, c.hitPoints);
        if (c.type == 52)
        {
            // The maximum has to rise together with the current hit points.
            EXPECT_FLOAT_EQ (gThings[20].maxHitPoints, 13.0f);
        }
        EXPECT_EQ (gThings[21].state, c.copyState);
        if (c.copyState == 0)
        {
            EXPECT_EQ (gThings[21].dx, 2.5f);
            EXPECT_EQ (gThings[21].dy, 5.0f);
            EXPECT_EQ (gThings[21].deathEvent, 0);
            // The first thing keeps its own speed and death event; only the copy is altered.
            EXPECT_EQ (gThings[20].dy, 4.0f);
            EXPECT_EQ (gThings[20].deathEvent, 9);
        }
    }

    // While spawns are paused nothing spawns and no wave is queued.
    engineEvents ().clear ();
    gSpawnPaused = 1;
    // The row is tried as a direct spawn, then as a repeated wave, then as queued rows, as the
    // pause has to hold back each of the three.
    writeRow (ROW, SCRIPT_SPAWN, {{1, 50}});
    runScriptRow (ROW);
    writeRow (ROW, SCRIPT_SPAWN, {{1, 50}, {27, 30}});
    runScriptRow (ROW);
    writeRow (ROW, SCRIPT_QUEUE_ROWS, {{1, 3}, {3, 40}});
    runScriptRow (ROW);
    EXPECT_TRUE (engineEvents ().empty ());
    EXPECT_EQ (gDelayedEvents[0].delay, EVENT_FREE);
}

TEST_F (LevelScript, aHugeWaveOrQueueStopsWhenTheQueueIsFull)
{
    // Over two thousand million copies are asked for, so the command has to stop when no slot is
    // free instead of counting on through the rest.
    writeRow (ROW, SCRIPT_SPAWN, {{1, 50}, {10, INT32_MAX}, {27, 950}});
    runScriptRow (ROW);
    EXPECT_EQ (gDelayedEvents[MAX_DELAYED_EVENTS - 1].owner, EVENT_REPEATED_WAVE);
    // The 512th copy, k 511: 12 + 511 x 50
    EXPECT_EQ (gDelayedEvents[MAX_DELAYED_EVENTS - 1].delay, 12 + 511 * 50);
    clearDelayedEvents ();
    // Copy k is due at k times the spacing. Copy 0 is raised to 1, copy 1 is exactly INT32_MAX,
    // and copy 2 would overflow and is held at INT32_MAX.
    writeRow (ROW, SCRIPT_QUEUE_ROWS, {{1, INT32_MAX}, {2, INT32_MAX}, {3, 40}});
    runScriptRow (ROW);
    EXPECT_EQ (gDelayedEvents[0].delay, 1);
    EXPECT_EQ (gDelayedEvents[2].delay, INT32_MAX);
    // A negative delay counts in hundreds. The lowest int can't be negated within an int, let
    // alone multiplied by 100, so the result is held at the highest one.
    writeRow (ROW, SCRIPT_QUEUE_ROW, {{1, INT32_MIN}, {2, 40}});
    clearDelayedEvents ();
    runScriptRow (ROW);
    EXPECT_EQ (gDelayedEvents[0].delay, INT32_MAX);
}

// Rows 249 to 255 as the commands write them, word by word: only the named words change.
TEST_F (LevelScript, theBossWarningWritesAndQueuesItsRows)
{
    // Every word gets a value of its own, 1000 plus its number, so a word that the command leaves
    // alone can be told from one it writes.
    for (int row = 249; row < 256; row++)
        for (int word = 0; word < SCRIPT_WORDS; word++)
            setScriptWord (gScriptEntries[row], word, 1000 + word);
    struct Case
    {
        int level;
        int timeOut;   // steps
    };
    // Levels 3, 6, 10 and 8 have particular values, for instance 160 x 60 = 9600 steps for level
    // 3. Levels 0 and 25 both give 95 x 60 = 5700.
    const Case cases[] = {{3, 160 * 60}, {6, 120 * 60}, {10, 120 * 60}, {8, 110 * 60}, {0, 95 * 60}, {25, 95 * 60}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.level);
        clearDelayedEvents ();
        // Each case plays sample 12 again straight after the last one, so the cooldowns are
        // cleared along with the event queue and the log.
        clearSoundCooldowns ();
        engineEvents ().clear ();
        gLevelId = c.level;
        writeRow (ROW, SCRIPT_BOSS_WARNING, {{1, 2}, {2, 1}});
        std::map<std::string, std::string> before = observe ();
        runScriptRow (ROW);
        // Builds a row's expected text: three given words, then the marks 1003 to 1031, which must
        // have survived.
        auto row = [] (int command, int w1, int w2) {
            std::string words = std::to_string (command) + " " + std::to_string (w1) + " " + std::to_string (w2) + " ";
            for (int word = 3; word < SCRIPT_WORDS; word++)
                words += std::to_string (1000 + word) + " ";
            return words;
        };
        // Four echoes follow the sample 64 steps apart, taking rows 252 down to 249, with second
        // words that alternate between 160 and 96. Row 254 carries the warning row's own words 2
        // and 1 and is due at 360. Row 253 still has 1001 and 1002, so only its command was
        // written.
        std::string expected = "calls=sound 12 128, ; events=64:252:0 128:251:0 192:250:0 256:249:0 360:254:0 "
                               + std::to_string (c.timeOut) + ":253:0 ; row249=" + row (19, 12, 96)
                               + "; row250=" + row (19, 12, 160) + "; row251=" + row (19, 12, 96)
                               + "; row252=" + row (19, 12, 160) + "; row253=" + row (42, 1001, 1002)
                               + "; row254=" + row (31, 2, 1) + "; transition=2 600";
        if (c.level != 3)   // the rows are already written from the first case
            expected = "calls=sound 12 128, ; events=64:252:0 128:251:0 192:250:0 256:249:0 360:254:0 "
                       + std::to_string (c.timeOut) + ":253:0 ; transition=2 600";
        EXPECT_EQ (changes (before), expected);
        // Back to idle, or the next case would start at "2 600" already and the transition would
        // not appear as a change.
        gTransitionType = 0;
        gTransition = -300;
    }

    // Command 48: the sample, the echoes and the overlay, no music row and no time-out.
    for (int row = 249; row < 256; row++)
        for (int word = 0; word < SCRIPT_WORDS; word++)
            setScriptWord (gScriptEntries[row], word, 1000 + word);
    clearDelayedEvents ();
    clearSoundCooldowns ();
    engineEvents ().clear ();
    writeRow (ROW, SCRIPT_WARNING_ONLY);
    std::map<std::string, std::string> before = observe ();
    runScriptRow (ROW);
    std::string rest;
    for (int word = 3; word < SCRIPT_WORDS; word++)
        rest += std::to_string (1000 + word) + " ";
    EXPECT_EQ (changes (before), "calls=sound 12 128, ; events=64:252:0 128:251:0 192:250:0 256:249:0 ; row249=19 12 96 "
                                     + rest + "; row250=19 12 160 " + rest + "; row251=19 12 96 " + rest
                                     + "; row252=19 12 160 " + rest + "; transition=2 600");

    // Neither runs while the game-over sequence runs.
    gLevelState = -2;
    for (int command : {SCRIPT_BOSS_WARNING, SCRIPT_WARNING_ONLY, SCRIPT_LEVEL_MUSIC})
        EXPECT_EQ (effectOf (command, {{1, 1}}), "");
}

TEST_F (LevelScript, theEndingClosesWithABulletCancelThenTheStageEnd)
{
    // Marks from 2000 up, so the expected text shows which words of row 255 outlive both uses of
    // the row.
    for (int word = 0; word < SCRIPT_WORDS; word++)
        setScriptWord (gScriptEntries[255], word, 2000 + word);
    // This link has to be kept by both uses: it makes row 30 run after the cancel and is still
    // there when the stage end is queued.
    gScriptEntries[255].next = 30;
    shakeRow (30, 1);
    writeRow (ROW, SCRIPT_ENDING_CLOSED);
    std::map<std::string, std::string> before = observe ();
    runScriptRow (ROW);
    std::string rest;
    // Stops before the last word, since the link was set to 30 and no longer holds its mark.
    for (int word = 1; word < SCRIPT_WORDS - 1; word++)
        rest += std::to_string (2000 + word) + " ";
    // The cancel ran as row 255 with its chain (row 30), then 255 became the stage end.
    EXPECT_EQ (changes (before), "changed=1; end=-1; events=480:255:0 ; hold=180; row255=20 " + rest
                                     + "30 ; shake=1");
}

TEST_F (LevelScript, theCourseBranchesRunTheirFirstRowOnlyInACourseRun)
{
    // Row 20 is the first branch and adds 1, row 21 the second and adds 100. The shake therefore
    // shows the branch taken, and 101 would mean that both ran.
    shakeRow (20, 1);
    shakeRow (21, 100);
    struct Case
    {
        int command;
        int single;
        int bossRush;
        int course;
        int skill;
        float shake;
    };
    // The first branch needs all conditions at once: no single-level run, no boss rush, the
    // command's own course and enough skill. For course 0 a skill of 3 is enough and 2 is not.
    // Each failing case breaks just one condition.
    const Case cases[] = {
        {SCRIPT_COURSE_0_BRANCH, 0, 0, 0, 3, 1.0f},   {SCRIPT_COURSE_0_BRANCH, 0, 0, 0, 6, 1.0f},
        {SCRIPT_COURSE_0_BRANCH, 0, 0, 1, 3, 100.0f}, {SCRIPT_COURSE_0_BRANCH, 1, 0, 0, 3, 100.0f},
        {SCRIPT_COURSE_0_BRANCH, 0, 1, 0, 3, 100.0f}, {SCRIPT_COURSE_0_BRANCH, 0, 0, 0, 2, 100.0f},
        {SCRIPT_COURSE_1_BRANCH, 0, 0, 1, 4, 1.0f},   {SCRIPT_COURSE_1_BRANCH, 0, 0, 0, 4, 100.0f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (::testing::Message () << c.command << " " << c.single << c.bossRush << c.course << c.skill);
        gShake = 0.0f;
        // Reset for each case, as the check below must see the command itself set it to -1, which
        // it does on either branch.
        gFinalEndState = 0;
        gSingleLevelRun = c.single;
        gBossRush = c.bossRush;
        gCourse = c.course;
        gSkill = c.skill;
        writeRow (ROW, c.command, {{1, 20}, {2, 21}});
        runScriptRow (ROW);
        EXPECT_EQ (gShake, c.shake);
        EXPECT_EQ (gFinalEndState, -1);
    }
}

// The module a command asks for, seen through the track line that names it.
TEST_F (LevelScript, theMusicCommandsAskForTheirModules)
{
    TrackInfo savedTracks[MAX_TRACKS];
    // The fixture doesn't keep the track table, so this test saves it and puts it back itself.
    std::memcpy (savedTracks, gTrackInfo, sizeof gTrackInfo);
    std::memset (gTrackInfo, 0, sizeof gTrackInfo);
    // Lists some modules that must not be chosen under certain words. "levelA0.xm" is there so
    // that the case with words 0, 0 and 2 would show a title if the third word were wrongly taken
    // as an extension.
    const char *const modules[] = {"levelB3.xm", "levelB3.it", "levelA0.xm", "boss02.xm", "boss06.it",
                                   "endlevel.xm", "endlevel0.xm"};
    int track = 0;
    for (const char *module : modules)
    {
        snprintf (gTrackInfo[track].file, sizeof gTrackInfo[track].file, "%s", module);
        // The title equals the file name, so the text shown, title and composer joined by a dash,
        // names the module asked for: "boss02.xm-c".
        snprintf (gTrackInfo[track].title, sizeof gTrackInfo[track].title, "%s", module);
        snprintf (gTrackInfo[track].composer, sizeof gTrackInfo[track].composer, "c");
        track++;
    }
    int savedShow = gShowMusicInfo;
    gShowMusicInfo = 1;
    struct Case
    {
        int command;
        Words words;
        const char *module;   // "" none
    };
    // For level music, word 1 picks the letter, word 2 the number and word 3 the extension, so 1,
    // 3, 0 gives "levelB3.xm" and a 1 at the end gives ".it". Boss numbers take two digits, 2
    // becoming "boss02". An extension word other than 0 or 1, or numbers that name no module in
    // the table, leave the text empty.
    const Case cases[] = {
        {SCRIPT_LEVEL_MUSIC, {{1, 1}, {2, 3}, {3, 0}}, "levelB3.xm"},
        {SCRIPT_LEVEL_MUSIC, {{1, 1}, {2, 3}, {3, 1}}, "levelB3.it"},
        {SCRIPT_LEVEL_MUSIC, {{1, 0}, {2, 0}, {3, 2}}, ""},
        {SCRIPT_LEVEL_MUSIC, {{1, INT32_MAX}, {2, INT32_MIN}, {3, 0}}, ""},
        {SCRIPT_BOSS_MUSIC, {{1, 2}, {2, 0}}, "boss02.xm"},
        {SCRIPT_BOSS_MUSIC, {{1, 6}, {2, 1}}, "boss06.it"},
        {SCRIPT_BOSS_MUSIC, {{1, 2}, {2, 5}}, ""},
        {SCRIPT_STAGE_END, {}, "endlevel.xm"},
        {SCRIPT_TIME_OUT, {}, "endlevel0.xm"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.module);
        // Emptied first, or a command that asks for nothing would appear to have asked for the
        // previous case's module.
        gMusicInfoText[0] = '\0';
        // The time out changes this, so it is set back to 0 to keep the cases independent of each
        // other.
        gFinalEndState = 0;
        writeRow (ROW, c.command, c.words);
        runScriptRow (ROW);
        EXPECT_EQ (std::string (gMusicInfoText), c.module[0] ? std::string (c.module) + "-c" : "");
    }
    gShowMusicInfo = savedShow;
    gMusicInfoText[0] = '\0';
    gMusicInfoTimer = 0;
    std::memcpy (gTrackInfo, savedTracks, sizeof gTrackInfo);
}

// Adds a packed archive and colour maps to the script fixture, for the commands that load tile
// sets and maps from files.
class LevelScriptFiles : public LevelScript, protected PackedMainArchive
{
protected:
    static void SetUpTestSuite ()
    {
        // Saved once for the suite before being replaced. The palette is filled next, from a fixed
        // seed so that every run sees the same colours, and the maps are built after it.
        saveColourMaps ();
        makeRandomPalette (gGamePalette, 4107u);
        buildStartupColourMaps ();
    }

    static void TearDownTestSuite () { restoreColourMaps (); }
};

TEST_F (LevelScriptFiles, tileSetsAndMapsComeFromTheLevelsDirectory)
{
    gLevelId = 1;
    // Level 1 reads from the B directory, and tile set 3 is the file ending in "tile3". The 004 on
    // its line is the delay of 4 checked below.
    mSource.write ("level/levelB/levelBtile3.dat", "[\",004,001,*blank*]\n");
    MapFile map = plainMap (40, 20);
    // Row 0's trigger names script row 20, so loading the map is expected to add 1 to the shake.
    map.triggers[0] = 20;
    // The two numbers in the name are the layer and the map, which match words 1 and 2 of the map
    // command: 1 and 2 load this file, 1 and 3 find none.
    mSource.write ("level/levelB/levelBmap1-2.dat", writeMapFile (map));
    // Opened only after both files have been written, so that the archive holds them.
    openArchive ();
    clearTileRows ();
    shakeRow (20, 1);

    writeRow (ROW, SCRIPT_TILE_SET, {{1, 3}});
    runScriptRow (ROW);
    EXPECT_NE (gTileImages[0], nullptr);
    EXPECT_EQ (gTileDefs[0].next, 1);
    EXPECT_EQ (gTileDefs[0].delay, 4);
    EXPECT_EQ (gTileDefs[0].mode, 1);
    writeRow (ROW, SCRIPT_FREE_TILE_IMAGE, {{1, 0}});
    runScriptRow (ROW);
    EXPECT_EQ (gTileImages[0], nullptr);

    // A map the archive lacks is skipped; the present one loads and runs its row-0 trigger.
    writeRow (ROW, SCRIPT_MAP_LAYER, {{1, 1}, {2, 3}});
    runScriptRow (ROW);
    EXPECT_EQ (gTileLayers[1].active, LAYER_INACTIVE);
    EXPECT_EQ (gShake, 0.0f);
    writeRow (ROW, SCRIPT_MAP_LAYER, {{1, 1}, {2, 2}});
    runScriptRow (ROW);
    EXPECT_EQ (gTileLayers[1].active, LAYER_ACTIVE);
    EXPECT_EQ (gTileLayers[1].rows, 40);
    EXPECT_EQ (gShake, 1.0f);
    // The map command loaded this layer from the archive, so the test releases it and doesn't
    // leave it active for the next one.
    releaseTileLayer (1);
    clearTileRows ();
}

TEST_F (LevelScript, theEndCommandsNeedLives)
{
    gLives = 0;
    EXPECT_EQ (effectOf (SCRIPT_STAGE_END, {}), "");
    EXPECT_EQ (effectOf (SCRIPT_TIME_OUT, {}), "");
    gLives = 2;
    // Lives are back, so the only thing that can now hold the time out back is the end state of
    // -1.
    gFinalEndState = -1;
    EXPECT_EQ (effectOf (SCRIPT_TIME_OUT, {}), "");
}

TEST_F (LevelScript, theBossRushStartPhaseRunsOnlyLayerRows)
{
    gBossRush = 1;
    // Both flags are needed for the phase, as the last part of this test shows. The spawn pause
    // and the speed of 64 are put in place by hand so that their reset at row 250 can be seen.
    gBossRushStart = 1;
    gSpawnPaused = 1;
    gScrollSpeed = gScrollTarget = 64.0f;
    // A row in this phase either runs and goes on along its chain or is skipped together with the
    // chain. The layer effect depends on its word 3 as well: type 5 runs and type 3 doesn't.
    struct Case
    {
        int command;
        int w1;
        int w3;
        int runs;
    };
    // Tile sets and maps are tried with layer 9, which loads nothing.
    const Case cases[] = {
        {SCRIPT_SPAWN, 50, 0, 0},           {SCRIPT_SCROLL_SPEED, 0, 0, 0},  {SCRIPT_LAYER_EFFECT, 0, 5, 1},
        {SCRIPT_LAYER_EFFECT, 0, 3, 0},     {SCRIPT_VISIBLE_ROWS, 0, 0, 1},  {SCRIPT_ROW_FORWARD, 0, 0, 1},
        {SCRIPT_ROW_BACK, 0, 0, 1},         {SCRIPT_SEEK_FORWARD, 0, 0, 1},  {SCRIPT_SEEK_BACK, 0, 0, 1},
        {SCRIPT_LAYER_DEPTH_SHIFT, 0, 0, 0}, {SCRIPT_MAP_LAYER, 9, 0, 1},    {SCRIPT_LAYER_BLEND, 0, 0, 1},
        {SCRIPT_TILE_SWAP, 0, 0, 1},        {SCRIPT_SHAKE, 0, 0, 0},         {SCRIPT_QUEUE_ROW, 0, 0, 0},
        {SCRIPT_BULLET_CANCEL, 0, 0, 0},    {SCRIPT_LAYER_DEPTH, 0, 0, 0},   {SCRIPT_TOGGLE_SPAWNS, 0, 0, 0},
    };
    for (const Case &c : cases)
    {
        // Cleared each time, because a 9 left by the previous case would make a skipped row look
        // as if it had run.
        SCOPED_TRACE (c.command);
        // The row's chain leads to a blend row, which runs in the phase: it shows whether the row ran.
        gLayerBlend = 0;
        writeRow (30, SCRIPT_LAYER_BLEND, {{1, 9}});
        writeRow (ROW, c.command, {{1, c.w1}, {3, c.w3}, {31, 30}});
        runScriptRow (ROW);
        EXPECT_EQ (gLayerBlend, c.runs ? 9 : 0);
        EXPECT_EQ (gBossRushStart, 1);
        // Still paused after the toggle case too, so a skipped command really has no effect.
        EXPECT_EQ (gSpawnPaused, 1);
        EXPECT_EQ (gHoldFire, 0);
    }
    EXPECT_TRUE (engineEvents ().empty ());
    EXPECT_EQ (gDelayedEvents[0].delay, EVENT_FREE);

    // A skipped row ends its chain: row 5 sets the blend, spawn row 6 would lead to row 7.
    writeRow (5, SCRIPT_LAYER_BLEND, {{1, 2}, {31, 888}});
    writeRow (6, SCRIPT_SPAWN, {{1, 50}, {31, 7}});
    writeRow (7, SCRIPT_LAYER_BLEND, {{1, 4}});
    runScriptRow (5);
    EXPECT_EQ (gLayerBlend, 2);   // the spawn row was skipped with its chain
    EXPECT_TRUE (engineEvents ().empty ());
    gShake = 0.0f;

    // Reaching row 250 ends the phase, then row 250 runs as usual.
    shakeRow (250, 3);
    // The chain jumps straight to 250, so reaching that row is what ends the phase, whichever row
    // led there.
    writeRow (5, SCRIPT_LAYER_BLEND, {{1, 1}, {31, 250}});
    runScriptRow (5);
    EXPECT_EQ (gBossRushStart, 0);
    EXPECT_EQ (gSpawnPaused, 0);
    // The fast speed is dropped for both the current and the target value; resetting only one
    // would make the scroll drift back towards the other.
    EXPECT_EQ (gScrollSpeed, 0.8f);
    EXPECT_EQ (gScrollTarget, 0.8f);
    EXPECT_EQ (gShake, 3.0f);
    // Afterwards every row runs.
    writeRow (6, SCRIPT_SPAWN, {{1, 50}});
    runScriptRow (6);
    EXPECT_EQ (countEvents ("spawn 6"), 1);

    // Outside a boss rush the flag alone does nothing.
    gBossRush = 0;
    // The same spawn row as before now runs with the flag set, which brings the count in the
    // uncleared log to 2.
    gBossRushStart = 1;
    runScriptRow (6);
    EXPECT_EQ (countEvents ("spawn 6"), 2);
}

TEST_F (LevelScript, theLayerEffectNeedsLayerZeroActive)
{
    gTileLayers[0].active = LAYER_INACTIVE;
    // The row addresses layer 1, yet the command does nothing, because it is layer 0 that has to
    // be active.
    EXPECT_EQ (effectOf (SCRIPT_LAYER_EFFECT, {{1, 1}, {2, 0}, {3, 5}}), "");
}

TEST_F (LevelScript, aRowPushedPastTheEndStillEndsTheLayer)
{
    writeRow (ROW, SCRIPT_ROW_FORWARD, {{1, 1000}});
    runScriptRow (ROW);
    // 10 + 1000 is far past the 100 rows and the command keeps it unclamped; the layer is ended
    // later, by the scrolling.
    EXPECT_EQ (gTileLayers[0].currentRow, 1010);
    // With no movement at all, the layer must still be ended by its row number alone.
    gScrollSpeed = 0.0f;
    scrollTileLayers ();
    EXPECT_EQ (gTileLayers[0].active, LAYER_INACTIVE);
}

struct CancelCase
{
    int mode;
    // One letter for each bullet in slot order.
    const char *goes;   // per bullet 1 to 8: 'x' destroyed, 'i' an item
};

TEST_F (LevelScript, theBulletCancelDestroysOrTurnsBulletsIntoItemsByMode)
{
    gTdefs[BULLET].enemyBullet = 1;
    // The large item takes its act from its own type, 60, while the small one takes it from word
    // 20 of the play record, 61. The expected act lengths are the acts' lengths plus 4, so 14 and
    // 24.
    gTdefs[LARGE_ITEM].defaultAct = 60;
    gActs[60].length = 10;
    gActs[61].length = 20;
    gPlayDefs[1].words[20] = 61;
    // The items' motion comes from these words in scaled form: 5 becomes a ddy of 0.05 and 30 a
    // top speed of 3.0. Word 15 is the proximity move as it stands. The range of 25 in word 16 is
    // doubled to 50, or taken four times, 100, in the doom mode.
    gPlayDefs[1].words[18] = 5;
    gPlayDefs[1].words[17] = 30;
    gPlayDefs[1].words[15] = 7;
    gPlayDefs[1].words[16] = 25;
    // Which bullets become items goes by their order among the cancelled ones: every second one
    // starting with the first, in the maniac mode only the fourth and eighth, and in the massacre
    // mode none.
    const CancelCase cases[] = {
        {GAME_MODE_ORIGINAL, "ixixixix"},
        {GAME_MODE_CANCEL, "ixixixix"},
        {GAME_MODE_MANIAC, "xxxixxxi"},
        {GAME_MODE_MASSACRE, "xxxxxxxx"},
        {GAME_MODE_DOOM, "ixixixix"},
    };
    for (const CancelCase &c : cases)
    {
        SCOPED_TRACE (c.mode);
        gGameMode = c.mode;
        gHoldFire = 0;
        for (int n = 0; n < 8; n++)
        {
            // Even slots only, 30 to 44. The odd ones between hold the things that the cancel has
            // to pass over without counting them, or the pattern of letters would shift.
            Thing &bullet = placeThing (30 + 2 * n, BULLET);
            // Width decides the item: the first four bullets are narrow and give small items, the
            // last four are wide and give large ones.
            bullet.halfWidth = n < 4 ? 4 : 10;
            // Velocity, z, parent and lifetime get values an item must not inherit, so the checks
            // below prove that each is reset during the change.
            bullet.dx = 3.0f;
            bullet.z = 5.0f;
            bullet.parent = 2;
            bullet.lifetime = 50;
            bullet.circles[0] = 100 + n;
            // A value that differs from the -1 expected afterwards, so the release of the circle
            // is visible for destroyed and converted bullets alike.
            gCircles[100 + n].timer = -2;
        }
        placeThing (31, BULLET, STATE_HIT);       // not in state 0
        placeThing (33, 22);                      // not a bullet type
        writeRow (ROW, SCRIPT_BULLET_CANCEL);
        runScriptRow (ROW);
        EXPECT_EQ (gHoldFire, 180);
        EXPECT_EQ (gThingsChanged, 1);
        EXPECT_EQ (gThings[31].type, BULLET);
        EXPECT_EQ (gThings[33].type, 22);
        for (int n = 0; n < 8; n++)
        {
            SCOPED_TRACE (n);
            const Thing &thing = gThings[30 + 2 * n];
            EXPECT_EQ (gCircles[100 + n].timer, -1);   // the bullet's circles go either way
            if (c.goes[n] == 'x')
            {
                EXPECT_EQ (thing.state, -1);
                continue;
            }
            int wide = n >= 4;
            EXPECT_EQ (thing.state, 0);
            EXPECT_EQ (thing.type, wide ? LARGE_ITEM : SMALL_ITEM);
            // The cached pointers must follow the new type; left as they were, the item would go
            // on using the bullet's definitions.
            EXPECT_EQ (thing.tdef, &gTdefs[thing.type]);
            EXPECT_EQ (thing.tact, &gTacts[thing.type]);
            EXPECT_EQ (thing.act, wide ? 60 : 61);
            EXPECT_EQ (thing.actLength, wide ? 14 : 24);
            EXPECT_EQ (thing.z, 0.0f);
            EXPECT_EQ (thing.dx, 0.0f);
            EXPECT_EQ (thing.dy, -1.0f);
            EXPECT_FLOAT_EQ (thing.ddy, 0.05f);
            EXPECT_FLOAT_EQ (thing.maxSpeed, 3.0f);
            EXPECT_FLOAT_EQ (thing.hitPoints, 0.2f);
            EXPECT_EQ (thing.lifetime, 666);
            EXPECT_EQ (thing.fireDelay, 666);
            EXPECT_EQ (thing.moveTimeLimit, 666);
            EXPECT_EQ (thing.shadowLayer, -1);
            EXPECT_EQ (thing.rotatedVelocity, 1);
            EXPECT_EQ (thing.proximityMove, 7);
            EXPECT_EQ (thing.proximityRange, c.mode == GAME_MODE_DOOM ? 100 : 50);
            EXPECT_EQ (thing.parent, -1);
            // The slot's link to the circle is cut as well, or the item would still refer to a
            // circle it no longer owns.
            EXPECT_EQ (thing.circles[0], -1);
        }
    }
}

}
