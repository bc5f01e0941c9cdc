// The sample archive loaded once for a suite as the program has it when the
// menu starts a game (the sprites, sounds and tables a stage builds on), in a
// scratch folder made current, with no sound, no music and a timer installer
// that installs nothing.
#pragma once

#include <gtest/gtest.h>

#include "common/screen_requests.h"

void loadSampleGame ();
// Frees what the load and the stages played made, and puts the timer
// installer and the sound switches back.
void releaseSampleGame ();

// The settings of a new "Arcade" game at Medium from its first stage, with no
// option that changes play, no demo and the logic at 60 steps a second.
void setUpArcadeNewGame ();
// Every key let go.
void releaseAllKeys ();

// The real level tally run through by fire: each of its waits raises ticks
// enough for it and turns the fire key over, so a wait for its release ends
// and the next tick sees it held. The hooks are put back and fire let go.
ScreenRequest runTallySkippedByFire ();

// A suite that plays the sample archive, loaded once for all its tests.
class SampleGameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite ()
    {
        loadSampleGame ();
    }

    static void TearDownTestSuite ()
    {
        releaseSampleGame ();
    }
};
