// Archives for the loader tests: a main archive the real packer makes from
// files a test writes, and the sample archive's definitions.
#pragma once

#include <allegro.h>

#include <string>

#include "tests/support/scratch_dir.h"

// A fixture part: files written into mSource are packed into mWork/main.dat
// and opened as the main data file. mWork is the current folder while the
// fixture lives; the data files are closed when it ends.
class PackedMainArchive
{
protected:
    PackedMainArchive ();
    ~PackedMainArchive ();

    // A picture in the game palette, as png/`name`.
    void addPicture (const std::string &name, BITMAP *picture);
    void openArchive ();

    ScratchDir mSource;
    ScratchDir mWork;

private:
    ScopedCurrentDir mCurrent;
};

// Loads the sample archive's definitions for game mode 0 from a scratch
// working folder, and closes the archive again.
void loadSampleDefinitions ();
