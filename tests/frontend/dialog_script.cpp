/*
 * Replaces the key buffer and the blocking wait with hooks fed from a list of turns. Each wait
 * calls scriptedTurn, which sets the held keys and mouse buttons and queues the typed characters
 * that the key hooks then hand out. The script's state is shared by the whole file, so only one
 * DialogScript may be alive at a time.
 */
#include "tests/frontend/dialog_script.h"

#include <allegro.h>

#include <deque>
#include <stdexcept>

#include "services/input.h"

namespace {

constexpr int MAX_TURNS = 20000;

std::deque<int> gTyped;
std::vector<DialogTurn> gTurns;
int gTurnsRun;
size_t gEntry;        // the script entry running
int gEntryTurns;      // its turns run

int typedKeyPending ()
{
    return !gTyped.empty ();
}

// As readkey: the scancode in the high byte, the character in the low one.
int readTypedKey ()
{
    // Call only while a key is pending: front() of an empty deque is undefined.
    const int typed = gTyped.front ();
    gTyped.pop_front ();
    return typed;
}

void clearTypedKeys ()
{
    gTyped.clear ();
}

void scriptedTurn ()
{
    for (int code = 0; code < KEY_MAX; code++)
        key[code] = 0;
    mouse_b = 0;
    // An entry of 4 turns is left on the fifth call; one of 0 turns is passed over unseen.
    while (gEntry < gTurns.size () && gEntryTurns >= gTurns[gEntry].turns)
    {
        gEntry++;
        gEntryTurns = 0;
    }
    // A dialog that no longer reads its input would wait here for good.
    if (++gTurnsRun > MAX_TURNS)
        throw std::runtime_error ("the dialog never ended");
    if (gEntry >= gTurns.size ())
    {
        DialogScript::type (TYPED_ESC);
        return;
    }
    const DialogTurn &turn = gTurns[gEntry];
    for (int code : turn.held)
        key[code] = 1;
    mouse_b = turn.mouseButtons;
    if (gEntryTurns++ > 0)
        return;
    DialogScript::type (turn.typed);
    if (turn.look)
        turn.look ();
}

}

DialogScript::DialogScript (std::vector<DialogTurn> turns)
{
    mPressed = gKeyPressedHook;
    mRead = gReadKeyHook;
    mClear = gClearKeyBufferHook;
    mTurn = gWaitTurnHook;
    gKeyPressedHook = typedKeyPending;
    gReadKeyHook = readTypedKey;
    gClearKeyBufferHook = clearTypedKeys;
    gWaitTurnHook = scriptedTurn;
    gTurns = std::move (turns);
    gTurnsRun = 0;
    gEntry = 0;
    gEntryTurns = 0;
    gTyped.clear ();
}

DialogScript::~DialogScript ()
{
    gKeyPressedHook = mPressed;
    gReadKeyHook = mRead;
    gClearKeyBufferHook = mClear;
    gWaitTurnHook = mTurn;
    gTurns.clear ();
    gTyped.clear ();
    for (int code = 0; code < KEY_MAX; code++)
        key[code] = 0;
    mouse_b = 0;
}

// The destructor leaves this count alone, so a test can read it after the script is gone; the next
// constructor zeroes it.
int DialogScript::turnsRun ()
{
    return gTurnsRun;
}

void DialogScript::type (const std::string &text)
{
    // Unsigned, so that a character above 127 is not queued as a negative key.
    for (unsigned char c : text)
        gTyped.push_back (c);
}

int DialogScript::pending ()
{
    return (int) gTyped.size ();
}

DialogTurn holding (int scancode, const std::string &typed)
{
    DialogTurn turn;
    turn.typed = typed;
    turn.held = {scancode};
    turn.turns = 4;
    return turn;
}

DialogTurn typing (const std::string &typed)
{
    DialogTurn turn;
    turn.typed = typed;
    return turn;
}

DialogTurn idle (int turns)
{
    DialogTurn turn;
    turn.turns = turns;
    return turn;
}
