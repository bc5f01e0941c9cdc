// A packed archive opened for headless play in a child process: no timer, no
// sound, no music, and everything the program loads at start-up loaded.
#pragma once

void openArchiveForPlay (const char *archive);
