// Loading every definition table at a stage start, against copying the same
// objects out and reading their bytes with getc (the floor for a reader that
// goes character by character). The reported time is the load's; "ratio" is
// load time / reference time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/settings.h"
#include "services/archive.h"
#include "services/definition_tables.h"
#include "tests/support/scratch_dir.h"

namespace {

// Random tables filled to the capacity of each definition type are packed once into an archive,
// which both timed sides then read. One side runs loadGameDefinitions, the other opens each object
// named here and reads it to the end. FullTables has to pack every name in this list, so a table
// added to one belongs in the other as well.
const char *const OBJECTS[] = {
    "main.act", "tdef.def", "tact.def", "shot.def", "move.def", "circle.def", "exp.def",
    "link.def", "shrap.def", "tracks.dat", "play.act", "play.def",
};

// Every record is one line of 32 groups, each a bracket, a sign and three digits: -7 becomes [-007
// and 0 becomes [+000. With values held to 999 either way, a record is always 161 bytes with its
// newline.
std::string defTable (int records, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> value (-999, 999);
    std::string text;
    char group[16];
    for (int r = 0; r < records; r++)
    {
        for (int w = 0; w < 32; w++)
        {
            int v = value (rng);
            snprintf (group, sizeof group, "[%c%03d", v < 0 ? '-' : '+', v < 0 ? -v : v);
            text += group;
        }
        text += '\n';
    }
    return text;
}

std::string actTable (int records, std::mt19937 &rng)
{
    // IDs go up to 600 while FullTables registers 1 to 512, so about one act in seven names a
    // sprite that no slot holds.
    std::uniform_int_distribution<int> id (1, 600);
    std::uniform_int_distribution<int> small (0, 99);
    std::string text;
    char line[128];
    for (int r = 0; r < records; r++)
    {
        // C++ leaves the order of these rng calls open, so the same seed may fill the columns
        // differently under another compiler. Within one build the table is the same on every run.
        snprintf (line, sizeof line,
                  "[%03d %03d 888  %03d %03d %03d %03d  +000 +%03d +000 +000 +000 +000  +%03d +%03d  000 \n",
                  id (rng), small (rng), r % 3 ? small (rng) : 666, small (rng), small (rng), small (rng),
                  small (rng), 600 + small (rng), small (rng));
        text += line;
    }
    return text;
}

// The full-capacity tables packed into an archive in a temporary folder.
struct FullTables
{
    ScratchDir dir;
    BITMAP *sprite;

    FullTables ()
    {
        // One generator feeds all the tables in turn, so reordering the writes or changing a
        // capacity alters the contents of those that follow.
        std::mt19937 rng (105);
        ScratchDir source;
        source.write ("data/main.act", actTable (MAX_ACTS, rng));
        source.write ("data/play.act", actTable (MAX_PLAYER_ACTS, rng));
        source.write ("data/tdef.def", defTable (MAX_TDEFS, rng));
        source.write ("data/tact.def", defTable (MAX_TDEFS, rng));
        source.write ("data/shot.def", defTable (MAX_SHOT_DEFS, rng));
        source.write ("data/move.def", defTable (MAX_MOVE_DEFS, rng));
        source.write ("data/circle.def", defTable (MAX_CIRCLE_DEFS, rng));
        source.write ("data/exp.def", defTable (MAX_EXP_DEFS, rng));
        source.write ("data/link.def", defTable (MAX_LINK_DEFS, rng));
        source.write ("data/shrap.def", defTable (MAX_SHRAP_DEFS, rng));
        source.write ("data/play.def", defTable (MAX_PLAY_DEFS, rng));
        std::string tracks;
        for (int i = 0; i < MAX_TRACKS; i++)
            tracks += "[track" + std::to_string (i) + ".xm]A title of some length|The composers of the game]\n";
        source.write ("data/tracks.dat", tracks);
        if (packArchive (dir.file ("main.dat"), source.path ()) != 0)
            abort ();
        // Sprite IDs 1 to 512 in the slots, so most acts find theirs.
        for (int slot = 0; slot < MAX_SPRITE_IDS; slot++)
            gSpriteIds[slot] = slot + 1;
    }
};

FullTables &fullTables ()
{
    static FullTables tables;
    return tables;
}

void copyAndReadObjects ()
{
    // The sum uses every character, so the compiler cannot drop the reading loop.
    long total = 0;
    for (const char *name : OBJECTS)
    {
        FILE *stream = openTextObject (name);
        int c;
        while ((c = getc (stream)) != EOF)
            total += c;
        fclose (stream);
    }
    benchmark::DoNotOptimize (total);
}

void loadGameDefinitionsAtFullCapacity (benchmark::State &state)
{
    FullTables &tables = fullTables ();
    // The relative name main.dat below is resolved in this folder, so the change of directory must
    // come before the open.
    ScopedCurrentDir here (tables.dir.path ());
    // Opened once for both sides, which leaves the cost of opening the archive out of the load
    // time and the reference alike.
    openMainDataFile ("main.dat");
    gGameMode = GAME_MODE_MASSACRE;
    timePair (
        state,
        [] {
            loadGameDefinitions ();
            // Reading a field from far into a loaded table keeps the result in use; the index has
            // to stay below the size of gShotDefs.
            benchmark::DoNotOptimize (gShotDefs[1599].formation);
        },
        copyAndReadObjects, "reference_us");
    closeMainDataFile ();
    // The mode is a global shared with the other benchmarks, so Massacre must not outlast this
    // one.
    gGameMode = GAME_MODE_ORIGINAL;
}
BENCHMARK (loadGameDefinitionsAtFullCapacity)->UseManualTime ()->Unit (benchmark::kMicrosecond);

}
