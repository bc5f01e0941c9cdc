// A small level packed with the sample archive's tables and pictures, for the
// stage-start and headless-play tests: a description, empty sprite and tile
// lists, a script and the map layers a test asks for. The timer is never
// installed; the rate asked for is kept.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "common/script.h"
#include "services/ticks.h"
#include "tests/session/map_writer.h"
#include "tests/support/packed_archive.h"

constexpr int FIXTURE_LEVEL = 5;          // "levelF": its side panel is all it needs of the pictures
constexpr int OTHER_FIXTURE_LEVEL = 9;    // "levelJ"

inline long gFixtureTimerUnits;

inline void recordFixtureTimer (void (*) (), long units)
{
    gFixtureTimerUnits = units;
}

struct FixtureLevelFiles
{
    std::string description = "Fixture Stage[0,1,]";
    ScriptEntry script[4] = {};
    std::map<int, MapFile> maps;
};

// One script word as the definition tables write it: '[', a sign, three digits.
inline std::string scriptWord (int value)
{
    std::string word = mapNumberField (value, '+');
    word.pop_back ();
    return "[" + word;
}

class LevelFixture : protected PackedMainArchive
{
protected:
    LevelFixture ()
    {
        namespace fs = std::filesystem;
        const fs::path staging = fs::path (QIV_BUILD_DIR) / "sample_data";
        for (const char *folder : { "data", "png", "wav", "mod" })
            if (fs::exists (staging / folder))
                fs::copy (staging / folder, fs::path (mSource.path ()) / folder, fs::copy_options::recursive);
        mSavedTimer = gInstallTimerHook;
        gInstallTimerHook = recordFixtureTimer;
        gFixtureTimerUnits = 0;
    }

    ~LevelFixture ()
    {
        gInstallTimerHook = mSavedTimer;
    }

    void addLevel (int level, const FixtureLevelFiles &files)
    {
        const std::string name = std::string ("level") + (char) ('A' + level);
        const std::string prefix = "level/" + name + "/" + name;
        mSource.write (prefix + "desc.dat", files.description);
        mSource.write (prefix + "spr.dat", "\n");
        mSource.write (prefix + "tile.dat", "\n");
        std::string script;
        for (const ScriptEntry &entry : files.script)
        {
            script += scriptWord (entry.command);
            for (int arg : entry.args)
                script += scriptWord (arg);
            script += scriptWord (entry.next) + "\n";
        }
        mSource.write (prefix + "scr.dat", script);
        for (const auto &[layer, map] : files.maps)
            mSource.write (prefix + "map" + std::to_string (layer) + ".dat", writeMapFile (map));
    }

private:
    void (*mSavedTimer) (void (*) (), long);
};
