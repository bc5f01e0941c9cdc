// The demo dialogs driven headless: a key buffer the test types into and a
// script of the blocking waits' turns, each setting what is held and typed.
#pragma once

#include <functional>
#include <string>
#include <vector>

// `turns` turns of the waits (the dialogs take two a turn of their own):
// what is held through them; at the first, what reaches the key buffer and
// a look at the frame as it stands.
struct DialogTurn
{
    std::string typed;
    std::vector<int> held;        // scancodes
    int mouseButtons = 0;
    int turns = 1;
    std::function<void ()> look;
};

// Installs the key buffer and the turn script for its lifetime. Past the
// script's end every turn types ESC, so a dialog that ignores its input
// still ends.
class DialogScript
{
public:
    explicit DialogScript (std::vector<DialogTurn> turns);
    ~DialogScript ();
    DialogScript (const DialogScript &) = delete;
    DialogScript &operator= (const DialogScript &) = delete;

    // The wait turns run so far.
    static int turnsRun ();
    // Characters put into the buffer now, outside any turn.
    static void type (const std::string &text);
    // Keys the buffer still holds.
    static int pending ();

private:
    int (*mPressed) ();
    int (*mRead) ();
    void (*mClear) ();
    void (*mTurn) ();
};

// Held for long enough that a dialog's own turn sees it.
DialogTurn holding (int scancode, const std::string &typed = "");
DialogTurn typing (const std::string &typed);
DialogTurn idle (int turns);

// "\r" ENTER, "\x1b" ESC, "\b" Backspace: the codes readkey gives for them.
constexpr const char *TYPED_ENTER = "\r";
constexpr const char *TYPED_ESC = "\x1b";
