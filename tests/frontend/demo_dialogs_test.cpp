// The demo file dialogs, typed into through the key buffer: the names they
// answer, the slot controls, the press that opened them, and their page.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdio>
#include <dirent.h>
#include <set>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/settings.h"
#include "frontend/demo_dialogs.h"
#include "frontend/screen_pictures.h"
#include "tests/frontend/dialog_script.h"
#include "tests/frontend/front_end_fixture.h"
#include "tests/support/picture_text.h"

namespace {

constexpr int PLAIN = 0;
constexpr int BRIGHT = 64;

void writeFile (const char *name, const std::string &bytes)
{
    FILE *file = fopen (name, "wb");
    ASSERT_NE (file, nullptr);
    fwrite (bytes.data (), 1, bytes.size (), file);
    fclose (file);
}

std::string readFile (const char *name)
{
    std::string bytes;
    FILE *file = fopen (name, "rb");
    if (!file)
        return "(missing)";
    for (int c; (c = fgetc (file)) != EOF;)
        bytes += (char) c;
    fclose (file);
    return bytes;
}

std::set<std::string> folderNames ()
{
    std::set<std::string> names;
    DIR *dir = opendir (".");
    while (dirent *entry = dir ? readdir (dir) : nullptr)
        if (entry->d_name[0] != '.' || entry->d_name[1] > '.')
            names.insert (entry->d_name);
    if (dir)
        closedir (dir);
    return names;
}

std::string textAt (int x, int y, int cells, int row)
{
    return withoutTrailingSpaces (readMaskedText (gBackBuffer, gFontSheet, x, y, cells, row));
}

std::string slotLine (int slot, int row)
{
    return textAt (2, 110 + 10 * slot, 34, row);
}

class DemoDialogsTest : public FrontEndTest
{
protected:
    void SetUp () override
    {
        mFixtureSheet = gFontSheet;
        gFontSheet = sampleFontSheet ();
        ASSERT_NE (gFontSheet, nullptr);
        gPictures[MENU_BACKGROUND_SLOT] = create_bitmap_ex (8, 280, 300);
        clear_to_color (gPictures[MENU_BACKGROUND_SLOT], 0);
    }

    void TearDown () override
    {
        gFontSheet = mFixtureSheet;
        for (int control = 0; control < CONTROL_COUNT; control++)
            gKeyBindings[control] = DEFAULT_KEY_BINDINGS[control];
        gControlType = CONTROL_TYPE_KEYBOARD;
        gInputFire = gInputShield = 0;
    }

    static std::string ask (int load, std::vector<DialogTurn> turns)
    {
        DialogScript script (std::move (turns));
        return load ? enterDemoFileNameToLoad () : enterDemoFileName ("Type in name of the demo to record");
    }

    BITMAP *mFixtureSheet = nullptr;
};

// In a folder holding the automatic recording: every answer is a plain name
// ending in ".dmo", never "temp.dmo", and no file is touched.
TEST_F (DemoDialogsTest, everyAnswerIsASafeNameEndingInDmo)
{
    const std::string temp = "J!52010000\x14\x14\xff";
    writeFile ("temp.dmo", temp);
    struct Case
    {
        std::vector<DialogTurn> turns;
        const char *answer;
    };
    const std::string letters31 (31, 'q');
    const Case cases[] = {
        {{typing ("abc\r")}, "abc.dmo"},
        {{typing ("abc.dmo\r")}, "abc.dmo"},
        {{typing ("\r")}, "demo1.dmo"},
        {{holding (KEY_DOWN), idle (2), holding (KEY_DOWN), idle (2), typing ("\r")}, "demo3.dmo"},
        {{typing (letters31 + "\r")}, "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq.dmo"},
        {{typing (letters31 + "xyz\r")}, "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq.dmo"},
        {{typing (".dmo\r")}, ".dmo"},
        {{typing ("temp\r"), typing ("1\r")}, "temp1.dmo"},
        {{typing ("temp.dmo\r"), typing ("\b\b\b\bx\r")}, "tempx.dmo"},
        {{typing ("qivopt.dat\r")}, "qivopt.dat.dmo"},
        {{typing ("../x\r")}, "..x.dmo"},
        {{typing ("a/b\r")}, "ab.dmo"},
        {{typing ("c:\\x\r")}, "cx.dmo"},
        {{typing ("a b!~*?\"\r")}, "ab.dmo"},
        {{typing ("Ab-9_z.\r")}, "Ab-9_z..dmo"},
        {{typing ("ab\bc\r")}, "ac.dmo"},
        {{typing ("\b\bx\r")}, "x.dmo"},
        {{typing ("abc\x1b")}, ""},
        {{typing ("\x1b" "abc\r")}, ""},
    };
    const std::set<std::string> before = folderNames ();
    for (int load : {0, 1})
        for (const Case &c : cases)
        {
            SCOPED_TRACE (std::to_string (load) + " " + c.answer);
            std::vector<DialogTurn> turns = c.turns;
            EXPECT_EQ (ask (load, turns), c.answer);
        }
    EXPECT_EQ (readFile ("temp.dmo"), temp);
    EXPECT_EQ (folderNames (), before);
}

// A bound key that types a character is typed, not read as fire, up or
// down; other bindings work the slots. Fire takes the slot whatever was typed.
TEST_F (DemoDialogsTest, onlyBindingsThatTypeNothingWorkTheSlots)
{
    struct Case
    {
        int control;
        int binding;            // 0: the default
        std::vector<DialogTurn> turns;
        const char *answer;
    };
    const Case cases[] = {
        // Z, the default fire, types "z" and leaves the dialog open.
        {CONTROL_FIRE, 0, {holding (KEY_Z, "z"), typing ("\r")}, "z.dmo"},
        {CONTROL_FIRE, 0, {holding (KEY_Z), typing ("\r")}, "demo1.dmo"},
        {CONTROL_FIRE, KEY_LCONTROL, {typing ("abc"), holding (KEY_LCONTROL)}, "demo1.dmo"},
        {CONTROL_FIRE, KEY_LCONTROL, {holding (KEY_DOWN), idle (2), holding (KEY_LCONTROL)}, "demo2.dmo"},
        {CONTROL_FIRE, KEY_SPACE, {holding (KEY_SPACE), typing ("\r")}, "demo1.dmo"},
        {CONTROL_UP, 0, {holding (KEY_UP), idle (2), typing ("\r")}, "demo8.dmo"},
        {CONTROL_UP, KEY_W, {holding (KEY_W), typing ("\r")}, "demo1.dmo"},
        {CONTROL_DOWN, KEY_S, {holding (KEY_S, "s"), typing ("\r")}, "s.dmo"},
        {CONTROL_DOWN, KEY_PGDN, {holding (KEY_PGDN), idle (2), typing ("\r")}, "demo2.dmo"},
        {CONTROL_DOWN, 0,
         {holding (KEY_UP), idle (2), holding (KEY_DOWN), idle (2), holding (KEY_DOWN), idle (2), typing ("\r")},
         "demo2.dmo"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.answer);
        for (int control = 0; control < CONTROL_COUNT; control++)
            gKeyBindings[control] = DEFAULT_KEY_BINDINGS[control];
        if (c.binding)
            gKeyBindings[c.control] = c.binding;
        EXPECT_EQ (ask (0, c.turns), c.answer);
    }
}

// The load flavour's fire takes only a slot whose file exists; its ENTER
// takes the selected slot's name either way.
TEST_F (DemoDialogsTest, loadFireTakesOnlyASlotWithAFile)
{
    gKeyBindings[CONTROL_FIRE] = KEY_LCONTROL;
    writeFile ("demo2.dmo", "J!52010000");
    EXPECT_EQ (ask (1, {holding (KEY_LCONTROL), idle (2), typing ("\r")}), "demo1.dmo");
    EXPECT_EQ (ask (1, {holding (KEY_LCONTROL)}), "");
    EXPECT_EQ (ask (1, {holding (KEY_DOWN), idle (2), holding (KEY_LCONTROL)}), "demo2.dmo");
    EXPECT_EQ (ask (0, {holding (KEY_LCONTROL)}), "demo1.dmo");
}

// The right button or reflect shield that opened "Record a Demo" is let go
// first, and what was typed meanwhile is dropped.
TEST_F (DemoDialogsTest, theOpeningPressIsLetGoAndItsTypingDropped)
{
    struct Case
    {
        int mouseButtons;
        int scancode;
    };
    for (const Case c : {Case {2, 0}, Case {0, KEY_X}, Case {1, 0}, Case {0, KEY_ENTER}})
    {
        SCOPED_TRACE (c.mouseButtons * 1000 + c.scancode);
        DialogTurn opening;
        opening.typed = "abc";
        opening.mouseButtons = c.mouseButtons;
        if (c.scancode)
            opening.held = {c.scancode};
        opening.turns = 3;
        mouse_b = c.mouseButtons;
        if (c.scancode)
            key[c.scancode] = 1;
        gInputShield = c.scancode == KEY_X;
        gInputFire = c.scancode == KEY_ENTER;
        EXPECT_EQ (ask (0, {opening, idle (1), typing ("\r")}), "demo1.dmo");
        // The held turns, the one that lets go, then one turn of the dialog's own.
        EXPECT_EQ (DialogScript::turnsRun (), 3 + 1 + 2);
    }
}

// The mouse and no device read as the keyboard in the dialogs: a fire left
// set never holds their waits, and the player's type is kept.
TEST_F (DemoDialogsTest, mouseAndNoControlTypeDoNotHangTheDialog)
{
    for (int type : {CONTROL_TYPE_MOUSE, CONTROL_TYPE_NONE})
    {
        SCOPED_TRACE (type);
        gControlType = type;
        gInputFire = 1;
        key[KEY_ENTER] = 1;
        EXPECT_EQ (ask (0, {idle (1), typing ("ab\r")}), "ab.dmo");
        EXPECT_EQ (gControlType, type);
    }
}

// The page: prompt, field, headings and the eight slots with the line each
// file gives, the selected one bright.
TEST_F (DemoDialogsTest, thePageListsTheSlotsWithWhatTheirFilesHold)
{
    writeFile ("demo1.dmo", "J!52010000");
    writeFile ("demo2.dmo", "K!52010000");
    writeFile ("demo3.dmo", "J!5201");
    writeFile ("demo5.dmo", "J#32003100");
    writeFile ("demo8.dmo", "");
    const char *const expected[DEMO_SLOTS + 1] = {
        "",
        "1: Arcade, Expert, Original",
        "2: Incompatible demo version",
        "3: Damaged demo file",
        "4: Empty",
        "5: BOSS, Medium, Massacre",
        "6: Empty",
        "7: Empty",
        "8: Damaged demo file",
    };
    for (int load : {0, 1})
    {
        SCOPED_TRACE (load);
        std::vector<std::string> seen;
        auto look = [&seen] {
            for (int y : {60, 70, 100})
                seen.push_back (textAt (2, y, 34, PLAIN));
            seen.push_back (textAt (2, 80, 34, BRIGHT));
            for (int slot = 1; slot <= DEMO_SLOTS; slot++)
                seen.push_back (slotLine (slot, slot == 2 ? BRIGHT : PLAIN));
        };
        DialogTurn typed = typing ("");
        typed.look = look;
        DialogTurn first = typing ("ab.c");
        ask (load, {holding (KEY_DOWN), first, idle (1), typed, typing (TYPED_ESC)});
        ASSERT_EQ (seen.size (), 12u);
        EXPECT_EQ (seen[0], load ? "Type in name of the demo to play" : "Type in name of the demo to record");
        EXPECT_EQ (seen[1], "And press ENTER when finished");
        EXPECT_EQ (seen[2], load ? "Or select a slot to load from" : "Or select a slot to save to");
        EXPECT_EQ (seen[3], "ab.c");
        for (int slot = 1; slot <= DEMO_SLOTS; slot++)
            EXPECT_EQ (seen[3 + slot], expected[slot]) << slot;
    }
}

}
