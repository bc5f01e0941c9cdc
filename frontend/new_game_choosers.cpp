/*
 * Lets the player pick ship speed, skill and game mode in turn, each in a small strip over a still
 * background. The choosers share gChooser: enterChooser copies the setting into a working value,
 * stepChooser changes that copy tick by tick, and only a fire press writes it back through the
 * CHOOSERS table. Strips are composed at the corner of gLayerTemp and copied to their own place in
 * gBackBuffer. enterChooser has to run before a chooser's first step or frame.
 */
#include "frontend/new_game_choosers.h"

#include <allegro.h>

#include "common/controls.h"
#include "common/game_modes.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/stage.h"
#include "frontend/return_router.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_pictures.h"
#include "frontend/screen_style.h"
#include "session/hud.h"
#include "services/font.h"
#include "services/input.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/settings_files.h"
#include "services/sound.h"
#include "services/startup.h"
#include "services/ticks.h"

ChooserState gChooser;

namespace {

constexpr int STRIP_W = 200;
constexpr int STRIP_H = 24;
constexpr int STRIP_X = 40;
constexpr int STRIP_FILL = 16;
constexpr int STRIP_EDGE = 26;
constexpr int STRIP_EDGE_BLINK = 30;
// Text and bar positions count from the strip's own corner, since only the blit moves it into
// place.
constexpr int TEXT_X = 13;
constexpr int TITLE_Y = 2;
constexpr int VALUE_Y = 12;

constexpr int SKILL_FIRST = 3;
constexpr int SKILL_MASTER = 6;
constexpr int BAR_LEFT = 94;
constexpr int BAR_TOP = 12;
constexpr int BAR_RIGHT = 154;
constexpr int BAR_BOTTOM = 20;
// The fill ends at BAR_LEFT + BAR_STEP * skill: skill 3 gives 94 + 36 = 130, and skill 5 gives
// 154, already BAR_RIGHT. Skill 6 would overshoot, so Master is a full, blinking bar instead.
constexpr int BAR_STEP = 12;
constexpr int BAR_COLOUR = 41;
constexpr int BAR_BRIGHT = 15;

constexpr int SHIP_SPEEDS = 3;
constexpr int GAME_MODES = GAME_MODE_LAST + 1;
// Stepping visits these; "Sludge" only shows when the setting already holds it.
const int MODE_ORDER[] = {GAME_MODE_ORIGINAL, GAME_MODE_MANIAC, GAME_MODE_MASSACRE,
                          GAME_MODE_CANCEL,   GAME_MODE_RANK,   GAME_MODE_DOOM};
constexpr int MODE_ORDER_COUNT = sizeof MODE_ORDER / sizeof MODE_ORDER[0];

const char *const SHIP_SPEED_NAMES[SHIP_SPEEDS] = {"Slow", "Medium", "Fast"};
const int SHIP_SPEED_X[SHIP_SPEEDS] = {32, 72, 128};
const char *const SKILL_NAMES[] = {"Medium", "Advanced", "Expert", "Master"};
const char *const MODE_NAMES[GAME_MODES] = {"Original", "Sludge", "Maniac", "Massacre", "Cancel", "Rank", "Doom"};

struct ChooserDef
{
    int *setting;
    const char *title;
    int stripY;
};

// Indexed by ChooserKind, so the rows must keep that order. Strips are 24 high and must not
// overlap, or a later one would cover a confirmed one: 64 + 24 = 88 stays above 96, and 96 + 24 =
// 120 above 125.
const ChooserDef CHOOSERS[CHOOSER_KINDS] = {
    {&gShipSpeed, "Choose your ship speed", 64},
    {&gSkill, "Choose skill level", 96},
    {&gGameMode, "Choose game mode", 125},
};

void readLibraryMickeys (int *x, int *y)
{
    get_mouse_mickeys (x, y);
}

// Wraps at the ends and pulls a value from outside the range to an end. For skill, 6 up gives 3, 3
// down gives 6, and a stored 0 gives 3 going up or 6 going down.
int wrapped (int value, int first, int last, int up)
{
    if (up)
        return value >= last || value < first ? first : value + 1;
    return value <= first || value > last ? last : value - 1;
}

int stepGameMode (int value, int up)
{
    // Going down adds the count less one, which is one back without a negative index: from index
    // 0, (0 + 5) % 6 = 5, so Original steps down to Doom.
    for (int k = 0; k < MODE_ORDER_COUNT; k++)
        if (MODE_ORDER[k] == value)
            return MODE_ORDER[(k + (up ? 1 : MODE_ORDER_COUNT - 1)) % MODE_ORDER_COUNT];
    // "Sludge", or a value no stepping gives: up leads to Maniac, down to Original.
    return up ? GAME_MODE_MANIAC : GAME_MODE_ORIGINAL;
}

void drawSkillBar (int colour, int right)
{
    rectfill (gLayerTemp, BAR_LEFT, BAR_TOP, right, BAR_BOTTOM, colour);
    rect (gLayerTemp, BAR_LEFT, BAR_TOP, BAR_RIGHT, BAR_BOTTOM, BAR_BRIGHT);
}

void drawChooserValues ()
{
    const int value = gChooser.value;
    switch (gChooser.kind)
    {
    case CHOOSER_SHIP_SPEED:
        for (int speed = 0; speed < SHIP_SPEEDS; speed++)
            drawTextMasked (gLayerTemp, SHIP_SPEED_NAMES[speed], SHIP_SPEED_X[speed], VALUE_Y,
                            speed == value ? FONT_ROW_BRIGHT : FONT_ROW_PLAIN);
        break;
    case CHOOSER_SKILL:
        // SKILL_NAMES starts at skill 3; a value outside 3 to 6 has no name there and shows
        // neither name nor bar.
        if (value < SKILL_FIRST || value > SKILL_MASTER)
            break;
        drawTextMasked (gLayerTemp, SKILL_NAMES[value - SKILL_FIRST], TEXT_X, VALUE_Y, FONT_ROW_PLAIN);
        if (value == SKILL_MASTER)
            drawSkillBar (gFrameCounter % 2 ? BAR_BRIGHT : BAR_COLOUR, BAR_RIGHT);
        else
            drawSkillBar (BAR_COLOUR, BAR_LEFT + BAR_STEP * value);
        break;
    default:
        if (value >= 0 && value < GAME_MODES)
            drawTextMasked (gLayerTemp, MODE_NAMES[value], TEXT_X, VALUE_Y, FONT_ROW_PLAIN);
        break;
    }
}

void presentStrip ()
{
    blit (gLayerTemp, gBackBuffer, 0, 0, STRIP_X, CHOOSERS[gChooser.kind].stripY, STRIP_W, STRIP_H);
    presentFrame ();
}

// The confirmed strip stays on the screen while the next one runs.
void drawConfirmedStrip ()
{
    // Only the edge and the bar are painted again; the text is what the last drawn frame left in
    // gLayerTemp. The strip is presented here because a step that ends the loop gets no further
    // frame.
    rect (gLayerTemp, 0, 0, STRIP_W - 1, STRIP_H - 1, STRIP_EDGE);
    if (gChooser.kind == CHOOSER_SKILL)
    {
        if (gChooser.value == SKILL_MASTER)
            rectfill (gLayerTemp, BAR_LEFT, BAR_TOP, BAR_RIGHT, BAR_BOTTOM, BAR_BRIGHT);
        rect (gLayerTemp, BAR_LEFT, BAR_TOP, BAR_RIGHT, BAR_BOTTOM, BAR_BRIGHT);
    }
    presentStrip ();
}

void runChooser (int kind)
{
    enterChooser (kind);
    runScreenLoop (stepChooser, drawChooserFrame);
}

int runChooserThenEscLeaves (void (*chooser) ())
{
    chooser ();
    // The key itself is read, not the loop's result, so ESC held while fire confirms also leaves,
    // with that value already stored.
    if (!key[KEY_ESC])
        return 0;
    returnToMenu ();
    return 1;
}

}

void (*gMouseMickeysHook) (int *x, int *y) = readLibraryMickeys;

int stepChooserValue (int kind, int value, int up)
{
    switch (kind)
    {
    case CHOOSER_SHIP_SPEED:
        return wrapped (value, 0, SHIP_SPEEDS - 1, up);
    case CHOOSER_SKILL:
        return wrapped (value, SKILL_FIRST, SKILL_MASTER, up);
    default:
        return stepGameMode (value, up);
    }
}

void enterChooser (int kind)
{
    gChooser.kind = kind >= 0 && kind < CHOOSER_KINDS ? kind : CHOOSER_SHIP_SPEED;
    gChooser.value = *CHOOSERS[gChooser.kind].setting;
    gChooser.latch = 0;
    // The press that confirmed the last strip must be let go, or it would confirm this one at
    // once. The counters are reset after the wait, so the time spent waiting is not played back as
    // steps.
    waitConfirmRelease ();
    gFrameCounter = 0;
    resetTimerTicks ();
}

int stepChooser ()
{
    serviceFrontEndFrame ();
    int moveX = 0;
    int moveY = 0;
    if (gControlType == CONTROL_TYPE_MOUSE)
        gMouseMickeysHook (&moveX, &moveY);
    ChooserState &chooser = gChooser;
    // The latch allows one step per press or stretch of mouse movement, until both keys are up and
    // moveX reads 0. With left and right held together, left acts and its latch stops right.
    if ((gInputLeft || moveX < 0) && !chooser.latch)
    {
        chooser.value = stepChooserValue (chooser.kind, chooser.value, 0);
        playMenuSound (SOUND_MOVE);
        chooser.latch = 1;
    }
    if ((gInputRight || moveX > 0) && !chooser.latch)
    {
        chooser.value = stepChooserValue (chooser.kind, chooser.value, 1);
        playMenuSound (SOUND_MOVE);
        chooser.latch = 1;
    }
    if (!gInputLeft && !gInputRight && moveX == 0)
        chooser.latch = 0;
    if (gInputFire || (mouse_b & 1))
    {
        playMenuSound (SOUND_CONFIRM);
        *CHOOSERS[chooser.kind].setting = chooser.value;
        drawConfirmedStrip ();
        return CHOOSER_STORED;
    }
    if (key[KEY_ESC])
        return CHOOSER_LEFT;
    return 0;
}

void drawChooserFrame ()
{
    rectfill (gLayerTemp, 0, 0, STRIP_W - 1, STRIP_H - 1, STRIP_FILL);
    rect (gLayerTemp, 0, 0, STRIP_W - 1, STRIP_H - 1, gFrameCounter % 2 ? STRIP_EDGE : STRIP_EDGE_BLINK);
    drawTextMasked (gLayerTemp, CHOOSERS[gChooser.kind].title, TEXT_X, TITLE_Y, FONT_ROW_BRIGHT);
    drawChooserValues ();
    presentStrip ();
}

void chooseShipSpeed ()
{
    runChooser (CHOOSER_SHIP_SPEED);
}

void chooseSkill ()
{
    runChooser (CHOOSER_SKILL);
}

void chooseGameMode ()
{
    runChooser (CHOOSER_GAME_MODE);
}

void chooseGameSettings ()
{
    gWeaponSetA = 0;
    gWeaponSetB = 1;
    gWeaponIndex = 0;
    BITMAP *background = screenPicture (CHOOSER_BACKGROUND_SLOT, "png/system/menu02bg.png");
    stopMusic ();
    playMusic ("mod/select.xm");
    clear_to_color (gBackBuffer, 0);
    draw_sprite (gBackBuffer, background, 0, 0);
    presentFrame ();
    // The chain stops at the first ESC: later choosers do not run, and the score loading and
    // closing wipe are skipped. Settings confirmed before that stay stored.
    if (runChooserThenEscLeaves (chooseShipSpeed) || runChooserThenEscLeaves (chooseSkill)
        || runChooserThenEscLeaves (chooseGameMode))
        return;
    loadHighScores ();
    stopMusic ();
    drawScreenEffect (SCREEN_EFFECT_WIPE, WIPE_CLOSING_ROWS);
}

void drawGameSettingsText (int x, int y, int withCourse)
{
    static const char *const MODE_TEXTS[GAME_MODES] = {"Mode  : Original", "Mode  : Sludge", "Mode  : Maniac",
                                                       "Mode  : Massacre", "Mode  : Cancel", "Mode  : Rank",
                                                       "Mode  : Doom"};
    static const char *const SKILL_TEXTS[] = {"Skill : ...",    "Skill : ...",      "Skill : ...",
                                              "Skill : Medium", "Skill : Advanced", "Skill : Expert",
                                              "Skill : Master"};
    // Each line has a fixed place, so one whose setting is out of range leaves a gap and the
    // others do not move up.
    if (gGameMode >= 0 && gGameMode < GAME_MODES)
        drawTextMasked (gBackBuffer, MODE_TEXTS[gGameMode], x, y, FONT_ROW_BRIGHT);
    if (gSkill >= 0 && gSkill <= SKILL_MASTER)
        drawTextMasked (gBackBuffer, SKILL_TEXTS[gSkill], x, y + 16, FONT_ROW_BRIGHT);
    if (withCourse == 1 && (gCourse == 0 || gCourse == 1))
        drawTextMasked (gBackBuffer, gCourse == 0 ? "Course: Arcade" : "Course: EX", x, y + 32, FONT_ROW_BRIGHT);
}
