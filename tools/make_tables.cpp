// make_tables CONTENT_DIR STAGING_DIR
//
// Writes the game's text tables from their readable sources and copies the
// rest of the content into the staging folder for the packer:
//   CONTENT_DIR/tables/NAME.txt  ->  STAGING_DIR/data/NAME   (in the game's encoding)
//   any other file               ->  STAGING_DIR/<same relative path>
// Files named README.md, hidden files and the level sources under
// CONTENT_DIR/levels (make_levels reads those) are not staged. A malformed source
// stops the tool with a message naming the file and line, exit status 1.
//
// Source formats ('#' starts a comment; see content/README.md):
//   NAME.def   "record N" starts record N; WORD=VALUE sets word 0..31 of it.
//              Words not given are 0, records not given are zero records, and
//              the table runs from record 0 to the highest record given.
//   NAME.act   "N:" and the act's 16 numbers: frame length next, box x1 y1 x2
//              y2, command and five parameters, x and y offset, move; '|'
//              may part the groups. Acts not given are zero acts.
//   tracks.dat "file | title | composer", one track a line (comments only on
//              lines of their own, so titles may hold '#').
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "table_numbers.h"

namespace fs = std::filesystem;

namespace {

// putActRecord and convertDefTable write fixed-width text, so a .def record comes out as 32 groups
// of five characters ('[', sign, three digits) plus a newline, 161 bytes.
constexpr int WORDS_PER_RECORD = 32;
constexpr int ACT_NUMBERS = 16;
// putNumber has three characters for a value; 1000 would turn its first character into ':' ('0' +
// 10).
constexpr int MAX_VALUE = 999;

// Records the game's tables hold; a source must not give more.
const std::map<std::string, int> TABLE_CAPACITIES = {
    {"tdef.def", 512}, {"tact.def", 512}, {"shot.def", 1600}, {"move.def", 256},
    {"circle.def", 128}, {"exp.def", 256}, {"link.def", 256}, {"shrap.def", 128},
    {"play.def", 32}, {"main.act", 1024}, {"play.act", 16}, {"tracks.dat", 48},
};
// Applies to a table name that TABLE_CAPACITIES does not list, so a new .def or .act source is
// accepted without an entry there.
constexpr int DEFAULT_CAPACITY = 4096;

// fail reads these two instead of taking a position as arguments, so whoever starts on a source
// must set the path first and keep gLine in step while parsing.
std::string gSourcePath;
// Counts from 1. 0 means that the failure concerns the source as a whole, and the message then
// leaves the line out.
int gLine;

[[noreturn]] void fail (const std::string &message)
{
    if (gLine > 0)
        fprintf (stderr, "make_tables: %s:%d: %s\n", gSourcePath.c_str (), gLine, message.c_str ());
    else
        fprintf (stderr, "make_tables: %s: %s\n", gSourcePath.c_str (), message.c_str ());
    exit (1);
}

int capacityOf (const std::string &tableName)
{
    auto found = TABLE_CAPACITIES.find (tableName);
    return found == TABLE_CAPACITIES.end () ? DEFAULT_CAPACITY : found->second;
}

// A whole token as a decimal number, or a failure naming what it is.
long parseNumber (const std::string &token, const char *what)
{
    // An empty token, as from "5=" or "=5", is fine here: token[0] of an empty std::string is the
    // null character, so start stays 0 and the size test below refuses it.
    size_t start = (token[0] == '-' || token[0] == '+') ? 1 : 0;
    // Refuses an empty token, a lone sign and very long digit runs. What passes can still be far
    // out of range; the callers check that.
    if (token.size () == start || token.size () > 12)
        fail (std::string ("bad ") + what + " '" + token + "'");
    for (size_t i = start; i < token.size (); i++)
        if (token[i] < '0' || token[i] > '9')
            fail (std::string ("bad ") + what + " '" + token + "'");
    // Base 10 is explicit, so leading zeros do not mean octal: "010" is ten.
    return strtol (token.c_str (), nullptr, 10);
}

int parseValue (const std::string &token)
{
    long value = parseNumber (token, "value");
    if (value < -MAX_VALUE || value > MAX_VALUE)
        fail ("value " + token + " is outside -999..999");
    return (int) value;
}

int parseRecordNumber (const std::string &token, int capacity, const char *what)
{
    // The range is tested while the number is still a long, so narrowing to int cannot wrap a
    // large number into a valid one. The index this returns is therefore usable without another
    // check.
    long number = parseNumber (token, what);
    if (number < 0 || number >= capacity)
        fail (std::string (what) + " " + token + " is outside 0.." + std::to_string (capacity - 1));
    return (int) number;
}

std::vector<std::string> splitTokens (const std::string &line)
{
    std::vector<std::string> tokens;
    std::istringstream in (line);
    std::string token;
    // Extraction skips any white space, including the '\r' that a source with CRLF line ends
    // leaves on each line. A blank line gives no tokens.
    while (in >> token)
        tokens.push_back (token);
    return tokens;
}

std::string withoutComment (const std::string &line)
{
    // Cuts at the first '#' wherever it stands, even inside a token: "3=5#note" leaves "3=5".
    size_t hash = line.find ('#');
    return hash == std::string::npos ? line : line.substr (0, hash);
}

std::string trimmed (const std::string &text)
{
    // '\r' belongs in the set because readLines opens the file in binary and getline removes just
    // the '\n'.
    size_t first = text.find_first_not_of (" \t\r");
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of (" \t\r");
    return text.substr (first, last - first + 1);
}

std::vector<std::string> readLines (const fs::path &path)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        fail ("cannot read the file");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline (in, line))
        lines.push_back (line);
    return lines;
}

// Works in two passes: the whole source is parsed into a map first, then the records are written
// in number order. Records may therefore stand in any order in the source.
std::string convertDefTable (const std::vector<std::string> &lines, int capacity)
{
    std::map<int, std::vector<int>> records;
    // Points into the map and stays valid while more records are added, since std::map does not
    // move its elements. It outlives the line loop, so a record's words may spread over several
    // lines.
    std::vector<int> *current = nullptr;
    // Marks the words set in the current record. The values alone could not show a repeat, because
    // an unset word and one set to 0 look alike.
    std::vector<bool> given;
    for (size_t n = 0; n < lines.size (); n++)
    {
        gLine = (int) n + 1;
        std::vector<std::string> tokens = splitTokens (withoutComment (lines[n]));
        for (size_t t = 0; t < tokens.size (); t++)
        {
            const std::string &token = tokens[t];
            if (token == "record")
            {
                // The number must follow on the same line, because tokens are taken line by line.
                if (t + 1 >= tokens.size ())
                    fail ("'record' needs its number");
                int number = parseRecordNumber (tokens[++t], capacity, "record");
                // Must come before the operator[] below, which creates the entry and would make
                // each record look like a duplicate.
                if (records.count (number))
                    fail ("record " + std::to_string (number) + " is given twice");
                current = &records[number];
                current->assign (WORDS_PER_RECORD, 0);
                given.assign (WORDS_PER_RECORD, false);
                continue;
            }
            // Splits at the first '=', so "3=4=5" has the value "4=5", which parseNumber refuses.
            size_t equals = token.find ('=');
            if (equals == std::string::npos)
                fail ("expected 'record N' or WORD=VALUE, found '" + token + "'");
            if (!current)
                fail ("WORD=VALUE before the first 'record N'");
            int word = parseRecordNumber (token.substr (0, equals), WORDS_PER_RECORD, "word");
            // Compares parsed numbers, not text, so "3=" and "03=" in one record clash.
            if (given[word])
                fail ("word " + std::to_string (word) + " is given twice in one record");
            given[word] = true;
            (*current)[word] = parseValue (token.substr (equals + 1));
        }
    }
    // Parsing is over; a failure from here on is about the file, not its last line.
    gLine = 0;
    if (records.empty ())
        fail ("no records");

    std::string out;
    int last = records.rbegin ()->first;
    std::vector<int> zeros (WORDS_PER_RECORD, 0);
    // A record's number is not written, only implied by its position, so gaps must be filled.
    // Sources for records 0 and 2 give three lines, the middle one all zeros.
    for (int record = 0; record <= last; record++)
    {
        auto found = records.find (record);
        const std::vector<int> &words = found == records.end () ? zeros : found->second;
        for (int value : words)
        {
            // 5 becomes "[+005" and -12 becomes "[-012".
            out += '[';
            putSignedNumber (out, value);
        }
        out += '\n';
    }
    return out;
}

// The 76 characters of an act after its '[': numbers and separators.
void putActRecord (std::string &out, const std::vector<int> &v)
{
    // The width is fixed: 3 numbers of 4 characters, 4 of 4, 6 of 5 and 2 of 5 with their spaces,
    // four extra spaces between groups, and the last number with its space: 12 + 16 + 30 + 10 + 4
    // + 4 = 76, then the newline.
    out += '[';
    for (int i = 0; i < 3; i++)
    {
        // These fields have no sign column, yet parseValue lets negatives through. They keep the
        // three-character width: -12 is written "0/.".
        putNumber (out, v[i]);
        out += ' ';
    }
    out += ' ';
    for (int i = 3; i < 7; i++)
    {
        putNumber (out, v[i]);
        out += ' ';
    }
    out += ' ';
    for (int i = 7; i < 13; i++)
    {
        // From here to index 14 each number carries a sign character, so it takes one column more
        // than those before.
        putSignedNumber (out, v[i]);
        out += ' ';
    }
    out += ' ';
    for (int i = 13; i < 15; i++)
    {
        putSignedNumber (out, v[i]);
        out += ' ';
    }
    out += ' ';
    putNumber (out, v[15]);
    out += ' ';
    out += '\n';
}

std::string convertActTable (const std::vector<std::string> &lines, int capacity)
{
    std::map<int, std::vector<int>> acts;
    for (size_t n = 0; n < lines.size (); n++)
    {
        gLine = (int) n + 1;
        std::vector<std::string> tokens = splitTokens (withoutComment (lines[n]));
        if (tokens.empty ())
            continue;
        const std::string &head = tokens[0];
        // The colon must touch the number and be followed by white space: "5 :" and "5:3" are both
        // refused, as is a lone ":".
        if (head.size () < 2 || head.back () != ':')
            fail ("an act line starts with its number and a colon, found '" + head + "'");
        int number = parseRecordNumber (head.substr (0, head.size () - 1), capacity, "act");
        if (acts.count (number))
            fail ("act " + std::to_string (number) + " is given twice");
        std::vector<int> values;
        // A '|' is dropped only as a token of its own, and its position is not checked; "4|"
        // reaches parseValue and fails.
        for (size_t t = 1; t < tokens.size (); t++)
            if (tokens[t] != "|")
                values.push_back (parseValue (tokens[t]));
        // An act must fit on one line, since values starts empty for each line.
        if (values.size () != ACT_NUMBERS)
            fail ("act " + std::to_string (number) + " has " + std::to_string (values.size ())
                  + " numbers, an act has 16");
        acts[number] = values;
    }
    gLine = 0;
    if (acts.empty ())
        fail ("no acts");

    std::string out;
    std::vector<int> zeros (ACT_NUMBERS, 0);
    int last = acts.rbegin ()->first;
    for (int act = 0; act <= last; act++)
    {
        auto found = acts.find (act);
        putActRecord (out, found == acts.end () ? zeros : found->second);
    }
    return out;
}

// Tracks keep their source order and have no numbers. Unlike the other two converters, this one
// accepts a source without entries and returns an empty table.
std::string convertTrackTable (const std::vector<std::string> &lines, int capacity)
{
    std::string out;
    int count = 0;
    for (size_t n = 0; n < lines.size (); n++)
    {
        gLine = (int) n + 1;
        std::string line = trimmed (lines[n]);
        if (line.empty () || line[0] == '#')
            continue;
        size_t bar1 = line.find ('|');
        // When there is no first bar, bar2 takes npos too; searching from npos + 1 would wrap to 0
        // and start over. The test below then covers both cases.
        size_t bar2 = bar1 == std::string::npos ? bar1 : line.find ('|', bar1 + 1);
        if (bar2 == std::string::npos || line.find ('|', bar2 + 1) != std::string::npos)
            fail ("a track line is 'file | title | composer'");
        std::string file = trimmed (line.substr (0, bar1));
        std::string title = trimmed (line.substr (bar1 + 1, bar2 - bar1 - 1));
        std::string composer = trimmed (line.substr (bar2 + 1));
        if (file.empty ())
            fail ("a track needs its file name");
        // In the output ']' closes the file name and the composer, so neither may hold one. The
        // title ends at '|', which the exact count of two bars already keeps out of it. Lengths
        // are in bytes.
        if (file.size () > 31 || file.find (']') != std::string::npos)
            fail ("file name '" + file + "' is longer than 31 characters or holds ']'");
        if (title.size () > 63)
            fail ("title '" + title + "' is longer than 63 characters");
        if (composer.size () > 63 || composer.find (']') != std::string::npos)
            fail ("composer '" + composer + "' is longer than 63 characters or holds ']'");
        if (++count > capacity)
            fail ("more than " + std::to_string (capacity) + " tracks");
        // "a.xm | Song | Me" becomes "[a.xm]Song|Me]".
        out += "[" + file + "]" + title + "|" + composer + "]\n";
    }
    gLine = 0;
    return out;
}

void writeFile (const fs::path &path, const std::string &bytes)
{
    // Not read afterwards: if the folder could not be made, the stream fails to open and the check
    // below reports it.
    std::error_code error;
    fs::create_directories (path.parent_path (), error);
    std::ofstream out (path, std::ios::binary);
    out.write (bytes.data (), (std::streamsize) bytes.size ());
    if (!out)
    {
        fprintf (stderr, "make_tables: cannot write %s\n", path.string ().c_str ());
        exit (1);
    }
}

void convertTable (const fs::path &source, const fs::path &stagingDir)
{
    // Set before readLines, so that a file that cannot be opened is named as well.
    gSourcePath = source.string ();
    gLine = 0;
    std::string tableName = source.stem ().string ();   // "tdef.def.txt" -> "tdef.def"
    std::vector<std::string> lines = readLines (source);
    int capacity = capacityOf (tableName);
    std::string bytes;
    // The kind comes from the name without ".txt": "main.act.txt" gives "main.act" and then
    // ".act".
    std::string kind = fs::path (tableName).extension ().string ();
    if (tableName == "tracks.dat")
        bytes = convertTrackTable (lines, capacity);
    else if (kind == ".def")
        bytes = convertDefTable (lines, capacity);
    else if (kind == ".act")
        bytes = convertActTable (lines, capacity);
    else
        fail ("no table kind for '" + tableName + "' (a .def, an .act or tracks.dat)");
    // Reached only when the conversion succeeded, as fail does not return. Tables written earlier
    // in the run stay in place.
    writeFile (stagingDir / "data" / tableName, bytes);
}

void copyFile (const fs::path &source, const fs::path &target)
{
    std::error_code error;
    fs::create_directories (target.parent_path (), error);
    // Without overwrite_existing, a second run into the same staging folder would fail on the
    // first copied file.
    if (!fs::copy_file (source, target, fs::copy_options::overwrite_existing, error))
    {
        fprintf (stderr, "make_tables: cannot copy %s to %s\n", source.string ().c_str (), target.string ().c_str ());
        exit (1);
    }
}

}

int main (int argc, char **argv)
{
    if (argc != 3)
    {
        fprintf (stderr, "usage: make_tables CONTENT_DIR STAGING_DIR\n");
        return 1;
    }
    fs::path contentDir = argv[1];
    fs::path stagingDir = argv[2];
    std::error_code error;
    if (!fs::is_directory (contentDir, error))
    {
        fprintf (stderr, "make_tables: %s is not a folder\n", argv[1]);
        return 1;
    }

    // The list is complete before anything is written, and sorted because directory iteration has
    // no specified order. With several bad sources, the same one is thus reported each time.
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator (contentDir))
        if (entry.is_regular_file ())
            files.push_back (entry.path ());
    std::sort (files.begin (), files.end ());

    for (const fs::path &file : files)
    {
        fs::path relative = fs::relative (file, contentDir);
        // Skipping by name comes before the tables branch, so a README.md in tables/ is passed
        // over instead of being refused for its extension.
        std::string name = file.filename ().string ();
        // levels/ holds the sources of make_levels, which writes the level objects.
        if (name == "README.md" || name[0] == '.' || *relative.begin () == "levels")
            continue;
        if (*relative.begin () == "tables")
        {
            if (file.extension () != ".txt")
            {
                // convertTable has not run for this file, so without these two lines the message
                // would name the previous table or none.
                gSourcePath = file.string ();
                gLine = 0;
                fail ("table sources end in .txt");
            }
            convertTable (file, stagingDir);
        }
        else
            copyFile (file, stagingDir / relative);
    }
    return 0;
}
