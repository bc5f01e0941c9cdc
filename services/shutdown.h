// The program's only exit.
#pragma once

// Releases everything and ends the process: status 0 for a normal quit,
// 1 after a fatal error.
[[noreturn]] void shutdownAndExit (int status = 0);
