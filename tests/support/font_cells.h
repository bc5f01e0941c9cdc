// Reads back text drawn with the 8 x 8 font: every cell of a line is matched
// against the glyph cells of one font variant of the sheet.
#pragma once

#include <allegro.h>

#include <string>

// The sample data's font sheet ("png/system/qivfont.png"), loaded once and
// kept; null when the sample data is missing.
BITMAP *sampleFontSheet ();

// The code whose glyph matches the 8 x 8 cell at (x, y): every non-zero pixel
// of the glyph (variant at pixel row `row` of the sheet) equals the bitmap's
// pixel there. Of several matches the glyph with most pixels wins, so text
// drawn masked over any background reads as well as opaque text. A cell no
// glyph with pixels matches reads as ' '.
char readFontCell (BITMAP *bitmap, int x, int y, int row, BITMAP *sheet);

// `length` cells from (x, y) to the right, trailing spaces dropped.
std::string readFontText (BITMAP *bitmap, int x, int y, int length, int row, BITMAP *sheet);
