/*
 * Works out the end-of-stage bonuses, counts them into the score and picks what comes next.
 * runLevelTally sets up, loops over the step and the frame, then runs the end sequence; all of
 * them but the last share gLevelTally. The sum of the bonuses goes into its rest field, which the
 * steps drain into the score, a random amount a tick or all at once on a skip. Its tick counter
 * times the waits before and after the count. gStageIndex must still name the finished stage until
 * the end sequence advances it.
 */
#include "frontend/tally.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "common/controls.h"
#include "common/definitions.h"
#include "common/file_errors.h"
#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/timing.h"
#include "engine/scoring.h"
#include "frontend/ending.h"
#include "frontend/return_router.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_style.h"
#include "services/archive.h"
#include "services/fatal_errors.h"
#include "services/font.h"
#include "services/input.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/screen_modes.h"
#include "services/sound.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "session/demo.h"
#include "session/game_session.h"
#include "session/hud.h"
#include "session/player.h"
#include "session/stage_start.h"

LevelTally gLevelTally;

namespace {

// Kept outside gPictures: startLevel frees its slots, and the tally's
// pictures must outlive the stage it starts.
BITMAP *gTallyPanel;
BITMAP *gTallyStrip;

constexpr int DESTRUCTION_BONUS = 50000;    // times k for every enemy destroyed
constexpr int PERFECT_PER_SKILL = 150000;
constexpr int PERFECT_BASE = 50000;
constexpr int COMPLETION_PER_LIFE = 50000;  // times k
constexpr int FIRST_COMPLETION_STAGE = 4;
constexpr int EXTRA_LIFE_STAGE = 2;
constexpr int MOST_LIVES = 100;
constexpr int EXTRA_LIFE_SOUND_WORD = 7;    // of gPlayDefs record 0
constexpr int MOST_SHIELDS = 5;

constexpr int COURSE_COUNT_BASE = 12000;
constexpr int COURSE_COUNT_SPREAD = 100000;
constexpr int STAGE_COUNT_BASE = 2100;
constexpr int STAGE_COUNT_SPREAD = 1000;

constexpr int SHOWN_TICKS = 140;            // before the count, and after it
constexpr int COUNT_SOUND_PERIOD = 4;
constexpr int MUSIC_STEP = 220;
constexpr int STRIP_WIDTH = 280;
constexpr int TOP_STRIP_Y = 1;
constexpr int BOTTOM_STRIP_Y = 287;
constexpr int PANEL_Y = 32;

constexpr int FRAME_COLOUR = 41;
constexpr int EVEN_OUTLINE_COLOUR = 15;
constexpr int TEXT_X = 13;

constexpr int COURSE_STAGES = 5;            // a course run ends after its fifth stage
constexpr int BOSS_RUSH_STAGES = 10;
constexpr int BOSS_RUSH_RESUME_INDEX = 8;
constexpr int ENDED_LEVEL_STATE = -320;

// Loads on first use only; later tallies reuse the picture, and a failed load never returns here
// as null.
BITMAP *keptPicture (BITMAP *&picture, const char *path)
{
    if (!picture)
    {
        picture = loadImageObject (makeObjectName (path));
        if (!picture)
            exitWithFileError (FILE_ERROR_NOT_DECODED, makeObjectName (path));
    }
    return picture;
}

// No bonus is negative (a skill below 0 from a damaged demo header would
// count the score down) or larger than the score can hold.
int64_t boundedBonus (double points)
{
    // Written as a negated test so that a NaN also gives 0 instead of reaching the integer cast.
    if (!(points > 0))
        return 0;
    // Compared as a double before the cast, since casting a value too large for int64_t is
    // undefined.
    return points < (double) SCORE_CAP ? (int64_t) points : (int64_t) SCORE_CAP;
}

int courseRun ()
{
    return !gBossRush && !gSingleLevelRun;
}

void installTallyTimer ()
{
    installLogicTimer (gFps);
    gInstalledRate = gFps;
}

void workOutBonuses ()
{
    LevelTally &tally = gLevelTally;
    // Worked out wide, each bonus held to 0 .. SCORE_CAP: with a skill from a
    // damaged demo header k x lives x 50,000 overflows 32 bits.
    const int64_t k = 3 * (int64_t) gSkill + 1;
    // Avoids a division by zero: a stage that spawned nothing counts as one enemy, so with none
    // destroyed the bonus is 0.
    if (gEnemiesSpawned == 0)
        gEnemiesSpawned = 1;
    // With skill 2, k is 7, and 30 of 40 enemies destroyed give 0.75 x 50,000 x 7 = 262,500.
    if (gEnemiesDestroyed <= gEnemiesSpawned)
        tally.destruction = boundedBonus ((float) gEnemiesDestroyed / (float) gEnemiesSpawned * DESTRUCTION_BONUS * (float) k);
    else
    {
        // More destroyed than spawned is cut back to a full score, so the ratio never exceeds 1.
        gEnemiesDestroyed = gEnemiesSpawned;
        tally.destruction = boundedBonus ((double) DESTRUCTION_BONUS * k);
    }
    // All or nothing: skill 0 gives 50,000 and skill 2 gives 350,000, but one break gives 0.
    tally.perfect = gPerfectBroken == 0 ? boundedBonus ((double) PERFECT_PER_SKILL * gSkill + PERFECT_BASE) : 0;
    // Index 4 is the fifth and last stage of a course. With k = 7 and 3 lives the bonus is
    // 1,050,000, so the count takes 12,000 to 111,999 points a tick here, against 2,100 to 3,099
    // elsewhere.
    if (gStageIndex >= FIRST_COMPLETION_STAGE && courseRun ())
    {
        tally.completion = boundedBonus ((double) k * gLives * COMPLETION_PER_LIFE);
        tally.countBase = COURSE_COUNT_BASE;
        tally.countSpread = COURSE_COUNT_SPREAD;
    }
    else
    {
        tally.completion = 0;
        tally.countBase = STAGE_COUNT_BASE;
        tally.countSpread = STAGE_COUNT_SPREAD;
    }
    if (gStageIndex == EXTRA_LIFE_STAGE && !gSingleLevelRun)
    {
        // At 100 lives nothing is added, but the sound still plays.
        if (gLives != MOST_LIVES)
            gLives++;
        playSound (gPlayDefs[0].words[EXTRA_LIFE_SOUND_WORD], PAN_CENTRE);
    }
    tally.rest = tally.destruction + tally.perfect + tally.completion;
}

void awardShield ()
{
    if (gBossRush)
        return;
    if (gGameMode == GAME_MODE_DOOM)
        gShieldStock = 0;
    else if (gShieldStock < MOST_SHIELDS)
        gShieldStock++;
}

int skipHeld ()
{
    return (mouse_b & 1) || gInputFire || key[KEY_ESC] || key[KEY_ENTER];
}

void countPoints ()
{
    LevelTally &tally = gLevelTally;
    // The C library's generator: the counting rate is the screen's own and
    // the score it reaches is the same; one draw a tick gives the same range.
    int64_t points = tally.countBase + rand () % tally.countSpread;
    // The last take is cut to what is left, so the score gains exactly the sum of the bonuses.
    if (points > tally.rest)
        points = tally.rest;
    tally.rest -= points;
    addToScore (points);
    if (tally.ticks % COUNT_SOUND_PERIOD == 0)
        playMenuSound (SOUND_MOVE);
    checkExtends ();
    // Restarts the tick counter for the closing wait; stepLevelTally ends the screen when it
    // reaches 140 again.
    if (tally.rest == 0)
        tally.ticks = 0;
}

void moveStrips ()
{
    LevelTally &tally = gLevelTally;
    // Runs 0 to 279 and wraps, while the bottom strip runs the other way from 280 down to 1; its
    // starting 0 becomes 280 on the first move.
    tally.topStrip++;
    if (tally.topStrip == STRIP_WIDTH)
        tally.topStrip = 0;
    tally.bottomStrip--;
    if (tally.bottomStrip < 1)
        tally.bottomStrip = STRIP_WIDTH;
}

void drawLine (const char *format, long long value, int y, int row)
{
    // Room enough: a 14-character label, at most 20 characters of number and the terminator.
    char text[40];
    snprintf (text, sizeof text, format, value);
    drawText (gBackBuffer, text, TEXT_X, y, row);
}

int runsOn ()
{
    return gStageIndex >= 0 && gStageIndex < STAGE_LIST_SIZE;
}

// The level select's after-game form, or the menu after a playback.
ScreenRequest leaveForLevelSelect (int playback)
{
    if (playback)
        return returnToMenu ();
    return SCREEN_LEVEL_SELECT_AFTER_GAME;
}

}

// Call once per tally: it grants the extra life and the shield, so a second call would grant them
// again.
void setUpLevelTally ()
{
    keptPicture (gTallyPanel, "png/system/endlevel.png");
    keptPicture (gTallyStrip, "png/system/endlevel2.png");
    installTallyTimer ();
    gFrameParity = 0;
    workOutBonuses ();
    awardShield ();
    resetPaletteAndFrame ();
    clear_to_color (gBackBuffer, 0);
    // Drawn only here; drawLevelTallyFrame paints the strips and the text box but not the panel.
    draw_sprite (gBackBuffer, gTallyPanel, 0, PANEL_Y);
    waitConfirmRelease ();
    installTallyTimer ();
    gFrameCounter = 0;
    // Drops the ticks that piled up during the set-up, which the loop would otherwise run as a
    // burst of steps.
    resetTimerTicks ();
    gLevelTally.ticks = 0;
    gLevelTally.topStrip = 0;
    gLevelTally.bottomStrip = 0;
}

int stepLevelTally ()
{
    LevelTally &tally = gLevelTally;
    serviceFrontEndFrame ();
    if (skipHeld ())
    {
        // A skip adds the whole remainder at once, so it costs the player no points.
        addToScore (tally.rest);
        tally.rest = 0;
        checkExtends ();
        return 1;
    }
    tally.ticks++;
    // Counting starts on tick 140. With no bonus at all, rest is 0 from the start and the screen
    // ends on that same tick.
    if (tally.ticks < SHOWN_TICKS || tally.rest == 0)
        checkExtends ();
    else
        countPoints ();
    if (tally.rest == 0 && tally.ticks >= SHOWN_TICKS)
        return 1;
    moveStrips ();
    // runPendingSteps counts the tick in gFrameCounter after this step.
    if (gFrameCounter + 1 == MUSIC_STEP && gFinalEndState != FINAL_END_TIMED_OUT)
        playMusic ("mod/endlevel2.xm");
    return 0;
}

void drawLevelTallyFrame ()
{
    const LevelTally &tally = gLevelTally;
    // Two copies one strip width apart cover the row: at position 100 they lie at 100 and -180.
    if (gTallyStrip)
        for (int x : { tally.topStrip, tally.topStrip - STRIP_WIDTH })
            draw_sprite (gBackBuffer, gTallyStrip, x, TOP_STRIP_Y);
    if (gTallyStrip)
        for (int x : { tally.bottomStrip, tally.bottomStrip - STRIP_WIDTH })
            draw_sprite (gBackBuffer, gTallyStrip, x, BOTTOM_STRIP_Y);
    hline (gBackBuffer, 0, 15, 280, FRAME_COLOUR);
    hline (gBackBuffer, 0, 285, 280, FRAME_COLOUR);
    rect (gBackBuffer, 12, 186, 267, 272, tally.ticks % 2 ? FRAME_COLOUR : EVEN_OUTLINE_COLOUR);
    // Clears the previous numbers before the new ones are drawn over them.
    rectfill (gBackBuffer, 13, 187, 266, 271, 0);

    const int withCompletion = tally.completion != 0;
    drawLine ("Destruction : %lli", tally.destruction, 187, FONT_ROW_PLAIN);
    drawText (gBackBuffer, "              +", TEXT_X, 195, FONT_ROW_BRIGHT);
    drawLine ("Perfect     : %lli", tally.perfect, 203, FONT_ROW_PLAIN);
    drawText (gBackBuffer, withCompletion ? "              +" : "              =", TEXT_X, 211, FONT_ROW_BRIGHT);
    if (withCompletion)
    {
        drawLine ("Completion  : %lli", tally.completion, 219, FONT_ROW_PLAIN);
        drawText (gBackBuffer, "              =", TEXT_X, 227, FONT_ROW_BRIGHT);
        // Shows what is still to count, so it falls to 0 while the score below rises.
        drawLine ("Total       : %lli", tally.rest, 235, FONT_ROW_PLAIN);
    }
    else
        drawLine ("Total       : %lli", tally.rest, 219, FONT_ROW_PLAIN);
    drawLine ("Score       : %llu", gScore, 259, FONT_ROW_PLAIN);
    presentFrame ();
}

ScreenRequest finishLevelTally ()
{
    stopMusic ();
    drawScreenEffect (SCREEN_EFFECT_WIPE, WIPE_CLOSING_ROWS);
    // Read before stopDemo, because the choice of the next screen below still depends on it.
    const int playback = gDemoPlayback;
    if (gSingleLevelRun)
    {
        stopDemo ();
        return leaveForLevelSelect (playback);
    }
    // A single-level run has already left, so its index stays unchanged.
    gStageIndex++;
    if (gBossRush && gStageIndex >= BOSS_RUSH_STAGES)
    {
        stopDemo ();
        // The index has just passed the last boss rush stage, so it is set back to 8 before
        // leaving.
        gStageIndex = BOSS_RUSH_RESUME_INDEX;
        return leaveForLevelSelect (playback);
    }
    if (!gBossRush && gStageIndex >= COURSE_STAGES)
    {
        stopDemo ();
        runEnding ();
        gLevelState = ENDED_LEVEL_STATE;
        return returnToMenu ();
    }
    // Guards the gStageLevels lookup below against an index outside the list.
    if (!runsOn ())
        return returnToMenu ();
    startLevel (gStageLevels[gStageIndex]);
    resetTimerTicks ();
    setControlsFromByte (0);
    return SCREEN_NONE;
}

ScreenRequest runLevelTally ()
{
    setUpLevelTally ();
    runScreenLoop (stepLevelTally, drawLevelTallyFrame);
    return finishLevelTally ();
}
