// The quick archive's stages, each started headless as a single level with
// nothing held: the "end" stages reach their tally within a few hundred
// steps; the "kill" stages take a life as soon, and then every life, one each
// time the ship's blinking after a loss ends.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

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
// MOST_STEPS only caps a stage that doesn't end; FEW_STEPS bounds the tally or the first loss. A
// kill stage may run past FEW_STEPS, as it must take every life.
constexpr int MOST_STEPS = 2000;
constexpr int FEW_STEPS = 300;
constexpr int KILL_LEVELS[] = { 5, 9 };

int gTallyStep;
// Global rather than local to the loop so that noteTally, which takes no arguments, can read the
// current step.
int gStep;

// Called while a step runs, so gStep still holds that step's number; a gTallyStep of 0 or more
// then ends the loop.
ScreenRequest noteTally ()
{
    gTallyStep = gStep;
    return SCREEN_MAIN_MENU;
}

struct QuickStage
{
    int tallyStep = -1;
    int firstLoss = -1;
    int livesAtStart = 0;
    int losses = 0;
    int livesLeft = 0;
};
TEST (QuickArchive, everyStageEndsOrTakesEveryLifeWithinAFewHundredSteps)
{
    // The settings and the hook are globals, so they are changed in a child process and the
    // parent's stay as they were. The results come back as printed text.
    ChildResult result = runInChild ([] {
        ScratchDir work;
        ScopedCurrentDir here (work.path ());
        openArchiveForPlay (QIV_QUICK_ARCHIVE);
        gLevelTallyHook = noteTally;
        gBossRush = 0;
        gSingleLevelRun = 1;
        gSkill = 3;
        gGameMode = 0;
        gFps = 60;
        const uint8_t none = 0;
        for (int level = 0; level < LEVELS; level++)
        {
            gTallyStep = -1;
            gStageIndex = level;
            startHeadlessLevel (level);
            QuickStage stage;
            stage.livesAtStart = gLives;
            int lives = gLives;
            for (gStep = 0; gStep < MOST_STEPS && gTallyStep < 0 && gLives > 0; gStep++)
            {
                if (runHeadlessSteps (&none, 1, 0, nullptr) != 1)
                    break;
                // Counts a loss only when the lives drop; the increment yields the old count, so
                // firstLoss is set on the first loss alone.
                if (gLives < lives && stage.losses++ == 0)
                    stage.firstLoss = gStep;
                lives = gLives;
            }
            // The order of these five numbers must match the reading in the parent below.
            printf ("%d %d %d %d %d\n", gTallyStep, stage.firstLoss, stage.livesAtStart, stage.losses, gLives);
        }
    });
    ASSERT_EQ (result.exitStatus, 0) << result.errors;
    std::istringstream lines (result.output);
    for (int level = 0; level < LEVELS; level++)
    {
        QuickStage stage;
        lines >> stage.tallyStep >> stage.firstLoss >> stage.livesAtStart >> stage.losses >> stage.livesLeft;
        // Fails if the child printed too few lines.
        ASSERT_TRUE (lines) << result.output;
        SCOPED_TRACE ("level " + std::to_string (level));
        bool kills = false;
        for (int kill : KILL_LEVELS)
            kills = kills || kill == level;
        if (kills)
        {
            EXPECT_EQ (stage.tallyStep, -1);
            EXPECT_GE (stage.firstLoss, 0);
            EXPECT_LT (stage.firstLoss, FEW_STEPS);
            // Holds only if each loss takes one life in a step of its own, as two at once would
            // count as one.
            EXPECT_EQ (stage.losses, stage.livesAtStart);
            EXPECT_EQ (stage.livesLeft, 0);
        }
        else
        {
            EXPECT_GE (stage.tallyStep, 0);
            EXPECT_LT (stage.tallyStep, FEW_STEPS);
            EXPECT_EQ (stage.losses, 0);
        }
    }
}

}
