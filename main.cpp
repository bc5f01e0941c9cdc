// The program: everything lives in the game library.
#include "frontend/program.h"

int main (int argc, char **argv)
{
    runProgram (argc, argv);
}
