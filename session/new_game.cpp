/*
 * Puts the shared run state back to its starting values when a game begins. resetForNewGame()
 * clears the inputs and opens the demo file first, because that step also settles the stage
 * position on which the number of lives later depends. The stage list, ship speeds and ship
 * circles are then worked out from the course, the play definitions and the settings. The results
 * stay in globals that the movement, update and drawing code read.
 */
#include "session/new_game.h"

#include <allegro.h>
#include <cstdlib>
#include <cstring>

#include "common/controls.h"
#include "common/definitions.h"
#include "common/demo_states.h"
#include "common/player.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/things.h"
#include "services/random_table.h"
#include "session/demo.h"

// The row is gCourse and the column is the position in the run, so position 3 of row 0 is level
// 10. fillStageList() copies a row by the size of gStageLevels, so the two sizes must stay equal.
const int COURSE_STAGE_LEVELS[2][STAGE_LIST_SIZE] = {
    { 0, 1, 2, 10, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 },
    { 4, 5, 6, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 },
};
const int BOSS_RUSH_STAGE_LEVELS[STAGE_LIST_SIZE] = { 0, 4, 1, 5, 2, 6, 10, 8, 3, 7, 10, 11, 12, 13, 14, 15 };

namespace {

constexpr int STARTING_LIVES = 3;
constexpr int SINGLE_LEVEL_LIVES = 5;
constexpr int STARTING_SHIELDS = 3;
constexpr int MAIN_SHOT_BURST = 8;

const int EXPLOSION_EXTRA[] = { -10, -6, 0, 2, 4, 6 };   // by the Explosions option, 0 to 5

struct PlayerCircleSetUp
{
    // Index into gCircles; the entry's own place in the table becomes its place in gPlayerCircles.
    int record;
    int haloColour;
    int coreColour;
    int size;
    int timer;
    int flicker;
};

// In the order the ship lists them.
const PlayerCircleSetUp PLAYER_CIRCLE_SET_UP[PLAYER_CIRCLES] = {
    { 3, 13, 15, 3, CIRCLE_TIMER_PERMANENT, 1 },
    { 1, 13, 15, 3, CIRCLE_TIMER_PERMANENT, 1 },
    { 2, 3, 15, 14, CIRCLE_TIMER_FREE, 1 },
    { 0, 165, 15, 14, CIRCLE_TIMER_FREE, 0 },
};

constexpr int BOSS_RUSH_START_KEYS = 10;   // F1 to F10 start a boss rush at positions 0 to 9

// The run's first position, settled before a recording's header is written
// and after a playback's is read. A boss rush starts at the highest of F1 to
// F10 held, never read during a playback: there only a 'J' header names one.
void settleStageIndex ()
{
    if (gSingleLevelRun)
        return;
    if (!gBossRush)
    {
        gStageIndex = 0;
        return;
    }
    if (gDemoPlayback)
    {
        if (gDemoVersion != DEMO_LETTER_J)
            gStageIndex = 0;
        return;
    }
    gStageIndex = 0;
    // The loop doesn't stop at the first match: with F2 and F5 held it ends on position 4. It
    // relies on Allegro numbering the function keys F1 to F10 consecutively.
    for (int position = 0; position < BOSS_RUSH_START_KEYS; position++)
        if (key[KEY_F1 + position])
            gStageIndex = position;
}

void openDemo ()
{
    if (gDemoPlayback == 1)
    {
        openDemoPlayback (gDemoPlayName);
        settleStageIndex ();
        return;
    }
    settleStageIndex ();
    if (gDemoRecordState == DEMO_RECORDING_NAMED)
        openDemoRecording (gDemoRecordName);
    else
    {
        // A run that is neither a playback nor a named recording is still recorded, under the
        // temporary name.
        gDemoRecordState = DEMO_RECORDING_TEMP;
        openDemoRecording (TEMP_DEMO_NAME);
    }
}

void fillStageList ()
{
    if (gCourse == COURSE_ARCADE || gCourse == COURSE_EX)
        memcpy (gStageLevels, COURSE_STAGE_LEVELS[gCourse], sizeof gStageLevels);
    // Comes second so that a boss rush replaces the course's list. With another course and no boss
    // rush the list keeps its earlier contents.
    if (gBossRush)
        memcpy (gStageLevels, BOSS_RUSH_STAGE_LEVELS, sizeof gStageLevels);
}

void setShipSpeeds ()
{
    // The words are hundredths of a pixel per step, the second being what a diagonal loses on each
    // axis: 300 and 80 give 3.0 straight and 2.2 diagonal. The boost values are taken after the
    // speed setting is applied, so they scale with it.
    const PlayDef &play = gPlayDefs[0];
    float straight = play.words[0] * 0.01;
    float diagonal = straight - play.words[1] * 0.01;
    if (gShipSpeed == 1)
    {
        straight = straight * 1.13;
        diagonal = diagonal * 1.13;
    }
    else if (gShipSpeed == 2)
    {
        straight = straight * 1.26;
        diagonal = diagonal * 1.26;
    }
    gShipSpeedStraight = straight;
    gShipSpeedDiagonal = diagonal;
    gShipSpeedNormal[0] = straight;
    gShipSpeedNormal[1] = diagonal;
    gShipSpeedBoost[0] = 1.5 * straight;
    gShipSpeedBoost[1] = 1.5 * diagonal;
}

void setPlayerCircles ()
{
    // Marks the slots empty first, so those beyond PLAYER_CIRCLES hold -1 and not an old record
    // number.
    for (int entry = 0; entry < PLAYER_CIRCLE_SLOTS; entry++)
        gPlayerCircles[entry] = -1;
    for (int entry = 0; entry < PLAYER_CIRCLES; entry++)
    {
        const PlayerCircleSetUp &setUp = PLAYER_CIRCLE_SET_UP[entry];
        Circle &circle = gCircles[setUp.record];
        memset (&circle, 0, sizeof circle);
        circle.haloColour = setUp.haloColour;
        circle.coreColour = setUp.coreColour;
        circle.size = setUp.size;
        circle.timer = setUp.timer;
        circle.flicker = setUp.flicker;
        circle.layer = 0;
        gPlayerCircles[entry] = setUp.record;
    }
}

}

void resetForNewGame ()
{
    gWideView = 0;
    gInputUp = gInputDown = gInputLeft = gInputRight = 0;
    gInputFire = gInputShield = gInputAutofire = gInputBoost = 0;

    openDemo ();
    fillStageList ();

    seedStandardGeneratorFromClock ();
    loadRandomTable ();

    gBossRushStart = 0;
    gSpawnPaused = 0;

    setShipSpeeds ();
    setPlayerCircles ();

    gScore = 0;
    gBestScore = 0;
    gExtendsGiven = 0;
    gCombo = 0;
    // Mended: the last game's Rank shield combo carried into the next game.
    gRankShieldCombo = 0;
    gGrazeGauge = 0;
    gMainShotCooldown = 0;
    gMainShotCount = 0;
    gMainShotBurst = MAIN_SHOT_BURST;
    gShieldStock = STARTING_SHIELDS;
    gArmourHitTimer = 0;
    gPlayerArmour = PLAYER_FULL_ARMOUR;

    gLives = STARTING_LIVES;
    // With F10 held a boss rush starts at position 9 and gets 3 lives; from F1 to F9 it gets 5.
    if ((gSingleLevelRun || gBossRush) && gStageIndex != THREE_LIVES_STAGE_INDEX)
        gLives = SINGLE_LEVEL_LIVES;
    gContinues = 0;

    // An option outside the table leaves gExplosionExtra unchanged.
    if (gExplosions >= 0 && gExplosions < (int) (sizeof EXPLOSION_EXTRA / sizeof EXPLOSION_EXTRA[0]))
        gExplosionExtra = EXPLOSION_EXTRA[gExplosions];
}
