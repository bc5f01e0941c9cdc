/*
 * Runs a game in progress: the loop runs a step for each timer tick and draws only when no tick is
 * waiting. A step reads the controls, exchanges them with a demo, moves the ship, handles the keys
 * of play, then updates the world and the counters. Leaving goes through gScreenRequest: whoever
 * sets it ends the step at the next test, and the loop returns the value to its caller. Whether a
 * step counts as a logic step is settled at its start, so that recording and world update agree.
 */
#include "session/game_session.h"

#include <allegro.h>
#include <cstdio>

#include "common/controls.h"
#include "common/demo_states.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/things.h"
#include "common/timing.h"
#include "engine/shrapnel.h"
#include "engine/thing_circles.h"
#include "engine/thing_alloc.h"
#include "engine/thing_update.h"
#include "services/demo_file.h"
#include "services/input.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/screen_modes.h"
#include "services/screenshots.h"
#include "services/sound.h"
#include "services/ticks.h"
#include "session/delayed_events.h"
#include "session/demo.h"
#include "session/game_frame.h"
#include "session/level_upkeep.h"
#include "session/new_game.h"
#include "session/player.h"
#include "session/stage_start.h"
#include "session/tile_layers.h"

namespace {

void restBriefly ()
{
    rest (1);
}

ScreenRequest nameMainMenu ()
{
    return SCREEN_MAIN_MENU;
}

// The order is the bit order of the demo byte; moving an entry would make saved demos replay other
// controls.
int *const CONTROL_FLAGS[CONTROL_COUNT] = { &gInputUp,   &gInputDown,   &gInputLeft,     &gInputRight,
                                            &gInputFire, &gInputShield, &gInputAutofire, &gInputBoost };

void clearControlFlags ()
{
    for (int *flag : CONTROL_FLAGS)
        *flag = 0;
}

// Holds the step until the key is up, so that one press acts once and not again on the following
// steps.
void waitForRelease (int scancode)
{
    while (key[scancode])
        waitTurn ();
}

void stopAllSamples ()
{
    for (SAMPLE *sample : gSamples)
        if (sample)
            stop_sample (sample);
}

void pauseGame ()
{
    // The automatic recording ends at the first pause, for the rest of the game.
    if (gDemoRecordState == DEMO_RECORDING_TEMP)
    {
        // With the state cleared, abandonGame finds no recording and does not close the file a
        // second time.
        gDemoRecordState = DEMO_RECORDING_NONE;
        closeDemoFile ();
        remove (TEMP_DEMO_NAME);
    }
    gPaused = 1;
    // Only the playing volume is halved; gMusicVolume keeps the setting, from which resumeGame
    // restores it.
    setMusicVolume (gMusicVolume / 2);
}

void resumeGame ()
{
    gPaused = 0;
    setMusicVolume (gMusicVolume);
    resetTimerTicks ();
}

void abandonGame ()
{
    if (gDemoRecordState != DEMO_RECORDING_NONE)
        closeDemoFile ();
    if (gDemoPlayback)
        stopDemo ();
    leaveGameForMenu ();
}

void restartStage ()
{
    stopMusic ();
    clearPlayFrame ();
    resetForNewGame ();
    startLevel (gStageIndex);
    // The request ends the step before any world update of the restarted level and makes
    // runGameSession return SCREEN_PLAY.
    gScreenRequest = SCREEN_PLAY;
}

void escapeFromPlay ()
{
    // The wait comes before the pause: handlePlayKeys goes on to test Esc with gPaused set, so a
    // key still held would abandon the game in the step that paused it.
    waitForRelease (KEY_ESC);
    if (gDemoPlayback)
    {
        stopDemo ();
        leaveGameForMenu ();
    }
    else if (gDemoRecordState == DEMO_RECORDING_NAMED)
    {
        closeDemoFile ();
        leaveGameForMenu ();
    }
    else
        pauseGame ();
}

// The keys of play, in their order, all within one step; a key that hands
// the game over ends the step's keys at once.
void handlePlayKeys ()
{
    if (key[KEY_F10])
    {
        gShowFps = !gShowFps;
        waitForRelease (KEY_F10);
    }
    if (key[KEY_F12])
    {
        // The pause flag is put back as it was, whatever taking the picture does to it.
        const int paused = gPaused;
        takeScreenshot ();
        gPaused = paused;
    }
    if (key[KEY_ESC] && !gPaused && gLevelState != LEVEL_STATE_CONTINUE)
    {
        escapeFromPlay ();
        if (gScreenRequest != SCREEN_NONE)
            return;
    }
    if (key[KEY_R] && gPaused && gSingleLevelRun == 1 && gBossRush == 0
        && gDemoRecordState == DEMO_RECORDING_NONE && !gDemoPlayback)
    {
        restartStage ();
        return;
    }
    if ((key[KEY_Y] || key[KEY_ESC]) && gPaused)
    {
        abandonGame ();
        return;
    }
    if ((key[KEY_N] || gInputFire) && gPaused)
    {
        // When fire resumed the game N is not down, and this returns at once.
        waitForRelease (KEY_N);
        resumeGame ();
    }
    if (key[KEY_P] && gLevelState != LEVEL_STATE_CONTINUE)
    {
        waitForRelease (KEY_P);
        if (gPaused)
            resumeGame ();
        else
            pauseGame ();
    }
}

void updateWorld ()
{
    scrollTileLayers ();
    animateTiles ();
    updateEvents ();
    updateLevel ();
    // A level update that asks for another screen ends the step here, before the player and the
    // things move.
    if (gScreenRequest != SCREEN_NONE)
        return;
    updatePlayer ();
    updateThings ();
    updateCircles ();
    updateShrapnel ();
    updateShakeOffset ();
}

void countLogicStep ()
{
    // The two flags derive from the new count: at 6 parity is 0 and the off-third flag is 0, at 7
    // both are 1.
    gFrameCounter++;
    gFrameParity = (int) (gFrameCounter & 1);
    gFrameOffThird = gFrameCounter % 3 != 0;
}

// A step that begins paused is no logic step: bytes written then would
// replay as moving steps. The continue prompt's steps are logic steps.
int beginsLogicStep ()
{
    return !gPaused || gLevelState == LEVEL_STATE_CONTINUE;
}

// Paused steps count too, so the shown rate keeps up while the world stands.
void countFrameRateSpan ()
{
    gFpsSpanSteps++;
    // With gFps at 60, each 60 steps the frames drawn in that span become the shown rate. A rate
    // of 0 never closes a span.
    if (gFps > 0 && gFpsSpanSteps >= gFps)
    {
        gFpsShown = gFramesDrawn;
        gFramesDrawn = 0;
        gFpsSpanSteps = 0;
    }
}

}

// These three hooks are called without a null test and must always hold a function;
// gSessionStepHook alone may be null.
void (*gReadControlsHook) () = pollInputAsKeyboard;
void (*gSessionIdleHook) () = restBriefly;
ScreenRequest (*gReturnToMenuHook) () = nameMainMenu;

void (*gSessionStepHook) ();

void leaveGameForMenu ()
{
    stopAllSamples ();
    gScreenRequest = gReturnToMenuHook ();
}

unsigned char controlByte ()
{
    // Up, right and fire held give 1 + 8 + 16 = 25.
    unsigned char byte = 0;
    for (int control = 0; control < CONTROL_COUNT; control++)
        if (*CONTROL_FLAGS[control])
            byte |= (unsigned char) (1 << control);
    return byte;
}

void setControlsFromByte (unsigned char byte)
{
    // Each flag is overwritten with 0 or 1, so a control missing from the byte is released.
    for (int control = 0; control < CONTROL_COUNT; control++)
        *CONTROL_FLAGS[control] = (byte >> control) & 1;
}

void stepInput ()
{
    // Taken before the keys are handled, since they may change gPaused within this step.
    const int logicStep = beginsLogicStep ();
    gReadControlsHook ();
    if (gTransitionType == TRANSITION_STAGE_END || gTransitionType == TRANSITION_TIME_OUT)
        clearControlFlags ();
    if (logicStep && gDemoPlayback)
    {
        // Read after the live controls and the clearing, so that neither can undo what the demo
        // sets.
        readDemoFrame ();
        if (gScreenRequest != SCREEN_NONE)
            return;
    }
    int recording = logicStep && gDemoRecordState != DEMO_RECORDING_NONE;
    const uint8_t byte = controlByte ();
    // The prompt's step may reach the game over, which closes the recording.
    if (recording && gLevelState == LEVEL_STATE_CONTINUE)
    {
        writeDemoFrame (byte);
        // Cleared so that the write at the end does not add a second byte for the same step.
        recording = 0;
    }
    if (gPlayerState != PLAYER_DESTROYED && gLevelState == 0 && !gPaused)
        movePlayer ();
    // runSessionStep skips updateWorld during the continue prompt, so the player's update has to
    // run from here.
    if (gLevelState == LEVEL_STATE_CONTINUE)
        updatePlayer ();
    handlePlayKeys ();
    // A step whose keys leave the game runs no world update: its byte would
    // have a playback run one step more than the game did.
    if (recording && gScreenRequest == SCREEN_NONE)
        writeDemoFrame (byte);
}

void runSessionStep ()
{
    // Taken before stepInput, which may pause or resume: the step that pauses still updates the
    // world, and the one that resumes does not.
    const int logicStep = beginsLogicStep ();
    stepInput ();
    if (gScreenRequest != SCREEN_NONE)
        return;
    if (logicStep)
    {
        if (gLevelState != LEVEL_STATE_CONTINUE)
            updateWorld ();
        if (gScreenRequest != SCREEN_NONE)
            return;
        countLogicStep ();
    }
    countFrameRateSpan ();
    consumeTimerTick ();
    pollMusic ();
    // Several steps may set this before one frame is drawn; a step that left early does not reach
    // it.
    gDrawPending = 1;
}

void drawSessionFrame ()
{
    if (gThingsChanged)
    {
        buildDrawList ();
        gThingsChanged = 0;
    }
    drawGameFrame ();
    gFramesDrawn++;
    gDrawPending = 0;
}

ScreenRequest runGameSession ()
{
    gScreenRequest = SCREEN_NONE;
    resetTimerTicks ();
    for (;;)
    {
        // The timer raises the counter under our feet: it is read afresh each time.
        while (gTimerTicks < 1)
        {
            // Drawing or the idle hook may have asked for another screen; no further step is run
            // then.
            if (gScreenRequest != SCREEN_NONE)
                break;
            if (gDrawPending)
                drawSessionFrame ();
            else
                gSessionIdleHook ();
        }
        if (gScreenRequest == SCREEN_NONE)
        {
            runSessionStep ();
            // Called also after the step that asked for another screen, before the loop returns.
            if (gSessionStepHook)
                gSessionStepHook ();
        }
        if (gScreenRequest != SCREEN_NONE)
        {
            const ScreenRequest next = gScreenRequest;
            gScreenRequest = SCREEN_NONE;
            return next;
        }
    }
}
