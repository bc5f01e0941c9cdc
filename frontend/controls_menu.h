// The controls screen: the eight key or joystick bindings, each changed by
// choosing its row and pressing the new key or joystick control.
#pragma once

#include "common/screen_requests.h"

enum ControlsRow
{
    CONTROLS_ROW_DEVICE = -1,         // then 0 to 7, the bindings
    CONTROLS_ROW_GAP = 8,             // an empty stop
    CONTROLS_ROW_DEFAULTS = 9,
    CONTROLS_ROW_CALIBRATE = 10,
    CONTROLS_ROW_FOCUS_SWITCH = 11,
    CONTROLS_ROW_BACK = 12
};

// What lives only while the screen runs.
struct ControlsMenuState
{
    int cursor;          // CONTROLS_ROW_DEVICE to CONTROLS_ROW_BACK
    int latch;           // set by a press that acted, cleared when all are up
    int viewedDevice;    // a control type: whose bindings are shown; never gControlType
    int mouseX, mouseY;  // as read at the start of the last step
};
extern ControlsMenuState gControlsMenu;

ScreenRequest runControlsMenu ();
void enterControlsMenu ();
// One logic step without the tick bookkeeping: SCREEN_NONE to stay.
int stepControlsMenu ();
void drawControlsMenuFrame ();

// The name of a key code of the library's key list; "?" for one outside 1 to 126.
const char *keyName (int code);
