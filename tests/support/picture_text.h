// Text read back from a picture (a play frame, a screenshot) by matching its
// 8 x 8 cells against the font sheet the game draws with.
#pragma once

#include <string>

struct BITMAP;

// The `cells` characters drawn masked from (x, y) in the sheet's colour
// variant `row` (the pixel row where its 64-row block starts). A cell reads
// as the code whose glyph pixels (the sheet's non-zero ones) the picture
// shows every one of, the fullest such glyph where several fit, so that a
// glyph which covers another is not read as the smaller one; a cell no glyph
// fits reads as a space, one outside the picture as '?'.
std::string readMaskedText (BITMAP *picture, BITMAP *sheet, int x, int y, int cells, int row);

// The whole number written right after `label` in `text`, or -1 when the
// label is missing or no digit follows it.
long long numberAfter (const std::string &text, const std::string &label);
