#include "frontend/demo_dialogs.h"

#include <allegro.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "frontend/screen_pictures.h"
#include "frontend/screen_style.h"
#include "services/blitters.h"
#include "services/font.h"
#include "services/input.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/sound.h"
#include "session/demo.h"

namespace {

constexpr int TEXT_X = 2;
constexpr int PROMPT_Y = 60;
constexpr int HINT_Y = 70;
constexpr int FIELD_Y = 80;
constexpr int FIELD_SPACES = 32;
constexpr int HEADING_Y = 100;
constexpr int SLOT_Y = 110;        // slot k at SLOT_Y + SLOT_PITCH x k
constexpr int SLOT_PITCH = 10;
constexpr int POINTER_X = -8;
constexpr int POINTER_Y = 99;      // with SLOT_PITCH x slot, the tip on the selected slot
constexpr int TURN_WAITS = 2;      // the waits' turns in one of the dialog's 16 ms turns
constexpr int SLOT_TEXT_SIZE = DEMO_DESCRIPTION_SIZE + 8;

constexpr int CODE_BACKSPACE = 8;
constexpr int CODE_ENTER = 13;
constexpr int CODE_ESC = 27;

// The bindings read in the dialogs; a typing key among them is left out.
const int DIALOG_CONTROLS[] = {CONTROL_UP, CONTROL_DOWN, CONTROL_FIRE};

struct DemoDialog
{
    int load;                      // 1 the load flavour
    const char *prompt;
    const char *heading;
    char answer[DEMO_ANSWER_SIZE];
    int typed;
    int slot;                      // 1 to DEMO_SLOTS
    int slotExists[DEMO_SLOTS + 1];
    int controlType;               // the player's, put back on leaving
};
DemoDialog gDialog;

void formatSlotName (char *out, int slot)
{
    snprintf (out, DEMO_ANSWER_SIZE, "demo%i.dmo", slot);
}

// The controls as pollBoundInput reads them, less what a typing key would
// give: Z types "z" here rather than taking a slot.
void readDialogControls ()
{
    int saved[CONTROL_COUNT];
    memcpy (saved, gKeyBindings, sizeof saved);
    for (int control : DIALOG_CONTROLS)
        if (typesCharacter (gKeyBindings[control]))
            gKeyBindings[control] = 0;
    pollBoundInput ();
    memcpy (gKeyBindings, saved, sizeof saved);
}

void drawField ()
{
    char spaces[FIELD_SPACES + 1];
    memset (spaces, ' ', FIELD_SPACES);
    spaces[FIELD_SPACES] = 0;
    drawText (gBackBuffer, spaces, TEXT_X, FIELD_Y, FONT_ROW_BRIGHT);
    gDialog.answer[gDialog.typed] = 0;
    drawText (gBackBuffer, gDialog.answer, TEXT_X, FIELD_Y, FONT_ROW_BRIGHT);
}

void drawPage ()
{
    DemoDialog &dialog = gDialog;
    clear_to_color (gBackBuffer, 0);
    drawMaskedSprite (gBackBuffer, gPictures[MENU_BACKGROUND_SLOT], 0, 0);
    drawTextMasked (gBackBuffer, dialog.prompt, TEXT_X, PROMPT_Y, FONT_ROW_PLAIN);
    drawTextMasked (gBackBuffer, "And press ENTER when finished", TEXT_X, HINT_Y, FONT_ROW_PLAIN);
    drawTextMasked (gBackBuffer, dialog.heading, TEXT_X, HEADING_Y, FONT_ROW_PLAIN);
    drawField ();
    for (int slot = 1; slot <= DEMO_SLOTS; slot++)
    {
        char name[DEMO_ANSWER_SIZE];
        formatSlotName (name, slot);
        dialog.slotExists[slot] = access (name, F_OK) == 0;
        char text[SLOT_TEXT_SIZE];
        if (dialog.slotExists[slot])
            snprintf (text, sizeof text, "%i: %s", slot, describeDemoFile (name));
        else
            snprintf (text, sizeof text, "%i: Empty", slot);
        drawTextMasked (gBackBuffer, text, TEXT_X, SLOT_Y + SLOT_PITCH * slot,
                        slot == dialog.slot ? FONT_ROW_BRIGHT : FONT_ROW_PLAIN);
    }
    if (gCursorImage)
    {
        color_map = &gTransMap128;
        drawBlendedSprite (gBackBuffer, gCursorImage, POINTER_X, POINTER_Y + SLOT_PITCH * dialog.slot);
    }
    presentFrame ();
    waitConfirmRelease ();
}

// The press that opened the dialog is let go before anything counts: a
// right button or reflect shield as well, and whatever it typed.
void waitEntryRelease ()
{
    for (;;)
    {
        waitConfirmRelease ();
        if (!(mouse_b & 2) && !gInputShield)
            break;
        waitTurn ();
        pollInput ();
    }
    gClearKeyBufferHook ();
}

void openDialog (int load, const char *prompt, const char *heading)
{
    DemoDialog &dialog = gDialog;
    screenPicture (MENU_BACKGROUND_SLOT, "png/system/menu01bg.png");
    gShake = 0;
    gClearKeyBufferHook ();
    dialog.load = load;
    dialog.prompt = prompt;
    dialog.heading = heading;
    memset (dialog.answer, 0, sizeof dialog.answer);
    dialog.typed = 0;
    dialog.slot = 1;
    // The mouse, and no device at all, read as the keyboard here: else a
    // fire left set by ENTER would never clear and the waits would hang.
    dialog.controlType = gControlType;
    if (gControlType == CONTROL_TYPE_MOUSE || gControlType == CONTROL_TYPE_NONE)
        gControlType = CONTROL_TYPE_KEYBOARD;
    playMusic ("mod/input.xm");
    drawPage ();
    waitEntryRelease ();
}

const char *leaveDialog (const char *name, int clearScreen)
{
    DemoDialog &dialog = gDialog;
    if (name != dialog.answer)
        snprintf (dialog.answer, sizeof dialog.answer, "%s", name);
    if (clearScreen)
    {
        clear_to_color (gBackBuffer, 0);
        presentFrame ();
    }
    gControlType = dialog.controlType;
    return dialog.answer;
}

int endsInExtension (const char *text)
{
    const size_t length = strlen (text);
    const size_t extension = strlen (DEMO_EXTENSION);
    return length >= extension && strcmp (text + length - extension, DEMO_EXTENSION) == 0;
}

// The answer ENTER gives, into `out`; 0 when ENTER must do nothing.
int confirmedName (char *out)
{
    const DemoDialog &dialog = gDialog;
    if (dialog.typed == 0)
    {
        formatSlotName (out, dialog.slot);
        return 1;
    }
    // The ".dmo" ending is kept to: a typed name never names a game file.
    snprintf (out, DEMO_ANSWER_SIZE, endsInExtension (dialog.answer) ? "%s" : "%s.dmo", dialog.answer);
    // The automatic recording's file is written over at every game.
    return strcmp (out, TEMP_DEMO_NAME) != 0;
}

void typeCharacter (int code)
{
    DemoDialog &dialog = gDialog;
    if (code == CODE_BACKSPACE)
    {
        if (dialog.typed > 0)
            dialog.typed--;
    }
    else if (dialog.typed < DEMO_TYPED_MAX)
        dialog.answer[dialog.typed++] = (char) code;
    drawField ();
    presentFrame ();
}

void moveSlot (int step, int *held)
{
    DemoDialog &dialog = gDialog;
    while (*held)
    {
        waitTurn ();
        readDialogControls ();
    }
    dialog.slot = (dialog.slot - 1 + step + DEMO_SLOTS) % DEMO_SLOTS + 1;
    playMenuSound (SOUND_MOVE);
    drawPage ();
}

// The dialog's loop: typed keys first, else one turn and the controls.
const char *runDialog ()
{
    DemoDialog &dialog = gDialog;
    for (;;)
    {
        if (gKeyPressedHook ())
        {
            const int code = gReadKeyHook () & 0xff;
            if (code == CODE_ESC)
                return leaveDialog ("", 0);
            if (code == CODE_ENTER)
            {
                char name[DEMO_ANSWER_SIZE];
                if (!confirmedName (name))
                    continue;
                playMenuSound (SOUND_CONFIRM);
                waitConfirmRelease ();
                return leaveDialog (name, 1);
            }
            if (code == CODE_BACKSPACE || demoNameCharacter (code))
                typeCharacter (code);
            continue;
        }
        for (int turn = 0; turn < TURN_WAITS; turn++)
            waitTurn ();
        presentFrame ();
        readDialogControls ();
        if (gInputFire && (!dialog.load || dialog.slotExists[dialog.slot]))
        {
            playMenuSound (SOUND_CONFIRM);
            char name[DEMO_ANSWER_SIZE];
            formatSlotName (name, dialog.slot);
            waitConfirmRelease ();
            return leaveDialog (name, 1);
        }
        if (gInputUp)
            moveSlot (-1, &gInputUp);
        else if (gInputDown)
            moveSlot (1, &gInputDown);
    }
}

}

int demoNameCharacter (int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.';
}

const char *enterDemoFileName (const char *prompt)
{
    openDialog (0, prompt, "Or select a slot to save to");
    return runDialog ();
}

const char *enterDemoFileNameToLoad ()
{
    openDialog (1, "Type in name of the demo to play", "Or select a slot to load from");
    return runDialog ();
}
