// The sample archive loaded once for a suite as the program has it when the
// menu starts a game (the sprites, sounds and tables a stage builds on), in a
// scratch folder made current, with no sound, no music and a timer installer
// that installs nothing.
#pragma once

#include <gtest/gtest.h>

void loadSampleGame ();
// Frees what the load and the stages played made, and puts the timer
// installer and the sound switches back.
void releaseSampleGame ();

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
