// The golden frames: the front end walked headless along each route the
// end-to-end run takes through the real program (from the intro left with
// ESC, on the route's archive, the "-res 2" screen as a memory bitmap, the
// same taps turned into logic steps, a game played on with no key held),
// each still screen's frame taken where the route takes it and compared
// with the committed picture, decoded by the PNG library. QIV_RENEW_FRAMES=1
// writes the pictures afresh instead.
#include <gtest/gtest.h>

#include <allegro.h>
#include <loadpng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/demo_states.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/stage.h"
#include "common/startup_state.h"
#include "common/timing.h"
#include "frontend/front_end.h"
#include "frontend/main_menu.h"
#include "frontend/screen_loop.h"
#include "services/archive.h"
#include "services/input.h"
#include "services/screen_modes.h"
#include "services/settings_files.h"
#include "services/sound.h"
#include "services/sprite_list.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "services/tile_list.h"
#include "session/game_session.h"
#include "session/hud.h"
#include "session/map_layers.h"
#include "tests/frontend/golden_route.h"
#include "tests/session/sample_game.h"
#include "tests/support/memory_screen.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int STEPS_PER_SECOND = 60;
// Past the route, ESC is tapped this often until the program would end.
constexpr int QUIT_TAP_TURNS = 30;
// A walk that has not ended by then hangs somewhere.
constexpr int MOST_TURNS = 60 * STEPS_PER_SECOND;

int turnsOf (int milliseconds)
{
    return milliseconds * STEPS_PER_SECOND / 1000;
}

struct RouteKey
{
    const char *name;   // as xdotool knows it
    int scancode;
    int typed;          // what readkey gives, 0 for none
};

const RouteKey ROUTE_KEYS[] = {
    {"Return", KEY_ENTER, '\r'}, {"Escape", KEY_ESC, 27}, {"Up", KEY_UP, 0}, {"Down", KEY_DOWN, 0},
    {"Left", KEY_LEFT, 0},       {"Right", KEY_RIGHT, 0}, {"a", KEY_A, 'a'}, {"b", KEY_B, 'b'},
    {"c", KEY_C, 'c'},
};

const RouteKey *routeKey (const char *name)
{
    for (const RouteKey &k : ROUTE_KEYS)
        if (std::string (k.name) == name)
            return &k;
    return nullptr;
}

struct TimedKey
{
    int down, up;   // turns
    const RouteKey *key;
};

struct TimedTake
{
    int turn;
    const RouteStep *step;
};

// The route as turns: each tap's press and release, each take's turn.
struct Timeline
{
    std::vector<TimedKey> keys;
    std::vector<TimedTake> takes;
    int end;
};

Timeline routeTimeline (const GoldenRoute &route)
{
    Timeline timeline;
    const int hold = turnsOf (ROUTE_HOLD_MILLISECONDS);
    // ESC leaves the intro; the menu stands a moment before the route starts.
    timeline.keys.push_back ({0, hold, routeKey ("Escape")});
    int turn = hold + turnsOf (ROUTE_SETTLE_MILLISECONDS);
    for (size_t i = 0; i < route.count; i++)
    {
        const RouteStep &step = route.steps[i];
        if (step.key)
        {
            const RouteKey *key = routeKey (step.key);
            if (!key)
                throw std::runtime_error (std::string ("no scancode for ") + step.key);
            timeline.keys.push_back ({turn, turn + hold, key});
            turn += hold;
        }
        turn += turnsOf (std::max (step.waitMilliseconds, ROUTE_SETTLE_MILLISECONDS));
        if (step.take == ROUTE_TAKE_F12 || step.take == ROUTE_TAKE_WINDOW)
        {
            timeline.takes.push_back ({turn, &step});
            turn += 2;   // the frame and the next one: a blinking screen shows both phases
        }
    }
    timeline.end = turn;
    return timeline;
}

struct Taken
{
    const RouteStep *step;
    BITMAP *frame = nullptr;
    BITMAP *next = nullptr;   // the frame one turn later
};

// The walk's state, read by the hooks.
struct Walk
{
    Timeline timeline;
    int turn = 0;
    std::deque<int> typed;
    std::vector<Taken> taken;
};
Walk *gWalk;

// The frame on the screen, its masked regions cleared: they hold what
// differs from run to run, and the golden frame shows them black.
BITMAP *copyFrame (const RouteStep &step)
{
    BITMAP *frame = create_bitmap_ex (8, ROUTE_FRAME_WIDTH, ROUTE_FRAME_HEIGHT);
    blit (screen, frame, ROUTE_FRAME_X, ROUTE_FRAME_Y, 0, 0, ROUTE_FRAME_WIDTH, ROUTE_FRAME_HEIGHT);
    for (int y = 0; y < frame->h; y++)
        for (int x = 0; x < frame->w; x++)
            if (maskedOut (step, x, y))
                frame->line[y][x] = 0;
    return frame;
}

// One turn of the route: a logic step of a screen's loop, or a turn of a
// blocking wait. Keys go down and up on their turns; a take copies the frame
// the screen last presented, the one F12 would save.
void advanceWalk ()
{
    Walk &walk = *gWalk;
    const int turn = walk.turn++;
    if (turn > MOST_TURNS)
        throw std::runtime_error ("the walk did not end");
    for (const TimedKey &k : walk.timeline.keys)
    {
        if (k.down == turn)
        {
            key[k.key->scancode] = 1;
            if (k.key->typed)
                walk.typed.push_back (k.key->typed);
        }
        if (k.up == turn)
            key[k.key->scancode] = 0;
    }
    if (turn >= walk.timeline.end)
    {
        const int phase = (turn - walk.timeline.end) % QUIT_TAP_TURNS;
        key[KEY_ESC] = phase < turnsOf (ROUTE_HOLD_MILLISECONDS);
        if (phase == 0)
            walk.typed.push_back (27);
    }
    for (const TimedTake &take : walk.timeline.takes)
    {
        if (take.turn == turn)
            walk.taken.push_back ({take.step, copyFrame (*take.step), nullptr});
        if (take.turn + 1 == turn && !walk.taken.empty ())
            walk.taken.back ().next = copyFrame (*take.step);
    }
}

void idleTurn ()
{
    gTimerTicks = gTimerTicks + 1;
    advanceWalk ();
}

void noTimer (void (*) (), long)
{
}

// As the library's driver does: the pointer stays on the screen.
void placeMouse (int x, int y)
{
    mouse_x = std::clamp (x, 0, screen->w - 1);
    mouse_y = std::clamp (y, 0, screen->h - 1);
}

int bufferHoldsKey ()
{
    return !gWalk->typed.empty ();
}

int readBufferedKey ()
{
    if (gWalk->typed.empty ())
        return 0;
    const int code = gWalk->typed.front ();
    gWalk->typed.pop_front ();
    return code;
}

void clearBuffer ()
{
    gWalk->typed.clear ();
}

bool sameFrames (BITMAP *a, BITMAP *b)
{
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            if (a->line[y][x] != b->line[y][x])
                return false;
    return true;
}

// The first pixel where the frames differ, as "(x, y): drawn a, committed b"; empty when equal.
std::string firstDifference (BITMAP *drawn, BITMAP *committed)
{
    if (drawn->w != committed->w || drawn->h != committed->h || bitmap_color_depth (committed) != 8)
        return "the committed picture is " + std::to_string (committed->w) + " x " + std::to_string (committed->h)
            + " at " + std::to_string (bitmap_color_depth (committed)) + " bits";
    for (int y = 0; y < drawn->h; y++)
        for (int x = 0; x < drawn->w; x++)
            if (drawn->line[y][x] != committed->line[y][x])
                return "(" + std::to_string (x) + ", " + std::to_string (y) + "): drawn " + std::to_string (drawn->line[y][x])
                    + ", committed " + std::to_string (committed->line[y][x]);
    return "";
}

std::string framesFolder ()
{
    return std::string (QIV_SOURCE_DIR) + "/tests/fixtures/golden/frames";
}

void saveFrame (BITMAP *frame, const std::string &path)
{
    ASSERT_EQ (save_png (path.c_str (), frame, gGamePalette), 0) << path;
}

// The committed picture equals the drawn frame; or, renewing, becomes it.
void checkFrame (BITMAP *drawn, const std::string &name, bool renew)
{
    const std::string path = framesFolder () + "/" + name + ".png";
    if (renew)
    {
        saveFrame (drawn, path);
        return;
    }
    PALETTE palette;
    BITMAP *committed = load_png (path.c_str (), palette);
    ASSERT_NE (committed, nullptr) << "no golden frame " << path << " (QIV_RENEW_FRAMES=1 draws it)";
    const std::string difference = firstDifference (drawn, committed);
    destroy_bitmap (committed);
    if (!difference.empty ())
    {
        const std::string kept = std::string (QIV_BUILD_DIR) + "/golden_frames_drawn_" + name + ".png";
        saveFrame (drawn, kept);
        ADD_FAILURE () << name << " differs from its golden frame at " << difference << "; drawn: " << kept;
    }
}

// The program as it stands when its front end starts, on the route's archive,
// in a scratch folder made current.
class GoldenFramesTest : public ::testing::TestWithParam<GoldenRoute>
{
protected:
    GoldenFramesTest () : mHere (mScratch.path ())
    {
        mOld = {gFrontEndIdleHook,  gSessionIdleHook, gWaitTurnHook,       gWipeWaitHook,
                gPositionMouseHook, gKeyPressedHook,  gReadKeyHook,        gClearKeyBufferHook,
                gInstallTimerHook,  gSetGfxModeHook};
        gFrontEndIdleHook = idleTurn;
        gSessionIdleHook = idleTurn;
        gWaitTurnHook = advanceWalk;
        // The closing wipe's rows take the ticks the real program waits for.
        gWipeWaitHook = idleTurn;
        gPositionMouseHook = placeMouse;
        gKeyPressedHook = bufferHoldsKey;
        gReadKeyHook = readBufferedKey;
        gClearKeyBufferHook = clearBuffer;
        gInstallTimerHook = noTimer;
        gSetGfxModeHook = setMemoryScreen;
        gSoundDisabled = 1;
        gMusicDisabled = 1;
    }

    ~GoldenFramesTest () override
    {
        releaseTileLayers ();
        for (BITMAP **bitmap : {&gFontSheet, &gCursorImage, &gBackBuffer, &gLayerTemp, &gSidebar, &screen})
            if (*bitmap)
            {
                destroy_bitmap (*bitmap);
                *bitmap = nullptr;
            }
        for (BITMAP *&picture : gPictures)
            if (picture)
            {
                destroy_bitmap (picture);
                picture = nullptr;
            }
        releaseSpriteSlots (0);
        releaseTileImages ();
        releaseAllSamples ();
        closeMainDataFile ();
        closePatchDataFile ();
        gFrontEndIdleHook = mOld.idle;
        gSessionIdleHook = mOld.sessionIdle;
        gWaitTurnHook = mOld.turn;
        gWipeWaitHook = mOld.wipe;
        gPositionMouseHook = mOld.position;
        gKeyPressedHook = mOld.pressed;
        gReadKeyHook = mOld.read;
        gClearKeyBufferHook = mOld.clear;
        gInstallTimerHook = mOld.timer;
        gSetGfxModeHook = mOld.mode;
        gSoundDisabled = 0;
        gMusicDisabled = 0;
        releaseAllKeys ();
        gTimerTicks = 0;
    }

    ScratchDir mScratch;
    ScopedCurrentDir mHere;

private:
    struct Hooks
    {
        void (*idle) ();
        void (*sessionIdle) ();
        void (*turn) ();
        void (*wipe) ();
        void (*position) (int, int);
        int (*pressed) ();
        int (*read) ();
        void (*clear) ();
        void (*timer) (void (*) (), long);
        int (*mode) (int, int, int, int, int);
    } mOld;
};

TEST_P (GoldenFramesTest, theStillScreensAlongTheRouteEqualTheirGoldenFrames)
{
    const GoldenRoute &route = GetParam ();
    // As the program starts with no options or extras file and "-res 2".
    setDefaultOptions ();
    setDefaultExtras ();
    gScreenMode = setGraphicsMode (MODE_POLICY_FALL_BACK, ROUTE_SCREEN_MODE);
    ASSERT_EQ (gScreenMode, ROUTE_SCREEN_MODE);
    ASSERT_EQ (screen->w, ROUTE_SCREEN_WIDTH);
    ASSERT_EQ (gScreenOffsetX, ROUTE_FRAME_X);
    ASSERT_EQ (gScreenOffsetY, ROUTE_FRAME_Y);
    openMainDataFile (route.quickArchive ? QIV_QUICK_ARCHIVE : QIV_SAMPLE_ARCHIVE);
    loadEverything ();
    // What earlier tests may have left: the program starts with none of it.
    gMenuCursor = 0;
    gMenuPointerX = gMenuPointerY = 0;
    gCourse = 0;
    gLevelState = 0;
    gPaused = 0;
    gShake = 0;
    gDemoPlayback = 0;
    gDemoRecordState = DEMO_RECORDING_NONE;
    gSingleLevelRun = 0;
    gBossRush = 0;
    gFrameCounter = 0;
    releaseAllKeys ();
    mouse_x = 0;
    mouse_y = 0;
    mouse_b = 0;

    Walk walk;
    walk.timeline = routeTimeline (route);
    gWalk = &walk;
    std::string failure;
    try
    {
        runFrontEnd (SCREEN_INTRO);
    }
    catch (const std::runtime_error &error)
    {
        failure = error.what ();
    }
    gWalk = nullptr;
    EXPECT_EQ (failure, "");
    gSetGfxModeHook = setMemoryScreen;

    const bool renew = getenv ("QIV_RENEW_FRAMES") && std::string (getenv ("QIV_RENEW_FRAMES")) == "1";
    EXPECT_EQ (walk.taken.size (), walk.timeline.takes.size ());
    for (Taken &taken : walk.taken)
    {
        const std::string name = taken.step->frame;
        SCOPED_TRACE (name);
        ASSERT_NE (taken.next, nullptr);
        checkFrame (taken.frame, name, renew);
        const std::string blink = name + GOLDEN_BLINK_SUFFIX;
        const std::string blinkPath = framesFolder () + "/" + blink + ".png";
        if (!sameFrames (taken.frame, taken.next))
            checkFrame (taken.next, blink, renew);
        else if (renew)
            fs::remove (blinkPath);
        else
            EXPECT_FALSE (fs::exists (blinkPath)) << "the screen no longer blinks, yet " << blinkPath << " is there";
        destroy_bitmap (taken.frame);
        destroy_bitmap (taken.next);
    }
}

}

void PrintTo (const GoldenRoute &route, std::ostream *out)
{
    *out << route.name;
}

namespace {

INSTANTIATE_TEST_SUITE_P (Routes, GoldenFramesTest, ::testing::ValuesIn (GOLDEN_ROUTES),
                          [] (const ::testing::TestParamInfo<GoldenRoute> &info) { return std::string (info.param.name); });

}
