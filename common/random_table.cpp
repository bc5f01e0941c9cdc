/*
 * Defines the random table, zero until something fills it, and its cursors.
 */
#include "common/random_table.h"

int32_t gRandomTable[RANDOM_TABLE_SIZE];
int gRandCursorA;
int gRandCursorB;
int gRandCursorC = 32;
int gRandCursorD;
