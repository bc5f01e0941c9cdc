// The sample archive's level objects, read with a reader of its own written
// from the formats: the archive header, the description, the sprite, tile and
// sound lists, the script rows and the map layers. Every object a stage start
// of level A or E loads must be there and parse, and every record a script
// spawn names must hold something.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/pictures.h"
#include "common/tiles.h"
#include "services/colour_tables.h"
#include "services/screen_modes.h"
#include "services/sprite_list.h"
#include "services/tile_list.h"
#include "tests/support/child_process.h"
#include "tests/tools/sample_archive.h"

namespace {

// Bare name -> bytes; objects the game copies out lose their end marker.
std::map<std::string, std::string> readArchive (const std::string &path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf ();
    std::string bytes = whole.str ();
    // The first '*' ends the header, so no object name may contain one. Offsets count from the
    // byte after it.
    size_t star = bytes.find ('*');
    std::vector<std::pair<std::string, long>> entries;
    size_t at = 0;
    while (at < star)
    {
        size_t open = bytes.find ('[', at);
        if (open == std::string::npos || open > star)
            break;
        // An entry is '[', the name, ']', the offset in decimal and another ']'. From
        // "[a.dat]0][b.dat]12]*" come a.dat at 0 and b.dat at 12.
        size_t nameEnd = bytes.find (']', open);
        size_t offsetEnd = bytes.find (']', nameEnd + 1);
        entries.push_back ({bytes.substr (open + 1, nameEnd - open - 1),
                            std::stol (bytes.substr (nameEnd + 1, offsetEnd - nameEnd - 1))});
        at = offsetEnd + 1;
    }
    std::string data = bytes.substr (star + 1);
    std::map<std::string, std::string> objects;
    for (size_t k = 0; k < entries.size (); k++)
    {
        // The header gives no sizes: an object runs up to the next entry's offset, and the last
        // one to the end of the file. This relies on the entries being in rising offset order.
        long end = k + 1 < entries.size () ? entries[k + 1].second : (long) data.size ();
        std::string body = data.substr (entries[k].second, end - entries[k].second);
        // The marker is cut only where it forms the last four bytes; an object without it keeps
        // all its bytes.
        if (body.size () >= 4 && body.compare (body.size () - 4, 4, "{->:") == 0)
            body.resize (body.size () - 4);
        objects[entries[k].first] = body;
    }
    return objects;
}

// Three characters, worth c1 x 100 + c2 x 10 + c3 - 5328 on character codes.
int number3 (const std::string &text, size_t at)
{
    // The code of '0' is 48 and 48 x 111 is 5328, so "123" gives 4900 + 500 + 51 - 5328 = 123.
    // Nothing checks for digits here; tests that need them call isdigit.
    return text[at] * 100 + text[at + 1] * 10 + text[at + 2] - 5328;
}

// Definition-table groups: '[', a sign character and three characters.
std::vector<int> defGroups (const std::string &text)
{
    std::vector<int> groups;
    // Text between groups is skipped, and a group cut short at the end of the text is dropped.
    for (size_t at = text.find ('['); at != std::string::npos && at + 4 < text.size (); at = text.find ('[', at + 1))
    {
        int value = number3 (text, at + 2);
        // Only '-' negates, any other sign character counts as plus: "[-012" is -12 and "[+012" is
        // 12.
        groups.push_back (text[at + 1] == '-' ? -value : value);
    }
    return groups;
}

using Records = std::vector<std::vector<int>>;

// Cuts the groups into records of 32 by count alone, without regard to line ends. One group too
// many or too few would shift every later record, and an incomplete last record is left out.
Records defRecords (const std::string &text)
{
    std::vector<int> groups = defGroups (text);
    Records records;
    for (size_t k = 0; k + 32 <= groups.size (); k += 32)
        records.push_back (std::vector<int> (groups.begin () + k, groups.begin () + k + 32));
    return records;
}

// Tells whether a record is in use, meaning that it exists and has a value other than 0. An index
// outside the table gives false, so callers can pass a number straight from the data.
bool holdsSomething (const Records &records, int index)
{
    if (index < 0 || index >= (int) records.size ())
        return false;
    for (int value : records[index])
        if (value != 0)
            return true;
    return false;
}

// Acts: '[' then 76 characters; the first record in the file is act 0.
Records actRecords (const std::string &text)
{
    // Positions are counted from the '['. For a signed field the position is that of its sign,
    // with the digits after it: field 7 has its sign at 31 and its digits at 32 to 34.
    const size_t offsets[] = {1, 5, 9, 14, 18, 22, 26, 31, 36, 41, 46, 51, 56, 62, 67, 73};
    const bool isSigned[] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    Records acts;
    // The last field ends at position 75, so an act cut short by the end of the text is dropped.
    // The search resumes past the fixed length, not inside the record just read.
    for (size_t at = text.find ('['); at != std::string::npos && at + 76 < text.size ();
         at = text.find ('[', at + 77))
    {
        std::vector<int> act;
        for (int k = 0; k < 16; k++)
        {
            size_t p = at + offsets[k];
            int value = isSigned[k] ? number3 (text, p + 1) * (text[p] == '-' ? -1 : 1) : number3 (text, p);
            act.push_back (value);
        }
        acts.push_back (act);
    }
    return acts;
}

// One list entry with its fields still as text, because each list lays out its head differently;
// the tests pick numbers out of it with number3.
struct ListLine
{
    std::string head;   // the characters between '[' and the name
    std::string name;
};

// Lines of a list: '[', `headLength` characters, the name up to ']'.
std::vector<ListLine> listLines (const std::string &text, size_t headLength)
{
    std::vector<ListLine> lines;
    for (size_t at = text.find ('['); at != std::string::npos; at = text.find ('[', at + 1))
    {
        // The search for ']' starts after the head, since a head may hold that character itself: a
        // tile row's first character is a row number plus 33, and row 60 is written as ']'.
        size_t close = text.find (']', at + 1 + headLength);
        lines.push_back ({text.substr (at + 1, headLength), text.substr (at + 1 + headLength, close - at - 1 - headLength)});
        at = close;
    }
    return lines;
}

struct Level
{
    char letter;
    int number;
    std::vector<std::string> maps;   // the layer and command-44 maps its script may load
};

// The first map of each level is taken as its ground layer, whose triggers start the stage, so the
// order within a list matters.
const Level LEVELS[] = {
    {'A', 0, {"levelAmap0.dat", "levelAmap1.dat", "levelAmap2.dat", "levelAmap1-1.dat"}},
    {'B', 1, {"levelBmap0.dat", "levelBmap1.dat", "levelBmap2.dat"}},
    {'C', 2, {"levelCmap0.dat", "levelCmap1.dat"}},
    {'D', 3, {"levelDmap0.dat", "levelDmap1.dat"}},
    {'E', 4, {"levelEmap0.dat", "levelEmap1.dat"}},
    {'F', 5, {"levelFmap0.dat", "levelFmap1.dat"}},
    {'G', 6, {"levelGmap0.dat", "levelGmap1.dat"}},
    {'H', 7, {"levelHmap0.dat", "levelHmap1.dat"}},
    {'I', 8, {"levelImap0.dat", "levelImap1.dat"}},
    {'J', 9, {"levelJmap0.dat", "levelJmap1.dat"}},
    {'K', 10, {"levelKmap0.dat", "levelKmap1.dat"}},
};

std::string levelName (const Level &level, const char *object)
{
    return std::string ("level") + level.letter + object;
}

// Reads the archive without the game's loaders, so a mistake shared by packer and loader can still
// show up. The objects are held once for the whole suite and the tests only read them.
class SampleLevels : public ::testing::Test
{
protected:
    static void SetUpTestSuite () { gObjects = readArchive (QIV_SAMPLE_ARCHIVE); }

    static bool has (const std::string &name) { return gObjects.count (name) > 0; }
    // at() throws for an absent name and so fails the test; has() is for checks that should report
    // the name and go on.
    static const std::string &object (const std::string &name) { return gObjects.at (name); }

    static std::map<std::string, std::string> gObjects;
};

std::map<std::string, std::string> SampleLevels::gObjects;

TEST_F (SampleLevels, everyObjectAStageStartOfLevelsAToKLoadsIsInTheArchive)
{
    for (const Level &level : LEVELS)
        for (const char *object : {"desc.dat", "spr.dat", "tile.dat", "scr.dat", "map0.dat"})
        {
            EXPECT_TRUE (has (levelName (level, object))) << levelName (level, object);
        }
    for (const Level &level : LEVELS)
        EXPECT_TRUE (has (std::string ("level") + level.letter + ".xm")) << level.letter;
    for (const char *name : {"levelAtile1.dat", "levelAmap1-1.dat", "boss01.xm", "sidebar_tech8.png",
                             "sidebar_tech2.png", "bonus_bg1.png", "bonus_bg2.png", "effect_bg1.png",
                             "effect_bg2.png", "effect_bg3.png"})
        EXPECT_TRUE (has (name)) << name;
}

// The title is everything before the '[', so the bracket's position is the title's length. The
// digits looked at are one and three characters after the bracket.
TEST_F (SampleLevels, descriptionsHoldATitleAndTheMusicDigit)
{
    for (const Level &level : LEVELS)
    {
        const std::string &text = object (levelName (level, "desc.dat"));
        size_t open = text.find ('[');
        ASSERT_NE (open, std::string::npos) << level.letter;
        EXPECT_GT (open, 0u);
        EXPECT_LE (open, 47u) << "the title is cut at 47 characters";
        ASSERT_GE (text.size (), open + 5);
        EXPECT_TRUE (isdigit (text[open + 1]) && isdigit (text[open + 3])) << text;
        EXPECT_NE (text[open + 3], '9') << "the XM module levelX.xm is the one in the archive";
    }
}

struct MapLayer
{
    int fields[7];   // x speed, y speed, depth, far depth, tile size, columns, shadow mode
    int rows = 0;
    std::vector<std::string> cells;
    std::vector<int> triggers;
};

// The map format: a skipped character, seven five-byte number fields, a line
// end, then per row its cells, a space, three digits, a separator, a line end.
MapLayer parseMap (const std::string &text)
{
    MapLayer map;
    EXPECT_GE (text.size (), 37u);
    for (int k = 0; k < 7; k++)
    {
        // Field k starts at 1 + 5k with its sign, then three digits and a separator. Field 6
        // starts at 31, which puts the line end at 36 and the first row at 37.
        size_t at = 1 + 5 * k;
        for (int d = 1; d <= 3; d++)
        {
            EXPECT_TRUE (isdigit (text[at + d])) << "field " << k;
        }
        map.fields[k] = number3 (text, at + 1) * (text[at] == '-' ? -1 : 1);
    }
    EXPECT_EQ (text[36], '\n');
    // Every row has exactly one space, after its cells, so counting spaces counts rows. The count
    // starts behind the header, where spaces between the fields would be counted too.
    for (size_t at = 36; at < text.size (); at++)
        map.rows += text[at] == ' ';
    int columns = map.fields[5];
    EXPECT_EQ (text.size (), 37u + (size_t) map.rows * (columns + 6)) << "rows of columns + 6 bytes";
    // The size check above does not stop the test, so the loop itself keeps to rows that lie
    // wholly inside the text.
    for (int row = 0; row < map.rows && 37 + (size_t) (row + 1) * (columns + 6) <= text.size (); row++)
    {
        std::string line = text.substr (37 + (size_t) row * (columns + 6), columns + 6);
        map.cells.push_back (line.substr (0, columns));
        EXPECT_EQ (line[columns], ' ') << "row " << row;
        // A cell is a tile number plus 33, so a space can never be a cell; a second one would also
        // spoil the row count.
        EXPECT_EQ (line.find (' '), (size_t) columns) << "exactly one space in row " << row;
        for (int d = 1; d <= 3; d++)
        {
            EXPECT_TRUE (isdigit (line[columns + d])) << "row " << row;
        }
        EXPECT_EQ (line[columns + 5], '\n') << "row " << row;
        map.triggers.push_back (number3 (line, columns + 1));
    }
    return map;
}

TEST_F (SampleLevels, mapsParseByTheirFormatAndNameTilesAndRowsThatExist)
{
    for (const Level &level : LEVELS)
    {
        // The number of tile rows is the limit for the cells below, and the script's records are
        // what the triggers name.
        size_t tileRows = listLines (object (levelName (level, "tile.dat")), 10).size ();
        Records script = defRecords (object (levelName (level, "scr.dat")));
        bool negativeDepth = false, takesShadows = false;
        for (const std::string &name : level.maps)
        {
            SCOPED_TRACE (name);
            ASSERT_TRUE (has (name));
            MapLayer map = parseMap (object (name));
            int tileSize = map.fields[4], columns = map.fields[5], shadow = map.fields[6];
            EXPECT_GE (tileSize, 1);
            EXPECT_LE (tileSize, 300);
            EXPECT_GE (columns, 1);
            EXPECT_LE (columns, 400);
            // A tile size of 20 needs 20 columns, for instance.
            EXPECT_EQ (tileSize * columns, 400) << "a layer spans the world's width";
            EXPECT_GE (shadow, 0);
            EXPECT_LE (shadow, 2);
            // With tiles of 20 this asks for more than 30 rows.
            EXPECT_GT (map.rows, 2 * (300 / tileSize)) << "longer than its two screens of margin";
            // Both flags gather over all layers of the level and are judged after the loop, for
            // level A only.
            negativeDepth |= map.fields[2] < 0;
            takesShadows |= shadow != 1;
            for (const std::string &row : map.cells)
                for (char c : row)
                {
                    // '!' is tile 0. The values 92 and 93, '}' and '~', are allowed beyond the
                    // list, which is why a tile list may have at most 92 rows.
                    int tile = c - 33;
                    EXPECT_TRUE ((tile >= 0 && tile < (int) tileRows) || tile == 92 || tile == 93) << "cell " << c;
                }
            for (int trigger : map.triggers)
                if (trigger != 0 && trigger != 250)
                {
                    EXPECT_TRUE (holdsSomething (script, trigger)) << "trigger names empty row " << trigger;
                }
        }
        MapLayer ground = parseMap (object (level.maps[0]));
        EXPECT_NE (ground.triggers[0], 0) << "map row 0 starts the stage";
        EXPECT_NE (std::find (ground.triggers.begin (), ground.triggers.end (), 250), ground.triggers.end ())
            << "a boss rush needs a trigger naming row 250";
        if (level.letter == 'A')
        {
            EXPECT_TRUE (negativeDepth) << "a parallax layer";
            EXPECT_TRUE (takesShadows) << "ground with shadows";
        }
    }
}

// The chain of a row: w31 888 is the next row, another value above 0 names a
// row; a command below 1 ends it.
std::vector<int> chainOf (const Records &script, int row)
{
    std::vector<int> chain;
    // Row 0 is never part of a chain, so a link of 0 ends it, as does a link past the last row.
    // The limit of 256 rows stops chains that run in a circle.
    while (row >= 1 && row < (int) script.size () && script[row][0] >= 1 && chain.size () < 256)
    {
        chain.push_back (row);
        // Row 12 with 888 goes on to row 13, with 40 to row 40.
        int next = script[row][31] == 888 ? row + 1 : script[row][31];
        // A row that links to itself is listed once and ends the chain.
        if (next == row)
            break;
        row = next;
    }
    return chain;
}

TEST_F (SampleLevels, scriptsAreRowsOf32NumbersThatLeaveTheGameRowsFree)
{
    for (const Level &level : LEVELS)
    {
        SCOPED_TRACE (level.letter);
        const std::string &text = object (levelName (level, "scr.dat"));
        std::istringstream lines (text);
        std::string line;
        int rowCount = 0;
        while (std::getline (lines, line))
        {
            // 32 groups of five characters fill a line without gaps; getline has already removed
            // the line end.
            EXPECT_EQ (line.size (), 32u * 5) << "row " << rowCount;
            EXPECT_EQ (defGroups (line).size (), 32u) << "row " << rowCount;
            rowCount++;
        }
        // Counting over the whole text confirms that the records cut by defRecords are the same as
        // the lines of the file, so a row number is also a line number.
        EXPECT_EQ (defGroups (text).size (), (size_t) rowCount * 32);
        Records script = defRecords (text);
        // Rows the file does not reach count as free too; only rows present from 249 on have to be
        // all zeros.
        for (int row = 249; row < (int) script.size (); row++)
        {
            EXPECT_FALSE (holdsSomething (script, row)) << "row " << row << " is the game's";
        }
        for (size_t row = 1; row < script.size (); row++)
        {
            int next = script[row][31];
            // A command below 1 ends a chain before its link is used, so links are checked only on
            // rows with a command.
            if (script[row][0] >= 1 && next > 0 && next != 888)
            {
                EXPECT_TRUE (holdsSomething (script, next)) << "row " << row << " links to empty row " << next;
            }
        }
    }
}

TEST_F (SampleLevels, everyRecordAScriptSpawnOrExplosionNamesHoldsSomething)
{
    Records tdef = defRecords (object ("tdef.def"));
    Records tact = defRecords (object ("tact.def"));
    Records shot = defRecords (object ("shot.def"));
    Records move = defRecords (object ("move.def"));
    Records exp = defRecords (object ("exp.def"));
    Records acts = actRecords (object ("main.act"));
    // Guards against an act table that parses short; spawn and tact records name acts by their
    // position in it.
    ASSERT_GE (acts.size (), 628u);
    for (const Level &level : LEVELS)
    {
        Records script = defRecords (object (levelName (level, "scr.dat")));
        for (size_t row = 1; row < script.size (); row++)
        {
            const std::vector<int> &w = script[row];
            SCOPED_TRACE (std::string (1, level.letter) + " row " + std::to_string (row));
            // Command 1 spawns the type in word 1, which indexes tdef and tact alike. The optional
            // words below count only above 0, as 0 means that none is named.
            if (w[0] == 1)
            {
                int type = w[1];
                EXPECT_TRUE (holdsSomething (tdef, type)) << "type " << type;
                EXPECT_TRUE (holdsSomething (tact, type)) << "type " << type;
                // Repeats the check as a condition, because EXPECT goes on after a failure and
                // tact[type] must exist before it is read.
                if (holdsSomething (tact, type))
                {
                    EXPECT_TRUE (holdsSomething (acts, tact[type][0])) << "spawn act";
                    if (tact[type][4])
                    {
                        EXPECT_TRUE (holdsSomething (exp, tact[type][4])) << "death explosion";
                    }
                }
                if (w[28] > 0)
                {
                    EXPECT_TRUE (holdsSomething (acts, w[28])) << "act " << w[28];
                }
                if (w[20] > 0)
                {
                    EXPECT_TRUE (holdsSomething (shot, w[20])) << "shot " << w[20];
                }
                if (w[16] > 0)
                {
                    EXPECT_TRUE (holdsSomething (move, w[16])) << "move " << w[16];
                }
                if (w[11] > 0)
                {
                    EXPECT_TRUE (holdsSomething (script, w[11])) << "death row " << w[11];
                }
            }
            if (w[0] == 35)
            {
                // The chain, each record once, up to its end.
                std::set<int> seen;
                // Word 21 of an explosion names the next one and 0 ends the chain. A record met a
                // second time fails the insert, so a circular chain ends as well.
                for (int record = w[1]; record != 0 && seen.insert (record).second; record = exp[record][21])
                {
                    // Has to be an assertion: the loop step reads exp[record], which would be out
                    // of range for a missing record.
                    ASSERT_TRUE (holdsSomething (exp, record)) << "explosion " << record;
                    EXPECT_TRUE (holdsSomething (tdef, exp[record][15])) << "explosion thing type";
                }
                EXPECT_GE (seen.size (), 2u) << "a chain";
            }
        }
    }
}

TEST_F (SampleLevels, listsNameObjectsOfTheArchiveAndLevelIdsTheActsShow)
{
    std::set<int> globalIds, levelIds;
    for (const ListLine &line : listLines (object ("sprite.dat"), 8))
        globalIds.insert (number3 (line.head, 0));
    for (const Level &level : LEVELS)
    {
        SCOPED_TRACE (level.letter);
        std::set<int> ids;
        for (const ListLine &line : listLines (object (levelName (level, "spr.dat")), 8))
        {
            int id = number3 (line.head, 0);
            // Level sprites take IDs from 200 up and may not reuse a global ID. Two levels may
            // share an ID, since the set is new for each level.
            EXPECT_GE (id, 200);
            EXPECT_EQ (globalIds.count (id), 0u) << "ID " << id;
            EXPECT_TRUE (ids.insert (id).second) << "ID " << id << " twice";
            EXPECT_TRUE (has (line.name)) << line.name;
            EXPECT_LE (line.name.size (), 31u);
        }
        // Collected over all levels, because the acts are one common table: an act is satisfied if
        // any level's list has its ID.
        levelIds.insert (ids.begin (), ids.end ());

        std::vector<ListLine> tiles = listLines (object (levelName (level, "tile.dat")), 10);
        EXPECT_LE (tiles.size (), 92u);
        for (size_t row = 0; row < tiles.size (); row++)
        {
            const ListLine &line = tiles[row];
            // The first character is the next frame's row plus 33: '!' means no animation and '&'
            // leads to row 5. The delay is read at position 2 and the mode at position 6.
            int next = line.head[0] - 33;
            EXPECT_TRUE (next == 0 || (next >= 1 && next < (int) tiles.size ())) << "row " << row;
            int mode = number3 (line.head, 6);
            EXPECT_TRUE (mode >= 0 && mode <= 2) << "row " << row;
            if (next)
            {
                EXPECT_GT (number3 (line.head, 2), 0) << "an animated row has a delay";
            }
            EXPECT_TRUE (has (line.name)) << line.name;
        }
    }
    // Command 43's tile set rewrites rows from 0; a kept row keeps its fields.
    std::vector<ListLine> tiles = listLines (object ("levelAtile.dat"), 10);
    std::vector<ListLine> set = listLines (object ("levelAtile1.dat"), 10);
    // The loop reads tiles[row] for the same row, so the replacement set may not be longer than
    // the list.
    ASSERT_LE (set.size (), tiles.size ());
    for (size_t row = 0; row < set.size (); row++)
        if (set[row].name == "*skip*")
        {
            EXPECT_EQ (set[row].head, tiles[row].head) << "row " << row;
        }
        else
        {
            EXPECT_TRUE (has (set[row].name)) << set[row].name;
        }

    for (const std::vector<int> &act : actRecords (object ("main.act")))
        if (act[0] >= 200)
        {
            EXPECT_TRUE (levelIds.count (act[0])) << "an act shows ID " << act[0];
        }
}

// Level A runs the whole engine: the script reaches every command the stage
// needs, starts the scroll from row 0 without sounds (they load after it) and
// gives a layer an effect only after 20 seconds.
TEST_F (SampleLevels, levelAScriptUsesEveryStageCommandInItsPlace)
{
    Records script = defRecords (object ("levelAscr.dat"));
    MapLayer ground = parseMap (object ("levelAmap0.dat"));
    // Follows everything the trigger of map row 0 runs, links included, since a sound command
    // further down the chain would come just as early.
    std::vector<int> opening = chainOf (script, ground.triggers[0]);
    ASSERT_FALSE (opening.empty ());
    bool scroll = false;
    for (int row : opening)
    {
        int command = script[row][0];
        EXPECT_TRUE (command != 3 && command != 19 && command != 27 && command != 31 && command != 48)
            << "row " << row << " plays sound or music before they load";
        // Command 2 counts only with word 2 at 0 and a positive word 1, as a later or zero scroll
        // would not start the stage moving.
        scroll |= command == 2 && script[row][2] == 0 && script[row][1] > 0;
    }
    EXPECT_TRUE (scroll) << "the opening sets the scroll at once";

    std::set<int> commands;
    bool repeatedWave = false, positionCode = false, copies = false;
    for (const std::vector<int> &w : script)
    {
        commands.insert (w[0]);
        if (w[0] != 1)
            continue;
        // A positive word 10 stands for a repeated wave when word 27 is set and for copies when it
        // is 0, so two different spawn rows are needed to meet both conditions.
        repeatedWave |= w[27] != 0 && w[10] > 0;
        positionCode |= w[2] >= 700;
        copies |= w[27] == 0 && w[10] > 0;
    }
    EXPECT_TRUE (repeatedWave && positionCode && copies);
    for (int command : {1, 2, 4, 5, 6, 7, 8, 16, 17, 20, 21, 27, 35, 43, 44, 51})
    {
        EXPECT_TRUE (commands.count (command)) << "command " << command;
    }

    // The effect row is run only by a row queued 1,200 steps or more ahead.
    for (size_t row = 1; row < script.size (); row++)
    {
        // Command 21 is the effect row. It must be reached through some command 17 with a long
        // enough delay, and from no trigger of the ground map.
        if (script[row][0] != 21)
            continue;
        bool late = false;
        for (const std::vector<int> &w : script)
            if (w[0] == 17)
            {
                // Negative delays count in hundreds: -12 is 1,200 steps, which three digits could
                // not hold as a plain number.
                int delay = w[1] < 0 ? -100 * w[1] : w[1];
                std::vector<int> chain = chainOf (script, w[2]);
                // The effect need not be the queued row itself; anywhere in that row's chain will
                // do.
                late |= delay >= 1200 && std::find (chain.begin (), chain.end (), (int) row) != chain.end ();
            }
        EXPECT_TRUE (late) << "effect row " << row;
        for (int trigger : ground.triggers)
        {
            // Triggers of 0 and those naming unused rows give an empty chain and pass.
            std::vector<int> chain = chainOf (script, trigger);
            EXPECT_EQ (std::find (chain.begin (), chain.end (), (int) row), chain.end ()) << "a trigger runs it";
        }
    }

    // Command 16 ends the boss group that the bar follows; a death explosion
    // of the boss chains into a delayed record attached to it.
    Records tact = defRecords (object ("tact.def"));
    Records exp = defRecords (object ("exp.def"));
    bool bossEnded = false, delayedAttached = false;
    // It is enough that one command 4 row and one command 16 row carry the same number in word 1;
    // their order in the script is not checked.
    for (const std::vector<int> &bar : script)
        if (bar[0] == 4)
            for (const std::vector<int> &kill : script)
                bossEnded |= kill[0] == 16 && kill[1] == bar[1];
    // Starts from the spawns with a positive word 29 and walks each type's explosion chain from
    // tact word 4, with the set ending circular chains.
    for (const std::vector<int> &w : script)
        if (w[0] == 1 && w[29] > 0)
        {
            std::set<int> seen;
            for (int record = tact[w[1]][4]; record > 0 && record < (int) exp.size () && seen.insert (record).second;
                 record = exp[record][21])
                delayedAttached |= exp[record][17] > 0 && exp[record][20] == 1;
        }
    EXPECT_TRUE (bossEnded);
    EXPECT_TRUE (delayedAttached);
}

// Script command 19 names a sound by its position in the list, so adding or moving lines in
// sound.dat changes what the script plays.
TEST_F (SampleLevels, levelASoundsAreGroupOneAndItsSoundCommandsNameLoadedSlots)
{
    std::vector<ListLine> sounds = listLines (object ("sound.dat"), 6);
    int groupOne = 0;
    for (const ListLine &line : sounds)
    {
        groupOne += line.head[0] == '1';
        EXPECT_TRUE (has (line.name)) << line.name;
    }
    EXPECT_GE (groupOne, 1);
    for (const std::vector<int> &w : defRecords (object ("levelAscr.dat")))
        if (w[0] == 19)
        {
            // Checked before sounds is indexed with the same number.
            ASSERT_LT (w[1], (int) sounds.size ());
            char group = sounds[w[1]].head[0];
            EXPECT_TRUE (group == '0' || group == '1') << "slot " << w[1];
        }
}

// The game's own loaders over the level lists, in a child: a fatal error in
// the data shows as a failed test. Each level's sprites follow the global
// ones; command 43's tile set keeps the images of its "*skip*" rows.
TEST_F (SampleArchive, theGameLoadsTheLevelSpriteListsAndTileLists)
{
    // What the child prints is the result to compare, so the loaders' global tables are filled in
    // the child and counted there.
    ChildResult result = runInChild ([&] {
        loadGamePalette ();
        buildStartupColourMaps ();
        releaseSpriteSlots (0);
        loadSpriteList ("sprite.dat", 0);
        for (const char *level : {"levelA", "levelB", "levelE", "levelK"})
        {
            // Frees only the slots after the global sprites, which stay loaded while one level's
            // list takes the place of another's.
            releaseSpriteSlots (gGlobalSpriteCount);
            loadSpriteList ((std::string (level) + "spr.dat").c_str (), gGlobalSpriteCount);
            int sprites = 0;
            // Stops at the first unused slot, marked by ID -1. A sprite is counted only if its
            // copy, 512 places further on, exists too.
            for (int slot = gGlobalSpriteCount; slot < 512 && gSpriteIds[slot] != -1; slot++)
                sprites += gThingSprites[slot] != nullptr && gThingSprites[slot + 512] != nullptr;
            clearTileRows ();
            loadTileList ((std::string (level) + "tile.dat").c_str ());
            int tiles = 0;
            // Counts rows from 0 up to the first without an image, so a gap in a list would show
            // as a lower number.
            while (tiles < MAX_TILE_ROWS && gTileImages[tiles])
                tiles++;
            // The last number is the next frame of row 5: 6 where that row is animated, 0 where it
            // is not.
            printf ("%s %d %d %d\n", level, sprites, tiles, gTileDefs[5].next);
        }
        clearTileRows ();
        loadTileList ("levelAtile.dat");
        // Remembered before the tile set loads: the same pointer afterwards shows that a kept row
        // still has its own image, not an equal one loaded again.
        RLE_SPRITE *kept = gTileImages[0];
        loadTileSet ("levelAtile1.dat");
        printf ("set %d %d %d\n", gTileImages[0] == kept, gTileImages[5] != nullptr, gTileDefs[5].delay);
    });
    // Checked before the output, so a loader that gives up is reported with its own message
    // instead of as a difference in the text.
    ASSERT_EQ (result.exitStatus, 0) << result.errors;
    // Level A: the warden, its lit frame and its three parts' pictures have
    // flash copies (type 21), the negative hit frames not; the drone (levels B and on) and its hit frame:
    // one copy. Level B adds the strangler bloom's six pictures with copies, level E the relay
    // serpent's eight (types 21 and 1), level K the relay core's plain and lit frames and its turret.
    // Level B's jungle list has 13 rows, its water two frames.
    EXPECT_EQ (result.output, "levelA 5 27 6\nlevelB 7 13 0\nlevelE 9 27 6\nlevelK 4 27 6\nset 1 1 10\n");
}

}
