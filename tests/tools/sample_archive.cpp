/*
 * Gives tests two views of the sample data: the packed archive, opened from a scratch folder for
 * each test, and the loose files in the staging folder. The list and table readers are called from
 * test bodies, so they run while the archive is open. Each call reads its object anew and returns
 * a result the caller owns.
 */
#include "tests/tools/sample_archive.h"

#include <cstdio>
#include <filesystem>

#include "common/data_file.h"
#include "services/archive.h"
#include "services/text_tables.h"

namespace fs = std::filesystem;

namespace {

const std::string STAGING = std::string (QIV_BUILD_DIR) + "/sample_data";

}

std::string stagedFile (const std::string &name)
{
    for (const auto &entry : fs::recursive_directory_iterator (STAGING))
        if (entry.is_regular_file () && entry.path ().filename () == name)
            return entry.path ().string ();
    return "";
}

void SampleArchive::SetUp ()
{
    mCurrent = std::make_unique<ScopedCurrentDir> (mDir.path ());
    openMainDataFile (QIV_SAMPLE_ARCHIVE);
}

void SampleArchive::TearDown ()
{
    closeMainDataFile ();
    mCurrent.reset ();
}

std::vector<SoundLine> SampleArchive::soundList ()
{
    std::vector<SoundLine> lines;
    FILE *stream = openTextObject ("sound.dat");
    while (skipToListLine (stream))
    {
        SoundLine line;
        // The digit '0' has code 48, so '1' gives group 1; the next fgetc drops the character
        // before the priority.
        line.group = fgetc (stream) - 48;
        fgetc (stream);
        line.priority = readNumber (stream);
        char name[MAX_OBJECT_NAME + 1];
        readListName (stream, name, sizeof name);
        line.name = name;
        lines.push_back (line);
    }
    fclose (stream);
    return lines;
}

std::vector<SpriteListEntry> SampleArchive::spriteList ()
{
    std::vector<SpriteListEntry> entries;
    FILE *stream = openTextObject ("sprite.dat");
    SpriteListEntry entry;
    while (readSpriteListEntry (stream, &entry))
        entries.push_back (entry);
    fclose (stream);
    return entries;
}

WordTable SampleArchive::defTable (const char *name, int capacity)
{
    WordTable table;
    // Sized and zeroed for capacity records up front, so at() is in range for any record below
    // capacity.
    table.words.assign ((size_t) capacity * DEF_WORDS, 0);
    loadDefWords (name, table.words.data (), capacity);
    return table;
}
