#include "frontend/extras_menu.h"

#include <algorithm>
#include <allegro.h>
#include <cstdio>
#include <cstring>

#include "common/controls.h"
#include "common/demo_states.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/timing.h"
#include "frontend/demo_dialogs.h"
#include "frontend/new_game_choosers.h"
#include "frontend/return_router.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_pictures.h"
#include "frontend/screen_style.h"
#include "services/blitters.h"
#include "services/font.h"
#include "services/input.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/settings_files.h"
#include "services/sound.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "session/demo.h"
#include "session/new_game.h"
#include "session/stage_start.h"

ExtrasMenuState gExtrasMenu;

namespace {

constexpr int ITEM_X = 12;
constexpr int HIT_LAST_X = 268;
constexpr int POINTER_X = 2;
constexpr int POINTER_ABOVE_ITEM = 10;   // the keyboard's pointer corner above the item's text
constexpr int MESSAGE_X = 12;
constexpr int MESSAGE_Y = 290;
constexpr int NOTICE_X = 2;
constexpr int NOTICE_Y = 110;
constexpr int NOTICE_PITCH = 8;

struct ExtrasRow
{
    const char *text;
    int y;
    int hitLastY;
    int *setting;     // a switch line: the switch and the value it sets
    int value;
};

const ExtrasRow EXTRAS_ROWS[EXTRAS_ITEMS] = {
    {"Record a Demo", 2, 10, nullptr, 0},
    {"Record a Score Attack Demo", 18, 26, nullptr, 0},
    {"Play a Demo", 34, 42, nullptr, 0},
    {"Simulate Lag : On", 50, 57, &gSimulateLag, 1},
    {"Simulate Lag : Off", 58, 66, &gSimulateLag, 0},
    {"Show Music Info : On", 74, 81, &gShowMusicInfo, 1},
    {"Show Music Info : Off", 82, 90, &gShowMusicInfo, 0},
    {"Show Score Tags : On", 98, 105, &gShowScoreTags, 1},
    {"Show Score Tags : Off", 106, 114, &gShowScoreTags, 0},
    {"Save Extra Settings", 122, 130, nullptr, 0},
    {"Load Extra Settings", 138, 146, nullptr, 0},
    {"Set Default Extras", 154, 162, nullptr, 0},
    {"Back to Main Menu", 170, 178, nullptr, 0},
};

const char *const MESSAGE_TEXTS[EXTRAS_MESSAGES] = {
    " ", "Extras saved", "Extras loaded", "Unable to load extras", "Extras set to default",
};

// The last hot-spot row of a row's hit band. The pointer cannot go above
// the screen, so where the frame starts at the screen's top its hot spot
// never comes higher than 15 rows down: there the first row's band reaches
// that far (up to the next row's), else neither the pointer nor the
// keyboard, whose place for the row is above the frame, could take it.
int hitLastY (int row)
{
    const int last = EXTRAS_ROWS[row].hitLastY;
    if (row != 0)
        return last;
    const int highestHotSpot = pointerHotSpotY (0);
    return std::max (last, std::min (highestHotSpot, EXTRAS_ROWS[1].y - 1));
}

// The row whose hit band holds the hot spot, or -1.
int rowAt (int hx, int hy)
{
    if (hx < ITEM_X || hx > HIT_LAST_X)
        return -1;
    for (int row = 0; row < EXTRAS_ITEMS; row++)
        if (hy >= EXTRAS_ROWS[row].y && hy <= hitLastY (row))
            return row;
    return -1;
}

void placeCursorPointer ()
{
    placePointer (POINTER_X, EXTRAS_ROWS[gExtrasMenu.cursor].y - POINTER_ABOVE_ITEM);
}

void stepKeyboardCursor ()
{
    ExtrasMenuState &menu = gExtrasMenu;
    if ((gInputUp || gInputDown) && !menu.latch)
    {
        if (gInputUp)
            menu.cursor = menu.cursor == 0 ? EXTRAS_ITEMS - 1 : menu.cursor - 1;
        else
            menu.cursor = menu.cursor == EXTRAS_ITEMS - 1 ? 0 : menu.cursor + 1;
        placeCursorPointer ();
        playMenuSound (SOUND_MOVE);
        menu.latch = 1;
    }
    if (!gInputUp && !gInputDown && !gInputLeft && !gInputRight && !gInputFire)
        menu.latch = 0;
}

// Lines over the background on a cleared frame, until a key or fire.
void showNotice (const char *const *lines, const int *rows, int count)
{
    clear_to_color (gBackBuffer, 0);
    drawMaskedSprite (gBackBuffer, gPictures[MENU_BACKGROUND_SLOT], 0, 0);
    for (int line = 0; line < count; line++)
        drawTextMasked (gBackBuffer, lines[line], NOTICE_X, NOTICE_Y + NOTICE_PITCH * line, rows[line]);
    presentFrame ();
    waitAnyInput ();
}

// After a dialog that led nowhere: the menu's music and the screen again.
int reopenExtras ()
{
    playMenuMusic ();
    return SCREEN_EXTRAS;
}

// A new game from the settings resetForNewGame takes: the stage list's
// level at the settled position, or the level itself in a single-level run.
int startGame ()
{
    resetForNewGame ();
    if (gSingleLevelRun)
        startLevel (gStageIndex);
    else
        startLevel (gStageLevels[gStageIndex >= 0 && gStageIndex < STAGE_LIST_SIZE ? gStageIndex : 0]);
    return SCREEN_PLAY;
}

// Both record items: the name, then a course game or the level select.
int recordDemo (int scoreAttack)
{
    playMenuSound (scoreAttack ? SOUND_CONFIRM : SOUND_MOVE);
    gDemoRecordState = DEMO_RECORDING_NAMED;
    snprintf (gDemoRecordName, sizeof gDemoRecordName, "%s", enterDemoFileName ("Type in name of the demo to record"));
    // Every answer ends in ".dmo": one no longer than that names nothing.
    if (strlen (gDemoRecordName) <= strlen (DEMO_EXTENSION))
    {
        gDemoRecordState = DEMO_RECORDING_NONE;
        if (strcmp (gDemoRecordName, DEMO_EXTENSION) == 0)
        {
            const char *const lines[] = {"No file name entered!", "Press a key to continue"};
            const int rows[] = {FONT_ROW_PLAIN, FONT_ROW_PLAIN};
            showNotice (lines, rows, 2);
        }
        return reopenExtras ();
    }
    loadHighScores ();
    gBossRush = 0;
    if (scoreAttack)
    {
        gSingleLevelRun = 1;
        return SCREEN_LEVEL_SELECT;
    }
    gSingleLevelRun = 0;
    chooseGameSettings ();
    if (gScreenRequest != SCREEN_NONE)
        return gScreenRequest;
    return startGame ();
}

// The header is checked before anything changes: a file that cannot be
// played says why and the screen comes back.
int playDemo ()
{
    playMenuSound (SOUND_CONFIRM);
    gDemoPlayback = 1;
    snprintf (gDemoPlayName, sizeof gDemoPlayName, "%s", enterDemoFileNameToLoad ());
    DemoHeader header;
    const DemoHeaderCheck check = gDemoPlayName[0] ? checkDemoFile (gDemoPlayName, &header) : DEMO_HEADER_NO_FILE;
    if (check == DEMO_HEADER_GOOD)
    {
        loadHighScores ();
        gSingleLevelRun = 0;
        return startGame ();
    }
    gDemoPlayback = 0;
    if (gDemoPlayName[0])
    {
        const char *reason = check == DEMO_HEADER_NO_FILE       ? "File not found!"
                             : check == DEMO_HEADER_INCOMPATIBLE ? DEMO_TEXT_INCOMPATIBLE
                                                                 : DEMO_TEXT_DAMAGED;
        const char *const lines[] = {gDemoPlayName, reason, "Press a key to continue"};
        const int rows[] = {FONT_ROW_BRIGHT, FONT_ROW_PLAIN, FONT_ROW_PLAIN};
        showNotice (lines, rows, 3);
    }
    return reopenExtras ();
}

void showMessage (int message)
{
    gExtrasMenu.message = message;
    gExtrasMenu.messageTimer = EXTRAS_MESSAGE_STEPS;
}

int chooseRow (int row)
{
    switch (row)
    {
    case EXTRAS_RECORD_DEMO:
        return recordDemo (0);
    case EXTRAS_RECORD_SCORE_ATTACK:
        return recordDemo (1);
    case EXTRAS_PLAY_DEMO:
        return playDemo ();
    case EXTRAS_SAVE:
        playMenuSound (SOUND_CONFIRM);
        saveExtras ();
        showMessage (EXTRAS_MESSAGE_SAVED);
        return SCREEN_NONE;
    case EXTRAS_LOAD:
        playMenuSound (SOUND_CONFIRM);
        showMessage (loadExtras () == SETTINGS_FILE_READ ? EXTRAS_MESSAGE_LOADED : EXTRAS_MESSAGE_NOT_LOADED);
        return SCREEN_NONE;
    case EXTRAS_DEFAULTS:
        playMenuSound (SOUND_CONFIRM);
        setDefaultExtras ();
        showMessage (EXTRAS_MESSAGE_DEFAULTS);
        return SCREEN_NONE;
    case EXTRAS_BACK:
        playMenuSound (SOUND_CONFIRM);
        loadHighScores ();
        return SCREEN_MAIN_MENU;
    default:
        *EXTRAS_ROWS[row].setting = EXTRAS_ROWS[row].value;
        return SCREEN_NONE;
    }
}

}

ScreenRequest runExtrasMenu ()
{
    enterExtrasMenu ();
    return (ScreenRequest) runScreenLoop (stepExtrasMenu, drawExtrasMenuFrame);
}

void enterExtrasMenu ()
{
    screenPicture (MENU_BACKGROUND_SLOT, "png/system/menu01bg.png");
    // Chosen with fire: the pointer starts on the first row, as the keyboard
    // places it there.
    if (gInputFire)
        placePointer (POINTER_X, EXTRAS_ROWS[EXTRAS_RECORD_DEMO].y - POINTER_ABOVE_ITEM);
    waitConfirmRelease ();
    resetTimerTicks ();
    ExtrasMenuState &menu = gExtrasMenu;
    menu.cursor = 0;
    menu.latch = 0;
    menu.messageTimer = 0;
    menu.message = EXTRAS_MESSAGE_NONE;
    menu.mouseX = mouse_x;
    menu.mouseY = mouse_y;
    menu.frameCounter = gFrameCounter;
}

int stepExtrasMenu ()
{
    ExtrasMenuState &menu = gExtrasMenu;
    // This screen counts no frames: the loop's count of the last step is
    // taken back here, so that a game started in this step keeps the
    // counter its stage start set (a demo replays from the same count).
    gFrameCounter = menu.frameCounter;
    // The hot spot as it stands before the poll serves the whole step.
    menu.mouseX = mouse_x;
    menu.mouseY = mouse_y;
    const int hx = pointerHotSpotX (menu.mouseX);
    const int hy = pointerHotSpotY (menu.mouseY);
    serviceFrontEndFrame ();
    if (menu.messageTimer > 0)
        menu.messageTimer--;
    stepKeyboardCursor ();

    const int signalA = (mouse_b & 1) || gInputFire;
    const int signalB = (mouse_b & 2) || gInputShield;
    const int row = rowAt (hx, hy);
    if (row >= 0 && (signalA || (row == EXTRAS_RECORD_DEMO && signalB)))
    {
        const int next = chooseRow (row);
        if (next != SCREEN_NONE)
            return next;
    }
    if (key[KEY_ESC])
    {
        playMenuSound (SOUND_CONFIRM);
        loadHighScores ();
        return SCREEN_MAIN_MENU;
    }
    if (signalA)
    {
        waitConfirmRelease ();
        if (row >= 0 && EXTRAS_ROWS[row].setting)
            playMenuSound (SOUND_MOVE);
    }
    setMusicVolume (gMusicVolume);
    return SCREEN_NONE;
}

void drawExtrasMenuFrame ()
{
    drawMaskedSprite (gBackBuffer, gPictures[MENU_BACKGROUND_SLOT], 0, 0);
    for (const ExtrasRow &row : EXTRAS_ROWS)
    {
        const int lit = row.setting && *row.setting == row.value;
        drawTextMasked (gBackBuffer, row.text, ITEM_X, row.y, lit ? FONT_ROW_BRIGHT : FONT_ROW_PLAIN);
    }
    const ExtrasMenuState &menu = gExtrasMenu;
    if (menu.messageTimer > 0 && menu.message >= 0 && menu.message < EXTRAS_MESSAGES)
        drawTextMasked (gBackBuffer, MESSAGE_TEXTS[menu.message], MESSAGE_X, MESSAGE_Y, FONT_ROW_BRIGHT);
    if (gCursorImage)
    {
        color_map = &gTransMap128;
        drawBlendedSprite (gBackBuffer, gCursorImage, menu.mouseX - gScreenOffsetX, menu.mouseY - gScreenOffsetY);
    }
    presentFrame ();
}
