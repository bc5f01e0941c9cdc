// Decoding a PNG picture straight out of an open stream.
#pragma once

#include <cstdio>

struct BITMAP;
struct RGB;

// Decodes the PNG that starts at the stream's position into a new bitmap
// (8 bits per pixel for palette pictures). When `palette` is given it gets
// the picture's palette, components reduced to 0-63. Returns no bitmap when
// the stream is absent or the picture cannot be decoded; the stream is
// neither closed nor moved back.
BITMAP *loadPngFromStream (FILE *stream, RGB *palette);
