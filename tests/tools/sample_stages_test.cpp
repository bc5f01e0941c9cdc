// Every stage of the sample archive played headless at Medium from its start
// to the tally it asks for, holding fire with lives that never run out: no
// data of any stage stops the program, and each stage ends by itself.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/run_state.h"
#include "common/screen_requests.h"
#include "common/settings.h"
#include "common/timing.h"
#include "session/headless_runner.h"
#include "session/level_upkeep.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/tools/headless_archive.h"

namespace {

constexpr int LEVELS = 11;
constexpr int MOST_STEPS = 20000;   // every stage ends well before: level A's boss gives up at about 8,700
constexpr int ENDLESS_LIVES = 100;  // never counted down

int gTallies;

ScreenRequest countTally ()
{
    gTallies++;
    return SCREEN_MAIN_MENU;
}

TEST (SampleStages, everyStageRunsHeadlessToItsTallyHoldingFire)
{
    ChildResult result = runInChild ([] {
        ScratchDir work;
        ScopedCurrentDir here (work.path ());
        openArchiveForPlay (QIV_SAMPLE_ARCHIVE);
        gLevelTallyHook = countTally;
        gCourse = 0;
        gBossRush = 0;
        gSingleLevelRun = 0;
        gSkill = 3;
        gGameMode = 0;
        gFps = 60;
        const std::vector<uint8_t> fire (MOST_STEPS, (uint8_t) (1 << CONTROL_FIRE));
        for (int level = 0; level < LEVELS; level++)
        {
            gTallies = 0;
            gStageIndex = 0;
            startHeadlessLevel (level);
            gLives = ENDLESS_LIVES;
            int steps = runHeadlessSteps (fire.data (), MOST_STEPS, 0, nullptr);
            printf ("level %d: %d tally after %s\n", level, gTallies, steps < MOST_STEPS ? "its end" : "no end");
        }
    });
    ASSERT_EQ (result.exitStatus, 0) << result.errors;
    std::string expected;
    for (int level = 0; level < LEVELS; level++)
        expected += "level " + std::to_string (level) + ": 1 tally after its end\n";
    EXPECT_EQ (result.output, expected);
    EXPECT_EQ (result.errors, "");
}

}
