// The packed sample archive and the staging folder it was packed from, for
// the tests of what the generators and the list files put there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/sprite_list.h"
#include "services/text_tables.h"
#include "tests/support/scratch_dir.h"

// The staged file that was packed under a bare name ("" when there is none).
std::string stagedFile (const std::string &name);

struct SoundLine
{
    int group;
    int priority;
    std::string name;
};

struct WordTable
{
    std::vector<int32_t> words;
    int32_t at (int record, int word) const { return words[record * DEF_WORDS + word]; }
};

// Opens the sample archive from a scratch current folder.
class SampleArchive : public ::testing::Test
{
protected:
    void SetUp () override;
    void TearDown () override;

    // The sound list through the list readers the loaders share.
    std::vector<SoundLine> soundList ();
    std::vector<SpriteListEntry> spriteList ();
    WordTable defTable (const char *name, int capacity);

    ScratchDir mDir;
    std::unique_ptr<ScopedCurrentDir> mCurrent;
};
