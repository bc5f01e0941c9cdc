// The options screen: the settings of the options file, each changed by the
// keyboard row or by the halves of its arrow button, and six action items.
#pragma once

#include "common/screen_requests.h"

constexpr int OPTIONS_VALUE_ROWS = 10;    // rows 0 to 9 hold a setting
constexpr int OPTIONS_ROWS = 16;          // then the six action items
constexpr int OPTIONS_MESSAGE_STEPS = 128;

enum OptionsRow
{
    OPTIONS_ROW_SOUND = 0,
    OPTIONS_ROW_MUSIC,
    OPTIONS_ROW_CONTROL,
    OPTIONS_ROW_SKILL,
    OPTIONS_ROW_GAME_MODE,
    OPTIONS_ROW_SHIP_SPEED,
    OPTIONS_ROW_AUTO_OVERDRIVE,
    OPTIONS_ROW_EXPLOSIONS,
    OPTIONS_ROW_SCREEN,
    OPTIONS_ROW_EFFECT,
    OPTIONS_ROW_CONFIGURE_CONTROL,
    OPTIONS_ROW_TEST_RESOLUTION,
    OPTIONS_ROW_SAVE,
    OPTIONS_ROW_LOAD,
    OPTIONS_ROW_DEFAULTS,
    OPTIONS_ROW_BACK
};

// The status line under the items.
enum OptionsMessage
{
    OPTIONS_MESSAGE_NONE = 0,
    OPTIONS_MESSAGE_SAVED,
    OPTIONS_MESSAGE_LOADED,          // loadOptions' SETTINGS_FILE_READ
    OPTIONS_MESSAGE_NOT_LOADED,      // loadOptions' SETTINGS_FILE_MISSING
    OPTIONS_MESSAGE_DEFAULTS,
    OPTIONS_MESSAGE_COUNT
};

// What lives only while the screen runs.
struct OptionsMenuState
{
    int cursor;          // 0 to 15, the keyboard's row
    int latch;           // set by a press that acted, cleared when all are up
    int message;
    int messageTimer;    // steps the message still shows
    int pendingMode;     // the screen mode shown and edited
    int appliedMode;     // the mode this screen set last
    int entryMode;       // gScreenMode at entry: the fallback of a refused mode
    int mouseX, mouseY;  // as read at the start of the last step
};
extern OptionsMenuState gOptionsMenu;

ScreenRequest runOptionsMenu ();
void enterOptionsMenu ();
// One logic step without the tick bookkeeping: SCREEN_NONE to stay.
int stepOptionsMenu ();
void drawOptionsMenuFrame ();

// What the options and controls screens share: the background picture
// drawn masked, and the translucent pointer, palette refresh and present
// that end their frames.
void drawOptionsBackground ();
void finishOptionsFrame (int mouseX, int mouseY);
