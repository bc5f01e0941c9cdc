// Services whose full behaviour arrives with later work; until then these
// entry points exist so the start-up order and the per-step service run.
#pragma once

#include <cstdio>

struct BITMAP;
struct RGB;

void pollInput ();
void takeScreenshot ();
BITMAP *loadPngFromStream (FILE *stream, RGB *palette);
