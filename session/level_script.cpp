/*
 * Runs the level script, a table of rows in gScriptEntries that each hold a command, argument
 * words and the number of a next row. A call enters at runScriptRow, which bounds the nesting and
 * the number of rows; runChain then follows the next links, and carryOut hands each row to a
 * helper or acts on it directly. The commands work on shared state such as gThings, gTileLayers,
 * the transition and the music. Actions meant for later go into the event queue as row numbers,
 * and some helpers first write the row they queue, so the script table changes while a level
 * plays.
 */
#include "session/level_script.h"

#include <climits>
#include <cstdio>

#include "common/definitions.h"
#include "common/delayed_events.h"
#include "common/game_modes.h"
#include "common/player.h"
#include "common/random_table.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/script.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "common/timing.h"
#include "engine/event_queue.h"
#include "engine/moves.h"
#include "engine/nesting_bound.h"
#include "engine/shrapnel.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/archive.h"
#include "services/music.h"
#include "services/random_table.h"
#include "services/saturate.h"
#include "services/sound.h"
#include "services/ticks.h"
#include "services/tile_list.h"
#include "session/map_layers.h"
#include "session/stage_calls.h"

namespace {

// runScriptRow calls in progress, and what the outside call may still run.
int gScriptDepth;
int gScriptRowsLeft;

// Row 0 cannot run, so a 0 in a word that names a row means no row. runChain checks both bounds,
// which is why callers pass such words on unchecked.
constexpr int FIRST_RUNNABLE_ROW = 1;
constexpr int LAST_RUNNABLE_ROW = MAX_SCRIPT_ROWS - 1;

constexpr int PAN_OF_SCRIPT = PAN_CENTRE;
constexpr int SHRAPNEL_X_CENTRED = 888;   // command 10's w1: x 200
constexpr int SHRAPNEL_CENTRE_X = 200;
constexpr int REPEAT_SPACING_CODED = 900;   // command 1's w27 from here on: 12 + k x (w27 - 900)
constexpr int REPEAT_FIRST_DELAY = 12;
constexpr int DEPTH_SHIFT_CODED = 900;      // command 28's w1 above it: (w1 - 900) x 100
constexpr int SPEED_CODE_HUNDREDTHS = 900;  // speed codes from here on are hundredths above 900
constexpr int BOSS_MUSIC_LOUDER = 6;        // command 31's module played 32 louder
constexpr int BOSS_MUSIC_EXTRA_VOLUME = 32;
constexpr int ECHO_SPACING = 64;
constexpr int BOSS_MUSIC_DELAY = 360;
constexpr int ENDING_CLOSE_DELAY = 480;
constexpr int HOLD_FIRE_STEPS = 180;
constexpr int BOSS_RUSH_SKIPPED_EFFECT = LAYER_EFFECT_GROWING_FILL;   // not in a boss rush's start
constexpr float BOSS_RUSH_SPEED = 0.8f;
constexpr double MASSACRE_BOSS_HP = 1.3;
constexpr double MASSACRE_COPY_SPEED = 1.25;
constexpr int CANCEL_WIDE_HALF_WIDTH = 9;   // wider bullets become the kind-2 item

// PlayDef words the script reads: record 0's samples.
constexpr int PLAY_SOUNDS = 0;
constexpr int TIME_OUT_SAMPLE_WORD = 11;
constexpr int WARNING_SAMPLE_WORD = 12;
constexpr int BOSS_DOWN_SAMPLE_WORD = 14;

constexpr int ITEM_KIND_SMALL = 0;
constexpr int ITEM_KIND_LARGE = 2;

// The game-over sequence runs while gLevelState is below this.
constexpr int GAME_OVER_LEVEL_STATE = -1;
constexpr int FIRST_COURSE_SKILL = 3;

int playWord (int record, int word)
{
    return gPlayDefs[record].words[word];
}

int layerInRange (int layer)
{
    return layer >= 0 && layer < MAX_TILE_LAYERS;
}

int gameOverRuns ()
{
    return gLevelState < GAME_OVER_LEVEL_STATE;
}

void playScriptSound (int sample)
{
    if (sampleSlotInRange (sample))
        playSound (sample, PAN_OF_SCRIPT);
}

// There is one type and one count, so starting a transition replaces one still running.
// updateLevel lowers the count by 5 a call, and the type decides what happens when it runs out.
void startTransition (int type)
{
    gTransitionType = type;
    gTransition = TRANSITION_START;
}

// Speed codes: below 1 stopped, tenths below 900, hundredths above 900 from there.
float speedFromCode (int code)
{
    if (code < 1)
        return 0.0f;
    if (code < SPEED_CODE_HUNDREDTHS)
        return (float) (code * 0.1);
    // Code 15 gives 1.5 and 899 gives 89.9, but 900 gives 0 and 950 gives 0.5, so the result drops
    // back to zero at the boundary.
    return (float) ((code - SPEED_CODE_HUNDREDTHS) * 0.01);
}

// The delay is 64 bits wide so that callers can multiply script words freely; a product too large
// for an int is clamped here instead of overflowing.
void queueRow (long long delay, int row)
{
    queueDelayedEvent (clampToInt (delay), row, 0, 0, 0, 0);
}

// The level directory name, "level" and the letter of gLevelId.
void levelDirectory (char *name, size_t size)
{
    // Level 0 gives "levelA" and level 3 "levelD". The clamp keeps the last character a capital
    // letter for any gLevelId.
    snprintf (name, size, "level%c", (char) ('A' + clampToRange (gLevelId, 0, 25)));
}

// The whole table, free slots left out.
template <typename Visit> void forEachThingOfGroup (int group, Visit visit)
{
    // Each slot is tested as the loop reaches it, so a visit that frees or fills a later slot
    // changes which things are still visited.
    for (int slot = 0; slot < MAX_THINGS; slot++)
        if (gThings[slot].state != STATE_FREE && gThings[slot].group == group)
            visit (slot);
}

// Both ends of the state range count. Free slots are left out whatever the range, so INT_MIN to
// INT_MAX asks whether the group has anything in use at all.
int groupHasThingIn (int group, int lowState, int highState)
{
    for (const Thing &thing : gThings)
        if (thing.group == group && thing.state != STATE_FREE && thing.state >= lowState
            && thing.state <= highState)
            return 1;
    return 0;
}

// With lowestOnly set at most one thing goes, the one in the lowest slot. The kill-type command
// uses that to take away one large item for each thing it kills.
void destroyThingsOfType (int type, int lowestOnly)
{
    for (int slot = 0; slot < MAX_THINGS; slot++)
        if (gThings[slot].state != STATE_FREE && gThings[slot].type == type)
        {
            destroyThing (slot);
            if (lowestOnly)
                return;
        }
}

// ---- Spawning ----

void spawnNow (int row, const ScriptEntry &entry)
{
    // Massacre mode toughens what a row spawns: a boss gets 1.3 times its hit points, anything
    // else a faster twin from a second spawn of the same row. Rows with the exempt word or a
    // nonzero SCRIPT_Z word spawn as in other modes, and slot 0 is treated like a failed spawn.
    int slot = gStageCalls.spawnScriptThing (row);
    if (gGameMode != GAME_MODE_MASSACRE || entry.args[SCRIPT_MASSACRE_EXEMPT] != 0)
        return;
    if (entry.args[SCRIPT_Z] != 0 || !thingSlotInRange (slot) || slot == 0)
        return;
    Thing &thing = gThings[slot];
    if (tdefOfThing (thing).bossClass != 0)
    {
        thing.hitPoints = thing.hitPoints * MASSACRE_BOSS_HP;
        thing.maxHitPoints = thing.maxHitPoints * MASSACRE_BOSS_HP;
        return;
    }
    int copy = gStageCalls.spawnScriptThing (row);
    if (!thingSlotInRange (copy) || copy == 0)
        return;
    Thing &twin = gThings[copy];
    twin.dx = twin.dx * MASSACRE_COPY_SPEED;
    twin.dy = twin.dy * MASSACRE_COPY_SPEED;
    // Only the first thing keeps its deathEvent, so the pair does not bring the event about twice.
    twin.deathEvent = 0;
    // Whether a thing can be hit is read from the spawned twin itself, so a twin that cannot be
    // hit is made first and then removed, leaving the single original.
    if (twin.hittable == 0)
        destroyThing (copy);
}

void spawnRow (int row, const ScriptEntry &entry)
{
    if (gSpawnPaused == 1)
        return;
    int spacing = entry.args[SCRIPT_REPEAT_SPACING];
    // Spacing 0 spawns one thing at once and ignores the count word.
    if (spacing == 0)
    {
        spawnNow (row, entry);
        return;
    }
    // One event per copy; a full queue drops the rest, so the loop ends there.
    long long copies = (long long) entry.args[SCRIPT_COUNT] + 1;
    // The count word holds the extra copies, so 2 means three. Spacing 30 then gives delays 0, 30
    // and 60, while the coded spacing 910 gives 12, 22 and 32.
    for (long long k = 0; k < copies; k++)
    {
        long long delay = spacing >= REPEAT_SPACING_CODED
                              ? REPEAT_FIRST_DELAY + k * (spacing - REPEAT_SPACING_CODED)
                              : k * spacing;
        if (queueDelayedEvent (clampToInt (delay), row, 0, 0, 0, EVENT_REPEATED_WAVE) < 0)
            return;
    }
}

void queueRows (const ScriptEntry &entry)
{
    if (gSpawnPaused == 1)
        return;
    // Words 4, 20 and 7 queue row 7 five times, at delays 0, 20, 40, 60 and 80. As in spawnRow,
    // the first refused event ends the loop.
    long long copies = (long long) entry.args[0] + 1;
    for (long long k = 0; k < copies; k++)
        if (queueDelayedEvent (clampToInt (k * entry.args[1]), entry.args[2], 0, 0, 0, 0) < 0)
            return;
}

// Each record of the chain once at most, so a chain that names itself ends.
void explosionChain (const ScriptEntry &entry)
{
    bool visited[MAX_EXP_DEFS] = {};
    for (int record = entry.args[0]; expDefInRange (record) && !visited[record];
         record = gExpDefs[record].next)
    {
        visited[record] = true;
        gStageCalls.spawnExplosionThings (entry.args[1], entry.args[2], entry.args[3], record, 0);
    }
}

// ---- The boss bar, warnings and stage ends ----

void pickBossThing (const ScriptEntry &entry)
{
    // Up to three groups are tried and a later match overrides an earlier one; within a group the
    // highest slot wins. A 0 in the second or third word means unused, but in the first it
    // searches group 0. With no match gBossThing keeps its value.
    for (int word = 0; word < 3; word++)
    {
        int group = entry.args[word];
        if (word > 0 && group == 0)
            continue;
        for (int slot = MAX_THINGS - 1; slot >= 0; slot--)
        {
            const Thing &thing = gThings[slot];
            if (thing.group == group && thing.state != STATE_DYING && thing.state != STATE_FREE)
            {
                gBossThing = slot;
                break;
            }
        }
    }
}

// The warning sample and its four echoes: rows 252, 251, 250, 249 after 64,
// 128, 192 and 256 steps, alternately at pan 160 and 96.
void bossWarning ()
{
    int sample = playWord (PLAY_SOUNDS, WARNING_SAMPLE_WORD);
    playScriptSound (sample);
    static const int ECHO_PANS[4] = {96, 160, 96, 160};   // rows 249 to 252
    for (int echo = 0; echo < 4; echo++)
    {
        // An event carries just a row number, so the sound has to be written into the script table
        // before it is queued. The same four rows serve every warning, and whatever they held
        // before is lost.
        int row = SCRIPT_ECHO_ROWS_FIRST + 3 - echo;
        ScriptEntry &entry = gScriptEntries[row];
        entry.command = SCRIPT_SOUND;
        entry.args[0] = sample;
        entry.args[1] = ECHO_PANS[row - SCRIPT_ECHO_ROWS_FIRST];
        queueRow ((echo + 1) * ECHO_SPACING, row);
    }
}

// Seconds from the boss warning to the time-out, by level counted from 0. The caller multiplies by
// gFps: with 60 steps a second, level 3 gets 160 x 60 = 9600 steps.
int timeOutSeconds ()
{
    switch (gLevelId)
    {
    case 3:
        return 160;
    case 6:
    case 10:
        return 120;
    case 8:
        return 110;
    default:
        return 95;
    }
}

void bossWarningWithMusic (const ScriptEntry &entry)
{
    // Silence comes first, then the warning with its last echo at step 256, then the boss module
    // at step 360. The time-out is counted from the warning, not from the boss's arrival.
    stopMusic ();
    bossWarning ();
    ScriptEntry &music = gScriptEntries[SCRIPT_BOSS_MUSIC_ROW];
    // The command is written anew each time because endInterlude puts a bullet cancel into this
    // same row.
    music.command = SCRIPT_BOSS_MUSIC;
    music.args[0] = entry.args[0];
    music.args[1] = entry.args[1];
    queueRow (BOSS_MUSIC_DELAY, SCRIPT_BOSS_MUSIC_ROW);
    gScriptEntries[SCRIPT_TIME_OUT_ROW].command = SCRIPT_TIME_OUT;
    queueRow ((long long) timeOutSeconds () * gFps, SCRIPT_TIME_OUT_ROW);
    startTransition (TRANSITION_BOSS_WARNING);
}

// Modules of kind 0 are XM, 1 IT; other kinds play nothing.
const char *moduleExtension (int kind)
{
    return kind == 0 ? "xm" : kind == 1 ? "it" : nullptr;
}

void levelMusic (const ScriptEntry &entry)
{
    // Words 2, 1 and 0 play "mod/levelC1.xm". An unknown module kind starts no music, yet the
    // timer ticks are still reset.
    const char *extension = moduleExtension (entry.args[2]);
    if (extension)
    {
        char name[32];
        // Any word makes some character; the sums wrap instead of overflowing.
        snprintf (name, sizeof name, "mod/level%c%c.%s", (char) ('A' + (unsigned) entry.args[0]),
                  (char) ('0' + (unsigned) entry.args[1]), extension);
        playMusic (name);
    }
    resetTimerTicks ();
}

void bossMusic (const ScriptEntry &entry)
{
    const char *extension = moduleExtension (entry.args[1]);
    if (extension)
    {
        char name[32];
        snprintf (name, sizeof name, "mod/boss0%i.%s", entry.args[0], extension);
        playMusic (name);
    }
    // The volume is set for each boss module, not just the louder one, so the extra 32 does not
    // carry over from module 6 to the next boss module.
    setMusicVolume (entry.args[0] == BOSS_MUSIC_LOUDER ? gMusicVolume + BOSS_MUSIC_EXTRA_VOLUME : gMusicVolume);
    resetTimerTicks ();
}

void endGroup (const ScriptEntry &entry)
{
    // The clearing of small items and the boss-down sound and transition sit inside the loop, so
    // they happen only if the group still has a thing in the normal state. A second word other
    // than 0 or 1 leaves the things alone but still allows those effects.
    int group = entry.args[0];
    for (int slot = 0; slot < MAX_THINGS; slot++)
    {
        if (gThings[slot].group != group || gThings[slot].state != STATE_NORMAL)
            continue;
        if (entry.args[1] == 0)
            killThingIfAlive (slot);
        else if (entry.args[1] == 1)
            destroyThing (slot);
        if (entry.args[2] == 1)
            destroyThingsOfType (gItemTypes[ITEM_KIND_SMALL], 0);
        if (entry.args[3] == 1)
        {
            playScriptSound (playWord (PLAY_SOUNDS, BOSS_DOWN_SAMPLE_WORD));
            startTransition (TRANSITION_BOSS_DOWN);
        }
    }
}

// ---- Layers ----

TileLayer *layerOf (int number)
{
    return layerInRange (number) ? &gTileLayers[number] : nullptr;
}

void setVisibleRows (TileLayer &layer, int screens)
{
    // A layer without a tile size would divide by zero below, so its visible rows stay as they
    // are.
    if (layer.tileSize <= 0)
        return;
    long long rows = (long long) screens * LAYER_VIEW_HEIGHT / layer.tileSize;
    // The row count is held between 0 and the rows the buffer has; a layer without a buffer shows
    // none.
    layer.visibleRows = (int) clampToRange (clampToInt (rows), 0, layer.bufferRows > 0 ? layer.bufferRows : 0);
}

// Searches only the trigger bytes the layer holds.
void seekForward (TileLayer &layer, int value)
{
    if (!layer.triggers)
        return;
    long long last = (long long) layer.rows - 1 < layer.bufferRows - 1 ? (long long) layer.rows - 1 : layer.bufferRows - 1;
    for (long long row = layer.currentRow < 0 ? 0 : layer.currentRow; row <= last; row++)
        if (layer.triggers[row] == value)
        {
            // The trigger row ends up visibleRows ahead of the current row: a trigger at row 40
            // with 10 rows visible sets the current row to 30. With no match the layer does not
            // move.
            layer.currentRow = clampToInt (row - layer.visibleRows);
            return;
        }
}

void seekBack (TileLayer &layer, int value)
{
    if (!layer.triggers || layer.currentRow < 1)
        return;
    // Unlike the forward search, this one lands on the trigger row itself and does not look at row
    // 0. A current row past the buffer starts from the buffer's last row, which keeps the index in
    // range.
    for (long long row = layer.currentRow < layer.bufferRows ? layer.currentRow : layer.bufferRows - 1L; row >= 1; row--)
        if (layer.triggers[row] == value)
        {
            layer.currentRow = (int) row;
            return;
        }
}

void setLayerEffect (const ScriptEntry &entry)
{
    TileLayer *layer = layerOf (entry.args[0]);
    int slot = entry.args[1];
    // Layer 0 must be active whichever layer the row addresses; otherwise the effect is dropped.
    if (gTileLayers[0].active != LAYER_ACTIVE || !layer || slot < 0 || slot >= LAYER_EFFECT_SLOTS)
        return;
    TileLayerEffect &effect = layer->effect[slot];
    effect.type = entry.args[2];
    for (int param = 0; param < LAYER_EFFECT_PARAMS; param++)
        effect.param[param] = entry.args[3 + param];
}

void layerCommand (int command, const ScriptEntry &entry)
{
    // For the commands handled here the first word is the value and the second the layer. A layer
    // number out of range makes the row do nothing.
    TileLayer *layer = layerOf (entry.args[1]);
    if (!layer)
        return;
    int value = entry.args[0];
    switch (command)
    {
    case SCRIPT_LAYER_Y_SPEED:
    case SCRIPT_LAYER_X_SPEED:
        (command == SCRIPT_LAYER_Y_SPEED ? layer->ySpeed : layer->xSpeed) = (float) (value * 0.1);
        if (entry.args[2] == 1)
            layer->xPos = 0.0f;
        break;
    case SCRIPT_LAYER_DEPTH:
        layer->depth = value;
        gThingsChanged = 1;
        break;
    case SCRIPT_LAYER_DEPTH_FAR:
        layer->depthFar = value;
        gThingsChanged = 1;
        break;
    case SCRIPT_VISIBLE_ROWS:
        setVisibleRows (*layer, value);
        break;
    case SCRIPT_ROW_FORWARD:
        layer->currentRow = clampToInt ((long long) layer->currentRow + value);
        break;
    case SCRIPT_ROW_BACK:
        layer->currentRow = clampToInt ((long long) layer->currentRow - value);
        break;
    case SCRIPT_SEEK_FORWARD:
        seekForward (*layer, value);
        break;
    case SCRIPT_SEEK_BACK:
        seekBack (*layer, value);
        break;
    case SCRIPT_LAYER_DEPTH_SHIFT:
    {
        // Values up to 900, negative ones included, shift by themselves; above that they count
        // hundreds, so 905 shifts by 500. Both depths move by the same amount, which keeps their
        // distance unless one is clamped.
        long long shift = value <= DEPTH_SHIFT_CODED ? value : ((long long) value - DEPTH_SHIFT_CODED) * 100;
        layer->depth = clampToInt (layer->depth + shift);
        layer->depthFar = clampToInt (layer->depthFar + shift);
        break;
    }
    case SCRIPT_LAYER_Y_POS:
        layer->yPos = (float) value;
        break;
    }
}

void loadLayerFiles (int command, const ScriptEntry &entry)
{
    char directory[16];
    levelDirectory (directory, sizeof directory);
    char path[64];
    char object[64];
    if (command == SCRIPT_TILE_SET)
    {
        // With level 1 and word 3 this gives "level/levelB/levelBtile3.dat". The tile set is then
        // asked for by its object name, whereas a map layer is loaded by its full path.
        snprintf (path, sizeof path, "level/%s/%stile%i.dat", directory, directory, entry.args[0]);
        // The archive knows its objects by their last component.
        snprintf (object, sizeof object, "%s", makeObjectName (path));
        loadTileSet (object);
        return;
    }
    if (!layerInRange (entry.args[0]))
        return;
    snprintf (path, sizeof path, "level/%s/%smap%i-%i.dat", directory, directory, entry.args[0], entry.args[1]);
    snprintf (object, sizeof object, "%s", makeObjectName (path));
    if (mainHasObject (object) == 0)
        loadMapLayer (entry.args[0], path);
}

void tileSwap (const ScriptEntry &entry)
{
    int from = entry.args[0];
    int to = entry.args[1];
    if ((gStageIndex == 3 && from == 1 && to == 7) || (gStageIndex == 5 && from == 1 && to == 3))
        return;
    // The script counts these numbers from 1 and the globals from 0, so words 1 and 7 store 0 and
    // 6, and a word of 0 stores -1. The pairs refused above leave the earlier swap in force.
    gTileSwapFrom = clampToInt ((long long) from - 1);
    gTileSwapTo = clampToInt ((long long) to - 1);
}

// ---- Rows that run rows ----

void runSpawnRowAtGroup (const ScriptEntry &entry)
{
    // The target row runs once for each thing of the group. If it is a spawn row, its position
    // words are first overwritten in the script table itself, because runScriptRow takes only a
    // row number; the last thing's position stays there afterwards. Other targets run unchanged.
    int target = entry.args[0];
    int targetIsSpawnRow = target >= FIRST_RUNNABLE_ROW && target <= LAST_RUNNABLE_ROW
                           && gScriptEntries[target].command == SCRIPT_SPAWN;
    forEachThingOfGroup (entry.args[1], [&] (int slot) {
        const Thing &thing = gThings[slot];
        if (targetIsSpawnRow)
        {
            ScriptEntry &spawn = gScriptEntries[target];
            spawn.args[SCRIPT_X] = saturateToInt (thing.x + thing.halfWidth);
            spawn.args[SCRIPT_Y] = saturateToInt (thing.y + thing.halfHeight);
            spawn.args[SCRIPT_Z] = saturateToInt (thing.z);
        }
        runScriptRow (target);
    });
}

// True only in a full run, neither a single level nor a boss rush, on the given course and at
// skill 3 or above.
int courseRun (int course)
{
    return gSingleLevelRun == 0 && gBossRush == 0 && gCourse == course && gSkill >= FIRST_COURSE_SKILL;
}

void closeEnding ()
{
    // One row does two jobs here: it runs at once as a bullet cancel, then is rewritten as the
    // stage end and queued 480 steps ahead. The cancel must run before the rewrite, or the stage
    // would end immediately.
    stopMusic ();
    ScriptEntry &ending = gScriptEntries[SCRIPT_ENDING_ROW];
    ending.command = SCRIPT_BULLET_CANCEL;
    runScriptRow (SCRIPT_ENDING_ROW);
    ending.command = SCRIPT_STAGE_END;
    queueRow (ENDING_CLOSE_DELAY, SCRIPT_ENDING_ROW);
    gFinalEndState = FINAL_END_CLOSED;
}

void carryOut (int row, const ScriptEntry &entry)
{
    // Words are numbered from 1, so w[1] is entry.args[0]. Helpers that take the entry use args,
    // and the cases below use w.
    int32_t w[SCRIPT_WORDS];
    for (int word = 0; word < SCRIPT_WORDS; word++)
        w[word] = scriptWord (entry, word);
    switch (entry.command)
    {
    case SCRIPT_SPAWN:
        spawnRow (row, entry);
        break;
    case SCRIPT_SCROLL_SPEED:
        // A second word of 0 changes the speed at once, a positive one sets a target and the rate
        // towards it, and a negative one leaves the scrolling alone.
        if (w[2] == 0)
            gScrollSpeed = gScrollTarget = speedFromCode (w[1]);
        else if (w[2] > 0)
        {
            gScrollTarget = speedFromCode (w[1]);
            gScrollRate = (float) w[2];
        }
        break;
    case SCRIPT_LEVEL_MUSIC:
        if (!gameOverRuns ())
            levelMusic (entry);
        break;
    case SCRIPT_BOSS_BAR:
        pickBossThing (entry);
        break;
    case SCRIPT_QUEUE_ROWS:
        queueRows (entry);
        break;
    case SCRIPT_LAYER_Y_SPEED:
    case SCRIPT_LAYER_X_SPEED:
    case SCRIPT_LAYER_DEPTH:
    case SCRIPT_LAYER_DEPTH_FAR:
    case SCRIPT_VISIBLE_ROWS:
    case SCRIPT_ROW_FORWARD:
    case SCRIPT_ROW_BACK:
    case SCRIPT_SEEK_FORWARD:
    case SCRIPT_SEEK_BACK:
    case SCRIPT_LAYER_DEPTH_SHIFT:
    case SCRIPT_LAYER_Y_POS:
        layerCommand (entry.command, entry);
        break;
    case SCRIPT_SHRAPNEL:
        if (w[4] >= 0 && w[4] < MAX_SHRAP_DEFS)
            spawnShrapnel (w[1] == SHRAPNEL_X_CENTRED ? SHRAPNEL_CENTRE_X : w[1], w[2], w[3], w[4], 0);
        break;
    case SCRIPT_RANDOM_ROW:
    {
        // The remainder of a negative random number is negative, so 4 is added: -3 becomes 1 and
        // picks w[2]. A picked word of 0 runs nothing.
        int pick = takeRandomC () % 4;
        runScriptRow (w[1 + (pick < 0 ? pick + 4 : pick)]);
        break;
    }
    case SCRIPT_RUN_ROWS:
        // The rows run nested and in word order, all drawing on the same row allowance, so a long
        // chain in an early word can leave none for the later ones.
        for (int word = 1; word <= 27; word++)
            runScriptRow (w[word]);
        break;
    case SCRIPT_TYPE_CYCLE_SHOT:
        for (Thing &thing : gThings)
            if (thing.state != STATE_FREE && thing.type == w[2])
                thing.cycleShot = w[1];
        break;
    case SCRIPT_KILL_TYPE:
        for (int slot = 0; slot < MAX_THINGS; slot++)
            if (gThings[slot].type == w[1] && gThings[slot].state == STATE_NORMAL)
            {
                killThingIfAlive (slot);
                if (w[2] == 1)
                    destroyThingsOfType (gItemTypes[ITEM_KIND_LARGE], 1);
            }
        break;
    case SCRIPT_GROUP_CYCLE_SHOT:
        forEachThingOfGroup (w[2], [&] (int slot) { gThings[slot].cycleShot = w[1]; });
        break;
    case SCRIPT_END_GROUP:
        endGroup (entry);
        break;
    case SCRIPT_QUEUE_ROW:
        // A positive delay counts steps, 0 becomes 1, and a negative one counts hundreds, so -5
        // waits 500 steps.
        queueRow (w[1] >= 1 ? w[1] : w[1] < 0 ? -100LL * w[1] : 1, w[2]);
        break;
    case SCRIPT_SOUND:
        if (sampleSlotInRange (w[1]))
            playSound (w[1], w[2]);
        break;
    case SCRIPT_STAGE_END:
        if (gLives != 0)
        {
            playMusic ("mod/endlevel.xm");
            startTransition (TRANSITION_STAGE_END);
        }
        break;
    case SCRIPT_LAYER_EFFECT:
        setLayerEffect (entry);
        break;
    case SCRIPT_BOSS_WARNING:
        if (!gameOverRuns ())
            bossWarningWithMusic (entry);
        break;
    case SCRIPT_BULLET_CANCEL:
        cancelBullets ();
        break;
    case SCRIPT_GROUP_ROW:
        runSpawnRowAtGroup (entry);
        break;
    case SCRIPT_BOSS_MUSIC:
        bossMusic (entry);
        break;
    case SCRIPT_TOGGLE_SPAWNS:
        gSpawnPaused = gSpawnPaused == 1 ? 0 : 1;
        break;
    case SCRIPT_FREE_TILE_IMAGE:
        releaseTileImage (w[1]);
        break;
    case SCRIPT_EXPLOSION_CHAIN:
        explosionChain (entry);
        break;
    case SCRIPT_STOP_MUSIC:
        stopMusic ();
        break;
    case SCRIPT_GROUP_GONE_ONCE:
        if (!groupHasThingIn (w[1], INT_MIN, INT_MAX))
        {
            // The row is emptied before the other row runs, so it fires once, and a chain that
            // leads back here finds nothing to do. While the group still has things the command
            // stays in place and can be tried again.
            gScriptEntries[row].command = 0;
            runScriptRow (w[2]);
        }
        break;
    case SCRIPT_GROUP_FIRE_DELAY:
        if (w[1] != 0)
            forEachThingOfGroup (w[1], [&] (int slot) {
                gThings[slot].fireTimer = 0;
                gThings[slot].fireDelay = w[2];
            });
        break;
    case SCRIPT_GROUP_STOP_FIRE:
        if (w[1] != 0)
            forEachThingOfGroup (w[1], [] (int slot) {
                gThings[slot].fireDelay = NEVER;
                gThings[slot].shot = gThings[slot].cycleShot;
            });
        break;
    case SCRIPT_GROUP_COMMAND:
        // Unlike the once-only command above, this row keeps its command and can fire on each run.
        // Only things in the states from normal to dying hold it back.
        if (w[1] != 0 && !groupHasThingIn (w[1], STATE_NORMAL, STATE_DYING))
            runScriptRow (w[2]);
        break;
    case SCRIPT_TIME_OUT:
        // The row queued with the boss warning is not withdrawn when the ending closes or the
        // lives run out, so both are tested when it comes due.
        if (gLives != 0 && gFinalEndState != FINAL_END_CLOSED)
        {
            playMusic ("mod/endlevel0.xm");
            playScriptSound (playWord (PLAY_SOUNDS, TIME_OUT_SAMPLE_WORD));
            gFinalEndState = FINAL_END_TIMED_OUT;
            startTransition (TRANSITION_TIME_OUT);
        }
        break;
    case SCRIPT_TILE_SET:
    case SCRIPT_MAP_LAYER:
        loadLayerFiles (entry.command, entry);
        break;
    case SCRIPT_LAYER_BLEND:
        gLayerBlend = w[1];
        break;
    case SCRIPT_SHOT_DRIFT:
        // This changes the shared definition, not a single shot, and the new drift stays until
        // something writes it again.
        if (w[1] >= 0 && w[1] < MAX_SHOT_DEFS)
            gShotDefs[w[1]].angleDrift = w[2];
        break;
    case SCRIPT_CURSOR_C:
        gRandCursorC = w[1];
        break;
    case SCRIPT_WARNING_ONLY:
        if (!gameOverRuns ())
        {
            bossWarning ();
            startTransition (TRANSITION_BOSS_WARNING);
        }
        break;
    case SCRIPT_GROUP_MOVE:
        if (w[1] != 0 && w[2] >= 0 && w[2] < MAX_MOVE_DEFS)
            forEachThingOfGroup (w[1], [&] (int slot) { startMove (slot, w[2]); });
        break;
    case SCRIPT_TILE_SWAP:
        tileSwap (entry);
        break;
    case SCRIPT_SHAKE:
        // A second word of 0 adds to the shake, any other replaces it. updateLevel takes off 0.06
        // a call, so a shake of 6 fades in about 100 calls.
        gShake = w[2] == 0 ? gShake + w[1] : (float) w[1];
        if (gShake < 0.0f)
            gShake = 0.0f;
        break;
    case SCRIPT_ENDING_CLOSED:
        closeEnding ();
        break;
    case SCRIPT_COURSE_0_BRANCH:
    case SCRIPT_COURSE_1_BRANCH:
        stopMusic ();
        gFinalEndState = FINAL_END_CLOSED;
        // The two branch commands must keep neighbouring numbers, since the course is their
        // difference from the first. The ending is marked closed before the branch runs, so a
        // time-out row it reaches does nothing.
        runScriptRow (courseRun (entry.command - SCRIPT_COURSE_0_BRANCH) ? w[1] : w[2]);
        break;
    }
}

// The commands a boss rush's start phase runs: the layer, tile and blend rows.
int runsInBossRushStart (const ScriptEntry &entry)
{
    int command = entry.command;
    if (command == SCRIPT_LAYER_EFFECT)
        return entry.args[2] != BOSS_RUSH_SKIPPED_EFFECT;
    // The first test relies on the numeric order of the commands: one numbered between the layer
    // effect and the backward seek would run in the start phase too.
    return (command >= SCRIPT_LAYER_EFFECT && command <= SCRIPT_SEEK_BACK) || command == SCRIPT_TILE_SET
           || command == SCRIPT_MAP_LAYER || command == SCRIPT_LAYER_BLEND || command == SCRIPT_TILE_SWAP;
}

// Follows the w31 chain in a loop; returns when it ends or the call's rows run out.
void runChain (int row)
{
    while (row >= FIRST_RUNNABLE_ROW && row <= LAST_RUNNABLE_ROW && gScriptRowsLeft > 0)
    {
        // Each row visited costs one of the allowance, even an empty one, so a loop of several
        // rows ends as well.
        gScriptRowsLeft--;
        if (gBossRush == 1 && gBossRushStart == 1)
        {
            // This row ends the start phase, lets things spawn again, sets the scroll speed and
            // then runs as an ordinary row. Before it, a row that is not allowed ends the whole
            // chain instead of being skipped.
            if (row == SCRIPT_BOSS_RUSH_START_END)
            {
                gBossRushStart = 0;
                gSpawnPaused = 0;
                gScrollSpeed = gScrollTarget = BOSS_RUSH_SPEED;
            }
            else if (!runsInBossRushStart (gScriptEntries[row]))
                return;
        }
        // The row as it stood: a command that rewrites its own row reads its words unchanged.
        ScriptEntry entry = gScriptEntries[row];
        if (entry.command < 1)
            return;
        carryOut (row, entry);

        // The link is read from the table after the command has run, not from the copy, so a link
        // changed by the command takes effect. A row naming itself ends the chain, and the
        // next-row code on the last row leads out of range and ends it too.
        int next = gScriptEntries[row].next;
        if (next == SCRIPT_NEXT_ROW)
            next = row + 1;
        if (next <= 0 || next == row)
            return;
        row = next;
    }
}

void turnIntoItem (int slot)
{
    Thing &thing = gThings[slot];
    // A half width of 9 still gives the small item and 10 the large one. An item type outside the
    // definitions leaves the bullet as it was.
    int wide = thing.halfWidth > CANCEL_WIDE_HALF_WIDTH;
    int type = gItemTypes[wide ? ITEM_KIND_LARGE : ITEM_KIND_SMALL];
    if (type < 0 || type >= MAX_TDEFS)
        return;
    thing.type = type;
    thing.tdef = &gTdefs[type];
    thing.tact = &gTacts[type];
    startAct (slot, wide ? gTdefs[type].defaultAct : playWord (PLAY_DEF_ITEMS, ITEM_ACT_WORD));
    thing.z = 0.0f;
    thing.dx = 0.0f;
    thing.dz = 0.0f;
    thing.ddx = 0.0f;
    thing.angle = 0.0f;
    thing.spin = 0.0f;
    thing.terrainExplosion = 0;
    thing.dy = -1.0f;
    // The tuning words are whole numbers, hundredths here and tenths on the next line: 5 becomes
    // 0.05 and 30 becomes 3.0.
    thing.ddy = (float) (playWord (PLAY_DEF_ITEMS, ITEM_GRAVITY_WORD) * 0.01);
    thing.maxSpeed = (float) (playWord (PLAY_DEF_ITEMS, ITEM_MAX_SPEED_WORD) * 0.1);
    thing.hitPoints = 0.2f;
    thing.actLength = clampToInt ((long long) thing.actLength + 4);
    thing.shadowLayer = -1;
    thing.fireDelay = NEVER;
    thing.moveTimeLimit = NEVER;
    thing.lifetime = NEVER;
    thing.rotatedVelocity = 1;
    thing.proximityMove = playWord (PLAY_DEF_ITEMS, ITEM_ATTRACT_MOVE_WORD);
    long long range = 2LL * playWord (PLAY_DEF_ITEMS, ITEM_ATTRACT_BOX_WORD);
    // An attract word of 40 gives a range of 80, and 160 in Doom mode.
    thing.proximityRange = clampToInt (gGameMode == GAME_MODE_DOOM ? 2 * range : range);
    // The slot is reused in place, so the links the bullet held to other things have to be cleared
    // by hand.
    thing.parent = -1;
    thing.chainEnd = -1;
    thing.chainEnd2 = -1;
    // The bullet's circle records go with it, rather than staying fastened to an item that lists none.
    releaseThingCircles (slot);
}

}

void cancelBullets ()
{
    gHoldFire = HOLD_FIRE_STEPS;
    int taking = 0;
    for (int slot = 0; slot < MAX_THINGS; slot++)
    {
        const Thing &thing = gThings[slot];
        // The type is checked before it indexes gTdefs, and only enemy bullets in the normal state
        // are counted or changed.
        if (thing.type < 1 || thing.type >= MAX_TDEFS || thing.state != STATE_NORMAL
            || gTdefs[thing.type].enemyBullet == 0)
            continue;
        taking++;
        // Massacre mode removes every bullet. Maniac mode keeps each fourth as an item, so 8
        // bullets leave 2; other modes keep the odd ones, so 5 leave 3. The count follows slot
        // order, not position on the screen.
        int goes = gGameMode == GAME_MODE_MASSACRE ? 1
                   : gGameMode == GAME_MODE_MANIAC ? taking % 4 != 0
                                                    : taking % 2 == 0;
        if (goes)
            destroyThing (slot);
        else
            turnIntoItem (slot);
    }
    gThingsChanged = 1;
}

void runScriptRow (int row)
{
    // Only the outermost call refills the allowance. Nested calls go on spending what is left,
    // otherwise rows that run each other could renew it without end.
    if (gScriptDepth == 0)
        gScriptRowsLeft = MAX_SCRIPT_ROWS_PER_CALL;
    // A refused call returns before the depth is raised, so both nesting counts stay balanced and
    // the row is simply not run.
    if (!enterEngineNesting ())
        return;
    gScriptDepth++;
    runChain (row);
    gScriptDepth--;
    leaveEngineNesting ();
}
