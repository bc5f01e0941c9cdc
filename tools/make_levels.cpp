// make_levels CONTENT_DIR STAGING_DIR
//
// Writes the level objects of the sample game into STAGING_DIR/level/levelX/:
//   - CONTENT_DIR/levels/X/*.dat are copied as they are (descriptions, sprite
//     and tile lists are already in the game's text format);
//   - CONTENT_DIR/levels/X/NAMEscr.txt becomes the script NAMEscr.dat, one
//     row of 32 table groups a line;
//   - CONTENT_DIR/levels/X/NAMEmap*.txt becomes the map layer NAMEmap*.dat:
//     its header, then one row of tiles a line from the bottom of the stage,
//     each with its trigger;
//   - the stages CONTENT_DIR/levels/stages.txt lists are made whole from its
//     tile list and the drawing rules below (see parseStageList).
// A malformed source stops the tool with the file, the line and the reason.
// The output depends on the sources and this file alone.
//
// Script source: "row N COMMAND" starts row N (1 to 248; the game writes rows
// 249 to 255 itself), COMMAND a number or a name of COMMAND_NAMES; then
// wK=V (K 1 to 30) and next=V (w31) pairs, on the same line or the lines
// that follow; spawn rows (command 1) may name their words (SPAWN_WORDS).
// Map source: "speed X Y", "depth NEAR FAR", "tile SIZE", "columns N",
// "shadow MODE", "rows N", "pattern NAME SEED" and "trigger MAPROW SCRIPTROW".
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "staging_area.h"
#include "table_numbers.h"

namespace fs = std::filesystem;

namespace {

constexpr int SCRIPT_WORDS = 32;
constexpr int LAST_AUTHORED_ROW = 248;
constexpr int NEXT_WORD = 31;
constexpr int MAX_VALUE = 999;

std::string gSource;
int gLine;

[[noreturn]] void failAt (const std::string &message)
{
    if (gLine > 0)
        fail (gSource + ":" + std::to_string (gLine) + ": " + message);
    fail (gSource + ": " + message);
}

std::vector<std::string> readLines (const fs::path &path)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        failAt ("cannot read the file");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline (in, line))
        lines.push_back (line);
    return lines;
}

std::vector<std::string> tokensOf (const std::string &line)
{
    std::string text = line.substr (0, line.find ('#'));
    std::vector<std::string> tokens;
    std::istringstream in (text);
    std::string token;
    while (in >> token)
        tokens.push_back (token);
    return tokens;
}

int parseInt (const std::string &token, int low, int high, const char *what)
{
    char *end = nullptr;
    long value = strtol (token.c_str (), &end, 10);
    if (token.empty () || *end != '\0')
        failAt (std::string ("bad ") + what + " '" + token + "'");
    if (value < low || value > high)
        failAt (std::string (what) + " " + token + " is outside " + std::to_string (low) + ".."
                + std::to_string (high));
    return (int) value;
}

std::string readFile (const fs::path &path)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        fail ("cannot read " + path.string ());
    std::ostringstream bytes;
    bytes << in.rdbuf ();
    return bytes.str ();
}

// ---- Scripts ----

const std::map<std::string, int> COMMAND_NAMES = {
    {"spawn", 1},      {"scroll", 2},   {"bossbar", 4},    {"queue", 5},       {"layerspeedy", 6},
    {"layerspeedx", 7}, {"layerdepth", 8}, {"layerfar", 9}, {"kill", 16},      {"after", 17},
    {"sound", 19},     {"end", 20},     {"effect", 21},    {"cancel", 29},     {"explode", 35},
    {"warning", 27},   {"tileset", 43}, {"map", 44},       {"blend", 45},      {"cursor", 47},
    {"shake", 51},
};

// Words of a spawn row (command 1) by the field they give.
const std::map<std::string, int> SPAWN_WORDS = {
    {"type", 1},      {"x", 2},         {"y", 3},       {"z", 4},          {"dx", 5},       {"dy", 6},
    {"dz", 7},        {"param", 8},     {"hp", 9},      {"copies", 10},    {"death", 11},   {"spin", 12},
    {"ddx", 13},      {"ddy", 14},      {"link", 15},   {"move", 16},      {"angle", 17},   {"stepx", 18},
    {"stepy", 19},    {"shot", 20},     {"pause", 21},  {"firedelay", 22}, {"exempt", 23},  {"rotvel", 24},
    {"proxmove", 25}, {"proxrange", 26}, {"spacing", 27}, {"act", 28},      {"group", 29},   {"stepz", 30},
};

using ScriptRows = std::map<int, std::vector<int>>;

ScriptRows parseScript (const std::vector<std::string> &lines)
{
    ScriptRows rows;
    std::vector<int> *current = nullptr;
    std::vector<bool> given;
    for (size_t n = 0; n < lines.size (); n++)
    {
        gLine = (int) n + 1;
        std::vector<std::string> tokens = tokensOf (lines[n]);
        for (size_t t = 0; t < tokens.size (); t++)
        {
            if (tokens[t] == "row")
            {
                if (t + 2 >= tokens.size ())
                    failAt ("'row' needs its number and command");
                int number = parseInt (tokens[++t], 1, LAST_AUTHORED_ROW, "row");
                if (rows.count (number))
                    failAt ("row " + std::to_string (number) + " is given twice");
                const std::string &command = tokens[++t];
                auto named = COMMAND_NAMES.find (command);
                current = &rows[number];
                current->assign (SCRIPT_WORDS, 0);
                (*current)[0] = named != COMMAND_NAMES.end () ? named->second
                                                               : parseInt (command, 0, MAX_VALUE, "command");
                given.assign (SCRIPT_WORDS, false);
                continue;
            }
            size_t equals = tokens[t].find ('=');
            if (equals == std::string::npos)
                failAt ("expected 'row N COMMAND' or WORD=VALUE, found '" + tokens[t] + "'");
            if (!current)
                failAt ("WORD=VALUE before the first row");
            std::string key = tokens[t].substr (0, equals);
            int word;
            auto spawnWord = SPAWN_WORDS.find (key);
            if (key == "next")
                word = NEXT_WORD;
            else if (key.size () > 1 && key[0] == 'w')
                word = parseInt (key.substr (1), 1, NEXT_WORD - 1, "word");
            else if (spawnWord != SPAWN_WORDS.end () && (*current)[0] == 1)
                word = spawnWord->second;
            else
                failAt ("unknown word '" + key + "'");
            if (given[word])
                failAt ("word " + std::to_string (word) + " is given twice in one row");
            given[word] = true;
            (*current)[word] = parseInt (tokens[t].substr (equals + 1), -MAX_VALUE, MAX_VALUE, "value");
        }
    }
    gLine = 0;
    if (rows.empty ())
        failAt ("no rows");
    return rows;
}

// Rows 0 to the last row given, 32 signed groups each; rows not given are 0.
std::string scriptText (const ScriptRows &rows)
{
    std::string out;
    std::vector<int> zeros (SCRIPT_WORDS, 0);
    for (int row = 0; row <= rows.rbegin ()->first; row++)
    {
        auto found = rows.find (row);
        for (int value : found == rows.end () ? zeros : found->second)
        {
            out += '[';
            putSignedNumber (out, value);
        }
        out += '\n';
    }
    return out;
}

// ---- Maps ----

// Tile rows of level A's list (and of every list made from it); a map cell
// holds the row + 33.
enum TileRow
{
    DECK = 0,
    DECK_HATCH = 1,
    GRATE = 2,
    PIPE_ACROSS = 3,
    PIPE_ALONG = 4,
    LIGHT = 5,
    HAZARD = 7,
    VENT = 8,
    EDGE_LEFT = 9,
    EDGE_RIGHT = 10,
    GLASS = 11,
    GLASS_RAIL = 12,
    BEACON = 13,
    SCREEN = 16,
    FAR_PLATE = 18,
    FAR_GIRDER = 19,
    FAR_LIGHT = 20,
    FAR_MACHINE = 21,
    BEAM_ACROSS = 22,
    BEAM_ALONG = 23,
    BEAM_CROSS = 24,
    CORE = 25,
};
constexpr char EMPTY_CELL = '~';

struct MapSource
{
    int xSpeed = 0, ySpeed = 0, depth = 0, depthFar = 0, tileSize = 20, columns = 20, shadowMode = 0;
    int rows = 0;
    std::string pattern;
    unsigned seed = 1;
    std::map<int, int> triggers;
};

unsigned hashOf (int x, int y, unsigned salt)
{
    unsigned h = (unsigned) x * 374761393u + (unsigned) y * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

char cell (int row)
{
    return (char) (33 + row);
}

// The station deck: plating on both sides of a trench that wanders and
// widens, crossed now and then by a glass bridge, with pipes, lights and
// hatches. The trench opens above the first screen so that a stage starts
// over solid deck.
std::string deckRow (const MapSource &map, int row)
{
    std::string cells (map.columns, cell (DECK));
    double wander = sin (row * 0.045 + map.seed) * 3.0 + sin (row * 0.11) * 1.5;
    int centre = map.columns / 2 + (int) lround (wander);
    int half = row < 24 ? -1 : (int) lround (1.5 + 1.5 * sin (row * 0.07 + map.seed * 0.5));
    bool bridge = half >= 0 && row % 40 >= 36;
    for (int x = 0; x < map.columns; x++)
    {
        unsigned h = hashOf (x, row, map.seed);
        int d = x - centre;
        char c;
        if (half >= 0 && d >= -half && d <= half)
            c = bridge ? cell (row % 40 == 36 || row % 40 == 39 ? GLASS_RAIL : GLASS) : EMPTY_CELL;
        else if (half >= 0 && d == -half - 1)
            c = cell (EDGE_LEFT);
        else if (half >= 0 && d == half + 1)
            c = cell (EDGE_RIGHT);
        else if (half >= 0 && (d == -half - 2 || d == half + 2) && row % 12 < 2)
            c = cell (HAZARD);
        else if (row % 24 == 6)
            c = cell (PIPE_ACROSS);
        else if ((x == 2 || x == map.columns - 3) && row % 24 != 6)
            c = cell (row % 8 == 0 ? LIGHT : PIPE_ALONG);
        else if (h % 29 == 0)
            c = cell (BEACON);
        else if (h % 37 == 1)
            c = cell (SCREEN);
        else if (h % 11 == 2)
            c = cell (VENT);
        else if (h % 13 < 2 && row % 24 > 14)
            c = cell (GRATE);
        else
            c = cell (h % 5 == 0 ? DECK_HATCH : DECK);
        cells[x] = c;
    }
    return cells;
}

// The machinery far below the deck: dark plates on girders, with lights and
// machine blocks.
std::string farRow (const MapSource &map, int row)
{
    std::string cells (map.columns, cell (FAR_PLATE));
    for (int x = 0; x < map.columns; x++)
    {
        unsigned h = hashOf (x / 2, row / 3, map.seed);
        if (x % 5 == 1)
            cells[x] = cell (FAR_GIRDER);
        else if (h % 7 == 0)
            cells[x] = cell (FAR_MACHINE);
        else if (hashOf (x, row, map.seed) % 23 == 0)
            cells[x] = cell (FAR_LIGHT);
    }
    return cells;
}

// The reactor hall: far plating around a glowing core shaft.
std::string coreRow (const MapSource &map, int row)
{
    std::string cells = farRow (map, row);
    int middle = map.columns / 2;
    for (int x = middle - 2; x <= middle + 1; x++)
        cells[x] = cell (x == middle - 2 || x == middle + 1 ? FAR_GIRDER : CORE);
    return cells;
}

// Overhead beams: mostly empty, a beam across every 30 rows with its posts.
std::string beamRow (const MapSource &map, int row)
{
    std::string cells (map.columns, EMPTY_CELL);
    int phase = (row + (int) map.seed) % 30;
    for (int x = 0; x < map.columns; x++)
    {
        bool post = x == 4 || x == map.columns - 5;
        if (phase == 0)
            cells[x] = cell (post ? BEAM_CROSS : BEAM_ACROSS);
        else if (post && phase <= 3)
            cells[x] = cell (BEAM_ALONG);
    }
    return cells;
}

// Tile rows of level B's jungle list.
enum JungleRow
{
    GRASS = 0,
    GRASS_TALL = 1,
    BUSH = 2,
    FLOWERS = 3,
    STONE = 4,
    STONE_MOSS = 5,
    BANK_LEFT = 6,
    BANK_RIGHT = 7,
    WATER = 8,
    WATER_LIGHT = 9,
    RIVER_ROCK = 10,
    CANOPY = 11,
    CANOPY_DENSE = 12,
};

// The jungle floor: grass, bushes and flowers on both sides of a gorge that
// winds over the river below, with the slabs of a ruin now and then. The
// gorge opens above the first screen.
std::string jungleRow (const MapSource &map, int row)
{
    std::string cells (map.columns, cell (GRASS));
    double wander = sin (row * 0.06 + map.seed) * 4.0 + sin (row * 0.15) * 1.2;
    int centre = map.columns / 2 + (int) lround (wander);
    int half = row < 18 ? -1 : (int) lround (2.0 + sin (row * 0.09 + map.seed));
    bool ruin = (row / 24) % 2 == 1 && row % 24 > 8 && row % 24 < 19;
    for (int x = 0; x < map.columns; x++)
    {
        unsigned h = hashOf (x, row, map.seed);
        int d = x - centre;
        char c;
        if (half >= 0 && d >= -half && d <= half)
            c = EMPTY_CELL;
        else if (half >= 0 && d == -half - 1)
            c = cell (BANK_LEFT);
        else if (half >= 0 && d == half + 1)
            c = cell (BANK_RIGHT);
        else if (ruin && (x < 6 || x > map.columns - 7) && hashOf (x / 2, row / 3, map.seed) % 3 != 0)
            c = cell (h % 3 == 0 ? STONE_MOSS : STONE);
        else if (h % 6 == 0)
            c = cell (BUSH);
        else if (h % 17 == 1)
            c = cell (FLOWERS);
        else
            c = cell (h % 3 == 0 ? GRASS_TALL : GRASS);
        cells[x] = c;
    }
    return cells;
}

// The river far below the gorge: water in two shades, with rocks.
std::string riverRow (const MapSource &map, int row)
{
    std::string cells (map.columns, cell (WATER));
    for (int x = 0; x < map.columns; x++)
    {
        unsigned h = hashOf (x, row, map.seed);
        if (h % 19 == 0)
            cells[x] = cell (RIVER_ROCK);
        else if ((x + row / 2) % 7 == 0)
            cells[x] = cell (WATER_LIGHT);
    }
    return cells;
}

// Tree tops overhanging both edges, thicker now and then; the middle stays
// open.
std::string canopyRow (const MapSource &map, int row)
{
    std::string cells (map.columns, EMPTY_CELL);
    int reach = 2 + (int) lround (2.0 + 2.0 * sin (row * 0.08 + map.seed));
    for (int x = 0; x < map.columns; x++)
    {
        int edge = std::min (x, map.columns - 1 - x);
        if (edge < reach)
            cells[x] = cell (edge + 1 < reach && hashOf (x, row, map.seed) % 3 ? CANOPY_DENSE : CANOPY);
    }
    return cells;
}

std::string patternRow (const MapSource &map, int row)
{
    if (map.pattern == "jungle")
        return jungleRow (map, row);
    if (map.pattern == "river")
        return riverRow (map, row);
    if (map.pattern == "canopy")
        return canopyRow (map, row);
    if (map.pattern == "deck")
        return deckRow (map, row);
    if (map.pattern == "far")
        return farRow (map, row);
    if (map.pattern == "core")
        return coreRow (map, row);
    if (map.pattern == "beams")
        return beamRow (map, row);
    fail ("no map pattern named '" + map.pattern + "'");
}

void putField (std::string &out, int value)
{
    putSignedNumber (out, value);
    out += '|';
}

// The header's seven fields, then per map row its cells, a space (the
// trigger's sign), the trigger's three digits, a separator and a line end.
std::string mapText (const MapSource &map)
{
    std::string out = "[";
    for (int value : {map.xSpeed, map.ySpeed, map.depth, map.depthFar, map.tileSize, map.columns, map.shadowMode})
        putField (out, value);
    out += '\n';
    for (int row = 0; row < map.rows; row++)
    {
        out += patternRow (map, row);
        out += ' ';
        auto trigger = map.triggers.find (row);
        putNumber (out, trigger == map.triggers.end () ? 0 : trigger->second);
        out += "|\n";
    }
    return out;
}

MapSource parseMap (const std::vector<std::string> &lines)
{
    MapSource map;
    for (size_t n = 0; n < lines.size (); n++)
    {
        gLine = (int) n + 1;
        std::vector<std::string> t = tokensOf (lines[n]);
        if (t.empty ())
            continue;
        auto needs = [&] (size_t count) {
            if (t.size () != count + 1)
                failAt ("'" + t[0] + "' takes " + std::to_string (count) + " numbers");
        };
        if (t[0] == "speed")
        {
            needs (2);
            map.xSpeed = parseInt (t[1], -MAX_VALUE, MAX_VALUE, "x speed");
            map.ySpeed = parseInt (t[2], -MAX_VALUE, MAX_VALUE, "y speed");
        }
        else if (t[0] == "depth")
        {
            needs (2);
            map.depth = parseInt (t[1], -MAX_VALUE, 255, "depth");
            map.depthFar = parseInt (t[2], -MAX_VALUE, MAX_VALUE, "far depth");
        }
        else if (t[0] == "tile")
        {
            needs (1);
            map.tileSize = parseInt (t[1], 1, 300, "tile size");
        }
        else if (t[0] == "columns")
        {
            needs (1);
            map.columns = parseInt (t[1], 1, 400, "columns");
        }
        else if (t[0] == "shadow")
        {
            needs (1);
            map.shadowMode = parseInt (t[1], 0, 2, "shadow mode");
        }
        else if (t[0] == "rows")
        {
            needs (1);
            map.rows = parseInt (t[1], 1, 9999, "rows");
        }
        else if (t[0] == "pattern")
        {
            if (t.size () != 3)
                failAt ("'pattern' takes a name and a seed");
            map.pattern = t[1];
            map.seed = (unsigned) parseInt (t[2], 0, MAX_VALUE, "seed");
        }
        else if (t[0] == "trigger")
        {
            needs (2);
            int row = parseInt (t[1], 0, 9999, "map row");
            if (map.triggers.count (row))
                failAt ("map row " + t[1] + " has two triggers");
            map.triggers[row] = parseInt (t[2], 0, 255, "script row");
        }
        else
            failAt ("unknown map line '" + t[0] + "'");
    }
    gLine = 0;
    if (map.rows < 2 * (300 / map.tileSize) + 1)
        failAt ("a map needs more rows than two screens");
    for (const auto &[row, scriptRow] : map.triggers)
        if (row >= map.rows)
            failAt ("trigger at map row " + std::to_string (row) + " past the last row");
    if (map.pattern.empty ())
        failAt ("no pattern");
    patternRow (map, 0);
    return map;
}

// ---- Authored levels ----

bool endsWith (const std::string &text, const std::string &end)
{
    return text.size () >= end.size () && text.compare (text.size () - end.size (), end.size (), end) == 0;
}

void writeAuthoredLevel (const fs::path &sourceDir, const fs::path &levelDir)
{
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator (sourceDir))
        if (entry.is_regular_file () && entry.path ().filename ().string ()[0] != '.')
            files.push_back (entry.path ());
    std::sort (files.begin (), files.end ());
    for (const fs::path &file : files)
    {
        gSource = file.string ();
        gLine = 0;
        std::string name = file.filename ().string ();
        std::string stem = file.stem ().string ();
        if (name == "README.md")
            continue;
        if (file.extension () == ".dat")
            writeStagingFile (levelDir / name, readFile (file));
        else if (endsWith (name, "scr.txt"))
            writeStagingFile (levelDir / (stem + ".dat"), scriptText (parseScript (readLines (file))));
        else if (name.find ("map") != std::string::npos && file.extension () == ".txt")
            writeStagingFile (levelDir / (stem + ".dat"), mapText (parseMap (readLines (file))));
        else
            failAt ("neither a level object (.dat), a script (...scr.txt) nor a map (...map....txt)");
    }
}

// ---- Generated stages ----

// How a generated stage plays.
enum StageKind
{
    STAGE_WAVES,     // three waves, a gunship, a blast, then a relay core as its boss
    STAGE_SERPENT,   // the same waves, then the relay serpent
    STAGE_END,       // ends by itself a second after its start
    STAGE_KILL,      // big bullets fall on the ship's column until the game is over
};

const std::map<std::string, StageKind> STAGE_KINDS = {
    {"waves", STAGE_WAVES}, {"serpent", STAGE_SERPENT}, {"end", STAGE_END}, {"kill", STAGE_KILL}};

// A stage made whole by this tool: its tiles are a tile list drawn in the
// stage's own colours (the pictures named "tX_", drawn by make_sprites), a
// deck over far machinery.
struct GeneratedStage
{
    char letter;
    StageKind kind;
    std::string title;
    std::string tilePrefix;   // the pictures its tiles show: "tX_" of its own letter or of another level
};

struct StageList
{
    fs::path tiles;   // the tile list whose "tA_" pictures each stage renames
    std::vector<GeneratedStage> stages;
};

// levels/stages.txt: "tiles PATH" (from the list's folder), then one line a
// stage: its letter, its kind, optionally the "tX_" tile pictures of another
// level, and its title (the rest of the line).
StageList parseStageList (const fs::path &path)
{
    gSource = path.string ();
    StageList list;
    std::vector<std::string> lines = readLines (path);
    for (size_t n = 0; n < lines.size (); n++)
    {
        gLine = (int) n + 1;
        std::vector<std::string> t = tokensOf (lines[n]);
        if (t.empty ())
            continue;
        if (t[0] == "tiles")
        {
            if (t.size () != 2)
                failAt ("'tiles' takes a path");
            list.tiles = path.parent_path () / t[1];
            continue;
        }
        if (t[0].size () != 1 || t[0][0] < 'A' || t[0][0] > 'Z' || t.size () < 3)
            failAt ("expected 'LETTER KIND TITLE', found '" + t[0] + "'");
        auto kind = STAGE_KINDS.find (t[1]);
        if (kind == STAGE_KINDS.end ())
            failAt ("no stage kind named '" + t[1] + "'");
        for (const GeneratedStage &stage : list.stages)
            if (stage.letter == t[0][0])
                failAt ("level " + t[0] + " is given twice");
        std::string prefix = std::string ("t") + t[0] + "_";
        size_t titleToken = 2;
        if (t[2].size () == 3 && t[2][0] == 't' && t[2][1] >= 'A' && t[2][1] <= 'Z' && t[2][2] == '_')
        {
            prefix = t[2];
            titleToken = 3;
            if (t.size () < 4)
                failAt ("no title");
        }
        std::string title = lines[n].substr (0, lines[n].find ('#'));
        size_t at = 0;
        for (size_t skip = 0; skip < titleToken; skip++)
            at = title.find (t[skip], at) + t[skip].size ();
        title = title.substr (title.find_first_not_of (" \t", at));
        title = title.substr (0, title.find_last_not_of (" \t\r") + 1);
        if (title.find ('[') != std::string::npos)
            failAt ("a title may not hold '['");
        list.stages.push_back ({t[0][0], kind->second, title, prefix});
    }
    gLine = 0;
    if (!list.stages.empty () && list.tiles.empty ())
        failAt ("no 'tiles' line");
    return list;
}

// The deck lies below the ship, which flies over it without touching it.
constexpr int SHORT_STAGE_DECK_DEPTH = -8;

using Words = std::map<int, int>;

std::vector<int> scriptRow (int command, const Words &words)
{
    std::vector<int> row (SCRIPT_WORDS, 0);
    row[0] = command;
    for (const auto &[word, value] : words)
        row[word] = value;
    return row;
}

// Level E ends with a boss, the relay serpent (type 90): its head, arms,
// sting, body segments, tether nodes and drones (IDs 230 to 240).
const char RELAY_SERPENT_SPRITES[] = "[230|021|spr_e_serpent.png]\n[231|011|spr_e_serpent.png]\n"
                                     "[232|021|spr_e_serpent_lit.png]\n[233|021|spr_e_arm.png]\n"
                                     "[234|011|spr_e_arm.png]\n[235|021|spr_e_segment.png]\n"
                                     "[236|021|spr_e_sting.png]\n[237|021|spr_e_dart.png]\n"
                                     "[238|011|spr_e_dart.png]\n[239|001|spr_e_node.png]\n"
                                     "[240|001|spr_e_blank.png]\n";

// A generated stage's boss, after the gunship and the blast: the boss
// warning (boss0N.xm follows), the boss four seconds on with its bar (group
// 5), the scroll stopping under it; shot down, its death row (30) shakes the
// screen, cancels the bullets and four seconds on ends the stage; `giveUp`
// (in hundreds of steps) after the scroll stops the script destroys it,
// through the same death row, well before the warning's time-out.
void addBoss (ScriptRows &rows, int tune, const std::vector<int> &spawn, int giveUp)
{
    rows[16] = scriptRow (27, {{1, tune}, {2, 0}, {31, 888}});
    rows[17] = scriptRow (17, {{1, 240}, {2, 18}});
    rows[18] = spawn;
    rows[19] = scriptRow (4, {{1, 5}, {31, 888}});
    rows[20] = scriptRow (17, {{1, 100}, {2, 21}});
    rows[21] = scriptRow (2, {{1, 0}, {2, 0}, {31, 888}});
    rows[22] = scriptRow (17, {{1, -giveUp}, {2, 23}});
    rows[23] = scriptRow (16, {{1, 5}, {2, 0}, {3, 0}, {4, 1}});
    rows[30] = scriptRow (51, {{1, 16}, {2, 1}, {31, 888}});
    rows[31] = scriptRow (29, {{31, 888}});
    rows[32] = scriptRow (17, {{1, 240}, {2, 33}});
    rows[33] = scriptRow (20, {});
}

// Level E's relay serpent to boss02.xm, given up after 75 seconds. Spawn
// words: 9 hit points, 11 the death row, 16 the move, 20 to 22 the shot, its
// pause and first delay, 23 exempt from the mode's changes, 29 the group the
// bar and the kill name.
void addRelaySerpent (ScriptRows &rows)
{
    addBoss (rows, 2,
             scriptRow (1, {{1, 90}, {2, 180}, {3, -60}, {9, 180}, {11, 30}, {16, 60}, {20, 90}, {21, 30}, {22, 60},
                            {23, 1}, {29, 5}, {31, 888}}),
             45);
}

// The relay core (type 97, boss grade): its birth link 60 brings two
// turrets, it drops in (move 90) and sweeps from side to side firing rings
// (shot 80, formations 913 and 914), to a boss tune that changes from level
// to level; given up after 60 seconds.
constexpr int RELAY_CORE = 97;

// Its pictures (IDs 222 to 226: the core plain, hit and lit, its turret
// plain and hit) in the colours of the stage's tile pictures: "tC_" shows
// "spr_c_core.png" and the rest.
std::string relayCoreSprites (const std::string &tilePrefix)
{
    const std::string stem = std::string ("spr_") + (char) tolower (tilePrefix[1]) + "_";
    return "[222|021|" + stem + "core.png]\n[223|011|" + stem + "core.png]\n[224|021|" + stem
           + "core_lit.png]\n[225|021|" + stem + "turret.png]\n[226|011|" + stem + "turret.png]\n";
}
constexpr int RELAY_CORE_MOVE = 90;
constexpr int RELAY_CORE_SHOT = 80;
constexpr int BOSS_TUNES = 3;

void addRelayCore (ScriptRows &rows, int levelNumber)
{
    addBoss (rows, 1 + levelNumber % BOSS_TUNES,
             scriptRow (1, {{1, RELAY_CORE}, {2, 166}, {3, -60}, {9, 120}, {11, 30}, {16, RELAY_CORE_MOVE},
                            {20, RELAY_CORE_SHOT}, {21, 30}, {22, 60}, {23, 1}, {29, 5}, {31, 888}}),
             36);
}

// The three waves, the gunship and the blast every stage of the sample plays
// before its boss.
void addWaves (ScriptRows &rows)
{
    // Spawn words: 20 the shot record, 21 the cycle pause (777: 64), 22 the
    // first fire delay; the craft fire aimed bullets, the drones the volley of
    // 327 to 329, the darts bursts, the gunship three-way bursts.
    rows[10] = scriptRow (1, {{1, 70}, {2, 890}, {3, -16}, {6, 15}, {10, 3}, {19, -24}, {20, 1}, {21, 777}, {22, 20},
                              {28, 100}});
    rows[11] = scriptRow (1, {{1, 79}, {2, 902}, {3, -32}, {6, 8}, {9, 6}, {10, 1}, {19, -60}, {20, 327}, {21, 777},
                              {22, 20}, {28, 202}});
    rows[12] = scriptRow (1, {{1, 72}, {2, 700}, {3, -24}, {6, 22}, {10, 0}, {20, 3}, {21, 777}, {22, 15}, {27, 930},
                              {28, 112}});
    rows[13] = scriptRow (1, {{1, 73}, {2, 176}, {3, -32}, {6, 7}, {9, 40}, {20, 351}, {21, 777}, {22, 30}, {28, 122}});
    rows[14] = scriptRow (51, {{1, 6}, {2, 0}, {31, 888}});
    rows[15] = scriptRow (35, {{1, 9}, {2, 200}, {3, 90}, {4, 0}});
}

// A big enemy bullet (type 61, the full armour) every half second from above
// the ship's starting column, falling fast onto it.
constexpr int BIG_BULLET = 61;
constexpr int FALLING_BULLETS = 120;
constexpr int BULLET_SPACING = 30;

// Script rows by the map row whose trigger names them; the scroll of 1.0
// brings a deck row (20 pixels) into view every 20 steps. Row 250 is where a
// boss rush starts the stage.
std::string generatedScript (const GeneratedStage &stage, std::map<int, int> &triggers)
{
    ScriptRows rows;
    rows[1] = scriptRow (2, {{1, 10}, {2, 0}});
    switch (stage.kind)
    {
    case STAGE_WAVES:
    case STAGE_SERPENT:
        addWaves (rows);
        if (stage.kind == STAGE_SERPENT)
            addRelaySerpent (rows);
        else
            addRelayCore (rows, stage.letter - 'A');
        triggers = {{0, 1}, {20, 10}, {40, 11}, {60, 12}, {80, 13}, {100, 250}, {104, 14}, {110, 16}};
        break;
    case STAGE_END:
        rows[2] = scriptRow (17, {{1, 30}, {2, 3}});
        rows[3] = scriptRow (20, {});
        triggers = {{0, 1}, {16, 250}, {17, 2}};
        break;
    case STAGE_KILL:
        rows[2] = scriptRow (1, {{1, BIG_BULLET}, {2, 192}, {3, 40}, {6, 30}, {10, FALLING_BULLETS},
                                 {27, BULLET_SPACING}});
        triggers = {{0, 1}, {16, 250}, {17, 2}};
        break;
    }
    return scriptText (rows);
}

void writeGeneratedStage (const GeneratedStage &stage, const std::string &tileList, const fs::path &stagingDir)
{
    std::string name = std::string ("level") + stage.letter;
    fs::path levelDir = stagingDir / "level" / name;
    gSource = name;
    writeStagingFile (levelDir / (name + "desc.dat"), stage.title + "[0|0]\n");
    std::string sprites = "[220|001|spr_e_drone.png]\n[221|011|spr_e_drone.png]\n";
    if (stage.kind == STAGE_SERPENT)
        sprites += RELAY_SERPENT_SPRITES;
    if (stage.kind == STAGE_WAVES)
        sprites += relayCoreSprites (stage.tilePrefix);
    writeStagingFile (levelDir / (name + "spr.dat"), sprites);

    std::string tiles = tileList;
    const std::string &prefix = stage.tilePrefix;
    for (size_t at = tiles.find ("tA_"); at != std::string::npos; at = tiles.find ("tA_", at + 1))
        tiles.replace (at, 3, prefix);
    writeStagingFile (levelDir / (name + "tile.dat"), tiles);

    MapSource deck;
    writeStagingFile (levelDir / (name + "scr.dat"), generatedScript (stage, deck.triggers));
    deck.pattern = "deck";
    deck.seed = stage.letter - 'A' + 1;
    deck.depth = deck.depthFar = SHORT_STAGE_DECK_DEPTH;
    deck.rows = 170;
    writeStagingFile (levelDir / (name + "map0.dat"), mapText (deck));
    MapSource far;
    far.pattern = "far";
    far.seed = deck.seed + 1;
    far.depth = far.depthFar = -128;
    far.shadowMode = 1;
    far.rows = 120;
    writeStagingFile (levelDir / (name + "map1.dat"), mapText (far));
}

}

int main (int argc, char **argv)
{
    gToolName = "make_levels";
    if (argc != 3)
    {
        fprintf (stderr, "usage: make_levels CONTENT_DIR STAGING_DIR\n");
        return 1;
    }
    fs::path contentDir = argv[1];
    fs::path stagingDir = argv[2];
    fs::path levelsDir = contentDir / "levels";
    std::error_code error;
    if (!fs::is_directory (levelsDir, error))
        fail (levelsDir.string () + " is not a folder");
    std::vector<fs::path> levels;
    for (const auto &entry : fs::directory_iterator (levelsDir))
        if (entry.is_directory ())
            levels.push_back (entry.path ());
    std::sort (levels.begin (), levels.end ());
    for (const fs::path &level : levels)
        writeAuthoredLevel (level, stagingDir / "level" / ("level" + level.filename ().string ()));
    fs::path stageList = levelsDir / "stages.txt";
    if (fs::exists (stageList, error))
    {
        StageList list = parseStageList (stageList);
        gSource = list.tiles.string ();
        std::string tiles = list.stages.empty () ? "" : readFile (list.tiles);
        for (const GeneratedStage &stage : list.stages)
        {
            if (fs::is_directory (levelsDir / std::string (1, stage.letter), error))
                fail (stageList.string () + ": level " + stage.letter + " is authored already");
            writeGeneratedStage (stage, tiles, stagingDir);
        }
    }
    return 0;
}
