// The fixed random table of "data/rand.dat" and its cursors.
#pragma once

#include <cstdint>

void loadRandomTable ();
void resetRandomCursors ();
int32_t takeRandomA ();
int32_t takeRandomB ();
int32_t takeRandomC ();
