// The program's only exit.
#pragma once

// Releases everything and ends the process: status 0 for a normal quit,
// 1 after a fatal error.
[[noreturn]] void shutdownAndExit (int status = 0);

// Deletes "qiv.tmp", the file table objects are read through.
void removeTempDataFile ();
