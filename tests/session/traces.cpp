#include "tests/session/traces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

std::string committedTracePath (const std::string &name)
{
    return std::string (QIV_SOURCE_DIR) + "/tests/fixtures/traces/" + name;
}

void writeTrace (const std::string &path, const std::vector<uint64_t> &hashes)
{
    FILE *out = fopen (path.c_str (), "w");
    ASSERT_NE (out, nullptr) << path;
    for (uint64_t hash : hashes)
        fprintf (out, "%016llx\n", (unsigned long long) hash);
    fclose (out);
}

std::vector<uint64_t> readTrace (const std::string &path)
{
    std::vector<uint64_t> hashes;
    std::ifstream in (path);
    std::string line;
    while (std::getline (in, line))
        hashes.push_back (std::stoull (line, nullptr, 16));
    return hashes;
}

void keepTrace (const std::string &name, const std::vector<uint64_t> &hashes)
{
    writeTrace (std::string (QIV_BUILD_DIR) + "/" + name, hashes);
    if (getenv ("QIV_RENEW_TRACES"))
        writeTrace (committedTracePath (name), hashes);
}

void expectTraced (const std::string &name, const std::vector<uint64_t> &hashes, bool whole)
{
    const std::vector<uint64_t> committed = readTrace (committedTracePath (name));
    ASSERT_FALSE (committed.empty ()) << "no committed trace " << name;
    if (whole)
        EXPECT_EQ (hashes.size (), committed.size ()) << name;
    else
        EXPECT_LE (hashes.size (), committed.size ()) << name;
    for (size_t n = 0; n < committed.size () && n < hashes.size (); n++)
        if (committed[n] != hashes[n])
        {
            ADD_FAILURE () << "the hashes differ from " << name << " first at step " << n;
            return;
        }
}
