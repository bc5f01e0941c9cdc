/*
 * Runs the options screen: each step handles keyboard and mouse, changes the global settings
 * directly, and returns the next screen or SCREEN_NONE to stay. Both inputs meet in changeValue
 * for the setting rows and in chooseAction for the items below. The screen mode is the exception:
 * it is edited as pendingMode in gOptionsMenu and takes effect on a test or on leaving for the
 * main menu. Frames are rebuilt from the settings and gOptionsMenu, so a change needs no redraw
 * call. enterOptionsMenu must run first, as it sets up the modes, cursor and latch.
 */
#include "frontend/options_menu.h"

#include <allegro.h>

#include "common/controls.h"
#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/timing.h"
#include "frontend/return_router.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_pictures.h"
#include "frontend/screen_style.h"
#include "services/font.h"
#include "services/input.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/screen_modes.h"
#include "services/settings_files.h"
#include "services/sound.h"
#include "services/startup.h"
#include "services/ticks.h"

OptionsMenuState gOptionsMenu;

namespace {

constexpr int ARROW_BUTTON_SLOT = 14;
constexpr int ROW_PITCH = 16;
constexpr int LABEL_X = 12;
constexpr int ARROW_X = 244;
constexpr int ITEM_POINTER_X = 2;
constexpr int PALETTE_REFRESH_STEPS = 120;
constexpr int VOLUME_STEP = 16;
constexpr int VOLUME_MAX = 255;
// The bar is 64 wide to match volume / 4: the top volume 255 gives 63 and fills up to 179, just
// inside the outline at 180.
constexpr int BAR_LEFT = 116;
constexpr int BAR_RIGHT = 180;
constexpr int BAR_COLOUR = 41;
constexpr int BAR_OUTLINE_COLOUR = 26;
constexpr int MESSAGE_X = 12;
constexpr int MESSAGE_Y = 290;
// Where fire-chosen options put the pointer: off the rows.
constexpr int POINTER_AWAY_Y = -8;
constexpr int LAST_SKILL = 6;
constexpr int FIRST_SKILL = 3;
constexpr int LAST_SHIP_SPEED = 2;
constexpr int LAST_EXPLOSIONS = 5;
constexpr int LAST_SCREEN_MODE_ROW = 5;
constexpr int LAST_EFFECT = 3;

// A value's texts, indexed by the setting; one outside them shows nothing.
struct ValueTexts
{
    const char *const *texts;
    int count;
};

const char *const CONTROL_TEXTS[] = {"None    ", "Keyboard", "Joystick", "Mouse   "};
const char *const SKILL_TEXTS[] = {"...         ", "...         ", "...         ", "Medium      ",
                                   "Advanced    ", "Expert      ", "Master      "};
const char *const GAME_MODE_TEXTS[] = {"Original ", "Sludge   ", "Maniac   ", "Massacre ",
                                       "Cancel   ", "Rank     ", "Doom     "};
const char *const SHIP_SPEED_TEXTS[] = {"Slow", "Medium", "Fast"};
const char *const AUTO_OVERDRIVE_TEXTS[] = {"On", "Off"};
const char *const EXPLOSION_TEXTS[] = {"No Shrapnel  ", "Less Shrapnel", "Normal       ",
                                       "Excessive    ", "Apocalyptic  ", "Ludicrous    "};
const char *const SCREEN_TEXTS[] = {"800x600", "640x480", "512x384", "400x300", "800x600 (Rot.CCW)", "800x600 (Rot.CW)"};
const char *const EFFECT_TEXTS[] = {"Horizontal", "Vertical  ", "Off       ", "Smooth    "};

template <int N> constexpr ValueTexts texts (const char *const (&list)[N])
{
    return {list, N};
}

struct ValueRow
{
    const char *label;
    int valueX;
    ValueTexts values;   // no texts: a volume bar
};

// Indexed by OptionsRow, as the list in rowValue is. All must keep the same order, or a row would
// show another one's value.
const ValueRow VALUE_ROWS[OPTIONS_VALUE_ROWS] = {
    {"Sound:", 0, {nullptr, 0}},
    {"Music:", 0, {nullptr, 0}},
    {"Control:", 84, texts (CONTROL_TEXTS)},
    {"Skill:", 68, texts (SKILL_TEXTS)},
    {"Game Mode:", 100, texts (GAME_MODE_TEXTS)},
    {"Ship Speed:", 108, texts (SHIP_SPEED_TEXTS)},
    {"Auto Overdrive:", 140, texts (AUTO_OVERDRIVE_TEXTS)},
    {"Explosions:", 108, texts (EXPLOSION_TEXTS)},
    {"Screen:", 76, texts (SCREEN_TEXTS)},
    {"Effect:", 76, texts (EFFECT_TEXTS)},
};

const char *const ACTION_ITEMS[OPTIONS_ROWS - OPTIONS_VALUE_ROWS] = {
    "Configure Control", "Test Resolution", "Save Options", "Load Options", "Set Default Options", "Back to Main Menu",
};
constexpr int FIRST_ACTION_Y = 170;

const char *const MESSAGES[OPTIONS_MESSAGE_COUNT] = {
    " ", "Options saved", "Options loaded", "Unable to load options", "Options set to default",
};

int rowY (int row)
{
    // Settings run from 2 to 146 in steps of 16; the items start anew at 170, so row 15 lies at
    // 250. Drawing and clickAt both rely on this.
    return row < OPTIONS_VALUE_ROWS ? 2 + ROW_PITCH * row : FIRST_ACTION_Y + ROW_PITCH * (row - OPTIONS_VALUE_ROWS);
}

int atMost (int value, int last)
{
    return value > last ? last : value;
}

int atLeast (int value, int first)
{
    return value < first ? first : value;
}

int stepVolume (int volume, int direction)
{
    // The clamp makes the end steps uneven: 240 goes up to 255, which goes down to 239 and at last
    // from 15 to 0.
    return atLeast (atMost (volume + direction * VOLUME_STEP, VOLUME_MAX), 0);
}

// The keyboard pair is all the control row steps through: None and Mouse
// show only when the setting already holds them.
int stepControlType (int type, int direction)
{
    // This row wraps where the volume and skill rows stop: right from Joystick gives Keyboard,
    // left from Keyboard gives Joystick.
    type += direction;
    if (type > CONTROL_TYPE_JOYSTICK)
        return CONTROL_TYPE_KEYBOARD;
    if (type < CONTROL_TYPE_KEYBOARD)
        return CONTROL_TYPE_JOYSTICK;
    return type;
}

// Stepping passes over Sludge.
int stepGameMode (int mode, int direction)
{
    // Stops at both ends instead of wrapping. Right from Original passes Sludge and gives Maniac;
    // left from Maniac gives Original.
    if (direction > 0 ? mode == GAME_MODE_LAST : mode == GAME_MODE_ORIGINAL)
        return mode;
    mode += direction;
    if (mode == GAME_MODE_SLUDGE)
        mode += direction;
    return mode;
}

// Direction +1 is the right key and the button's left half, -1 the other.
void changeValue (int row, int direction)
{
    OptionsMenuState &menu = gOptionsMenu;
    switch (row)
    {
    case OPTIONS_ROW_SOUND:
        gSoundVolume = stepVolume (gSoundVolume, direction);
        break;
    case OPTIONS_ROW_MUSIC:
        gMusicVolume = stepVolume (gMusicVolume, direction);
        // Mended: the music starts after the raise, since a module asked for
        // at volume 0 is not loaded at all.
        if (direction > 0 && !isMusicLoaded ())
            playMenuMusic ();
        break;
    case OPTIONS_ROW_CONTROL:
        gControlType = stepControlType (gControlType, direction);
        break;
    case OPTIONS_ROW_SKILL:
        gSkill = direction > 0 ? atMost (gSkill + 1, LAST_SKILL) : atLeast (gSkill - 1, FIRST_SKILL);
        break;
    case OPTIONS_ROW_GAME_MODE:
        gGameMode = stepGameMode (gGameMode, direction);
        break;
    case OPTIONS_ROW_SHIP_SPEED:
        gShipSpeed = atLeast (atMost (gShipSpeed + direction, LAST_SHIP_SPEED), 0);
        break;
    case OPTIONS_ROW_AUTO_OVERDRIVE:
        // Not a toggle: 0 is On, so right sets On and left sets Off, whatever it was before.
        gAutoOverdrive = direction > 0 ? 0 : 1;
        break;
    case OPTIONS_ROW_EXPLOSIONS:
        gExplosions = atLeast (atMost (gExplosions + direction, LAST_EXPLOSIONS), 0);
        break;
    case OPTIONS_ROW_SCREEN:
        menu.pendingMode = atLeast (atMost (menu.pendingMode + direction, LAST_SCREEN_MODE_ROW), 0);
        break;
    case OPTIONS_ROW_EFFECT:
        // The effect row runs the other way.
        gEffect = atLeast (atMost (gEffect - direction, LAST_EFFECT), 0);
        break;
    default:
        break;
    }
}

// Makes the shown, set and fallback modes agree when gScreenMode is the new starting point.
// Nothing is then pending, and a mode refused later comes back to this one.
void setAllModes (int mode)
{
    gOptionsMenu.pendingMode = mode;
    gOptionsMenu.appliedMode = mode;
    gOptionsMenu.entryMode = mode;
}

void showMessage (int message)
{
    gOptionsMenu.message = message;
    gOptionsMenu.messageTimer = OPTIONS_MESSAGE_STEPS;
}

void testResolution ()
{
    OptionsMenuState &menu = gOptionsMenu;
    if (menu.pendingMode == menu.appliedMode)
        return;
    // -1 means the mode was refused. Success leaves entryMode alone, so a later refusal goes back
    // to that and not to the last mode tested.
    if (setGraphicsMode (MODE_POLICY_EXACT, menu.pendingMode) != -1)
    {
        gScreenMode = menu.pendingMode;
        menu.appliedMode = menu.pendingMode;
        return;
    }
    setGraphicsMode (MODE_POLICY_EXACT, menu.entryMode);
    // Mended: the stored and applied modes follow the screen back to the
    // entry mode, so frames are not laid out for a mode no longer set.
    gScreenMode = menu.entryMode;
    menu.appliedMode = menu.entryMode;
    menu.pendingMode = menu.entryMode;
}

// The way out for both ESC and the last item. A mode picked but never tested is set here; if it is
// refused, the display and gScreenMode go back to entryMode.
int leaveForMainMenu ()
{
    OptionsMenuState &menu = gOptionsMenu;
    playMenuSound (SOUND_CONFIRM);
    gScreenMode = menu.pendingMode;
    if (menu.pendingMode != menu.appliedMode && setGraphicsMode (MODE_POLICY_EXACT, menu.pendingMode) == -1)
    {
        setGraphicsMode (MODE_POLICY_EXACT, menu.entryMode);
        gScreenMode = menu.entryMode;
    }
    // Skill and game mode may name another table now.
    loadHighScores ();
    return SCREEN_MAIN_MENU;
}

// Rows 10 to 15: SCREEN_NONE unless the item leaves the screen.
int chooseAction (int row)
{
    switch (row)
    {
    case OPTIONS_ROW_CONFIGURE_CONTROL:
        playMenuSound (SOUND_MOVE);
        // An untested pendingMode is dropped on this way out, because the next enterOptionsMenu
        // copies gScreenMode again.
        return SCREEN_CONTROLS;
    case OPTIONS_ROW_TEST_RESOLUTION:
        testResolution ();
        break;
    case OPTIONS_ROW_SAVE:
        // A save that fails ends the program with its error, the old file kept.
        saveOptions ();
        showMessage (OPTIONS_MESSAGE_SAVED);
        break;
    case OPTIONS_ROW_LOAD:
        showMessage (loadOptions () == SETTINGS_FILE_READ ? OPTIONS_MESSAGE_LOADED : OPTIONS_MESSAGE_NOT_LOADED);
        break;
    case OPTIONS_ROW_DEFAULTS:
        setDefaultOptions ();
        // The defaults can name another screen mode, so the display is set at once and the menu's
        // three modes follow it.
        setGraphicsMode (MODE_POLICY_FALL_BACK, gScreenMode);
        setAllModes (gScreenMode);
        playMenuMusic ();
        showMessage (OPTIONS_MESSAGE_DEFAULTS);
        break;
    case OPTIONS_ROW_BACK:
        return leaveForMainMenu ();
    default:
        break;
    }
    return SCREEN_NONE;
}

// Both cases put the pointer 10 above the row's text: row 2 gives 24 against 34, row 10 gives 160
// against 170.
void placeRowPointer (int row)
{
    // The hot spot lies on the row's text.
    placePointer (ITEM_POINTER_X, row < OPTIONS_VALUE_ROWS ? ROW_PITCH * row - 8 : ROW_PITCH * row);
}

int stepKeyboard ()
{
    OptionsMenuState &menu = gOptionsMenu;
    // All five inputs must be up to clear the latch, so sliding from one key to another does not
    // act a second time.
    if (!gInputUp && !gInputDown && !gInputLeft && !gInputRight && !gInputFire)
        menu.latch = 0;
    if (menu.latch)
        return SCREEN_NONE;
    if (gInputUp || gInputDown)
    {
        // Up and down held together cancel out. Adding OPTIONS_ROWS - 1 is one back without going
        // negative, so row 0 goes up to row 15.
        if (gInputDown)
            menu.cursor = (menu.cursor + 1) % OPTIONS_ROWS;
        if (gInputUp)
            menu.cursor = (menu.cursor + OPTIONS_ROWS - 1) % OPTIONS_ROWS;
        placeRowPointer (menu.cursor);
    }
    else if (gInputLeft || gInputRight)
        changeValue (menu.cursor, gInputRight ? 1 : -1);
    else if (gInputFire)
    {
        // Latched before the action, so a held press does not choose it again at the next step. On
        // a setting row fire only makes the sound.
        menu.latch = 1;
        playMenuSound (SOUND_MOVE);
        return menu.cursor >= OPTIONS_VALUE_ROWS ? chooseAction (menu.cursor) : SCREEN_NONE;
    }
    else
        return SCREEN_NONE;
    playMenuSound (SOUND_MOVE);
    menu.latch = 1;
    return SCREEN_NONE;
}

// Button 1 at the hot spot: 1 when it changed a value, or the screen to open.
int clickAt (int hx, int hy, int *changed)
{
    for (int row = 0; row < OPTIONS_VALUE_ROWS; row++)
    {
        if (hy < rowY (row) || hy > rowY (row) + 11)
            continue;
        // The halves are x 244 to 256 and 259 to 271; 257 and 258 belong to neither.
        if (hx >= ARROW_X && hx <= ARROW_X + 12)
        {
            changeValue (row, 1);
            *changed = 1;
        }
        else if (hx > ARROW_X + 14 && hx <= ARROW_X + 27)
        {
            changeValue (row, -1);
            *changed = 1;
        }
    }
    if (hx < 2 || hx > 142)
        return SCREEN_NONE;
    // An item also sets changed, so the caller plays the sound for one that stays on this screen.
    for (int row = OPTIONS_VALUE_ROWS; row < OPTIONS_ROWS; row++)
        if (hy >= rowY (row) && hy <= rowY (row) + 8)
        {
            *changed = 1;
            return chooseAction (row);
        }
    return SCREEN_NONE;
}

// Holds the step until button 1 is up, so one click changes a value once however long it is
// pressed.
void waitButtonRelease ()
{
    while (mouse_b & 1)
        waitTurn ();
}

void drawVolumeBar (int volume, int y)
{
    const int w = volume / 4;
    // A volume below 4 gives w = 0, where rectfill would still paint one column, so the bar is
    // left empty.
    if (w > 0)
        rectfill (gBackBuffer, BAR_LEFT, y, BAR_LEFT + atMost (w, BAR_RIGHT - BAR_LEFT), y + 3, BAR_COLOUR);
    rect (gBackBuffer, BAR_LEFT, y, BAR_RIGHT, y + 3, BAR_OUTLINE_COLOUR);
}

int rowValue (int row)
{
    // row must be 0 to 9. The screen row shows pendingMode, the mode being picked, and not
    // gScreenMode.
    const int values[OPTIONS_VALUE_ROWS] = {gSoundVolume, gMusicVolume, gControlType, gSkill,
                                            gGameMode, gShipSpeed, gAutoOverdrive, gExplosions,
                                            gOptionsMenu.pendingMode, gEffect};
    return values[row];
}

}

ScreenRequest runOptionsMenu ()
{
    enterOptionsMenu ();
    return (ScreenRequest) runScreenLoop (stepOptionsMenu, drawOptionsMenuFrame);
}

void enterOptionsMenu ()
{
    OptionsMenuState &menu = gOptionsMenu;
    screenPicture (MENU_BACKGROUND_SLOT, "png/system/menu01bg.png");
    setAllModes (gScreenMode);
    if (gInputFire)
        placePointer (ITEM_POINTER_X, POINTER_AWAY_Y);
    // Waiting here keeps the press that opened the screen from counting as one on it. The tick
    // reset comes after, so the wait is not made up for in steps.
    waitConfirmRelease ();
    gFrameCounter = 0;
    resetTimerTicks ();
    menu.cursor = 0;
    menu.latch = 0;
    menu.messageTimer = 0;
    menu.message = OPTIONS_MESSAGE_NONE;
    menu.mouseX = mouse_x;
    menu.mouseY = mouse_y;
}

int stepOptionsMenu ()
{
    OptionsMenuState &menu = gOptionsMenu;
    menu.mouseX = mouse_x;
    menu.mouseY = mouse_y;
    const int hx = pointerHotSpotX (menu.mouseX);
    const int hy = pointerHotSpotY (menu.mouseY);
    serviceFrontEndFrame ();
    const int button = mouse_b & 1;
    if (menu.messageTimer > 0)
        menu.messageTimer--;

    if (key[KEY_F1])
    {
        // The 800 x 600 mode with the frame at double size, for this screen's modes too.
        gScreenMode = 0;
        setGraphicsMode (MODE_POLICY_FALL_BACK, 0);
        setAllModes (gScreenMode);
        while (key[KEY_F1])
            waitTurn ();
    }

    int request = stepKeyboard ();
    if (request != SCREEN_NONE)
        return request;

    int changed = 0;
    if (button)
    {
        request = clickAt (hx, hy, &changed);
        if (request != SCREEN_NONE)
            return request;
    }
    if (key[KEY_ESC])
        return leaveForMainMenu ();
    if (button)
        waitButtonRelease ();
    if (changed)
        playMenuSound (SOUND_MOVE);
    // changeValue only stores the music volume; this call, made in each step that stays on the
    // screen, passes it on to the music.
    setMusicVolume (gMusicVolume);
    return SCREEN_NONE;
}

void drawOptionsMenuFrame ()
{
    const OptionsMenuState &menu = gOptionsMenu;
    drawOptionsBackground ();
    BITMAP *arrow = gPictures[ARROW_BUTTON_SLOT];
    for (int row = 0; row < OPTIONS_VALUE_ROWS; row++)
    {
        if (arrow)
            draw_sprite (gBackBuffer, arrow, ARROW_X, rowY (row));
        const ValueRow &line = VALUE_ROWS[row];
        drawTextMasked (gBackBuffer, line.label, LABEL_X, rowY (row), FONT_ROW_PLAIN);
        const int value = rowValue (row);
        // A row without texts is a volume. Otherwise a value outside the row's list leaves the
        // label standing alone.
        if (!line.values.texts)
            drawVolumeBar (value, rowY (row) + 2);
        else if (value >= 0 && value < line.values.count)
            drawTextMasked (gBackBuffer, line.values.texts[value], line.valueX, rowY (row), FONT_ROW_BRIGHT);
    }
    for (int row = OPTIONS_VALUE_ROWS; row < OPTIONS_ROWS; row++)
        drawTextMasked (gBackBuffer, ACTION_ITEMS[row - OPTIONS_VALUE_ROWS], LABEL_X, rowY (row), FONT_ROW_PLAIN);
    if (menu.messageTimer > 0 && menu.message >= 0 && menu.message < OPTIONS_MESSAGE_COUNT)
        drawTextMasked (gBackBuffer, MESSAGES[menu.message], MESSAGE_X, MESSAGE_Y, FONT_ROW_BRIGHT);
    finishOptionsFrame (menu.mouseX, menu.mouseY);
}

void drawOptionsBackground ()
{
    BITMAP *background = screenPicture (MENU_BACKGROUND_SLOT, "png/system/menu01bg.png");
    masked_blit (background, gBackBuffer, 0, 0, 0, 0, background->w, background->h);
}

void finishOptionsFrame (int mouseX, int mouseY)
{
    if (gCursorImage)
    {
        // draw_trans_sprite blends through the global color_map, so it is set right before the
        // call. The offsets turn screen coordinates into those of the back buffer.
        color_map = &gTransMap128;
        draw_trans_sprite (gBackBuffer, gCursorImage, mouseX - gScreenOffsetX, mouseY - gScreenOffsetY);
    }
    // Several steps can pass between two frames, so the palette is set again only by a frame that
    // falls on a multiple of 120.
    if (gPaletteReady == 1 && gFrameCounter % PALETTE_REFRESH_STEPS == 0)
        set_palette (gGamePalette);
    presentFrame ();
}

