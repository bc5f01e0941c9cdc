#include "session/level_upkeep.h"

#include "common/definitions.h"
#include "common/game_modes.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/screen_requests.h"
#include "common/script.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/things.h"
#include "common/timing.h"
#include "engine/moves.h"
#include "engine/thing_alloc.h"
#include "engine/thing_death.h"
#include "engine/thing_update.h"
#include "services/music.h"
#include "services/sound.h"
#include "services/ticks.h"
#include "session/level_script.h"

namespace {

ScreenRequest askForTally ()
{
    return SCREEN_TALLY;
}

constexpr int TRANSITION_FALL = 5;
constexpr int TRANSITION_BLINK_STEP = 2;
constexpr int TRANSITION_BLINK_WRAP = 60;
constexpr float STAGE_END_CLIMB = 3.0f;
constexpr int STAGE_END_BANK = 20;

constexpr int FIRST_HIGH_WATER_SLOT = 2;
constexpr int THING_HIGH_WATER_MARGIN = 63;
constexpr int SHRAPNEL_HIGH_WATER_MARGIN = 15;
constexpr int EMPTY_THING_HIGH_WATER = 64;
constexpr int EMPTY_SHRAPNEL_HIGH_WATER = 16;

constexpr double SHAKE_DECAY = 0.06;

constexpr int LAG_FIRST_STEP = 120;        // steps after the stage start before the lag adapts
constexpr int LAG_PERIOD = 20;
constexpr int LAG_THINGS_PER_STEP = 35;    // things in use that cost one step a second
constexpr int LAG_LOWEST_RATE = 35;
constexpr int CANCEL_LAG_THINGS_PER_STEP = 45;
constexpr int CANCEL_LAG_LOWEST_RATE = 45;

// Words of the level's interlude record, gPlayDefs[6 + gLevelId].
constexpr int INTERLUDE_PLAY_DEF_FIRST = 6;
enum InterludeWord
{
    INTERLUDE_HUNDREDS_SOUND = 0,
    INTERLUDE_A_TYPE = 1,
    INTERLUDE_A_SHOT = 2,
    INTERLUDE_A_MOVE = 3,
    INTERLUDE_A_HIT_POINTS = 4,
    INTERLUDE_B_TYPE = 5,
    INTERLUDE_B_SHOT = 6,
    INTERLUDE_B_MOVE = 7,
    INTERLUDE_B_HIT_POINTS = 8,
    INTERLUDE_LAST_HUNDRED_SOUND = 10,
    INTERLUDE_A_Y = 12,
    INTERLUDE_B_Y = 13,
    INTERLUDE_SPAWN_PERIOD = 14,
    INTERLUDE_A_WIDTH = 15,
    INTERLUDE_B_WIDTH = 16,
};
constexpr int INTERLUDE_STEPS = 600;
constexpr int INTERLUDE_SOUND_PERIOD = 100;
constexpr int INTERLUDE_LAST_HUNDRED = 100;
constexpr int INTERLUDE_LAST_STEP = 2;     // below it the interlude ends
constexpr float INTERLUDE_A_SPEED = 2.0f;
constexpr float INTERLUDE_B_SPEED = 1.0f;
constexpr float MASSACRE_COPY_SPEEDUP = 1.125f;
constexpr int CROSSING_FIRE_DELAY = 2;
constexpr int CROSSING_CYCLE_PAUSE = 2;

// The continue prompt or the game-over count, or a destroyed ship with no
// life left: the game goes on to the menus, never to a tally.
bool gameEnding ()
{
    return gLevelState < 0 || (gLevelState > 0 && gLives < 1);
}

// Returns 1 when the stage has ended and the tally takes over.
int runTransition ()
{
    if (gTransition < TRANSITION_END)
        return 0;
    if (gTransitionType == TRANSITION_STAGE_END)
    {
        gPlayerY = gPlayerY - STAGE_END_CLIMB;
        gBankCounter = STAGE_END_BANK;
    }
    gTransitionBlink += TRANSITION_BLINK_STEP;
    if (gTransitionBlink >= TRANSITION_BLINK_WRAP)
        gTransitionBlink = 0;
    gTransition -= TRANSITION_FALL;
    if (gTransition >= TRANSITION_END)
        return 0;
    // A time-out freezes the ship's count, so it always hands over; the
    // script starts none once the last life is gone.
    if (gTransitionType == TRANSITION_TIME_OUT || (gTransitionType == TRANSITION_STAGE_END && !gameEnding ()))
    {
        gScreenRequest = gLevelTallyHook ();
        return 1;
    }
    if (gTransitionType == TRANSITION_BOSS_WARNING)
        gTransitionType = TRANSITION_STAGE_START;
    return 0;
}

void updateHighWaterMarks ()
{
    gThingHighWater = EMPTY_THING_HIGH_WATER;
    for (int slot = MAX_THINGS - 1; slot >= FIRST_HIGH_WATER_SLOT; slot--)
        if (gThings[slot].state != -1)
        {
            gThingHighWater = slot + THING_HIGH_WATER_MARGIN < MAX_THINGS ? slot + THING_HIGH_WATER_MARGIN : MAX_THINGS;
            break;
        }
    gShrapnelHighWater = EMPTY_SHRAPNEL_HIGH_WATER;
    for (int i = MAX_SHRAPNEL - 1; i >= 0; i--)
        if (gShrapnel[i].shape != SHRAPNEL_FREE)
        {
            gShrapnelHighWater = i + SHRAPNEL_HIGH_WATER_MARGIN < MAX_SHRAPNEL ? i + SHRAPNEL_HIGH_WATER_MARGIN : MAX_SHRAPNEL;
            break;
        }
}

// Only the installed timer follows the load: gFps and every count of steps
// stay as they are, so the lag never reaches the logic a demo replays.
void simulateLag ()
{
    if (gSimulateLag != 1 || gFrameCounter <= LAG_FIRST_STEP || gFrameCounter % LAG_PERIOD != 0)
        return;
    int count = 0;
    for (int slot = 0; slot < gThingHighWater && slot < MAX_THINGS; slot++)
    {
        const Thing &thing = gThings[slot];
        if (thing.state != -1 && thing.frozen == 0 && thing.chainEnd == -1)
            count++;
    }
    const int cancel = gGameMode == GAME_MODE_CANCEL;
    int rate = gFps - count / (cancel ? CANCEL_LAG_THINGS_PER_STEP : LAG_THINGS_PER_STEP);
    const int lowest = cancel ? CANCEL_LAG_LOWEST_RATE : LAG_LOWEST_RATE;
    if (rate < lowest)
        rate = lowest;
    gLagRate = rate;
    if (rate != gInstalledRate)
    {
        gInstalledRate = rate;
        installLogicTimer (rate);
    }
}

const PlayDef *interludeRecord ()
{
    const int record = INTERLUDE_PLAY_DEF_FIRST + gLevelId;
    return record >= 0 && record < MAX_PLAY_DEFS ? &gPlayDefs[record] : nullptr;
}

struct CrossingThing
{
    int typeWord, shotWord, moveWord, hitPointsWord, yWord, widthWord;
    float speed;
};
constexpr CrossingThing CROSSING_A = { INTERLUDE_A_TYPE, INTERLUDE_A_SHOT, INTERLUDE_A_MOVE, INTERLUDE_A_HIT_POINTS,
                                       INTERLUDE_A_Y,    INTERLUDE_A_WIDTH, INTERLUDE_A_SPEED };
constexpr CrossingThing CROSSING_B = { INTERLUDE_B_TYPE, INTERLUDE_B_SHOT, INTERLUDE_B_MOVE, INTERLUDE_B_HIT_POINTS,
                                       INTERLUDE_B_Y,    INTERLUDE_B_WIDTH, INTERLUDE_B_SPEED };

// A crossing thing whose left edge is two thirds of `along` across (a true
// fraction: whole-number 2 / 3 would pin every crossing thing at the left).
void spawnCrossingThing (const PlayDef &record, const CrossingThing &crossing, int along)
{
    const int type = record.words[crossing.typeWord];
    if (type < 0 || type >= MAX_TDEFS || !actInRange (gTacts[type].spawnAct))
        return;
    const int slot = allocThing ();
    if (!thingSlotInRange (slot))
        return;
    const float x = (float) (2.0 * along / 3.0 - record.words[crossing.widthWord] / 2);
    createThing (slot, x, (float) record.words[crossing.yWord], 0.0f, 0.0f, crossing.speed, 0.0f, 0, type, 0,
                 gTacts[type].spawnAct, record.words[crossing.hitPointsWord]);
    Thing &thing = gThings[slot];
    thing.rotatedVelocity = 1;
    thing.cycleShot = record.words[crossing.shotWord];
    thing.shot = record.words[crossing.shotWord];
    thing.fireTimer = 0;
    thing.fireDelay = CROSSING_FIRE_DELAY;
    thing.repeatCount = 0;
    thing.cyclePause = CROSSING_CYCLE_PAUSE;
    startMove (slot, record.words[crossing.moveWord]);
    if (gGameMode != GAME_MODE_MASSACRE || gThings[slot].state == -1)
        return;
    const int copySlot = allocThing ();
    if (!thingSlotInRange (copySlot) || copySlot == slot)
        return;
    gThings[copySlot] = gThings[slot];
    // The copy names none of the original's circle records, which would
    // otherwise be freed twice.
    for (int &circle : gThings[copySlot].circles)
        circle = -1;
    gThings[copySlot].dy *= MASSACRE_COPY_SPEEDUP;
    gThingsChanged = 1;
}

void endInterlude ()
{
    for (int slot = 0; slot < MAX_THINGS; slot++)
    {
        const Thing &thing = gThings[slot];
        if (thing.state != -1 && thing.frozen == 0 && tdefOfThing (thing).strictCull == 0)
            destroyThing (slot);
    }
    for (Thing &thing : gThings)
        if (thing.state != -1)
            thing.frozen = 0;
    for (ShrapnelParticle &particle : gShrapnel)
        particle.shape = SHRAPNEL_FREE;
    gScriptEntries[SCRIPT_BOSS_MUSIC_ROW].command = SCRIPT_BULLET_CANCEL;
    runScriptRow (SCRIPT_BOSS_MUSIC_ROW);
    gInterlude = 0;
    setMusicVolume (gMusicVolume);
}

}

ScreenRequest (*gLevelTallyHook) () = askForTally;

void updateLevel ()
{
    updateHighWaterMarks ();
    if (gInterlude > 0)
        updateInterlude ();
    if (runTransition ())
        return;
    countDownSoundCooldowns ();
    if (gShake > 0)
    {
        gShake = gShake - SHAKE_DECAY;
        if (gShake <= 0)
            gShake = 0;
    }
    simulateLag ();
}

void updateInterlude ()
{
    if (gInterlude < 1 || gLevelState == LEVEL_STATE_CONTINUE)
        return;
    // gLevelId is always a level; without its record the interlude still runs out.
    const PlayDef *record = interludeRecord ();
    const int v = gInterlude;
    if (record && v % INTERLUDE_SOUND_PERIOD == 0)
        playSound (record->words[INTERLUDE_HUNDREDS_SOUND], PAN_CENTRE);
    // A period of 0 or less spawns nothing (v mod 0 would trap).
    const int period = record ? record->words[INTERLUDE_SPAWN_PERIOD] : 0;
    if (period > 0 && v % period == 0)
    {
        spawnCrossingThing (*record, CROSSING_A, v);
        spawnCrossingThing (*record, CROSSING_B, INTERLUDE_STEPS - v);
    }
    gInterlude--;
    if (record && gInterlude == INTERLUDE_LAST_HUNDRED)
        playSound (record->words[INTERLUDE_LAST_HUNDRED_SOUND], PAN_CENTRE);
    if (gInterlude < INTERLUDE_LAST_STEP)
        endInterlude ();
}
