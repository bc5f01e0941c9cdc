/*
 * Drives the session's own step without its loop or a timer. The given control bytes enter through
 * gReadControlsHook, which is borrowed for the run and put back at the end.
 */
#include "session/headless_runner.h"

#include "common/screen_requests.h"
#include "common/timing.h"
#include "session/game_session.h"
#include "session/logic_hash.h"
#include "session/new_game.h"
#include "session/stage_start.h"

namespace {

uint8_t gNextControls;

void readGivenControls ()
{
    setControlsFromByte (gNextControls);
}

}

void startHeadlessLevel (int level)
{
    resetForNewGame ();
    startLevel (level);
}

int runHeadlessSteps (const uint8_t *controls, int steps, int framesPerStep, LogicHash *hashes)
{
    void (*const readControls) () = gReadControlsHook;
    gReadControlsHook = readGivenControls;
    gScreenRequest = SCREEN_NONE;
    int step = 0;
    while (step < steps)
    {
        gNextControls = controls[step];
        // Exactly one tick is supplied for the step to consume, whatever an earlier step left.
        gTimerTicks = 1;
        runSessionStep ();
        for (int frame = 0; frame < framesPerStep; frame++)
            drawSessionFrame ();
        // Hashed after the frames, so a drawing that changes the logic shows up.
        if (hashes)
            hashes[step] = hashLogicParts ();
        step++;
        if (gScreenRequest != SCREEN_NONE)
            break;
    }
    gReadControlsHook = readControls;
    return step;
}
