#include "frontend/level_select.h"

#include <allegro.h>
#include <cstdio>
#include <cstring>

#include "common/controls.h"
#include "common/demo_states.h"
#include "common/high_scores.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/stage.h"
#include "frontend/demo_dialogs.h"
#include "frontend/high_score_table.h"
#include "frontend/new_game_choosers.h"
#include "frontend/return_router.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_pictures.h"
#include "frontend/screen_style.h"
#include "services/blitters.h"
#include "services/demo_file.h"
#include "services/font.h"
#include "services/input.h"
#include "services/presenter.h"
#include "services/settings_files.h"
#include "services/sound.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "session/new_game.h"
#include "session/stage_start.h"

const int LEVEL_SELECT_LEVELS[LEVEL_SELECT_ROWS] = {
    0, 1, 2, 10, 3, 4, 5, 6, 8, 7, LEVEL_SELECT_NO_LEVEL, 9, LEVEL_SELECT_NO_LEVEL,
};

LevelSelectState gLevelSelect;

namespace {

constexpr int POINTER_X = 8;
constexpr int POINTER_FIRST_Y = 30;
constexpr int ROW_X = 2;
constexpr int ROW_FIRST_Y = 40;
constexpr int ROW_PITCH = 16;
constexpr int SETTINGS_Y = 266;
constexpr int LABEL_SIZE = 48;

// The hot spot's bands: a row is picked by pointing, chosen by the select signal.
constexpr int PICK_LEFT = 20;
constexpr int PICK_RIGHT = 175;
constexpr int BAND_TOP = 42;      // a row's band: above 42 + 16 k, up to 49 + 16 k
constexpr int BAND_BOTTOM = 49;
constexpr int CHOOSE_LEFT = 18;
constexpr int CHOOSE_RIGHT = 163;
constexpr int CHOOSE_TOP = 40;
constexpr int CHOOSE_BOTTOM = 243;

// A kept demo needs more than the ".dmo" the dialog appends.
constexpr size_t SHORTEST_KEPT_NAME = 5;

const char *const ROW_FORMATS[LEVEL_SELECT_ROWS] = {
    "  1     %.3s  %u", "  2     %.3s  %u", "  3     %.3s  %u", "  4     %.3s  %u", "  5     %.3s  %u",
    "  EX1   %.3s  %u", "  EX2   %.3s  %u", "  EX3   %.3s  %u", "  EX4   %.3s  %u", "  EX5   %.3s  %u",
    "  BOSS  %.3s  %u", "  TLB   %.3s  %u", "  Back to Main Menu",
};

void placeRowPointer (int row)
{
    placePointer (POINTER_X, POINTER_FIRST_Y + ROW_PITCH * row);
}

// The run's score into its best row, with initials when it is a new best.
void enterRunScore ()
{
    const int row = gBossRush ? LEVEL_SELECT_BOSS_ROW : levelBestRow (gStageIndex);
    if (row < 0)
        return;
    HighScoreEntry &best = gLevelBests[row];
    if (gScore < best.score)
        return;
    best.score = gScore;
    const char *name = enterHighScoreInitials (PLACE_LEVEL_BEST);
    snprintf (best.name, sizeof best.name, "%s", name);
}

// A single-level run of the row's level, or the boss rush; the choices first.
int startRow (int row)
{
    playMenuSound (SOUND_CONFIRM);
    const int bossRush = row == LEVEL_SELECT_BOSS_ROW;
    gSingleLevelRun = !bossRush;
    if (bossRush)
        gStageIndex = 0;
    chooseGameSettings ();
    if (gScreenRequest != SCREEN_NONE)
        return gScreenRequest;
    gBossRush = bossRush;
    if (!bossRush)
        gStageIndex = LEVEL_SELECT_LEVELS[row];
    resetForNewGame ();
    if (!bossRush)
    {
        startLevel (gStageIndex);
        return SCREEN_PLAY;
    }
    // A position outside the list starts the rush from its first stage.
    const int index = gStageIndex >= 0 && gStageIndex < STAGE_LIST_SIZE ? gStageIndex : 0;
    startLevel (gStageLevels[index]);
    return SCREEN_PLAY;
}

int chooseRow (int row)
{
    if (row == LEVEL_SELECT_BACK_ROW)
    {
        playMenuSound (SOUND_CONFIRM);
        return SCREEN_MAIN_MENU;
    }
    return startRow (row);
}

void moveCursor (int by)
{
    LevelSelectState &screen = gLevelSelect;
    screen.cursor = (screen.cursor + by + LEVEL_SELECT_ROWS) % LEVEL_SELECT_ROWS;
    placeRowPointer (screen.cursor);
    playMenuSound (SOUND_MOVE);
    screen.latch = 1;
}

}

ScreenRequest runLevelSelect (int afterGame)
{
    enterLevelSelect (afterGame);
    return (ScreenRequest) runScreenLoop (stepLevelSelect, drawLevelSelectFrame);
}

void enterLevelSelect (int afterGame)
{
    // The screen and its dialogs count no frames.
    gLevelSelect.frameCounter = gFrameCounter;
    screenPicture (MENU_BACKGROUND_SLOT, "png/system/menu01bg.png");
    gCourse = COURSE_ARCADE;
    loadHighScores ();
    gLevelSelect.cursor = 0;
    if (afterGame == 1)
    {
        enterRunScore ();
        saveHighScores ();
        offerToKeepTempDemo ();
        playMenuMusic ();
    }
    placeRowPointer (0);
    waitConfirmRelease ();
    resetTimerTicks ();
    gLevelSelect.latch = 0;
    gLevelSelect.mouseX = mouse_x;
    gLevelSelect.mouseY = mouse_y;
}

int stepLevelSelect ()
{
    LevelSelectState &screen = gLevelSelect;
    // The loop's count of the last step is taken back here, so that a game
    // started in this step keeps the count its stage start set (a demo
    // recorded from here replays from the same count as "Play a Demo").
    gFrameCounter = screen.frameCounter;
    // The pointer and the select signal as the last poll left them.
    screen.mouseX = mouse_x;
    screen.mouseY = mouse_y;
    const int hx = pointerHotSpotX (screen.mouseX);
    const int hy = pointerHotSpotY (screen.mouseY);
    const int select = (mouse_b & 1) || gInputFire || gInputShield;
    serviceFrontEndFrame ();

    if (gInputUp)
    {
        if (!screen.latch)
            moveCursor (-1);
    }
    else if (gInputDown)
    {
        if (!screen.latch)
            moveCursor (1);
    }
    else
        screen.latch = 0;

    if (key[KEY_ESC])
    {
        playMenuSound (SOUND_CONFIRM);
        return SCREEN_MAIN_MENU;
    }
    if (hx > PICK_LEFT && hx <= PICK_RIGHT)
        for (int row = 0; row < LEVEL_SELECT_ROWS; row++)
            if (hy > BAND_TOP + ROW_PITCH * row && hy <= BAND_BOTTOM + ROW_PITCH * row)
                screen.cursor = row;
    if (select && hx > CHOOSE_LEFT && hx <= CHOOSE_RIGHT && hy > CHOOSE_TOP && hy <= CHOOSE_BOTTOM)
        return chooseRow (screen.cursor);
    return SCREEN_NONE;
}

void drawLevelSelectFrame ()
{
    drawMaskedSprite (gBackBuffer, gPictures[MENU_BACKGROUND_SLOT], 0, 0);
    drawTextMasked (gBackBuffer, "Select a level", ROW_X, 8, FONT_ROW_PLAIN);
    drawTextMasked (gBackBuffer, "  Level Name Score", ROW_X, 24, FONT_ROW_PLAIN);
    for (int row = 0; row < LEVEL_SELECT_ROWS; row++)
    {
        char label[LABEL_SIZE];
        snprintf (label, sizeof label, ROW_FORMATS[row], gLevelBests[row].name, gLevelBests[row].score);
        const int colour = row == gLevelSelect.cursor ? FONT_ROW_BRIGHT : FONT_ROW_PLAIN;
        drawTextMasked (gBackBuffer, label, ROW_X, ROW_FIRST_Y + ROW_PITCH * row, colour);
    }
    drawGameSettingsText (ROW_X, SETTINGS_Y, 0);
    color_map = &gTransMap128;
    if (gCursorImage)
        drawBlendedSprite (gBackBuffer, gCursorImage, gLevelSelect.mouseX - gScreenOffsetX,
                           gLevelSelect.mouseY - gScreenOffsetY);
    presentFrame ();
}

int levelBestRow (int level)
{
    if (level == LEVEL_SELECT_NO_LEVEL)
        return -1;
    for (int row = 0; row < LEVEL_SELECT_ROWS; row++)
        if (LEVEL_SELECT_LEVELS[row] == level)
            return row;
    return -1;
}

void offerToKeepTempDemo ()
{
    if (gDemoRecordState != DEMO_RECORDING_TEMP)
        return;
    gDemoRecordState = DEMO_RECORDING_NONE;
    // The end of the game may have closed it already: closing forgets the file.
    closeDemoFile ();
    snprintf (gDemoRecordName, sizeof gDemoRecordName, "%s", enterDemoFileName ("Save this demo?  Enter file name"));
    // No deletion first: rename replaces an older file of that name in one
    // move, and a rename that fails leaves both files as they were.
    if (strlen (gDemoRecordName) >= SHORTEST_KEPT_NAME)
        rename (TEMP_DEMO_NAME, gDemoRecordName);
    else
        remove (TEMP_DEMO_NAME);
}
