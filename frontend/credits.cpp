/*
 * Scrolls a fixed block of text up over the menu background until it rests at the top of the
 * screen. Entering loads the picture and puts the block at its start; the screen loop is then
 * given a step that moves gCreditsY and a frame that places every line relative to it.
 */
#include "frontend/credits.h"

#include <allegro.h>

#include "common/controls.h"
#include "common/pictures.h"
#include "frontend/screen_loop.h"
#include "frontend/screen_pictures.h"
#include "frontend/screen_style.h"
#include "services/font.h"
#include "services/input.h"
#include "services/presenter.h"
#include "services/sound.h"
#include "services/startup.h"
#include "services/ticks.h"

// Needs all CREDITS_LINES entries: with fewer, the rest would be zeroed and leave a null text for
// the draw loop.
const CreditsLine CREDITS_TEXT[CREDITS_LINES] = {
    {2, FONT_ROW_PLAIN, "QIV Drosk Tavok"},
    {10, FONT_ROW_PLAIN, "A shooter of the deep sky"},
    {26, FONT_ROW_PLAIN, "Code"},
    {34, FONT_ROW_BRIGHT, "The QIV Drosk Tavok team"},
    {50, FONT_ROW_PLAIN, "Design/Graphics"},
    {58, FONT_ROW_BRIGHT, "The QIV Drosk Tavok team"},
    {66, FONT_ROW_BRIGHT, "The picture generator"},
    {74, FONT_ROW_BRIGHT, "The sprite generator"},
    {82, FONT_ROW_BRIGHT, "The level generator"},
    {98, FONT_ROW_PLAIN, "Game Design"},
    {106, FONT_ROW_BRIGHT, "The QIV Drosk Tavok team"},
    {122, FONT_ROW_PLAIN, "Level Design"},
    {130, FONT_ROW_BRIGHT, "The QIV Drosk Tavok team"},
    {146, FONT_ROW_PLAIN, "Music"},
    {154, FONT_ROW_BRIGHT, "The QIV Drosk Tavok team"},
    {162, FONT_ROW_BRIGHT, "The module generator"},
    {178, FONT_ROW_PLAIN, "Special Thanks to"},
    {186, FONT_ROW_BRIGHT, "Allegro and DUMB"},
    {194, FONT_ROW_BRIGHT, "Everyone who plays and tests"},
    {202, FONT_ROW_BRIGHT, "And all fans!"},
};
int gCreditsY;

ScreenRequest runCredits ()
{
    enterCredits ();
    return (ScreenRequest) runScreenLoop (stepCredits, drawCreditsFrame);
}

void enterCredits ()
{
    // startLevel frees the slot, so it is loaded whenever it is empty.
    screenPicture (MENU_BACKGROUND_SLOT, "png/system/menu01bg.png");
    // Without this wait the press that chose the credits could still be down in the first step and
    // close them at once.
    waitConfirmRelease ();
    resetTimerTicks ();
    gCreditsY = CREDITS_START_Y;
}

int stepCredits ()
{
    serviceFrontEndFrame ();
    if ((mouse_b & 1) || key[KEY_ENTER] || gInputFire || key[KEY_ESC])
    {
        playMenuSound (SOUND_CONFIRM);
        return SCREEN_MAIN_MENU;
    }
    // One pixel a step: the block stops after 300 steps, when the line at offset 202 has come from
    // y 502 to y 202.
    if (gCreditsY > 0)
        gCreditsY--;
    return SCREEN_NONE;
}

void drawCreditsFrame ()
{
    clear_to_color (gBackBuffer, 0);
    BITMAP *background = gPictures[MENU_BACKGROUND_SLOT];
    if (background)
        blit (background, gBackBuffer, 0, 0, 0, 0, background->w, background->h);
    for (const CreditsLine &line : CREDITS_TEXT)
        drawTextCentred (gBackBuffer, line.text, gCreditsY + line.offset, line.row);
    presentFrame ();
}
