// Play without a screen or a timer: a level started as a new game, run step
// by step from given controls, with the logic hash after every step.
#pragma once

#include <cstdint>

#include "session/logic_hash.h"

// resetForNewGame, then startLevel with `level`, as the menu starts a game.
void startHeadlessLevel (int level);

// Runs up to `steps` logic steps through the session's own step, step i with
// the control byte controls[i] (the demo bit order), and draws
// `framesPerStep` frames after each; hashes[i] (when hashes is not null)
// takes hashLogicParts after step i and its frames. Stops after a step that
// asks for another screen; returns the steps run.
int runHeadlessSteps (const uint8_t *controls, int steps, int framesPerStep, LogicHash *hashes);
