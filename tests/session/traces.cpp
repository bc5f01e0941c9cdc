/*
 * Stores the logic hashes of a run as text, one line a step, and compares a run with the stored
 * trace. Formatting and parsing a line are left to the logic hash functions, so writeTrace and
 * readTrace must stay a matching pair. expectTraced reads the committed file and reports what
 * traceDifference finds.
 */
#include "tests/session/traces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

std::string committedTracePath (const std::string &name)
{
    return std::string (QIV_SOURCE_DIR) + "/tests/fixtures/traces/" + name;
}

void writeTrace (const std::string &path, const LogicTrace &hashes)
{
    FILE *out = fopen (path.c_str (), "w");
    ASSERT_NE (out, nullptr) << path;
    char line[LOGIC_TRACE_LINE];
    for (const LogicHash &hash : hashes)
    {
        formatLogicHash (hash, line);
        fprintf (out, "%s\n", line);
    }
    fclose (out);
}

LogicTrace readTrace (const std::string &path)
{
    LogicTrace hashes;
    std::ifstream in (path);
    std::string line;
    // A file that cannot be opened gives an empty trace without a failure here; expectTraced turns
    // that into one.
    while (std::getline (in, line))
    {
        LogicHash hash;
        if (!parseLogicHash (line.c_str (), &hash))
        {
            ADD_FAILURE () << path << " line " << hashes.size () + 1 << " is no trace line: " << line;
            break;
        }
        hashes.push_back (hash);
    }
    return hashes;
}

void keepTrace (const std::string &name, const LogicTrace &hashes)
{
    writeTrace (std::string (QIV_BUILD_DIR) + "/" + name, hashes);
    // Being set is enough, whatever the value.
    if (getenv ("QIV_RENEW_TRACES"))
        writeTrace (committedTracePath (name), hashes);
}

std::string traceDifference (const LogicTrace &expected, const LogicTrace &actual, bool whole)
{
    const size_t common = std::min (expected.size (), actual.size ());
    for (size_t step = 0; step < common; step++)
    {
        const int part = firstDifferentPart (expected[step], actual[step]);
        if (part >= 0)
            return "step " + std::to_string (step) + ", part " + LOGIC_PART_NAMES[part];
    }
    // Reached when the shared steps agree. With 5 steps traced and 3 run, the answer is step 3,
    // where the run ended.
    if (whole && expected.size () != actual.size ())
        return "step " + std::to_string (common) + ", where the " + (actual.size () < expected.size () ? "run" : "trace")
               + " ended (" + std::to_string (expected.size ()) + " steps traced, " + std::to_string (actual.size ())
               + " run)";
    return "";
}

void expectTraced (const std::string &name, const LogicTrace &hashes, bool whole)
{
    const LogicTrace committed = readTrace (committedTracePath (name));
    ASSERT_FALSE (committed.empty ()) << "no committed trace " << name;
    // traceDifference ignores the lengths in this case, so a run longer than its trace has to be
    // caught here.
    if (!whole)
        EXPECT_LE (hashes.size (), committed.size ()) << name << " ran past its trace";
    const std::string difference = traceDifference (committed, hashes, whole);
    EXPECT_EQ (difference, "") << "the run departs from " << name << " first at " << difference;
}
