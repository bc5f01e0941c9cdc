// The options screen's logic steps and drawn frame, driven without the timer.
#include <gtest/gtest.h>

#include <allegro.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "frontend/front_end.h"
#include "frontend/options_menu.h"
#include "frontend/screen_pictures.h"
#include "services/input.h"
#include "services/music.h"
#include "services/screen_modes.h"
#include "services/settings_files.h"
#include "tests/frontend/settings_screen_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/picture_text.h"

namespace {

// Binds the shared settings-screen helpers to this screen's step and draw functions, so a test
// body names just a key, a row or a spot.
class OptionsMenuTest : public SettingsScreenTest
{
protected:
    // sPlacements and sSounds are cleared after entry, so what a test finds in them comes from its
    // own steps.
    void enter ()
    {
        enterOptionsMenu ();
        sPlacements = 0;
        sSounds.clear ();
    }

    static int press (int code)
    {
        return pressIn (stepOptionsMenu, code);
    }

    // The cursor on a row, then fire.
    static int choose (int row)
    {
        gOptionsMenu.cursor = row;
        return press (KEY_ENTER);
    }

    static int click (int hx, int hy)
    {
        return clickIn (stepOptionsMenu, hx, hy);
    }

    // Draws a new frame before reading, so the text reflects the state at the time of the call.
    // The last argument picks the font row: the tests read labels with 0, and values and messages
    // with 64.
    static std::string drawnRow (int y, int x = 12, int cells = 30, int row = 0)
    {
        drawOptionsMenuFrame ();
        return textAt (x, y, cells, row);
    }
};

// What one setting reads and how the frame shows it.
struct Setting
{
    int *value;       // null: the pending screen mode
    int y, valueX;    // the row's text and its value text
};

// The resolution row edits pendingMode, not gScreenMode, so it has no setting to point at; null
// selects it here and in writeSetting.
int readSetting (const Setting &setting)
{
    return setting.value ? *setting.value : gOptionsMenu.pendingMode;
}

void writeSetting (const Setting &setting, int value)
{
    if (setting.value)
        *setting.value = value;
    else
        gOptionsMenu.pendingMode = value;
}

TEST_F (OptionsMenuTest, theKeysStepEachSettingWithinItsBoundsAndTheFrameShowsItsText)
{
    // A row's text lies at y 2 + 16 * row, so row 5 is at 82. Sound is shown as a bar, and its
    // valueX is not used.
    const Setting sound {&gSoundVolume, 2, 0}, control {&gControlType, 34, 84}, skill {&gSkill, 50, 68},
        mode {&gGameMode, 66, 100}, speed {&gShipSpeed, 82, 108}, overdrive {&gAutoOverdrive, 98, 140},
        explosions {&gExplosions, 114, 108}, screenMode {nullptr, 130, 76}, effect {&gEffect, 146, 76};
    struct Case
    {
        int row;
        Setting setting;
        int start;
        int keyCode;
        int presses;
        int after;
        const char *text;   // the value text, null for a bar
    };
    // Sound moves by 16 and is held to 0 to 255: ten presses take 255 to 95, sixteen reach 0.
    // Control alternates between 1 and 2; 0 and 3 can be shown and left but not stepped to. Skill,
    // mode, speed and the later rows stop at their ends, and mode passes over 1. For overdrive and
    // effect right lowers the value, so effect 3 becomes 2.
    const Case cases[] = {
        {0, sound, 255, KEY_LEFT, 10, 95, nullptr},
        {0, sound, 255, KEY_LEFT, 16, 0, nullptr},
        {0, sound, 255, KEY_LEFT, 18, 0, nullptr},
        {0, sound, 240, KEY_RIGHT, 1, 255, nullptr},
        {0, sound, 250, KEY_RIGHT, 3, 255, nullptr},
        {2, control, 1, KEY_RIGHT, 1, 2, "Joystick"},
        {2, control, 2, KEY_RIGHT, 1, 1, "Keyboard"},
        {2, control, 1, KEY_LEFT, 1, 2, "Joystick"},
        {2, control, 3, KEY_RIGHT, 1, 1, "Keyboard"},
        {2, control, 3, KEY_LEFT, 1, 2, "Joystick"},
        {2, control, 0, KEY_LEFT, 1, 2, "Joystick"},
        {2, control, 0, KEY_RIGHT, 1, 1, "Keyboard"},
        {2, control, 3, KEY_UP, 0, 3, "Mouse"},
        {2, control, 0, KEY_UP, 0, 0, "None"},
        {3, skill, 6, KEY_RIGHT, 1, 6, "Master"},
        {3, skill, 3, KEY_LEFT, 1, 3, "Medium"},
        {3, skill, 3, KEY_RIGHT, 2, 5, "Expert"},
        {3, skill, 6, KEY_LEFT, 2, 4, "Advanced"},
        {4, mode, 0, KEY_RIGHT, 1, 2, "Maniac"},
        {4, mode, 2, KEY_LEFT, 1, 0, "Original"},
        {4, mode, 1, KEY_RIGHT, 1, 2, "Maniac"},
        {4, mode, 1, KEY_LEFT, 1, 0, "Original"},
        {4, mode, 1, KEY_UP, 0, 1, "Sludge"},
        {4, mode, 0, KEY_RIGHT, 9, 6, "Doom"},
        {4, mode, 6, KEY_LEFT, 3, 3, "Massacre"},
        {4, mode, 6, KEY_LEFT, 9, 0, "Original"},
        {4, mode, 4, KEY_RIGHT, 1, 5, "Rank"},
        {4, mode, 5, KEY_LEFT, 1, 4, "Cancel"},
        {5, speed, 1, KEY_RIGHT, 3, 2, "Fast"},
        {5, speed, 1, KEY_LEFT, 3, 0, "Slow"},
        {5, speed, 0, KEY_RIGHT, 1, 1, "Medium"},
        {6, overdrive, 1, KEY_RIGHT, 1, 0, "On"},
        {6, overdrive, 0, KEY_RIGHT, 1, 0, "On"},
        {6, overdrive, 0, KEY_LEFT, 1, 1, "Off"},
        {7, explosions, 2, KEY_RIGHT, 5, 5, "Ludicrous"},
        {7, explosions, 2, KEY_LEFT, 5, 0, "No Shrapnel"},
        {7, explosions, 2, KEY_LEFT, 1, 1, "Less Shrapnel"},
        {7, explosions, 2, KEY_RIGHT, 1, 3, "Excessive"},
        {7, explosions, 3, KEY_RIGHT, 1, 4, "Apocalyptic"},
        {7, explosions, 2, KEY_UP, 0, 2, "Normal"},
        {8, screenMode, 0, KEY_RIGHT, 1, 1, "640x480"},
        {8, screenMode, 0, KEY_RIGHT, 2, 2, "512x384"},
        {8, screenMode, 0, KEY_RIGHT, 3, 3, "400x300"},
        {8, screenMode, 0, KEY_RIGHT, 4, 4, "800x600 (Rot.CCW)"},
        {8, screenMode, 0, KEY_RIGHT, 9, 5, "800x600 (Rot.CW)"},
        {8, screenMode, 1, KEY_LEFT, 4, 0, "800x600"},
        {9, effect, 3, KEY_RIGHT, 1, 2, "Off"},
        {9, effect, 3, KEY_RIGHT, 5, 0, "Horizontal"},
        {9, effect, 0, KEY_LEFT, 1, 1, "Vertical"},
        {9, effect, 0, KEY_LEFT, 5, 3, "Smooth"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "row " << c.row << " from " << c.start << " presses " << c.presses);
        enter ();
        gOptionsMenu.cursor = c.row;
        writeSetting (c.setting, c.start);
        // With 0 presses the start value is just drawn, which covers values no key steps to, such
        // as control 3 or mode 1. The loop variable hides the member function, hence this->press.
        for (int press = 0; press < c.presses; press++)
            this->press (c.keyCode);
        EXPECT_EQ (readSetting (c.setting), c.after);
        // Reads as many whole cells as fit before x 280, 24 of them from x 84, so anything left
        // over behind the value would show in the comparison.
        if (c.text)
            EXPECT_EQ (drawnRow (c.setting.y, c.setting.valueX, (280 - c.setting.valueX) / 8, 64), c.text);
    }
}

TEST_F (OptionsMenuTest, aHeldKeyActsOnceAndTheLatchClearsOnlyWithEveryKeyUp)
{
    enter ();
    gOptionsMenu.cursor = 5;
    gShipSpeed = 0;
    key[KEY_RIGHT] = 1;
    // The first step changes the speed and sets the latch; the four after it must do nothing, so
    // there is one sound 6.
    for (int step = 0; step < 5; step++)
        EXPECT_EQ (stepOptionsMenu (), SCREEN_NONE);
    EXPECT_EQ (gShipSpeed, 1);
    EXPECT_EQ (sSounds, (std::vector<int> {6}));
    // Right let go while up is held: still latched.
    key[KEY_RIGHT] = 0;
    // From here one key goes down as the other comes up, so no step sees them all released.
    // Neither up nor right acts: the cursor stays on 5 and the speed at 1.
    key[KEY_UP] = 1;
    stepOptionsMenu ();
    key[KEY_UP] = 0;
    key[KEY_RIGHT] = 1;
    stepOptionsMenu ();
    EXPECT_EQ (gShipSpeed, 1);
    EXPECT_EQ (gOptionsMenu.cursor, 5);
    releaseEverything ();
    stepOptionsMenu ();
    key[KEY_LEFT] = key[KEY_RIGHT] = 1;
    stepOptionsMenu ();
    EXPECT_EQ (gShipSpeed, 2) << "right wins over left";
}

TEST_F (OptionsMenuTest, upAndDownWrapOverTheSixteenRowsAndPutTheHotSpotOnTheRowsText)
{
    struct Case
    {
        int from, keyCode, to, pointerY;
    };
    // The pointer's y is 16 * row - 8 for rows 0 to 9 and 16 * row from 10 on, since the action
    // items sit 8 pixels lower: row 9 gives 136, row 10 gives 160.
    const Case cases[] = {
        {0, KEY_DOWN, 1, 8},   {0, KEY_UP, 15, 240},  {15, KEY_DOWN, 0, -8}, {9, KEY_DOWN, 10, 160},
        {10, KEY_UP, 9, 136},  {12, KEY_DOWN, 13, 208},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.from);
        enter ();
        gOptionsMenu.cursor = c.from;
        press (c.keyCode);
        EXPECT_EQ (gOptionsMenu.cursor, c.to);
        EXPECT_EQ (sPlacements, 1);
        EXPECT_EQ (sPlacedX, 60 + 2);
        EXPECT_EQ (sPlacedY, c.pointerY);
        // The pointer placed there points into the row's band.
        const int hy = c.pointerY + 15;
        // The top of the row's text. For row 13 it is 218, and the hot spot, 15 below the corner
        // at 208, is at 223, within the 8 pixels allowed.
        const int top = c.to < 10 ? 2 + 16 * c.to : 170 + 16 * (c.to - 10);
        EXPECT_GE (hy, top);
        EXPECT_LE (hy, top + 8);
        EXPECT_EQ (sSounds, (std::vector<int> {6}));
    }
}

TEST_F (OptionsMenuTest, theArrowButtonsHalvesRaiseAndLowerAndOneClickChangesOnce)
{
    // The raising half is x 244 to 256 and the lowering half 259 to 271; 257 and 258 between them
    // do nothing. The sound goes from 239 to 255 or 223, the effect from 1 to 0 or 2.
    struct Case
    {
        int hx, hy, soundAfter, effectAfter;
    };
    // Sound row: y 2 to 13; effect row (runs the other way): y 146 to 157.
    const Case cases[] = {
        {244, 2, 255, 1},  {256, 13, 255, 1}, {244, 1, 239, 1},  {244, 14, 239, 1}, {243, 5, 239, 1},
        {257, 5, 239, 1},  {258, 5, 239, 1},  {259, 5, 223, 1},  {271, 13, 223, 1}, {272, 5, 239, 1},
        {250, 150, 239, 0}, {265, 150, 239, 2}, {265, 158, 239, 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << c.hx << ", " << c.hy);
        enter ();
        gSoundVolume = 239;
        gEffect = 1;
        EXPECT_EQ (click (c.hx, c.hy), SCREEN_NONE);
        EXPECT_EQ (gSoundVolume, c.soundAfter);
        EXPECT_EQ (gEffect, c.effectAfter);
        const bool changed = c.soundAfter != 239 || c.effectAfter != 1;
        EXPECT_EQ (sSounds, changed ? std::vector<int> {6} : std::vector<int> {});
    }

    // Held over the step, the click waits for its release and changes once.
    enter ();
    gSoundVolume = 100;
    // This is the lowering half of the sound row. The first step applies one change, 100 to 84,
    // and returns with the button released; the second must not repeat it.
    pointHotSpotAt (260, 5);
    mouse_b = 1;
    stepOptionsMenu ();
    EXPECT_EQ (mouse_b, 0);
    stepOptionsMenu ();
    EXPECT_EQ (gSoundVolume, 84);
}

TEST_F (OptionsMenuTest, theActionItemsAnswerToFireOnTheirRowAndToClicksOnTheirBands)
{
    struct Case
    {
        int row;      // chosen by fire on this row
        int hy;       // and by a click at x 100 here
        ScreenRequest request;
    };
    // The bands are 9 rows high from 170 + 16 * (row - 10): 170 to 178 for row 10 and 250 to 258
    // for row 15. The cases click the first and last row of each.
    const Case cases[] = {
        {10, 170, SCREEN_CONTROLS}, {10, 178, SCREEN_CONTROLS}, {15, 250, SCREEN_MAIN_MENU}, {15, 258, SCREEN_MAIN_MENU},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.row);
        enter ();
        EXPECT_EQ (choose (c.row), c.request);
        // The first sound after fire is 6 for either item. After a click the last one is 9 when
        // the screen is left for the main menu and 6 otherwise.
        EXPECT_EQ (sSounds.front (), 6);
        enter ();
        EXPECT_EQ (click (100, c.hy), c.request);
        EXPECT_EQ (sSounds.back (), c.request == SCREEN_MAIN_MENU ? 9 : 6);
    }
    for (int hy : {169, 179, 249, 259})
    {
        enter ();
        EXPECT_EQ (click (100, hy), SCREEN_NONE) << hy;
    }
    // Columns 1 and 143 miss the item; 142, clicked below, still hits it.
    for (int hx : {1, 143})
    {
        enter ();
        EXPECT_EQ (click (hx, 252), SCREEN_NONE) << hx;
    }
    enter ();
    EXPECT_EQ (click (142, 252), SCREEN_MAIN_MENU);
    enter ();
    key[KEY_ESC] = 1;
    EXPECT_EQ (stepOptionsMenu (), SCREEN_MAIN_MENU);
    EXPECT_EQ (sSounds, (std::vector<int> {9}));
    // Fire on a setting's row does nothing but sound.
    enter ();
    gOptionsMenu.cursor = 4;
    EXPECT_EQ (press (KEY_ENTER), SCREEN_NONE);
    EXPECT_EQ (gGameMode, 0);
}

TEST_F (OptionsMenuTest, enteringByFirePutsThePointerOffTheRowsAndStartsWithNoMessage)
{
    for (int fire : {0, 1})
    {
        SCOPED_TRACE (fire);
        // enterOptionsMenu is called directly in this test, because enter would zero the
        // placements being counted.
        sPlacements = 0;
        gInputFire = fire;
        gOptionsMenu.cursor = 7;
        gOptionsMenu.messageTimer = 50;
        gScreenMode = 3;
        enterOptionsMenu ();
        EXPECT_EQ (sPlacements, fire);
        // With fire set, the pointer is placed where the down key puts it on reaching row 0;
        // without it, nothing is placed.
        if (fire)
        {
            EXPECT_EQ (sPlacedX, 60 + 2);
            EXPECT_EQ (sPlacedY, -8);
        }
        EXPECT_EQ (gOptionsMenu.cursor, 0);
        EXPECT_EQ (gOptionsMenu.messageTimer, 0);
        // All three modes start from gScreenMode: the one being edited, the one last set and the
        // one to go back to when a mode is refused.
        EXPECT_EQ (gOptionsMenu.pendingMode, 3);
        EXPECT_EQ (gOptionsMenu.appliedMode, 3);
        EXPECT_EQ (gOptionsMenu.entryMode, 3);
        EXPECT_NE (gPictures[MENU_BACKGROUND_SLOT], nullptr) << "the background is in the sample archive";
    }
}

// The file's text built from the values, as the options file lays it out.
std::string optionsText (const std::vector<int> &values)
{
    std::string text;
    for (int value : values)
    {
        // A field is a bracket and three digits, 95 becoming [095, so with values up to 999 field
        // n starts at character 4 * n.
        char field[8];
        std::snprintf (field, sizeof field, "[%03d", value);
        text += field;
    }
    return text;
}

TEST_F (OptionsMenuTest, saveWritesTheEditedSettingsAndLoadBringsThemBackWithTheirMessages)
{
    enter ();
    // Three edits to look for in the file: sound 255 to 95, explosions 2 to 3 and skill 3 to 4.
    // They are fields 3, 0 and 2 of the expected values.
    gOptionsMenu.cursor = 0;
    for (int k = 0; k < 10; k++)
        press (KEY_LEFT);
    gOptionsMenu.cursor = 7;
    press (KEY_RIGHT);
    gOptionsMenu.cursor = 3;
    press (KEY_RIGHT);
    EXPECT_EQ (choose (12), SCREEN_NONE);
    EXPECT_EQ (drawnRow (290, 12, 30, 64), "Options saved");
    const std::vector<int> expected = {3, 1, 4, 95, 160, 0, 1, 2, 0, 0, 84, 85, 82, 83, 26, 24, 3, 22,
                                       0, 0, 0, 0, 0, 1, 2, 3};
    // optionsText would write -1 as [-01, so the four stick fields, 18 to 21, are replaced; field
    // 18 starts at character 72. The slash is the character just before 0 in ASCII.
    std::string text = optionsText (expected);
    // The joystick's sticks are stored as -1 - stick: "[00/" for stick 0.
    for (int field = 18; field < 22; field++)
        text.replace (4 * field, 4, "[00/");
    EXPECT_EQ (mScratch.read (OPTIONS_FILE_NAME), text);

    // Overwrites a volume, a setting and a key binding in memory, so their return shows that
    // loading brings back bindings as well as settings.
    gSoundVolume = 7;
    gSkill = 6;
    gKeyBindings[CONTROL_FIRE] = 1;
    EXPECT_EQ (choose (13), SCREEN_NONE);
    EXPECT_EQ (gSoundVolume, 95);
    EXPECT_EQ (gSkill, 4);
    EXPECT_EQ (gKeyBindings[CONTROL_FIRE], 26);
    EXPECT_EQ (drawnRow (290, 12, 30, 64), "Options loaded");

    std::remove (OPTIONS_FILE_NAME);
    EXPECT_EQ (choose (13), SCREEN_NONE);
    EXPECT_EQ (drawnRow (290, 12, 30, 64), "Unable to load options");
    EXPECT_EQ (gSoundVolume, 95);
    EXPECT_FALSE (mScratch.exists (OPTIONS_FILE_NAME)) << "loading writes nothing";
}

TEST_F (OptionsMenuTest, theMessageShowsFor128StepsFromTheStepThatSetIt)
{
    enter ();
    gOptionsMenu.cursor = 14;
    // The steps are called directly so that each can be counted. The first sets the message, the
    // 127 in the loop still leave it showing, and the one after them ends it.
    key[KEY_ENTER] = 1;
    stepOptionsMenu ();
    releaseEverything ();
    EXPECT_EQ (gOptionsMenu.messageTimer, 128);
    for (int step = 1; step < 128; step++)
        stepOptionsMenu ();
    EXPECT_EQ (drawnRow (290, 12, 30, 64), "Options set to default");
    stepOptionsMenu ();
    EXPECT_EQ (drawnRow (290, 12, 30, 64), "");
}

TEST_F (OptionsMenuTest, setDefaultOptionsResetsEverySettingAndBindingAndSetsTheDefaultModeAtOnce)
{
    enter ();
    gSoundVolume = 3;
    gSkill = 6;
    gEffect = 0;
    gKeyBindings[CONTROL_UP] = 5;
    gJoyBindings[CONTROL_FIRE] = 7;
    // The live, pending, applied and entry modes all get values other than 0, so each one is seen
    // to be reset.
    gScreenMode = 2;
    gOptionsMenu.pendingMode = 3;
    gOptionsMenu.appliedMode = 2;
    gOptionsMenu.entryMode = 1;
    EXPECT_EQ (choose (14), SCREEN_NONE);
    EXPECT_EQ (gSoundVolume, 255);
    EXPECT_EQ (gSkill, 3);
    EXPECT_EQ (gEffect, 2);
    EXPECT_EQ (gKeyBindings[CONTROL_UP], KEY_UP);
    EXPECT_EQ (gJoyBindings[CONTROL_FIRE], 0);
    EXPECT_EQ (gScreenMode, 0);
    // The display is asked once, for the 800 wide mode, without a resolution test or leaving the
    // screen.
    EXPECT_EQ (sModeWidths, (std::vector<int> {800}));
    EXPECT_EQ (gOptionsMenu.pendingMode, 0);
    EXPECT_EQ (gOptionsMenu.appliedMode, 0);
    EXPECT_EQ (gOptionsMenu.entryMode, 0);
    EXPECT_EQ (drawnRow (130, 76, 20, 64), "800x600");
}

// The modes' widths: 0 800, 1 640, 2 512, 3 400.
TEST_F (OptionsMenuTest, testResolutionSetsAnAcceptedModeAndFallsBackToTheEntryModeFromARefusedOne)
{
    struct Case
    {
        int refused;          // the width the display refuses, 0 none
        int applied;          // the applied mode before the test
        int pending;
        std::vector<int> asked;
        int modeAfter;        // gScreenMode, the applied and the pending mode after
    };
    // A refused 640 is followed by a request for 400, the entry mode 3, even when mode 2 was
    // applied last. When the pending mode is already applied the display is not asked at all.
    const Case cases[] = {
        {0, 3, 1, {640}, 1},
        {640, 3, 1, {640, 400}, 3},
        {640, 2, 1, {640, 400}, 3},   // the entry mode, not the applied one
        {0, 1, 1, {}, 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "refused " << c.refused << " pending " << c.pending);
        // Entering in mode 3 fixes the entry mode; the applied mode is changed afterwards so that
        // the two can differ.
        gScreenMode = 3;
        enter ();
        gOptionsMenu.appliedMode = c.applied;
        gScreenMode = c.applied;
        gOptionsMenu.pendingMode = c.pending;
        sRefusedWidths = {c.refused};
        sModeWidths.clear ();
        EXPECT_EQ (choose (11), SCREEN_NONE);
        EXPECT_EQ (sModeWidths, c.asked);
        EXPECT_EQ (gScreenMode, c.modeAfter);
        EXPECT_EQ (gOptionsMenu.appliedMode, c.modeAfter);
        EXPECT_EQ (gOptionsMenu.pendingMode, c.modeAfter);
        EXPECT_EQ (gOptionsMenu.entryMode, 3);
    }
}

TEST_F (OptionsMenuTest, leavingSetsThePendingModeUnlessTestedAndARefusedOneGivesTheEntryModeBack)
{
    struct Case
    {
        int refused;
        int pending;
        int applied;
        std::vector<int> asked;
        int modeAfter;
    };
    // In the third case the pending mode counts as set already, so nothing is asked; gScreenMode
    // is still 3 from entry and must become 1 all the same.
    const Case cases[] = {
        {0, 1, 3, {640}, 1},
        {640, 1, 3, {640, 400}, 3},
        {0, 1, 1, {}, 1},
        {0, 3, 3, {}, 3},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (testing::Message () << "refused " << c.refused << " pending " << c.pending);
        gScreenMode = 3;
        enter ();
        gOptionsMenu.pendingMode = c.pending;
        gOptionsMenu.appliedMode = c.applied;
        sRefusedWidths = {c.refused};
        sModeWidths.clear ();
        key[KEY_ESC] = 1;
        EXPECT_EQ (stepOptionsMenu (), SCREEN_MAIN_MENU);
        releaseEverything ();
        EXPECT_EQ (sModeWidths, c.asked);
        EXPECT_EQ (gScreenMode, c.modeAfter);
    }
}

TEST_F (OptionsMenuTest, f1SetsTheDoubleSizeModeAndThisScreensThreeModes)
{
    gScreenMode = 2;
    enter ();
    // An edit not yet applied. F1 overwrites it with 0, and with pending and applied equal, ESC
    // later has nothing to set.
    gOptionsMenu.pendingMode = 3;
    key[KEY_F1] = 1;
    EXPECT_EQ (stepOptionsMenu (), SCREEN_NONE);
    EXPECT_EQ (sModeWidths, (std::vector<int> {800}));
    EXPECT_EQ (gScreenMode, 0);
    EXPECT_EQ (gOptionsMenu.pendingMode, 0);
    EXPECT_EQ (gOptionsMenu.appliedMode, 0);
    EXPECT_EQ (gOptionsMenu.entryMode, 0);
    sModeWidths.clear ();
    key[KEY_ESC] = 1;
    EXPECT_EQ (stepOptionsMenu (), SCREEN_MAIN_MENU);
    EXPECT_EQ (sModeWidths, (std::vector<int> {})) << "leaving sets nothing again";
    EXPECT_EQ (gScreenMode, 0);
}

TEST_F (OptionsMenuTest, aFailedSaveEndsInError20AndKeepsTheOldFileByteForByte)
{
    // 48 characters, longer than the limit below, so a file that was cut short or partly
    // overwritten would differ.
    const std::string old = optionsText ({1, 1, 5, 11, 22, 3, 0, 1, 4, 1}) + "old tail";
    mScratch.write (OPTIONS_FILE_NAME, old);
    enter ();
    ChildResult result = runInChild ([] {
        // Going over the file size limit raises SIGXFSZ, which ends the process by default; with
        // the signal ignored, the write fails with an error that the save can report.
        signal (SIGXFSZ, SIG_IGN);
        // 20 bytes hold five of the 26 fields. The limit belongs to the process that sets it, so
        // it is set in the child.
        rlimit limit = {20, 20};
        setrlimit (RLIMIT_FSIZE, &limit);
        gOptionsMenu.cursor = 12;
        key[KEY_ENTER] = 1;
        stepOptionsMenu ();
    });
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_EQ (result.errors, "Ack!  Error 20: Unable to save options\n\n");
    EXPECT_EQ (mScratch.read (OPTIONS_FILE_NAME), old);
}

TEST_F (OptionsMenuTest, theFrameShowsEveryLabelTheActionItemsAndTheVolumeBars)
{
    enter ();
    gSoundVolume = 255;
    gMusicVolume = 160;
    drawOptionsMenuFrame ();
    const char *const labels[] = {"Sound:", "Music:", "Control:", "Skill:", "Game Mode:", "Ship Speed:",
                                  "Auto Overdrive:", "Explosions:", "Screen:", "Effect:"};
    for (int row = 0; row < 10; row++)
        EXPECT_EQ (textAt (12, 2 + 16 * row, static_cast<int> (std::string (labels[row]).size ()), 0), labels[row]);
    const char *const items[] = {"Configure Control", "Test Resolution", "Save Options", "Load Options",
                                 "Set Default Options", "Back to Main Menu"};
    for (int item = 0; item < 6; item++)
        EXPECT_EQ (textAt (12, 170 + 16 * item, 28, 0), items[item]);
    const int values[][3] = {{34, 84, 0}, {50, 68, 0}, {66, 100, 0}, {82, 108, 0}};
    const char *const valueTexts[] = {"Keyboard", "Medium", "Original", "Medium"};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ (textAt (values[k][1], values[k][0], 16, 64), valueTexts[k]);
    EXPECT_EQ (textAt (140, 98, 4, 64), "On");
    EXPECT_EQ (textAt (12, 290, 30, 64), "") << "no message before an action";

    struct Bar
    {
        int volume;
        int filledTo;   // the last filled column, 0 none
    };
    // The last filled column is 116 + volume / 4: 100 gives 141 and 255 gives 179. Below 4 nothing
    // is filled.
    const Bar bars[] = {{0, 0}, {3, 0}, {4, 117}, {100, 141}, {255, 179}};
    for (const Bar &bar : bars)
    {
        SCOPED_TRACE (bar.volume);
        gSoundVolume = bar.volume;
        gMusicVolume = 255 - bar.volume;
        drawOptionsMenuFrame ();
        for (int x = 117; x < 180; x++)
            EXPECT_EQ (getpixel (gBackBuffer, x, 5), x <= bar.filledTo ? 41 : getpixel (gPictures[MENU_BACKGROUND_SLOT], x, 5))
                << x;
        for (int x : {116, 180})
            for (int y : {4, 7, 20, 23})
                EXPECT_EQ (getpixel (gBackBuffer, x, y), 26) << x << ", " << y;
        EXPECT_EQ (getpixel (gBackBuffer, 148, 4), 26);
        // Column 120 is the fourth of the music bar, so it is filled from volume 16 on.
        EXPECT_EQ (getpixel (gBackBuffer, 120, 21), gMusicVolume >= 16 ? 41 : getpixel (gPictures[MENU_BACKGROUND_SLOT], 120, 21));
    }
}

TEST_F (OptionsMenuTest, theFrameDrawsThePointerTranslucentWhereTheMouseWasAtTheLastStep)
{
    enter ();
    clear_to_color (gCursorImage, 0);
    rectfill (gCursorImage, 0, 0, 3, 3, 200);
    // The corner is 15 left of and above the hot spot, so the pointer's square begins at 135, 265.
    // Changing mouse_x and mouse_y after the step shows that drawing uses the position the step
    // kept.
    pointHotSpotAt (150, 280);
    stepOptionsMenu ();
    mouse_x = 0;
    mouse_y = 0;
    drawOptionsMenuFrame ();
    const int under = getpixel (gPictures[MENU_BACKGROUND_SLOT], 135, 265);
    EXPECT_EQ (getpixel (gBackBuffer, 135, 265), gTransMap128.data[200][under]);
}

TEST_F (OptionsMenuTest, raisingTheMusicFromZeroWithNoModuleLoadedStartsTheMenuMusic)
{
    static int streams;
    streams = 0;
    AL_DUH_PLAYER *(*oldStream) (DUH *, int, long, float, long, int) = gStartMusicStreamHook;
    gStartMusicStreamHook = [] (DUH *, int, long, float, long, int) -> AL_DUH_PLAYER * {
        streams++;
        return nullptr;
    };
    gMusicDisabled = 0;
    enter ();
    gMusicVolume = 0;
    gOptionsMenu.cursor = 1;
    // Left at 0 stays at 0 and starts nothing; right goes to 16 and asks for the stream.
    press (KEY_LEFT);
    EXPECT_EQ (streams, 0);
    press (KEY_RIGHT);
    EXPECT_EQ (gMusicVolume, 16);
    EXPECT_EQ (streams, 1) << "the menu module was read and its stream asked for";
    gMusicDisabled = 1;
    gStartMusicStreamHook = oldStream;
}

}

namespace {

int gStuckTurns;

// Lets go of everything; a flag the polls never clear is cleared by hand
// after 50 turns and counted, so a wait that would hang fails instead.
void releaseOrUnstick ()
{
    for (int code = 0; code < KEY_MAX; code++)
        key[code] = 0;
    mouse_b = 0;
    if (++gStuckTurns > 50)
        gInputFire = gInputLeft = gInputRight = 0;
}

TEST_F (OptionsMenuTest, fireByEnterClearsInTheEntrysWaitWhateverTheControlType)
{
    for (int type : {CONTROL_TYPE_NONE, CONTROL_TYPE_KEYBOARD, CONTROL_TYPE_JOYSTICK, CONTROL_TYPE_MOUSE})
    {
        SCOPED_TRACE (type);
        gControlType = type;
        gWaitTurnHook = releaseOrUnstick;
        gStuckTurns = 0;
        // Entry begins with fire set and Enter still down. The hook lets go of the key in the
        // first turn, and the polling inside the wait must then clear the flag.
        key[KEY_ENTER] = 1;
        gInputFire = 1;
        enterOptionsMenu ();
        EXPECT_LE (gStuckTurns, 2);
        EXPECT_EQ (gControlType, type);
        // Fire on "Configure Control", then the controls screen's entry.
        gOptionsMenu.cursor = 10;
        key[KEY_ENTER] = 1;
        EXPECT_EQ (stepOptionsMenu (), SCREEN_CONTROLS);
        // Choosing an item returns with fire still set, so the next entry's wait has something to
        // clear.
        EXPECT_NE (gInputFire, 0);
        gStuckTurns = 0;
        enterOptionsMenu ();
        EXPECT_LE (gStuckTurns, 2);
    }
}

}

namespace {

// The top-level loop runs both screens: a click on "Configure Control",
// one on "Back to Options", then ESC.
TEST_F (OptionsMenuTest, theTopLevelLoopRunsOptionsAndControlsOneIntoTheOther)
{
    struct Visit
    {
        ScreenRequest screen;
        int hx, hy;   // clicked at the first idle turn; 0: ESC instead
        ScreenRequest next;
    };
    // The first three visits follow each other's requests; the fourth covers ESC on the controls
    // screen, which goes back to the options and not to the main menu.
    const Visit visits[] = {
        {SCREEN_OPTIONS, 100, 172, SCREEN_CONTROLS},
        {SCREEN_CONTROLS, 100, 212, SCREEN_OPTIONS},
        {SCREEN_OPTIONS, 0, 0, SCREEN_MAIN_MENU},
        {SCREEN_CONTROLS, 0, 0, SCREEN_OPTIONS},
    };
    for (const Visit &visit : visits)
    {
        SCOPED_TRACE (visit.screen);
        static Visit current;
        current = visit;
        sIdleTurns = 0;
        sIdleScript = [] (int turn) {
            releaseEverything ();
            // The first three turns hold nothing, so the screen runs for a while without input
            // before the click or ESC.
            if (turn < 3)
                return;
            if (current.hx)
            {
                pointHotSpotAt (current.hx, current.hy);
                mouse_b = 1;
            }
            else
                key[KEY_ESC] = 1;
        };
        EXPECT_EQ (runScreen (visit.screen), visit.next);
        EXPECT_GE (sIdleTurns, 4);
        releaseEverything ();
    }
    // The script is shared state; it is dropped here so that it does not feed input to a later
    // test.
    sIdleScript = nullptr;
}

}
