// The level script over arbitrary script data: rows run from outside must
// end, stay inside their tables and leave the nesting count at 0.
//
// One outside call may run 4,096 rows that each walk the 4,096 thing slots,
// over a second in this build; so an input names the two rows run from
// outside rather than all 255 (every row is reached through chains and
// nesting), and queued events are not fired.
//
// Input: byte 0 the game mode (low three bits), the boss-rush start phase
// (bit 3), paused spawns (bit 4) and the course (bit 5); bytes 1 and 2 the
// rows run from outside; then four layers of
// 5 bytes (tile size, map rows, current row, visible rows, active), each
// with a trigger buffer of its rows + 2 x visible rows taken from the input
// as far as it goes; then 8 things of 4 bytes (type, group, state, death
// row); the rest are word writes of 4 bytes: row, word (low five bits) with
// a scale (top three bits), and a 16-bit value.
//
// The first distinct types the spawn rows name (up to four) get a spawn act
// sized from their number, and by its bits a boss class, an enemy bullet
// flag and a hittable flag; the first three become the item types. Spawn
// rows keep at most 16 copies, so that 4,096 rows of them stay quick.
#include <allegro.h>

#include <cstdint>
#include <cstring>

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
#include "common/startup_state.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "common/timing.h"
#include "engine/event_queue.h"
#include "engine/nesting_bound.h"
#include "engine/thing_update.h"
#include "session/level_script.h"
#include "session/tile_layers.h"
#include "tests/fuzz/fuzz_stream.h"

namespace {

constexpr int FUZZ_LAYERS = 4;
constexpr int FUZZ_THINGS = 8;
constexpr int START_ROWS = 2;
constexpr int MAX_FUZZ_BUFFER_ROWS = 255 + 2 * 255;
constexpr int FUZZ_SPAWN_TYPES = 4;
constexpr int FUZZ_MOST_COPIES = 15;
constexpr int LAST_FUZZ_TYPE = 255;

uint8_t gTriggerBuffers[FUZZ_LAYERS][MAX_FUZZ_BUFFER_ROWS];

struct Input
{
    const uint8_t *data;
    size_t size;
    size_t at;

    int byte ()
    {
        return at < size ? data[at++] : 0;
    }
};

void resetStage ()
{
    for (Thing &thing : gThings)
    {
        std::memset (&thing, 0, sizeof thing);
        thing.state = STATE_FREE;
        for (int &circle : thing.circles)
            circle = -1;
    }
    std::memset (gThingBusy, 0, sizeof gThingBusy);
    for (TileLayer &layer : gTileLayers)
    {
        layer = TileLayer {};
        layer.active = LAYER_INACTIVE;
    }
    std::memset (gScriptEntries, 0, sizeof gScriptEntries);
    clearDelayedEvents ();
    gEngineNesting = 0;
    gThingHighWater = MAX_THINGS;
    gBossThing = -1;
    gScrollSpeed = gScrollTarget = gScrollRate = 0.0f;
    gShake = 0.0f;
    gInterlude = 0;
    gLives = 3;
    gLevelState = 0;
    gFinalEndState = 0;
    gRandCursorC = 32;
}

// Definitions for the types the spawn rows name; none for the rest.
void defineSpawnTypes ()
{
    std::memset (gTdefs, 0, sizeof gTdefs);
    std::memset (gTacts, 0, sizeof gTacts);
    std::memset (gActs, 0, sizeof gActs);
    std::memset (gItemTypes, 0, sizeof gItemTypes);
    int defined = 0;
    for (ScriptEntry &entry : gScriptEntries)
    {
        if (entry.command != SCRIPT_SPAWN)
            continue;
        if (entry.args[SCRIPT_COUNT] > FUZZ_MOST_COPIES)
            entry.args[SCRIPT_COUNT] = FUZZ_MOST_COPIES;
        int type = entry.args[SCRIPT_THING_TYPE];
        if (type < 1 || type > LAST_FUZZ_TYPE || gTacts[type].spawnAct != 0 || defined == FUZZ_SPAWN_TYPES)
            continue;
        int act = 1 + defined;
        Act &record = gActs[act];
        record.length = 1 + type % 50;
        record.halfWidth = type % 40;
        record.halfHeight = (type / 4) % 30;
        record.boxX2 = 2 * record.halfWidth;
        record.boxY2 = 2 * record.halfHeight;
        record.boxWidth = record.boxX2;
        record.boxHeight = record.boxY2;
        gTacts[type].spawnAct = act;
        Tdef &tdef = gTdefs[type];
        tdef.defaultAct = act;
        tdef.bossClass = type & 1 ? 1 + type % 3 : 0;
        tdef.enemyBullet = (type >> 1) & 1;
        tdef.hittable = (type >> 2) & 1;
        if (defined < 3)
            gItemTypes[defined] = type;
        defined++;
    }
}

int wordValue (int scale, int16_t value)
{
    switch (scale)
    {
    case 1:
        return (int32_t) ((uint32_t) (uint16_t) value * 65537u);
    case 2:
        return INT32_MAX - (uint16_t) value;
    case 3:
        return INT32_MIN + (uint16_t) value;
    default:
        return value;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    installAllegroOnce ();
    gMusicDisabled = 1;
    resetStage ();
    Input in {data, size, 0};

    int flags = in.byte ();
    gGameMode = flags & 7;
    gBossRush = gBossRushStart = (flags >> 3) & 1;
    gSpawnPaused = (flags >> 4) & 1;
    gCourse = (flags >> 5) & 1;
    int startRows[START_ROWS];
    for (int &row : startRows)
        row = in.byte ();

    for (int number = 0; number < FUZZ_LAYERS; number++)
    {
        TileLayer &layer = gTileLayers[number];
        layer.tileSize = in.byte ();
        layer.rows = in.byte ();
        layer.currentRow = (int8_t) in.byte ();
        layer.visibleRows = in.byte ();
        layer.active = in.byte () & 1 ? LAYER_ACTIVE : LAYER_INACTIVE;
        layer.bufferRows = layer.rows + 2 * layer.visibleRows;
        layer.wrapWidth = LAYER_WRAP_WIDTH;
        for (int row = 0; row < layer.bufferRows; row++)
            gTriggerBuffers[number][row] = (uint8_t) in.byte ();
        layer.triggers = gTriggerBuffers[number];
    }

    for (int n = 0; n < FUZZ_THINGS; n++)
    {
        int slot = 1 + n * 3;
        Thing &thing = gThings[slot];
        thing.type = in.byte ();
        thing.group = in.byte () & 15;
        thing.state = (int8_t) in.byte () % 4;
        thing.deathEvent = in.byte ();
        thing.tdef = &gTdefs[thing.type];
        thing.tact = &gTacts[thing.type];
        thing.fireDelay = NEVER;
        thing.lifetime = NEVER;
    }

    while (in.at + 4 <= in.size)
    {
        int row = in.byte ();
        int wordAndScale = in.byte ();
        int16_t value = (int16_t) (in.byte () | in.byte () << 8);
        int word = wordAndScale & 31;
        setScriptWord (gScriptEntries[row], word, wordValue (wordAndScale >> 5, value));
    }
    // A tile set is loaded from the level's archive, which the fuzzer has not got.
    for (ScriptEntry &entry : gScriptEntries)
        if (entry.command == SCRIPT_TILE_SET)
            entry.command = 0;
    defineSpawnTypes ();

    for (int row : startRows)
    {
        runScriptRow (row);
        if (gEngineNesting != 0)
            __builtin_trap ();
    }
    // The layers scroll on from what the rows left.
    scrollTileLayers ();
    for (TileLayer &layer : gTileLayers)
        layer.triggers = nullptr;
    return 0;
}
