/*
 * Runs front-end code in tests without a real timer, player or display pictures. The constructor
 * saves the hooks, the picture table and the colour map, then installs its own, and the destructor
 * puts them back. Time moves only as the idle and wipe hooks raise the tick count, and a test's
 * script acts on keys and mouse during the idle turns. The hooks reach the test through the
 * class's static members, which each construction resets.
 */
#include "tests/frontend/front_end_fixture.h"

#include <cctype>
#include <cstring>
#include <random>

#include "common/controls.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/startup_state.h"
#include "common/timing.h"
#include "frontend/high_score_table.h"
#include "frontend/main_menu.h"
#include "frontend/screen_pictures.h"
#include "frontend/screen_loop.h"
#include "services/archive.h"
#include "services/input.h"
#include "services/settings_files.h"
#include "services/ticks.h"
#include "session/hud.h"
#include "tests/support/pictures.h"

std::function<void (int)> FrontEndTest::sIdleScript;
int FrontEndTest::sIdleTurns;
int FrontEndTest::sPlacedX;
int FrontEndTest::sPlacedY;
int FrontEndTest::sPlacements;

namespace {

void noTimer (void (*) (), long)
{
}

// Every wait ends at its first turn: whatever was held is let go.
void releaseAtTurn ()
{
    for (int code = 0; code < KEY_MAX; code++)
        key[code] = 0;
    mouse_b = 0;
}

// The closing wipe's ticks, outside the scripted turns.
void raiseWipeTick ()
{
    gTimerTicks = gTimerTicks + 1;
}

void scriptedIdle ()
{
    gTimerTicks = gTimerTicks + 1;
    if (FrontEndTest::sIdleScript)
        FrontEndTest::sIdleScript (FrontEndTest::sIdleTurns);
    // Counted after the script has run, so the first turn is 0 and a script waiting for turn 5
    // acts on the sixth call.
    FrontEndTest::sIdleTurns++;
}

void recordPlacement (int x, int y)
{
    FrontEndTest::sPlacedX = x;
    FrontEndTest::sPlacedY = y;
    FrontEndTest::sPlacements++;
    // Nothing moves a real pointer here, so the next step finds it at the new place only because
    // Allegro's variables are written directly.
    mouse_x = x;
    mouse_y = y;
}

}

// The caller owns the bitmap, but one stored in gPictures is destroyed by the fixture.
BITMAP *makeMenuTestPicture (unsigned seed)
{
    BITMAP *picture = create_bitmap_ex (8, 280, 300);
    std::mt19937 rng (seed);
    fillNoise (picture, rng, 25);
    return picture;
}

FrontEndTest::FrontEndTest () : mHere (mScratch.path ())
{
    mOldIdle = gFrontEndIdleHook;
    mOldWipeWait = gWipeWaitHook;
    mOldTurn = gWaitTurnHook;
    mOldTimer = gInstallTimerHook;
    mOldPosition = gPositionMouseHook;
    mOldColourMap = color_map;
    for (int slot = 0; slot < MAX_PICTURES; slot++)
    {
        mOldPictures[slot] = gPictures[slot];
        // Emptied so that the destructor can tell a test's own pictures, which it destroys, from
        // the saved ones, which it only puts back.
        gPictures[slot] = nullptr;
    }
    gFrontEndIdleHook = scriptedIdle;
    gWipeWaitHook = raiseWipeTick;
    gWaitTurnHook = releaseAtTurn;
    gInstallTimerHook = noTimer;
    gPositionMouseHook = recordPlacement;
    sIdleScript = nullptr;
    sIdleTurns = 0;
    sPlacements = 0;
    sPlacedX = sPlacedY = 0;

    openMainDataFile (QIV_SAMPLE_ARCHIVE);
    gBackBuffer = create_bitmap_ex (8, 280, 300);
    gLayerTemp = create_bitmap_ex (8, 280, 300);
    gSidebar = create_bitmap_ex (8, 60, 300);
    gFontSheet = create_bitmap_ex (8, 128, 256);
    gCursorImage = create_bitmap_ex (8, 32, 32);
    clear_to_color (gBackBuffer, 0);
    clear_to_color (gLayerTemp, 0);
    clear_to_color (gFontSheet, 0);
    clear_to_color (gCursorImage, 0);
    gPictures[MENU_PICTURE_SLOT] = makeMenuTestPicture (19);
    color_map = &gTransMap128;

    gSoundDisabled = 1;
    gMusicDisabled = 1;
    gControlType = CONTROL_TYPE_KEYBOARD;
    for (int control = 0; control < CONTROL_COUNT; control++)
        gKeyBindings[control] = DEFAULT_KEY_BINDINGS[control];
    gScreenOffsetX = 60;
    gScreenOffsetY = 0;
    gFps = 60;
    gSkill = 3;
    gGameMode = 0;
    gCourse = 0;
    gShipSpeed = 0;
    gLevelState = 0;
    gDemoPlayback = 0;
    gSingleLevelRun = 0;
    gBossRush = 0;
    gMenuCursor = 0;
    gMenuPointerX = 0;
    gMenuPointerY = 0;
    releaseEverything ();
    mouse_x = 0;
    mouse_y = 0;
    gTimerTicks = 0;
    gDrawPending = 0;
}

FrontEndTest::~FrontEndTest ()
{
    releaseEverything ();
    gTimerTicks = 0;
    gDrawPending = 0;
    gFrontEndIdleHook = mOldIdle;
    gWipeWaitHook = mOldWipeWait;
    gWaitTurnHook = mOldTurn;
    gInstallTimerHook = mOldTimer;
    gPositionMouseHook = mOldPosition;
    color_map = mOldColourMap;
    for (int slot = 0; slot < MAX_PICTURES; slot++)
    {
        if (gPictures[slot])
            destroy_bitmap (gPictures[slot]);
        gPictures[slot] = mOldPictures[slot];
    }
    for (BITMAP **bitmap : {&gBackBuffer, &gLayerTemp, &gSidebar, &gFontSheet, &gCursorImage})
    {
        // A test that points one of these at another bitmap must restore it in TearDown, which
        // runs before this destructor; otherwise the wrong bitmap is destroyed here.
        destroy_bitmap (*bitmap);
        *bitmap = nullptr;
    }
    closeMainDataFile ();
    closePatchDataFile ();
    gSoundDisabled = 0;
    gMusicDisabled = 0;
    gScreenOffsetX = 0;
}

// The inverse of the screen's mapping: with an x offset of 60, hot spot x 100 needs mouse_x 100 -
// 15 + 60 = 145.
void FrontEndTest::pointHotSpotAt (int hx, int hy)
{
    mouse_x = hx - 15 + gScreenOffsetX;
    mouse_y = hy - 15 + gScreenOffsetY;
}

void FrontEndTest::releaseEverything ()
{
    releaseAtTurn ();
}

// Presses on one turn and lets go on the next, so each letter is a separate key press. The next
// letter comes from the dialog's own count, so one not yet taken is pressed again. The string is
// kept by pointer and must outlive the returned function.
std::function<void (int)> holdInitialsWhenAsked (const char *letters)
{
    return [letters, held = 0] (int) mutable {
        if (held)
        {
            key[held] = 0;
            held = 0;
            return;
        }
        const size_t count = (size_t) gInitialsDialog.count;
        if (gInitialsDialog.strip && count < strlen (letters))
        {
            // Allegro numbers its letter keys in order, so 'c' gives KEY_A + 2. Only the letters A
            // to Z work here.
            held = KEY_A + toupper ((unsigned char) letters[count]) - 'A';
            key[held] = 1;
        }
    };
}

std::vector<StoredHighScore> storedHighScores ()
{
    char name[HIGH_SCORE_NAME_SIZE];
    formatHighScoreFileName (name, sizeof name);
    const std::string bytes = readWholeFile (name);
    std::vector<StoredHighScore> rows;
    // The size is tested first, so an empty file never has its first byte read.
    if (bytes.size () != (size_t) HIGH_SCORE_FILE_SIZE || bytes[0] != 64)
        return rows;
    auto at = [&bytes] (size_t i) { return (int) (unsigned char) bytes[i]; };
    for (size_t base = 4; base + 12 <= bytes.size (); base += 12)
    {
        StoredHighScore row;
        // Header bytes 1 to 3 were added to the stored values, modulo 256: with 200 in byte 1, a
        // stored 9 gives -191, masked to 65, 'A'.
        row.name = {(char) ((at (base) - at (1)) & 0xff), (char) ((at (base + 2) - at (2)) & 0xff),
                    (char) ((at (base + 4) - at (3)) & 0xff)};
        row.level = (at (base + 7) - at (3)) & 0xff;
        // Lowest byte first and with no header byte taken off: 0x10, 0x27, 0, 0 is 10000.
        row.score = (uint32_t) at (base + 8) | (uint32_t) at (base + 9) << 8 | (uint32_t) at (base + 10) << 16
                    | (uint32_t) at (base + 11) << 24;
        rows.push_back (row);
    }
    return rows;
}
