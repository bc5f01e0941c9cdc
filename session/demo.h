// Demo recording and playback.
#pragma once

// Opens a named recording for writing.
void openDemoRecording (const char *name);
// Opens a playback, saving the live settings and taking the header's.
void openDemoPlayback (const char *name);
// Replaces the control flags with the next recorded step; may end the game.
void readDemoFrame ();
// Closes the demo file and, after a playback, puts the saved settings back.
void stopDemo ();
