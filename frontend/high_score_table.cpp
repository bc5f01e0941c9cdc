/*
 * Shows the score table for the current game mode and skill, and asks for initials when a finished
 * run earns a place. Both forms run an entry, then steps and drawn frames under runScreenLoop,
 * with their state in gHighScoreTable. In the after-game form the entry sorts the run into
 * gHighScores, opens the initials dialog as a loop of its own on gInitialsDialog, and saves the
 * file before the table appears. A direction changes the mode or skill, loads the matching scores
 * and ends the screen with a request for itself, so the front end starts it afresh.
 */
#include "frontend/high_score_table.h"

#include <allegro.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/controls.h"
#include "common/file_errors.h"
#include "common/game_modes.h"
#include "common/high_scores.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/stage.h"
#include "frontend/new_game_choosers.h"
#include "frontend/return_router.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_pictures.h"
#include "frontend/screen_style.h"
#include "services/archive.h"
#include "services/blitters.h"
#include "services/fatal_errors.h"
#include "services/font.h"
#include "services/geometry.h"
#include "services/input.h"
#include "services/music.h"
#include "services/presenter.h"
#include "services/settings_files.h"
#include "services/sound.h"
#include "services/startup.h"
#include "services/ticks.h"
#include "session/hud.h"

HighScoreTableState gHighScoreTable;
InitialsDialogState gInitialsDialog;
const char INITIALS_ALPHABET[INITIALS_ALPHABET_SIZE + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?";

namespace {

constexpr int OUTLINE_COLOUR = 15;
constexpr int SKILL_FIRST_LISTED = 3;   // skills below have no tables to show
constexpr int SKILL_LAST = 6;

constexpr int TITLE_X = 70;
constexpr int TITLE_Y = 18;
constexpr int HEADING_X = 10;
constexpr int HEADING_Y = 58;
constexpr int ROW_FIRST_Y = 74;
constexpr int ROW_PITCH = 16;
constexpr int ROW_X = 18;
constexpr int TWO_DIGIT_RANK_X = 10;
// Row 0 starts 280 pixels to the right of its place and row 9 starts 460 (280 + 20 * 9). At 5
// pixels a step they arrive after 56 and 92 steps, so the rows settle from the top down.
constexpr int SLIDE_FIRST = 280;
constexpr int SLIDE_PITCH = 20;
constexpr int SLIDE_STEP = 5;
constexpr int SETTINGS_X = 10;
constexpr int SETTINGS_Y = 248;
constexpr int ROW_TEXT_SIZE = 64;

constexpr int GLYPH_SIZE = 16;
constexpr int STRIP_W = 128;
constexpr int STRIP_H = 24;
constexpr int STRIP_SHOWN_W = 50;
constexpr int STRIP_SHOWN_H = 17;
constexpr int STRIP_X = 116;
constexpr int STRIP_Y = 80;
constexpr int SIDE_W = 57;
constexpr int SIDE_H = 285;
constexpr int SIDE_Y = 8;
constexpr int LEFT_SIDE_X = 8;
constexpr int RIGHT_SIDE_X = 214;
constexpr float SCROLL_A_STEP = 0.6f;
constexpr float SCROLL_B_STEP = 0.16f;
constexpr int PLACE_TEXT_SIZE = 48;

void frameTable ()
{
    rect (gBackBuffer, 4, 4, 274, 296, OUTLINE_COLOUR);
    rect (gBackBuffer, 6, 6, 272, 294, OUTLINE_COLOUR);
}

// The stepping order of the modes: "Sludge" is never visited.
int nextGameMode (int mode, int up)
{
    mode += up ? 1 : -1;
    if (mode == GAME_MODE_SLUDGE)
        mode += up ? 1 : -1;
    if (mode > GAME_MODE_LAST)
        return GAME_MODE_ORIGINAL;
    if (mode < GAME_MODE_ORIGINAL)
        return GAME_MODE_LAST;
    return mode;
}

int nextSkill (int skill, int up)
{
    // Going up from 6 gives 3 and going down from 3 gives 6. A skill below 3 climbs one at a time,
    // but a step down from it goes straight to 6.
    if (up)
        return skill >= SKILL_LAST ? SKILL_FIRST_LISTED : skill + 1;
    return skill <= SKILL_FIRST_LISTED ? SKILL_LAST : skill - 1;
}

// Another table: once the direction is up, the file of the new settings in
// the normal form.
int reopenWith (int *setting, int value)
{
    *setting = value;
    // Without the wait, a direction still held could change the setting again in the first step of
    // the reopened table.
    waitDirectionRelease ();
    loadHighScores ();
    return SCREEN_HIGH_SCORES;
}

// The after-game form: the run sorted in, initials for a place in the table.
void enterRun ()
{
    // Row 10 lies just past the ten shown rows, so the run can be written there without losing a
    // listed score. Sorting eleven rows then lifts it to its place and pushes the lowest entry
    // into row 10, which the table does not draw.
    HighScoreEntry &candidate = gHighScores[HIGH_SCORE_CANDIDATE_ROW];
    candidate.score = gScore;
    candidate.skill = gSkill;
    candidate.level = gStageIndex + 1;
    // The mark stands in for the name until the sort has settled the row: the scan below finds the
    // run by it, wherever it went. A run that stays in row 10 is not scanned and gets no dialog.
    memset (candidate.name, HIGH_SCORE_WAITING_MARK, INITIALS_LETTERS);
    candidate.name[INITIALS_LETTERS] = 0;
    sortHighScores (HIGH_SCORE_CANDIDATE_ROW + 1);
    if (gSkill >= SKILL_FIRST_LISTED)
        for (int row = 0; row < HIGH_SCORE_TABLE_ROWS; row++)
            if (gHighScores[row].name[0] == HIGH_SCORE_WAITING_MARK)
            {
                const char *name = enterHighScoreInitials (row + 1);
                memcpy (gHighScores[row].name, name, INITIALS_LETTERS + 1);
                gHighScoreTable.newEntry = row;
            }
    saveHighScores ();
    playMenuMusic ();
}

// ---- The initials dialog ----

// A picture of the dialog's own, freed when it ends.
BITMAP *loadDialogPicture (const char *path)
{
    BITMAP *picture = loadImageObject (makeObjectName (path));
    if (!picture)
        exitWithFileError (FILE_ERROR_NOT_DECODED, makeObjectName (path));
    return picture;
}

int keyHeldIn (int code)
{
    return code > 0 && code < KEY_MAX && key[code];
}

int joystickButtonHeld (int button)
{
    return num_joysticks > 0 && button >= 0 && button < joy[0].num_buttons && button < MAX_JOYSTICK_BUTTONS
        && joy[0].button[button].b;
}

// Fire as the poll read it, less what only a typing key (Z, or a bound
// letter) gave: ENTER, a bound key that types nothing and the buttons stay.
int dialogFireHeld ()
{
    if (!gInputFire)
        return 0;
    // With fire bound to X, holding X sets gInputFire but gives 0 here. Otherwise the key would
    // take the letter under the cursor as well as typing an X from the key buffer.
    const int binding = gKeyBindings[CONTROL_FIRE];
    return keyHeldIn (KEY_ENTER) || (keyHeldIn (binding) && !typesCharacter (binding)) || joystickButtonHeld (0)
        || (gControlType == CONTROL_TYPE_JOYSTICK && joystickButtonHeld (gJoyBindings[CONTROL_FIRE]));
}

int letterKeyHeld ()
{
    for (int code = KEY_A; code <= KEY_Z; code++)
        if (key[code])
            return 1;
    return 0;
}

// The alphabet index of a typed letter, else -1.
int typedLetterIndex (int typed)
{
    // The low byte of Allegro's key value is the character. A 'c' (0x63) becomes 'C' and gives
    // index 2; the test against 'z' drops accented letters that a locale may count as alphabetic.
    const int c = typed & 0xff;
    if (!isalpha (c) || c > 'z')
        return -1;
    return toupper (c) - 'A';
}

void drawCentredLines (const char *placeText)
{
    char score[PLACE_TEXT_SIZE];
    snprintf (score, sizeof score, "%u", gScore);
    drawTextCentred (gBackBuffer, "Your score", 12, FONT_ROW_BRIGHT);
    drawTextCentred (gBackBuffer, score, 20, FONT_ROW_PLAIN);
    drawTextCentred (gBackBuffer, placeText, 36, FONT_ROW_BRIGHT);
    drawTextCentred (gBackBuffer, "Enter your", 52, FONT_ROW_BRIGHT);
    drawTextCentred (gBackBuffer, "initials", 60, FONT_ROW_BRIGHT);
}

// The page, drawn at the entry and at every restart, and a fresh name.
void startInitialsPage ()
{
    InitialsDialogState &dialog = gInitialsDialog;
    // Zeroing the whole name keeps it terminated however many letters are taken. The place, the
    // strip and the background picture must be set by now, so enterInitialsDialog calls this last.
    memset (dialog.name, 0, sizeof dialog.name);
    clear_to_color (gBackBuffer, 0);
    drawMaskedSprite (gBackBuffer, gPictures[MENU_BACKGROUND_SLOT], 0, 0);
    frameTable ();
    vline (gBackBuffer, 67, 8, 293, OUTLINE_COLOUR);
    vline (gBackBuffer, 212, 8, 293, OUTLINE_COLOUR);
    char placeText[PLACE_TEXT_SIZE];
    formatPlaceText (placeText, sizeof placeText, dialog.place);
    drawCentredLines (placeText);
    presentFrame ();
    clear_to_color (dialog.strip, 0);
    dialog.count = 0;
    dialog.cursor = 0;
    dialog.repeatDelay = 0;
    dialog.latch = 1;
    waitConfirmRelease ();
    // Nothing typed before the page types into it.
    gClearKeyBufferHook ();
    resetTimerTicks ();
}

// The letter of that alphabet index becomes the next one; 1 once the name is whole.
int takeLetter (int index)
{
    InitialsDialogState &dialog = gInitialsDialog;
    playMenuSound (SOUND_CONFIRM);
    // Its glyph goes into the strip now: a frame dropped before the next
    // letter would otherwise leave the slot showing an older cursor.
    blit (dialog.glyphs, dialog.strip, GLYPH_SIZE * index, 0, GLYPH_SIZE * dialog.count, 0, GLYPH_SIZE, GLYPH_SIZE);
    // count is the slot to fill, 0 to 2 on entry, and the fourth byte of name stays the
    // terminator. Callers must stop at a return of 1, or the next letter would overwrite it.
    dialog.name[dialog.count++] = INITIALS_ALPHABET[index];
    dialog.latch = 1;
    return dialog.count == INITIALS_LETTERS;
}

// Every letter waiting in the key buffer, typed while the latch is clear, or
// dropped (the repeats of a held key); 1 once the name is whole.
int typeBufferedLetters (int typing)
{
    while (gKeyPressedHook ())
    {
        const int index = typedLetterIndex (gReadKeyHook ());
        // Unwanted keys are read and thrown away, not left waiting. typing holds for the whole
        // call, so two letters waiting together are both taken although the first one sets the
        // latch.
        if (!typing || index < 0)
            continue;
        gInitialsDialog.cursor = index;
        if (takeLetter (index))
            return 1;
    }
    return 0;
}

}

ScreenRequest showHighScores (int afterGame)
{
    // The table and its dialog count no frames.
    const uint32_t frames = gFrameCounter;
    enterHighScoreTable (afterGame);
    const int next = runScreenLoop (stepHighScoreTable, drawHighScoreTableFrame);
    gFrameCounter = frames;
    return (ScreenRequest) next;
}

void enterHighScoreTable (int afterGame)
{
    screenPicture (MENU_BACKGROUND_SLOT, "png/system/menu01bg.png");
    screenPicture (MENU_TITLE_SLOT, "png/system/menu01b.png");
    gShake = 0;
    gHighScoreTable.afterGame = afterGame;
    gHighScoreTable.newEntry = -1;
    if (afterGame)
        enterRun ();
    else
        sortHighScores (HIGH_SCORE_TABLE_ROWS);
    for (int row = 0; row < HIGH_SCORE_TABLE_ROWS; row++)
        gHighScoreTable.offsets[row] = SLIDE_FIRST + SLIDE_PITCH * row;
    // The control that opened the table or took the last initial must be up, or the first step
    // would read it as the wish to leave. The ticks that passed during loading and waiting are
    // then dropped.
    waitConfirmRelease ();
    resetTimerTicks ();
}

int stepHighScoreTable ()
{
    serviceFrontEndFrame ();
    if ((mouse_b & 1) || key[KEY_ENTER] || key[KEY_ESC] || gInputFire)
    {
        playMenuSound (SOUND_CONFIRM);
        return SCREEN_MAIN_MENU;
    }
    // The directions are tested in turn, so at most one change is made per step: down and up go
    // through the modes, right and left through the skills.
    if (gInputDown)
        return reopenWith (&gGameMode, nextGameMode (gGameMode, 1));
    if (gInputUp)
        return reopenWith (&gGameMode, nextGameMode (gGameMode, 0));
    if (gInputRight)
        return reopenWith (&gSkill, nextSkill (gSkill, 1));
    if (gInputLeft)
        return reopenWith (&gSkill, nextSkill (gSkill, 0));
    for (int &offset : gHighScoreTable.offsets)
        offset = offset > SLIDE_STEP ? offset - SLIDE_STEP : 0;
    return SCREEN_NONE;
}

void drawHighScoreTableFrame ()
{
    drawMaskedSprite (gBackBuffer, gPictures[MENU_BACKGROUND_SLOT], 0, 0);
    drawMaskedSprite (gBackBuffer, gPictures[MENU_TITLE_SLOT], TITLE_X, TITLE_Y);
    if (gSkill < SKILL_FIRST_LISTED)
    {
        drawTextMasked (gBackBuffer, "High Scores are not available", HEADING_X, HEADING_Y, FONT_ROW_PLAIN);
        drawTextMasked (gBackBuffer, "for this skill level", HEADING_X, HEADING_Y + ROW_PITCH, FONT_ROW_PLAIN);
    }
    else
    {
        drawTextMasked (gBackBuffer, "Rank Name Level Score", HEADING_X, HEADING_Y, FONT_ROW_PLAIN);
        for (int row = 0; row < HIGH_SCORE_TABLE_ROWS; row++)
        {
            const HighScoreEntry &entry = gHighScores[row];
            char text[ROW_TEXT_SIZE];
            // The level is the stage index plus one, so index 4 reads 5 and index 5 reads ALL.
            // With a one-digit level both formats use six characters up to the score, which keeps
            // the scores in line.
            if (entry.level > LEVEL_SHOWN_AS_ALL)
                snprintf (text, sizeof text, "%i   %.3s  ALL   %u", row + 1, entry.name, entry.score);
            else
                snprintf (text, sizeof text, "%i   %.3s  %i     %u", row + 1, entry.name, entry.level, entry.score);
            const int x = gHighScoreTable.offsets[row] + (row == HIGH_SCORE_TABLE_ROWS - 1 ? TWO_DIGIT_RANK_X : ROW_X);
            const int colour = row == gHighScoreTable.newEntry ? FONT_ROW_PLAIN : FONT_ROW_BRIGHT;
            drawTextMasked (gBackBuffer, text, x, ROW_FIRST_Y + ROW_PITCH * row, colour);
        }
    }
    drawGameSettingsText (SETTINGS_X, SETTINGS_Y, 1);
    frameTable ();
    hline (gBackBuffer, 10, 54, 268, OUTLINE_COLOUR);
    hline (gBackBuffer, 10, 56, 268, OUTLINE_COLOUR);
    presentFrame ();
}

void sortHighScores (int rows)
{
    // Insertion, so that an equal score never passes one already there.
    for (int next = 1; next < rows; next++)
    {
        const HighScoreEntry moving = gHighScores[next];
        int row = next;
        for (; row > 0 && compareEntriesDescending (&gHighScores[row - 1], &moving) > 0; row--)
            gHighScores[row] = gHighScores[row - 1];
        gHighScores[row] = moving;
    }
}

// ---- The initials dialog ----

const char *enterHighScoreInitials (int place)
{
    const uint32_t frames = gFrameCounter;
    enterInitialsDialog (place);
    runScreenLoop (stepInitialsDialog, drawInitialsFrame);
    gFrameCounter = frames;
    return leaveInitialsDialog ();
}

void enterInitialsDialog (int place)
{
    InitialsDialogState &dialog = gInitialsDialog;
    dialog.place = place;
    dialog.strip = create_bitmap (STRIP_W, STRIP_H);
    screenPicture (MENU_BACKGROUND_SLOT, "png/system/menu01bg.png");
    dialog.glyphs = loadDialogPicture ("png/system/qivfonthi.png");
    dialog.picture = loadDialogPicture ("png/system/menu01c.png");
    dialog.turned = create_bitmap (dialog.picture->w, dialog.picture->h);
    // create_bitmap leaves the pixels undefined and the flipped draw skips transparent ones, so
    // without the clear those places would show stray memory.
    clear_to_color (dialog.turned, 0);
    draw_sprite_vh_flip (dialog.turned, dialog.picture, 0, 0);
    playMusic ("mod/hiscore.xm");
    dialog.scrollA = 0.0f;
    dialog.scrollB = (float) (rand () % 64 + 2);
    startInitialsPage ();
}

int stepInitialsDialog ()
{
    InitialsDialogState &dialog = gInitialsDialog;
    serviceFrontEndFrame ();
    if (dialog.repeatDelay == 0 && (gInputLeft || gInputRight))
    {
        // Adding 37 modulo 38 steps back by one without going negative: left from 0 (A) gives 37
        // (?), and right from 37 gives 0. With both directions held, left wins.
        dialog.cursor = (dialog.cursor + (gInputLeft ? INITIALS_ALPHABET_SIZE - 1 : 1)) % INITIALS_ALPHABET_SIZE;
        playMenuSound (SOUND_MOVE);
        // The countdown below already runs in this same step, so a held direction moves the cursor
        // every 12 steps.
        dialog.repeatDelay = INITIALS_REPEAT_STEPS;
    }
    const int fire = dialogFireHeld ();
    if (fire && !dialog.latch && takeLetter (dialog.cursor))
        return 1;
    if (typeBufferedLetters (!fire && !dialog.latch))
        return 1;
    if (gInputShield && dialog.count > 0 && !dialog.latch)
    {
        playMenuSound (SOUND_CONFIRM);
        startInitialsPage ();
    }
    // While fire or shield is held the latch keeps its value, so one press of fire takes one
    // letter. After that it stays set until the letter keys are up too.
    if (!fire && !gInputShield)
        dialog.latch = letterKeyHeld ();
    dialog.scrollA += SCROLL_A_STEP;
    if (dialog.scrollA >= SIDE_H)
        dialog.scrollA -= SIDE_H;
    dialog.scrollB -= SCROLL_B_STEP;
    if (dialog.scrollB <= 0.0f)
        dialog.scrollB += SIDE_H;
    if (dialog.repeatDelay > 0)
        dialog.repeatDelay--;
    return 0;
}

void drawInitialsFrame ()
{
    InitialsDialogState &dialog = gInitialsDialog;
    // The glyph under the cursor goes into the next free slot each frame, over the previous
    // candidate; the taken letters to its left stay as they are.
    blit (dialog.glyphs, dialog.strip, GLYPH_SIZE * dialog.cursor, 0, GLYPH_SIZE * dialog.count, 0, GLYPH_SIZE,
          GLYPH_SIZE);
    color_map = &gTransMap128;
    // Two copies one column height apart make the scroll endless: at scrollA 100 they are drawn at
    // 100 and -185, so the second fills the top while the first runs out at the bottom.
    drawBlendedSprite (gLayerTemp, dialog.picture, 0, (int) dialog.scrollA);
    drawBlendedSprite (gLayerTemp, dialog.picture, 0, (int) (dialog.scrollA - SIDE_H));
    drawBlendedSprite (gLayerTemp, dialog.turned, 0, (int) dialog.scrollB);
    drawBlendedSprite (gLayerTemp, dialog.turned, 0, (int) (dialog.scrollB - SIDE_H));
    blit (dialog.strip, gBackBuffer, 0, 0, STRIP_X, STRIP_Y, STRIP_SHOWN_W, STRIP_SHOWN_H);
    blit (gLayerTemp, gBackBuffer, 0, 0, LEFT_SIDE_X, SIDE_Y, SIDE_W, SIDE_H);
    blit (gLayerTemp, gBackBuffer, 0, 0, RIGHT_SIDE_X, SIDE_Y, SIDE_W, SIDE_H);
    presentFrame ();
}

const char *leaveInitialsDialog ()
{
    InitialsDialogState &dialog = gInitialsDialog;
    if (strcmp (dialog.name, "AAA") == 0)
        memcpy (dialog.name, "QIV", sizeof dialog.name);
    stopMusic ();
    drawScreenEffect (SCREEN_EFFECT_WIPE, WIPE_CLOSING_ROWS);
    // Only the bitmaps are released; the name lives in gInitialsDialog and stays readable after
    // the return.
    for (BITMAP **bitmap : {&dialog.glyphs, &dialog.picture, &dialog.turned, &dialog.strip})
    {
        destroy_bitmap (*bitmap);
        *bitmap = nullptr;
    }
    return dialog.name;
}

void formatPlaceText (char *out, size_t size, int place)
{
    if (place == PLACE_LEVEL_BEST)
    {
        snprintf (out, size, "Got the highscore!");
        return;
    }
    const char *suffix = place == 1 ? "st" : place == 2 ? "nd" : place == 3 ? "rd" : "th";
    snprintf (out, size, "You got %i%s place", place, suffix);
}
