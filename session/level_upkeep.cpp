#include "session/level_upkeep.h"

#include "common/player.h"
#include "common/screen.h"
#include "common/screen_requests.h"
#include "common/stage.h"
#include "services/sound.h"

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
    if (gTransitionType == TRANSITION_STAGE_END || gTransitionType == TRANSITION_TIME_OUT)
    {
        gScreenRequest = gLevelTallyHook ();
        return 1;
    }
    if (gTransitionType == TRANSITION_BOSS_WARNING)
        gTransitionType = TRANSITION_STAGE_START;
    return 0;
}

}

ScreenRequest (*gLevelTallyHook) () = askForTally;

void updateLevel ()
{
    // To come: the loop bounds of the tables, the interlude and Simulate Lag.
    if (runTransition ())
        return;
    countDownSoundCooldowns ();
    if (gShake > 0)
    {
        gShake = gShake - 0.06;
        if (gShake <= 0)
            gShake = 0;
    }
}

void updateInterlude ()
{
    // To come: the crossing pairs and the interlude's end.
}
