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

// What a screen draws afresh and differently at every frame: never compared.
enum RouteMasks
{
    MASKS_NONE = 0,
    MASKS_MENU_STATIC,      // the main menu's two screen windows of static
    MASKS_TALLY_STRIPS,     // the tally's two running strips
    MASKS_INITIALS_SIDES,   // the initials dialog's two scrolling sides
};

constexpr FrameMask MENU_STATIC_WINDOWS[] = {{0, 183, 64, 299}, {222, 183, 278, 299}};
constexpr FrameMask TALLY_STRIPS[] = {{0, 0, 279, 14}, {0, 286, 279, 299}};
constexpr FrameMask INITIALS_SIDES[] = {{8, 8, 64, 292}, {214, 8, 270, 292}};

struct RouteStep
{
    const char *key;      // an X key name ("Return", "Down"), tapped first; null for none
    int waitMilliseconds; // then waited, at least ROUTE_SETTLE_MILLISECONDS
    RouteTake take;
    const char *frame;    // the golden frame's name
    RouteMasks masks = MASKS_NONE;
    // How long the real program may take beyond the wait to show the frame
    // (a game's stage ends in its own time); 0 for the usual few attempts.
    int patienceMilliseconds = 0;
};

inline bool inMasks (const FrameMask *masks, int count, int x, int y)
{
    for (int i = 0; i < count; i++)
        if (x >= masks[i].left && x <= masks[i].right && y >= masks[i].top && y <= masks[i].bottom)
            return true;
    return false;
}

inline bool maskedOut (const RouteStep &step, int x, int y)
{
    switch (step.masks)
    {
    case MASKS_MENU_STATIC:
        return inMasks (MENU_STATIC_WINDOWS, 2, x, y);
    case MASKS_TALLY_STRIPS:
        return inMasks (TALLY_STRIPS, 2, x, y);
    case MASKS_INITIALS_SIDES:
        return inMasks (INITIALS_SIDES, 2, x, y);
    default:
        return false;
    }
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
    {nullptr, 300, ROUTE_TAKE_F12, "main_menu", MASKS_MENU_STATIC},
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
    {"Down", 300, ROUTE_TAKE_F12, "main_menu_start_again", MASKS_MENU_STATIC},
    {"Return", 300, ROUTE_TAKE_F12, "chooser_ship_speed"},
    {"Right", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 300, ROUTE_TAKE_F12, "chooser_skill"},
    {"Return", 300, ROUTE_TAKE_F12, "chooser_game_mode"},
};

// On the quick archive, whose stages end by themselves within seconds: a
// single level from the level select, played without a key (its logic is
// the same in every run), its tally, the initials of its new best, the
// offer to keep its recording and the level select that shows the best.
constexpr RouteStep GOLDEN_QUICK_ROUTE[] = {
    {"Down", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 300, ROUTE_NO_TAKE, nullptr},
    {"Return", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 0, ROUTE_NO_TAKE, nullptr},
    {"Return", 5000, ROUTE_TAKE_F12, "quick_tally", MASKS_TALLY_STRIPS, 8000},
    // Return skips the count; the run's score is a new best.
    {"Return", 1500, ROUTE_TAKE_F12, "quick_initials", MASKS_INITIALS_SIDES, 4000},
    {"a", 0, ROUTE_NO_TAKE, nullptr},
    {"b", 0, ROUTE_NO_TAKE, nullptr},
    {"c", 800, ROUTE_TAKE_WINDOW, "quick_keep_demo_dialog", MASKS_NONE, 3000},
    {"Escape", 800, ROUTE_TAKE_F12, "quick_level_select_after_game", MASKS_NONE, 3000},
};

struct GoldenRoute
{
    const char *name;
    const RouteStep *steps;
    size_t count;
    bool quickArchive;
};

constexpr GoldenRoute GOLDEN_ROUTES[] = {
    {"screens", GOLDEN_ROUTE, sizeof GOLDEN_ROUTE / sizeof GOLDEN_ROUTE[0], false},
    {"quick_level", GOLDEN_QUICK_ROUTE, sizeof GOLDEN_QUICK_ROUTE / sizeof GOLDEN_QUICK_ROUTE[0], true},
};

// The frames in `frames` with a second phase (a blinking outline or strip)
// have it in "<name>_blink.png"; a capture may equal either.
constexpr const char *GOLDEN_BLINK_SUFFIX = "_blink";
