// The new-game choices before a course game: ship speed, skill, game mode.
#pragma once

enum ChooserKind
{
    CHOOSER_SHIP_SPEED = 0,
    CHOOSER_SKILL,
    CHOOSER_GAME_MODE,
    CHOOSER_KINDS
};

// What a chooser result says: still running, stored, or left with ESC.
constexpr int CHOOSER_STORED = 1;
constexpr int CHOOSER_LEFT = 2;

struct ChooserState
{
    int kind;
    int value;    // the working value, stored into the setting on fire
    int latch;
};
extern ChooserState gChooser;

// The mouse's movement since the last read, a seam for tests. The default is
// the library's get_mouse_mickeys.
extern void (*gMouseMickeysHook) (int *x, int *y);

// The weapons reset, the three choosers on their background; ESC after any
// of them ends in returnToMenu (gScreenRequest then names the next screen).
void chooseGameSettings ();
// Each returns when its value is stored (fire) or ESC is held (nothing stored).
void chooseShipSpeed ();
void chooseSkill ();
void chooseGameMode ();

// The parts of a chooser: entry, one logic step (0, CHOOSER_STORED or
// CHOOSER_LEFT) and one drawn frame.
void enterChooser (int kind);
int stepChooser ();
void drawChooserFrame ();
// The next value to the right (up) or to the left (down) of `value`.
int stepChooserValue (int kind, int value, int up);

// Mode, skill and, with `withCourse` 1, the course, in font row 64 from (x, y).
void drawGameSettingsText (int x, int y, int withCourse);
