// The nine live settings a demo playback takes from its header and puts back
// when it ends, for tests that see them put back.
#pragma once

#include "common/run_state.h"
#include "common/settings.h"

struct LiveSettings
{
    int stageIndex, skill, explosions, singleLevelRun, shipSpeed, gameMode, bossRush, course, autoOverdrive;

    static LiveSettings now ()
    {
        return { gStageIndex, gSkill,    gExplosions, gSingleLevelRun, gShipSpeed,
                 gGameMode,   gBossRush, gCourse,     gAutoOverdrive };
    }
    void restore () const
    {
        gStageIndex = stageIndex;
        gSkill = skill;
        gExplosions = explosions;
        gSingleLevelRun = singleLevelRun;
        gShipSpeed = shipSpeed;
        gGameMode = gameMode;
        gBossRush = bossRush;
        gCourse = course;
        gAutoOverdrive = autoOverdrive;
    }
    bool operator== (const LiveSettings &) const = default;
};

// Settings that differ from every tested demo's in most fields, to see them put back.
inline void setOddLiveSettings ()
{
    gStageIndex = 7;
    gSkill = 4;
    gExplosions = 5;
    gSingleLevelRun = 0;
    gShipSpeed = 2;
    gGameMode = 2;
    gBossRush = 0;
    gCourse = 1;
    gAutoOverdrive = 1;
}
