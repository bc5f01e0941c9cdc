// The way through the front end that the golden frames are drawn along and
// the end-to-end run drives the real program along: keys tapped in turn, and
// where a screen stands still, its frame taken under the screen's name.
// Header only: the headless renderer and the end-to-end run share it.
#pragma once

#include <cstddef>

// How long a tap holds its key, and the least wait after it: the screens act
// once per press (their latches wait for the release).
constexpr int ROUTE_HOLD_MILLISECONDS = 80;
constexpr int ROUTE_SETTLE_MILLISECONDS = 250;

enum RouteTake
{
    ROUTE_NO_TAKE = 0,
    ROUTE_TAKE_F12,      // F12 held: the game saves the frame and waits for the release
    ROUTE_TAKE_WINDOW,   // read from the window: the screen waits for a key, F12 would be taken as it
    ROUTE_PROBE_SCROLL,  // F12 while the frame scrolls up into its golden frame: probed, not drawn headless
};

// A region of the frame left out of the comparison, edges included.
struct FrameMask
{
    int left, top, right, bottom;
};

// The main menu's two screen windows, filled with fresh static every frame.
constexpr FrameMask MENU_STATIC_WINDOWS[] = {{0, 183, 64, 299}, {222, 183, 278, 299}};

struct RouteStep
{
    const char *key;      // an X key name ("Return", "Down"), tapped first; null for none
    int waitMilliseconds; // then waited, at least ROUTE_SETTLE_MILLISECONDS
    RouteTake take;
    const char *frame;    // the golden frame's name
    bool menuStatic = false;   // the frame's MENU_STATIC_WINDOWS are not compared
};

inline bool maskedOut (const RouteStep &step, int x, int y)
{
    if (step.menuStatic)
        for (const FrameMask &mask : MENU_STATIC_WINDOWS)
            if (x >= mask.left && x <= mask.right && y >= mask.top && y <= mask.bottom)
                return true;
    return false;
}

// The real program's "-res 2" screen: the frame at single size in the
// middle, room around it for a pointer placed above the frame's top.
constexpr int ROUTE_SCREEN_MODE = 2;
constexpr int ROUTE_SCREEN_WIDTH = 512;
constexpr int ROUTE_SCREEN_HEIGHT = 384;
constexpr int ROUTE_FRAME_X = 116;
constexpr int ROUTE_FRAME_Y = 42;
constexpr int ROUTE_FRAME_WIDTH = 280;
constexpr int ROUTE_FRAME_HEIGHT = 300;

// The walk starts in the main menu, the intro left with ESC, and ends in the
// mode chooser of a new course game, whose Return starts the game.
constexpr RouteStep GOLDEN_ROUTE[] = {
    {nullptr, 300, ROUTE_TAKE_F12, "main_menu", true},
    // Level select, and back.
    {"Down", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 300, ROUTE_TAKE_F12, "level_select"},
    {"Escape", 0, ROUTE_NO_TAKE, nullptr},
    // Extras (the fire that chose it leaves the pointer off the items), its
    // "Record a Demo" and "Play a Demo".
    {"Down", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 300, ROUTE_TAKE_F12, "extras"},
    {"Down", 0, ROUTE_NO_TAKE, nullptr},
    {"Up", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 300, ROUTE_TAKE_WINDOW, "record_demo_dialog"},
    {"Escape", 300, ROUTE_NO_TAKE, nullptr},
    {"Down", 0, ROUTE_NO_TAKE, nullptr},
    {"Down", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 300, ROUTE_TAKE_WINDOW, "play_demo_dialog"},
    {"Escape", 300, ROUTE_NO_TAKE, nullptr},
    {"Escape", 0, ROUTE_NO_TAKE, nullptr},
    // Options, then the controls from "Configure Control" (six rows up, past the wrap).
    {"Down", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 300, ROUTE_TAKE_F12, "options"},
    {"Up", 0, ROUTE_NO_TAKE, nullptr},
    {"Up", 0, ROUTE_NO_TAKE, nullptr},
    {"Up", 0, ROUTE_NO_TAKE, nullptr},
    {"Up", 0, ROUTE_NO_TAKE, nullptr},
    {"Up", 0, ROUTE_NO_TAKE, nullptr},
    {"Up", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 300, ROUTE_TAKE_F12, "controls"},
    // Fire on the first binding row asks for its key; Up gives it back its own.
    {"Return", 300, ROUTE_TAKE_WINDOW, "controls_press_key"},
    {"Up", 300, ROUTE_NO_TAKE, nullptr},
    {"Escape", 300, ROUTE_NO_TAKE, nullptr},
    {"Escape", 0, ROUTE_NO_TAKE, nullptr},
    // The high scores slide in; then Advanced (right) in Maniac (down).
    {"Down", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 2200, ROUTE_TAKE_F12, "high_scores_medium_original"},
    {"Right", 0, ROUTE_NO_TAKE, nullptr},
    {"Down", 2200, ROUTE_TAKE_F12, "high_scores_advanced_maniac"},
    {"Escape", 0, ROUTE_NO_TAKE, nullptr},
    // The credits scroll up for five seconds and then stand.
    {"Down", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 1500, ROUTE_PROBE_SCROLL, "credits"},
    {nullptr, 4500, ROUTE_TAKE_F12, "credits"},
    {"Escape", 0, ROUTE_NO_TAKE, nullptr},
    // Down past quit and the course row to the start item: the three choosers.
    {"Down", 0, ROUTE_NO_TAKE, nullptr},
    {"Down", 0, ROUTE_NO_TAKE, nullptr},
    {"Down", 300, ROUTE_TAKE_F12, "main_menu_start_again", true},
    {"Return", 300, ROUTE_TAKE_F12, "chooser_ship_speed"},
    {"Right", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 300, ROUTE_TAKE_F12, "chooser_skill"},
    {"Return", 300, ROUTE_TAKE_F12, "chooser_game_mode"},
};
constexpr size_t GOLDEN_ROUTE_STEPS = sizeof GOLDEN_ROUTE / sizeof GOLDEN_ROUTE[0];

// The frames in `frames` with a second phase (a blinking outline or strip)
// have it in "<name>_blink.png"; a capture may equal either.
constexpr const char *GOLDEN_BLINK_SUFFIX = "_blink";
