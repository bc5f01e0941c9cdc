// The 8 x 8 font of the sheet gFontSheet and the three text printers.
// `row` picks a colour variant: the pixel row where its 64-row block starts.
#pragma once

struct BITMAP;

constexpr int FONT_CELL = 8;

// Opaque glyph cells; in the turned screen modes a colour-16 box, then masked glyphs.
void drawText (BITMAP *target, const char *text, int x, int y, int row);
// Colour 0 of the sheet is not drawn; spaces only advance.
void drawTextMasked (BITMAP *target, const char *text, int x, int y, int row);
// Masked, every line starting at target width / 2 - 4 x the whole text's length.
void drawTextCentred (BITMAP *target, const char *text, int y, int row);
