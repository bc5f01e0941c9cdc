/*
 * Draws one thing onto the back buffer per drawThing call, from back to front: circles of layer 0,
 * glow, sprite, circles of layer 1, score tag. The type's pickup event and render mode choose how
 * the sprite is blended, turned or scaled. The circle routines work out offsets within the thing,
 * and placeOnThing turns those into screen points. Allegro's drawing mode is shared by all of it,
 * so a step that selects translucent drawing goes back to solid before it ends.
 */
#include "session/thing_drawing.h"

#include <cstdio>
#include <cstdlib>

#include <allegro.h>

#include "common/definitions.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "services/blitters.h"
#include "services/circles.h"
#include "services/font.h"
#include "services/geometry.h"
#include "services/random_table.h"
#include "services/rotated_sprites.h"
#include "services/saturate.h"
#include "session/draw_support.h"

namespace {

// The flash copy of sprite n lies at n + MAX_SPRITE_IDS, past the ordinary sprites.
constexpr int FLASH_SLOT_OFFSET = MAX_SPRITE_IDS;
constexpr int SMALL_TURNED_SIZE = 130;     // width + height below: the fast turner
constexpr int GLOW_MAX_HEIGHT = 13;
constexpr int OUTLINE_COLOUR = 15;
constexpr int BOSS_BLINK_CLASS = 2;
constexpr int BOSS_BLINK_RING_SIZE = 75;   // half sizes below: a ring, else the outline
constexpr int MAX_ORB_RADIUS = 127;

enum FlickerClass
{
    FLICKER_ODD_STEPS = 1,
    FLICKER_WHEN_ENDING = 2,
};

enum PickupLook
{
    PICKUP_FAINT = 1,
    PICKUP_HALF = 2,
};

// rotatePoint's result without touching its globals, which logic reads.
void rotateOffset (float x, float y, float angle, float *rx, float *ry)
{
    float savedX = gRotatedX;
    float savedY = gRotatedY;
    rotatePoint (x, y, angle);
    *rx = gRotatedX;
    *ry = gRotatedY;
    gRotatedX = savedX;
    gRotatedY = savedY;
}

// Gives nullptr for a slot number out of range and for a stored index that circleInRange turns
// down, so callers need just the one test.
const Circle *thingCircle (const Thing &thing, int circleSlot)
{
    if (circleSlot < 0 || circleSlot >= THING_CIRCLE_SLOTS)
        return nullptr;
    int circle = thing.circles[circleSlot];
    return circleInRange (circle) ? &gCircles[circle] : nullptr;
}

// The circle in a circle slot of the thing in a slot, or nullptr.
const Circle *circleOfThing (int slot, int circleSlot)
{
    return thingSlotInRange (slot) ? thingCircle (gThings[slot], circleSlot) : nullptr;
}

// A point of the thing (offset from its corner) on the screen, in perspective when it has depth.
void placeOnThing (const Thing &thing, float offsetX, float offsetY, int *x, int *y)
{
    // The camera shifts x alone. Results are saturated because converting a float too large for an
    // int is undefined in C++.
    float viewX = thing.x - gCameraX + offsetX;
    float viewY = thing.y + offsetY;
    if (thing.z != 0)
    {
        *x = projectX (viewX, thing.z);
        *y = projectY (viewY, thing.z);
    }
    else
    {
        *x = saturateToInt (viewX);
        *y = saturateToInt (viewY);
    }
}

// (rand mod n) - (rand mod n), the first value drawn first.
int randomSpread (int n)
{
    // Two statements fix the order of the calls, which C++ leaves open within one expression. With
    // n = 6 the result runs from -5 to 5.
    int first = rand () % n;
    return first - rand () % n;
}

// The change in radius for this frame: style 1 swaps between 1 and 2 with the parity, styles 2, 3
// and 4 vary by up to 5, 2 and 1 either way, and others add nothing.
int flickerAdd (int style)
{
    switch (style)
    {
    case 1:
        return gFrameParity ? 1 : 2;
    case 2:
        return randomSpread (6);
    case 3:
        return randomSpread (3);
    case 4:
        return randomSpread (2);
    default:
        return 0;
    }
}

// Frames with parity 0 are always drawn. On the others the second class drops out only near its
// end, with a lifetime below 30 or at least 25 ticks into its act.
bool skippedThisStep (const Thing &thing, const Tdef &tdef)
{
    if (!gFrameParity)
        return false;
    if (tdef.flickerClass == FLICKER_ODD_STEPS)
        return true;
    return tdef.flickerClass == FLICKER_WHEN_ENDING && (thing.lifetime < 30 || thing.actTicks >= 25);
}

void drawCirclesOfLayer (int slot, const Thing &thing, int layer)
{
    for (int i = 0; i < THING_CIRCLE_SLOTS; i++)
    {
        const Circle *circle = thingCircle (thing, i);
        if (!circle || circle->layer != layer)
            continue;
        if (circle->kind == 0)
            drawCircleOrb (slot, i);
        else if (circle->kind == 1)
            drawCircleLine (slot, i);
    }
}

void drawGlow (const Thing &thing, const BITMAP *sprite)
{
    // An 8 by 8 sprite gives 16 * 2 / 7 = 4, so its glow pulses between 4 and 5. With an odd
    // height the parity is taken off again below, and the glow keeps its size but shifts by one
    // pixel.
    int radius = gFrameParity + (sprite->w + sprite->h) * 2 / 7;
    int x = saturateToInt (thing.x + thing.halfWidth - gCameraX);
    int y = saturateToInt (thing.y + thing.halfHeight);
    if (sprite->h % 2)
    {
        x += gFrameParity;
        y += gFrameParity;
        radius -= gFrameParity;
    }
    selectTranslucent (&gTransMap115);
    fillCircle (gBackBuffer, x, y, radius, 15);
    selectSolid ();
}

void drawFlippedOrTurned (int frame, BITMAP *sprite, int x, int y, float angle, int fixedAngle)
{
    // A slot held only in run-length form cannot be flipped or turned: it is drawn as it is.
    if (rleOnlySprite (frame))
    {
        drawSlotOpaque (gBackBuffer, frame, x, y);
        return;
    }
    // The flip codes are stored as angle values, so they must be picked out before the angle is
    // used for turning. Otherwise size decides: 64 by 64 sums to 128 and takes the fast turner, 65
    // by 65 does not.
    int whole = (int) angle;
    if (whole == ANGLE_FLIP_H)
        draw_sprite_h_flip (gBackBuffer, sprite, x, y);
    else if (whole == ANGLE_FLIP_V)
        draw_sprite_v_flip (gBackBuffer, sprite, x, y);
    else if (whole == ANGLE_FLIP_VH)
        draw_sprite_vh_flip (gBackBuffer, sprite, x, y);
    else if (sprite->w + sprite->h < SMALL_TURNED_SIZE)
        drawRotatedSpriteSmall (gBackBuffer, sprite, x, y, fixedAngle, FIXED_ONE);
    else
        drawRotatedSprite (gBackBuffer, sprite, x, y, fixedAngle, FIXED_ONE);
}

void drawBossBlink (int slot, const Thing &thing)
{
    // Half sizes of 30 and 40 sum to 70 and get the ring; 40 and 40 get the outline, on frames
    // with parity 0.
    if (thing.halfWidth + thing.halfHeight < BOSS_BLINK_RING_SIZE)
    {
        int radius = 38 + takeRandomB () % 2;
        int x = saturateToInt (thing.x + thing.halfWidth - gCameraX);
        int y = saturateToInt (thing.y + thing.halfHeight);
        drawCircleOutline (gBackBuffer, x, y, radius, 30);
        selectTranslucent (gFrameParity ? &gTransMap128 : &gTransMap64);
        fillCircle (gBackBuffer, x, y, radius, 15);
        selectSolid ();
    }
    else if (!gFrameParity)
        drawThingOutline (slot);
}

// Turned and blended drawing of a run-length-only slot falls back to its plain translucent form.
void drawTurnedBlended (int frame, BITMAP *sprite, int x, int y, int fixedAngle, int scale)
{
    if (rleOnlySprite (frame))
        drawSlotTranslucent (gBackBuffer, frame, x, y);
    else
        drawRotatedBlendedSprite (gBackBuffer, sprite, x, y, fixedAngle, scale);
}

void drawSprite (int slot, const Thing &thing, const Tdef &tdef, int frame, BITMAP *sprite)
{
    float viewX = thing.x + thing.spriteOffsetX - gCameraX;
    float viewY = thing.y + thing.spriteOffsetY;
    int x = saturateToInt (viewX);
    int y = saturateToInt (viewY);
    int farX = projectX (viewX, thing.z);
    int farY = projectY (viewY, thing.z);
    // Angle in 16.16 fixed point: 1.5 becomes 98304.
    int fixedAngle = saturateToInt (thing.angle * 65536.0);

    // A pickup look goes ahead of the render mode, and such a sprite is drawn neither turned nor
    // flipped.
    if (tdef.pickupEvent == PICKUP_FAINT || tdef.pickupEvent == PICKUP_HALF)
    {
        selectTranslucent (tdef.pickupEvent == PICKUP_FAINT ? &gTransMap90 : &gTransMap128);
        drawSlotTranslucent (gBackBuffer, frame, farX, farY);
        selectSolid ();
        return;
    }
    switch (tdef.renderMode)
    {
    case RENDER_PLAIN:
        // The first entry of a slot's rotation frames tells whether it has any. The bound comes
        // first to keep the index inside the table, and the early return means such sprites get no
        // boss blink.
        if (frame < ROTATION_SLOTS && gRotationFrames[frame * ROTATION_FRAMES_PER_SLOT])
        {
            drawRotationFrame (gBackBuffer, frame, x, y, (int) thing.angle);
            return;
        }
        if (fixedAngle == 0)
            drawSlotOpaque (gBackBuffer, frame, x, y);
        else
            drawFlippedOrTurned (frame, sprite, x, y, thing.angle, fixedAngle);
        if (gPlayerBlink > 0 && thing.state == STATE_NORMAL && tdef.bossClass == BOSS_BLINK_CLASS)
            drawBossBlink (slot, thing);
        return;
    case RENDER_TRANSLUCENT:
        selectTranslucent (&gTransMap128);
        drawSlotTranslucent (gBackBuffer, frame, farX, farY);
        selectSolid ();
        return;
    case RENDER_PERSPECTIVE:
        drawSlotOpaque (gBackBuffer, frame, farX, farY);
        return;
    case RENDER_TURNED_BLENDED:
        color_map = &gTransMap128;
        drawTurnedBlended (frame, sprite, x, y, fixedAngle, FIXED_ONE);
        return;
    case RENDER_SCALED_BLENDED:
    {
        // The scale compares the projected width plus height, each grown by extraSize, with the
        // sprite's own. A 32 by 32 sprite projected to 16 by 16 with an extraSize of 8 gives (24 +
        // 24) / 64 = 0.75.
        int edgeX = projectX (viewX + sprite->w, thing.z) + thing.extraSize;
        int edgeY = projectY (viewY + sprite->h, thing.z) + thing.extraSize;
        float scale = (float) ((long long) edgeX - farX + (long long) edgeY - farY) / (sprite->w + sprite->h);
        // A negative extraSize can outweigh the projected size; the sprite then shrinks to nothing
        // and is not given a negative scale.
        if (scale < 0)
            scale = 0;
        color_map = &gTransMap128;
        drawTurnedBlended (frame, sprite, farX, farY, fixedAngle, saturateToInt (scale * 65536.0));
        return;
    }
    case RENDER_LIT:
        selectTranslucent (&gLightMap);
        drawSlotTranslucent (gBackBuffer, frame, farX, farY);
        selectSolid ();
        // Takes the light map out of color_map again, so that later blending does not pick it up.
        color_map = &gTransMap128;
        return;
    default:
        return;
    }
}

void drawScoreTag (const Thing &thing)
{
    char text[16];
    // A param of -500 is shown as 500. It is widened before the sign change because the lowest int
    // has no positive counterpart.
    snprintf (text, sizeof text, "%lld", -(long long) thing.creationParam);
    drawText (gBackBuffer, text, saturateToInt (thing.x - gCameraX), saturateToInt (thing.y), 0);
}

}

// Circles and lines use this to keep their offsets unturned on a flipped thing, whose angle is a
// code and not a rotation.
bool angleTurns (float angle)
{
    return angle != 0 && angle != ANGLE_FLIP_H && angle != ANGLE_FLIP_V && angle != ANGLE_FLIP_VH;
}

void drawThing (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    const Thing &thing = gThings[slot];
    int frame = thing.frame;
    BITMAP *sprite = frame >= 0 && frame < MAX_SPRITE_IDS ? spriteInSlot (frame) : nullptr;
    // Leaving here drops the circles and the score tag along with the sprite.
    if (!sprite || !thing.tdef || thing.frozen == 1)
        return;
    const Tdef &tdef = *thing.tdef;
    if (skippedThisStep (thing, tdef))
        return;
    // The flash copy has the sprite's size; drawn in its place for this frame only.
    if (thing.hitFlash == 1 && spriteInSlot (frame + FLASH_SLOT_OFFSET))
    {
        frame += FLASH_SLOT_OFFSET;
        sprite = spriteInSlot (frame);
    }
    drawCirclesOfLayer (slot, thing, 0);
    if (sprite->h < GLOW_MAX_HEIGHT && (tdef.enemyBullet || tdef.strictCull) && thing.state != STATE_DYING)
        drawGlow (thing, sprite);
    drawSprite (slot, thing, tdef, frame, sprite);
    drawCirclesOfLayer (slot, thing, 1);
    if (thing.creationParam < 0 && !gFrameParity && gShowScoreTags == 1)
        drawScoreTag (thing);
}

void drawThingOutline (int slot)
{
    if (!thingSlotInRange (slot))
        return;
    const Thing &thing = gThings[slot];
    selectTranslucent (&gTransMap64);
    drawSlotOutline (gBackBuffer, thing.frame, thing.x - gCameraX, thing.y, OUTLINE_COLOUR);
    selectSolid ();
}

void drawCircleOrb (int slot, int circleSlot)
{
    const Circle *circle = circleOfThing (slot, circleSlot);
    if (!circle)
        return;
    const Thing &thing = gThings[slot];
    // Size 140 is the fixed point of the scaling: depth changes only the distance from it. Where
    // the divisor is 256, a size of 60 gives (-80 + 140) / 6 = 10.
    int radius = saturateToInt (((circle->size - 140) * 256.0f / perspectiveDivisor (256 + thing.z) + 140) / 6);
    radius += flickerAdd (circle->flicker);
    // Tested after the flicker, which can push a small orb below 1 for a single frame.
    if (radius < 1 || radius > MAX_ORB_RADIUS)
        return;
    float offsetX = circle->x;
    float offsetY = circle->y;
    if (angleTurns (thing.angle))
    {
        float rx, ry;
        // Offsets count from the thing's corner but the turn is about its centre, so the half
        // sizes come off first and go back on after.
        rotateOffset (circle->x - thing.halfWidth, circle->y - thing.halfHeight, thing.angle, &rx, &ry);
        offsetX = thing.halfWidth + rx;
        offsetY = thing.halfHeight + ry;
    }
    int x, y;
    placeOnThing (thing, offsetX, offsetY, &x, &y);
    if (circle->coreColour != 0)
    {
        selectSolid ();
        fillCircle (gBackBuffer, x, y, radius, circle->coreColour);
    }
    if (circle->haloColour != 0)
    {
        // The halo is a solid ring between two translucent ones. At radius 1 the inner one would
        // have radius 0, so it is left out.
        if (radius != 1)
        {
            selectTranslucent (&gTransMap64);
            drawCircleOutline (gBackBuffer, x, y, radius - 1, circle->haloColour);
        }
        selectTranslucent (&gTransMap128);
        drawCircleOutline (gBackBuffer, x, y, radius + 1, circle->haloColour);
        selectSolid ();
        drawCircleOutline (gBackBuffer, x, y, radius, circle->haloColour);
    }
}

void drawCircleLine (int slot, int circleSlot)
{
    const Circle *circle = circleOfThing (slot, circleSlot);
    if (!circle)
        return;
    const Thing &thing = gThings[slot];
    float ends[2][2] = { { (float) circle->x, (float) circle->y }, { (float) circle->endX, (float) circle->endY } };
    // The line first spins about its own midpoint, then turns with the thing about the thing's
    // centre. The midpoint is a whole number: ends at 0 and 5 spin about 2.
    int midX = (circle->x + circle->endX) / 2;
    int midY = (circle->y + circle->endY) / 2;
    for (auto &end : ends)
    {
        if (circle->angle != 0)
        {
            float rx, ry;
            rotateOffset (end[0] - midX, end[1] - midY, circle->angle, &rx, &ry);
            end[0] = midX + rx;
            end[1] = midY + ry;
        }
        // A spun line on a flipped thing stays unturned, as an unspun one does.
        if (angleTurns (thing.angle))
        {
            float rx, ry;
            rotateOffset (end[0] - thing.halfWidth, end[1] - thing.halfHeight, thing.angle, &rx, &ry);
            end[0] = thing.halfWidth + rx;
            end[1] = thing.halfHeight + ry;
        }
    }
    int x1, y1, x2, y2;
    placeOnThing (thing, ends[0][0], ends[0][1], &x1, &y1);
    placeOnThing (thing, ends[1][0], ends[1][1], &x2, &y2);
    if (circle->translucent)
        selectTranslucent ();
    line (gBackBuffer, x1, y1, x2, y2, circle->coreColour);
    if (circle->translucent)
        selectSolid ();
}
