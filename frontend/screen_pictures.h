// Pictures the front-end screens load on first use into their gPictures slots.
#pragma once

struct BITMAP;

constexpr int MENU_PICTURE_SLOT = 19;          // "menu01.png"
constexpr int MENU_BACKGROUND_SLOT = 20;       // "menu01bg.png"
constexpr int CHOOSER_BACKGROUND_SLOT = 21;    // "menu02bg.png"

// The slot's picture, loaded from the archives when the slot is empty: a
// missing object is file error 200, one that does not decode file error 201.
BITMAP *screenPicture (int slot, const char *path);
