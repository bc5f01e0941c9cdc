// The fixed random table of "data/rand.dat" and its cursors.
#pragma once

#include <cstdint>

constexpr int RANDOM_TABLE_SIZE = 6400;
extern int32_t gRandomTable[RANDOM_TABLE_SIZE];
extern int gRandCursorA;
extern int gRandCursorB;
extern int gRandCursorC;   // a level-script command may set it to anything
extern int gRandCursorD;   // reset, never read
