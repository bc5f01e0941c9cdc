// Loading the random table and taking values at its cursors (the table itself: common/random_table.h).
#pragma once

#include <cstdint>
#include <cstdio>

void loadRandomTable ();
// Seeds the standard generator (drawing's only source of chance) from the
// clock, kept in gRandomSeed; no logic reads either.
void seedStandardGeneratorFromClock ();
// Reads the table text from a stream into the table and resets the cursors;
// never exits, whatever the stream holds.
void readRandomTableStream (FILE *stream);
void resetRandomCursors ();
int32_t takeRandomA ();
int32_t takeRandomB ();
int32_t takeRandomC ();
