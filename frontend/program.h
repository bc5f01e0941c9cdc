// The program's top: the start-up steps in their order, the loading, then the front end.
#pragma once

// Never returns: the program ends in shutdownAndExit.
[[noreturn]] void runProgram (int argc, char **argv);
