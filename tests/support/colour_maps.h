// The game palette and every colour map start-up builds, saved by a suite
// that builds its own from a test palette and put back after it, so that
// the suites after it find them as they were.
#pragma once

// One saved copy at a time: a suite saves in SetUpTestSuite and restores in
// TearDownTestSuite.
void saveColourMaps ();
void restoreColourMaps ();
