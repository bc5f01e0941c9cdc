// The extras screen: recording and playing demos, and the three switches of
// the extras file with its saving, loading and defaults.
#pragma once

#include <cstdint>

#include "common/screen_requests.h"

constexpr int EXTRAS_ITEMS = 13;
constexpr int EXTRAS_MESSAGE_STEPS = 128;

enum ExtrasItem
{
    EXTRAS_RECORD_DEMO = 0,
    EXTRAS_RECORD_SCORE_ATTACK,
    EXTRAS_PLAY_DEMO,
    EXTRAS_SIMULATE_LAG_ON,
    EXTRAS_SIMULATE_LAG_OFF,
    EXTRAS_MUSIC_INFO_ON,
    EXTRAS_MUSIC_INFO_OFF,
    EXTRAS_SCORE_TAGS_ON,
    EXTRAS_SCORE_TAGS_OFF,
    EXTRAS_SAVE,
    EXTRAS_LOAD,
    EXTRAS_DEFAULTS,
    EXTRAS_BACK
};

// The status line's texts.
enum ExtrasMessage
{
    EXTRAS_MESSAGE_NONE = 0,
    EXTRAS_MESSAGE_SAVED,
    EXTRAS_MESSAGE_LOADED,
    EXTRAS_MESSAGE_NOT_LOADED,
    EXTRAS_MESSAGE_DEFAULTS,
    EXTRAS_MESSAGES
};

// What lives only while the screen runs.
struct ExtrasMenuState
{
    int cursor;           // the keyboard's row, 0 to 12
    int latch;            // set by up or down, cleared when no direction or fire is held
    int messageTimer;     // steps the message still shows
    int message;          // an ExtrasMessage
    int mouseX, mouseY;   // as read at the start of the last step
    uint32_t frameCounter;   // gFrameCounter as the screen found it
};
extern ExtrasMenuState gExtrasMenu;

// Runs the screen until it starts a game, a playback or the level select,
// goes back to the main menu, or reopens itself after a dialog.
ScreenRequest runExtrasMenu ();
// Entry up to the release of the confirm controls.
void enterExtrasMenu ();
// One logic step without the tick bookkeeping: SCREEN_NONE to stay.
int stepExtrasMenu ();
void drawExtrasMenuFrame ();
