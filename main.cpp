// The program: everything lives in the game library.
#include "services/startup.h"

int main (int argc, char **argv)
{
    return runProgram (argc, argv);
}
