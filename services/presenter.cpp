/*
 * Puts the finished back buffer and the two side panels on the screen, plain, doubled or turned by
 * a quarter according to gScreenMode. The logic step picks a shake offset through
 * updateShakeOffset; presentFrame later draws with it, adds the music text and hands over to one
 * of three presenters. Each presenter calls updateSidebar for side 0 and then for side 1, because
 * both panels share the one gSidebar bitmap and only side 0 moves the frame count. Doubled
 * pictures pass through magnify2x and a work bitmap, or straight through the library when the
 * effect is Off.
 */
#include "services/presenter.h"

#include <allegro.h>

#include <cstdint>
#include <cstring>

#include "common/pictures.h"
#include "common/screen.h"
#include "common/settings.h"
#include "services/blitters.h"
#include "services/colour_tables.h"
#include "services/font.h"
#include "services/music.h"
#include "services/random_table.h"
#include "services/saturate.h"

float gSidebarScroll = 0;
float gSidebarOverlayScroll = 300;
float gSidebarBorderColour = 24;
int gSidebarBorderFalling;
int gSidebarFrameCount;
// Falls by one in each updateSidebar call, thus by two per presented frame: a start at 450 reaches
// 0 after 225 frames.
int gSidebarTimer;
int gShakeOffset;

namespace {

constexpr int SIDEBAR_W = 60;
constexpr int SIDEBAR_H = 300;
constexpr int OPAQUE_FILL_COLOUR = 16;
constexpr int SIDEBAR_PICTURE_SLOT = 25;
constexpr int SIDEBAR_OVERLAY_SLOT = 15;
constexpr int QUARTER_TURN = 64;   // 256 to the turn
constexpr int TURNED_CENTRE_X = 400;
constexpr int TURNED_CENTRE_Y = 300;
// A doubled panel is 120 wide, so on an 800-wide screen the left one covers -20 to 99 and the
// right one 700 to 819: each shows 100 columns and leaves 600 for the turned picture.
constexpr int TURNED_LEFT_PANEL_X = -20;
constexpr int TURNED_RIGHT_PANEL_X = 700;
constexpr int MUSIC_INFO_Y = 292;
constexpr int MUSIC_INFO_ROW = 192;
constexpr int PROGRESS_ROW = 64;
// Past this the picture is off the screen in every mode; it also keeps the
// library's fixed-point positions in range.
constexpr long long SHAKE_LIMIT = 4096;

bool isDoubleSizeMode (int mode)
{
    return mode == 0 || mode == 4 || mode == 5;
}

bool isSingleSizeMode (int mode)
{
    return mode >= 1 && mode <= 3;
}

int shakeStrength ()
{
    return saturateToInt (gShake);
}

// Row y of the source doubled with its right neighbours averaged in; the last
// pixel of the row keeps itself. Four source pixels per step.
void magnifyRowAveraged (const uint8_t *source, uint8_t *target, int width)
{
    int x = 0;
    // Strictly less, because a step also reads source[x + 4]. At width 60 the last step starts at
    // 52, and pixels 56 to 59 are left to the loop below, which can tell the row's end.
    for (; x + 4 < width; x += 4)
    {
        const uint8_t p0 = source[x];
        const uint8_t p1 = source[x + 1];
        const uint8_t p2 = source[x + 2];
        const uint8_t p3 = source[x + 3];
        const uint8_t p4 = source[x + 4];
        const uint8_t out[8] = {
            p0, gColourAverage[p0][p1], p1, gColourAverage[p1][p2],
            p2, gColourAverage[p2][p3], p3, gColourAverage[p3][p4],
        };
        memcpy (target + 2 * x, out, sizeof out);
    }
    for (; x < width; x++)
    {
        const uint8_t pixel = source[x];
        target[2 * x] = pixel;
        target[2 * x + 1] = x + 1 < width ? gColourAverage[pixel][source[x + 1]] : pixel;
    }
}

// Each pixel followed by its darker shade.
void magnifyRowDarkened (const uint8_t *source, uint8_t *target, int width)
{
    int x = 0;
    // No neighbour is read here, so the last full group of four may go through this loop too.
    for (; x + 4 <= width; x += 4)
    {
        const uint8_t p0 = source[x];
        const uint8_t p1 = source[x + 1];
        const uint8_t p2 = source[x + 2];
        const uint8_t p3 = source[x + 3];
        const uint8_t out[8] = {
            p0, gDarkenTable[p0], p1, gDarkenTable[p1], p2, gDarkenTable[p2], p3, gDarkenTable[p3],
        };
        memcpy (target + 2 * x, out, sizeof out);
    }
    for (; x < width; x++)
    {
        target[2 * x] = source[x];
        target[2 * x + 1] = gDarkenTable[source[x]];
    }
}

void darkenRow (const uint8_t *source, uint8_t *target, int length)
{
    int x = 0;
    for (; x + 8 <= length; x += 8)
    {
        const uint8_t out[8] = {
            gDarkenTable[source[x]], gDarkenTable[source[x + 1]],
            gDarkenTable[source[x + 2]], gDarkenTable[source[x + 3]],
            gDarkenTable[source[x + 4]], gDarkenTable[source[x + 5]],
            gDarkenTable[source[x + 6]], gDarkenTable[source[x + 7]],
        };
        memcpy (target + x, out, sizeof out);
    }
    for (; x < length; x++)
        target[x] = gDarkenTable[source[x]];
}

// The averages of two rows, pixel by pixel.
void averageRows (const uint8_t *upper, const uint8_t *lower, uint8_t *target, int width)
{
    for (int x = 0; x < width; x++)
        target[x] = gColourAverage[upper[x]][lower[x]];
}

void magnifyHorizontal (BITMAP *source, BITMAP *target)
{
    const int width = source->w;
    for (int y = 0; y < source->h; y++)
    {
        magnifyRowAveraged (source->line[y], target->line[2 * y], width);
        // Reads the doubled row just written, so it has to follow magnifyRowAveraged.
        darkenRow (target->line[2 * y], target->line[2 * y + 1], 2 * width);
    }
}

// Stops one source row early, as magnifySmooth does, because the averages need row y + 1;
// magnify2x deals with the last row itself.
void magnifyVertical (BITMAP *source, BITMAP *target, uint8_t *between)
{
    const int width = source->w;
    for (int y = 0; y + 1 < source->h; y++)
    {
        magnifyRowDarkened (source->line[y], target->line[2 * y], width);
        averageRows (source->line[y], source->line[y + 1], between, width);
        magnifyRowDarkened (between, target->line[2 * y + 1], width);
    }
}

void magnifySmooth (BITMAP *source, BITMAP *target, uint8_t *between)
{
    const int width = source->w;
    for (int y = 0; y + 1 < source->h; y++)
    {
        magnifyRowAveraged (source->line[y], target->line[2 * y], width);
        averageRows (source->line[y], source->line[y + 1], between, width);
        magnifyRowAveraged (between, target->line[2 * y + 1], width);
    }
}

// Puts a 1x picture on the screen at double size: plain doubling with Off,
// else through the magnifier and its work bitmap.
void presentDoubled (BITMAP *source, BITMAP *work, int effect, int x, int stretchY, int blitY)
{
    if (effect == EFFECT_OFF)
    {
        // Only this path is placed by stretchY and works without a work bitmap; the magnified one
        // below is placed by blitY.
        stretch_blit (source, screen, 0, 0, source->w, source->h, x, stretchY, 2 * source->w, 2 * source->h);
        return;
    }
    if (!work)
        return;
    magnify2x (source, work, effect);
    blit (work, screen, 0, 0, x, blitY, work->w, work->h);
}

void presentDoubleSize (int shake)
{
    presentDoubled (gBackBuffer, gBackBuffer2x, gEffect, gScreenOffsetX, shake, shake);
    // A result of 1 means the panel was not redrawn, so nothing is copied and the screen keeps the
    // panel it already shows.
    if (updateSidebar (0) == 0)
        presentDoubled (gSidebar, gSidebar2x, gEffect, 0, gScreenOffsetY, 0);
    if (updateSidebar (1) == 0)
        presentDoubled (gSidebar, gSidebar2x, gEffect, gScreenOffsetX + 2 * PLAYFIELD_WIDTH, gScreenOffsetY, 0);
}

void presentTurned (int shake)
{
    const int angle = gScreenMode == 4 ? QUARTER_TURN : -QUARTER_TURN;
    // The picture lies on its side, so its vertical shake becomes a horizontal move on the screen.
    const int centreX = TURNED_CENTRE_X + shake;
    if (gEffect == EFFECT_OFF)
        pivot_scaled_sprite (screen, gBackBuffer, centreX, TURNED_CENTRE_Y, gBackBuffer->w / 2,
                             gBackBuffer->h / 2, itofix (angle), itofix (2));
    else if (gBackBuffer2x)
    {
        magnify2x (gBackBuffer, gBackBuffer2x, gEffect);
        // The work bitmap is already twice the size, hence scale 1 here against 2 for the plain
        // back buffer.
        pivot_scaled_sprite (screen, gBackBuffer2x, centreX, TURNED_CENTRE_Y, gBackBuffer2x->w / 2,
                             gBackBuffer2x->h / 2, itofix (angle), itofix (1));
    }
    // The panels stand upright, so their scan lines run the other way.
    int panelEffect = gEffect == EFFECT_HORIZONTAL ? EFFECT_VERTICAL : EFFECT_HORIZONTAL;
    // Off needs its own case: the line above has turned it into Horizontal, as it does with
    // Vertical and Smooth.
    if (gEffect == EFFECT_OFF)
        panelEffect = EFFECT_OFF;
    if (updateSidebar (0) == 0)
        presentDoubled (gSidebar, gSidebar2x, panelEffect, TURNED_LEFT_PANEL_X, 0, 0);
    if (updateSidebar (1) == 0)
        presentDoubled (gSidebar, gSidebar2x, panelEffect, TURNED_RIGHT_PANEL_X, 0, 0);
}

void presentSingleSize (int shake)
{
    const int x = gScreenOffsetX;
    const int y = gScreenOffsetY;
    // The picture moves with every new offset, so the band from 30 rows above it is filled first
    // to cover what an earlier offset left there.
    if (shakeStrength () >= 1)
        rectfill (screen, x, y + shake - 30, x + gPlayfieldWidth - 1, y + shake + 360, OPAQUE_FILL_COLOUR);
    blit (gBackBuffer, screen, 0, 0, x, y + shake, gPlayfieldWidth, PLAYFIELD_HEIGHT);
    if (updateSidebar (0) == 0)
        blit (gSidebar, screen, 0, 0, x - SIDEBAR_W, y, SIDEBAR_W, SIDEBAR_H);
    if (updateSidebar (1) == 0)
        blit (gSidebar, screen, 0, 0, x + gPlayfieldWidth, y, SIDEBAR_W, SIDEBAR_H);
}

// Runs in every updateSidebar call, also when the panel is not redrawn, so each step below counts
// twice per presented frame. Wrapping by 300 instead of setting a fixed value keeps the fraction,
// and the movement stays even.
void advanceSidebarAnimation ()
{
    gSidebarScroll += 0.074;
    if (gSidebarScroll >= 300)
        gSidebarScroll -= 300;
    gSidebarOverlayScroll -= 0.044;
    if (gSidebarOverlayScroll <= 0)
        gSidebarOverlayScroll += 300;
    if (gSidebarBorderFalling == 0)
    {
        gSidebarBorderColour += 0.08;
        // The colour is cut to a whole number when drawn, so 31 is the highest one used: the value
        // turns back before 32 is ever seen.
        if (gSidebarBorderColour >= 32)
        {
            gSidebarBorderColour = 31;
            gSidebarBorderFalling = 1;
        }
    }
    else
    {
        gSidebarBorderColour -= 0.08;
        if (gSidebarBorderColour <= 24)
        {
            gSidebarBorderColour = 24;
            gSidebarBorderFalling = 0;
        }
    }
    if (gSidebarTimer > 0)
        gSidebarTimer--;
}

// The translucency of the colour-16 veil over a newly loaded panel picture.
COLOR_MAP *fadeMapFor (int timer)
{
    // Each map lasts 50 counts, or 25 presented frames; a timer of 320 gives gTransMap166. At 50
    // or below there is no veil.
    if (timer > 400)
        return &gTransMap218;
    if (timer > 350)
        return &gTransMap192;
    if (timer > 300)
        return &gTransMap166;
    if (timer > 250)
        return &gTransMap141;
    if (timer > 200)
        return &gTransMap115;
    if (timer > 150)
        return &gTransMap90;
    if (timer > 100)
        return &gTransMap64;
    if (timer > 50)
        return &gTransMap38;
    return nullptr;
}

void drawSidebarFade ()
{
    // A timer of exactly 450 already takes the first map; the panel is filled solid only while the
    // timer is above that.
    if (gSidebarTimer > SIDEBAR_FADE_START)
    {
        rectfill (gSidebar, 0, 0, SIDEBAR_W, SIDEBAR_H, OPAQUE_FILL_COLOUR);
        return;
    }
    COLOR_MAP *map = fadeMapFor (gSidebarTimer);
    if (!map)
        return;
    color_map = map;
    drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill (gSidebar, 0, 0, SIDEBAR_W, SIDEBAR_H, OPAQUE_FILL_COLOUR);
    // The drawing mode is global to the library: left translucent, it would also blend the border
    // drawn later.
    drawing_mode (DRAW_MODE_SOLID, nullptr, 0, 0);
}

void drawSidebarPanel (int side)
{
    BITMAP *picture = gPictures[SIDEBAR_PICTURE_SLOT];
    if (picture)
    {
        // Two copies 300 rows apart fill the panel. At scroll 120.5 they start at 120 and -179:
        // the cast cuts towards zero, so 300-row copies overlap by a row instead of leaving a gap.
        const int upper = (int) gSidebarScroll;
        const int lower = (int) (gSidebarScroll - 300);
        if (side == 0)
        {
            draw_sprite (gSidebar, picture, 0, upper);
            draw_sprite (gSidebar, picture, 0, lower);
        }
        else
        {
            draw_sprite_h_flip (gSidebar, picture, 0, upper);
            draw_sprite_h_flip (gSidebar, picture, 0, lower);
        }
    }
    // The veil goes over the picture but under the overlay and border, which therefore keep their
    // strength during a fade.
    drawSidebarFade ();
    BITMAP *overlay = gPictures[SIDEBAR_OVERLAY_SLOT];
    if (overlay)
    {
        // Each overlay pixel lights the panel pixel beneath it.
        color_map = &gLightMap;
        drawBlendedSprite (gSidebar, overlay, 0, (int) gSidebarOverlayScroll);
        drawBlendedSprite (gSidebar, overlay, 0, (int) (gSidebarOverlayScroll - 300));
    }
    // Replaces the light map as the library's current map for later translucent drawing; the
    // border itself is drawn solid and does not use it.
    color_map = &gTransMap128;
    rect (gSidebar, 0, 0, SIDEBAR_W - 1, SIDEBAR_H - 1, (int) gSidebarBorderColour);
}

}

void updateShakeOffset ()
{
    const int strength = shakeStrength ();
    if (strength < 1)
    {
        gShakeOffset = 0;
        return;
    }
    // With a strength of 5 and a table value of 13, the remainder 3 gives 2 * 3 - 5 = 1; values
    // from 0 up give -5 to 3 in steps of 2. The 64-bit sum holds even a saturated strength.
    long long offset = 2LL * (takeRandomA () % strength) - strength;
    if (!isSingleSizeMode (gScreenMode))
        offset *= 2;
    if (offset > SHAKE_LIMIT)
        offset = SHAKE_LIMIT;
    if (offset < -SHAKE_LIMIT)
        offset = -SHAKE_LIMIT;
    gShakeOffset = (int) offset;
}

void magnify2x (BITMAP *source, BITMAP *target, int effect)
{
    // Rows are handled as plain bytes and written without clipping, so both depth and target size
    // must be checked here.
    if (!source || !target || bitmap_color_depth (source) != 8 || bitmap_color_depth (target) != 8
        || target->w < 2 * source->w || target->h < 2 * source->h)
        return;
    // One row of averages between two source rows; the widest source is the playfield.
    static uint8_t between[1024];
    if (effect == EFFECT_VERTICAL || effect == EFFECT_SMOOTH)
    {
        // Horizontal does not use the shared row and so has no such width limit.
        if (source->w > (int) sizeof between)
            return;
        if (effect == EFFECT_VERTICAL)
            magnifyVertical (source, target, between);
        else
            magnifySmooth (source, target, between);
        // The last source row gives one row of pixel / darkened pairs; the row below keeps what it held.
        const int last = source->h - 1;
        if (last >= 0)
            magnifyRowDarkened (source->line[last], target->line[2 * last], source->w);
        return;
    }
    magnifyHorizontal (source, target);
}

int updateSidebar (int side)
{
    advanceSidebarAnimation ();
    if (side == 0)
        gSidebarFrameCount = (gSidebarFrameCount + 1) & INT32_MAX;   // wraps at a multiple of 4
    // Side 1 sees the count that side 0 has just set, so both panels are redrawn in the same
    // frame.
    if (gSidebarFrameCount % 4 != 0)
        return 1;
    if (gSidebar)
        drawSidebarPanel (side);
    return 0;
}

void presentFrame ()
{
    if (!screen || !gBackBuffer || !gSidebar)
        return;
    acquire_screen ();
    // The strength is tested again because gShake may have dropped since the logic step that chose
    // the offset.
    const int shake = shakeStrength () >= 1 ? gShakeOffset : 0;
    // Drawn into the back buffer before it is presented, so the text is shaken, magnified and
    // turned with the picture. The timer counts presented frames.
    if (gShowMusicInfo == 1 && gMusicInfoTimer > 0)
    {
        gMusicInfoTimer--;
        drawTextMasked (gBackBuffer, gMusicInfoText, 0, MUSIC_INFO_Y, MUSIC_INFO_ROW);
    }
    if (gScreenMode == 4 || gScreenMode == 5)
        presentTurned (shake);
    else if (isSingleSizeMode (gScreenMode))
        presentSingleSize (shake);
    else
        presentDoubleSize (shake);
    release_screen ();
}

void showProgressText (const char *text)
{
    if (!screen || !gBackBuffer)
        return;
    if (isDoubleSizeMode (gScreenMode))
    {
        drawText (gBackBuffer, text, 0, 0, PROGRESS_ROW);
        // Only the top left 200 x 16 pixels are shown, doubled to 400 x 32; longer text is cut
        // off.
        stretch_blit (gBackBuffer, screen, 0, 0, 200, 16, gScreenOffsetX + 4, gScreenOffsetY + 4, 400, 32);
    }
    else
        drawText (screen, text, gScreenOffsetX + 2, gScreenOffsetY + 2, PROGRESS_ROW);
}
