// Text read back from a picture (a back buffer, a play frame, a screenshot)
// by matching its 8 x 8 cells against the font sheet the game draws with.
#pragma once

#include <string>

struct BITMAP;

// The sample data's font sheet ("png/system/qivfont.png"), loaded once and
// kept; null when the sample data is missing.
BITMAP *sampleFontSheet ();

// The character drawn masked at (x, y) in the sheet's colour variant `row`
// (the pixel row where its 64-row block starts). The cell reads as the code
// whose glyph pixels (the sheet's non-zero ones) the picture shows every one
// of, the fullest such glyph where several fit, so that a glyph which covers
// another is not read as the smaller one and text over any background reads
// as well as opaque text; a cell no glyph fits reads as a space, one outside
// the picture as '?'.
char readMaskedCell (BITMAP *picture, BITMAP *sheet, int x, int y, int row);

// The `cells` characters from (x, y) to the right, read as above.
std::string readMaskedText (BITMAP *picture, BITMAP *sheet, int x, int y, int cells, int row);

// The text with its trailing spaces dropped.
std::string withoutTrailingSpaces (std::string text);

// The whole number written right after `label` in `text`, or -1 when the
// label is missing or no digit follows it.
long long numberAfter (const std::string &text, const std::string &label);
