// The title menu: the course row and seven items under the mouse pointer,
// which the keyboard and joystick move from item to item.
#pragma once

#include "common/screen_requests.h"

constexpr int MENU_ITEMS = 7;
constexpr int MENU_COURSE_ROW = -1;      // gMenuCursor on the course row
constexpr int MENU_IDLE_SECONDS = 51;    // without input, then the intro

enum MenuItem
{
    MENU_ITEM_START = 0,
    MENU_ITEM_LEVEL_SELECT,
    MENU_ITEM_EXTRAS,
    MENU_ITEM_OPTIONS,
    MENU_ITEM_HIGH_SCORES,
    MENU_ITEM_CREDITS,
    MENU_ITEM_QUIT
};

extern int gMenuCursor;     // -1 the course row, 0 to 6 the items; kept across visits
extern int gMenuPointerX;   // the hot spot when an item was chosen; both 0: none saved
extern int gMenuPointerY;

// What lives only while the menu runs.
struct MainMenuState
{
    int idleSteps;
    int latch;              // set by a direction that acted, cleared when all are up
    int hover;              // the item under the pointer, or -1
    int mouseX, mouseY;     // as read at the start of the last step
};
extern MainMenuState gMainMenu;

// Called at every entry of the menu when a test watches it (the call depth).
extern void (*gMainMenuEntryObserver) ();

ScreenRequest runMainMenu ();
// Entry up to the first presented frame and the release of the confirm controls.
void enterMainMenu ();
// One logic step without the tick bookkeeping: SCREEN_NONE to stay.
int stepMainMenu ();
void drawMainMenuFrame ();
// The noise in gLayerTemp (one cursor-A value per even column of its 164
// rows) copied into the colour-0 pixels of the picture's two screen windows.
void drawMenuStatic ();

