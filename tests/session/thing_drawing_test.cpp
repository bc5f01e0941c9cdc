// Things of the draw list against the library's own sprite calls at the
// places the perspective rule gives, the render modes and flips, the skip
// rules, the glow, and the orbs' sizes.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "services/circles.h"
#include "services/rotated_sprites.h"
#include "session/thing_drawing.h"
#include "tests/session/render_world.h"
#include "tests/support/pictures.h"

namespace {

constexpr int TYPE = FIRST_TEST_TYPE;
// Rotation frames are looked up only for slots below 256, so 300 keeps the other drawing paths
// free of them.
constexpr int SLOT = 300;     // a sprite slot without rotation frames

class ThingDrawing : public ::testing::Test
{
protected:
    RenderWorld mWorld;
    BitmapPtr mExpected;

    void SetUp () override
    {
        // Copied before anything is drawn. Each test then draws what it expects on this copy, lets
        // the code under test draw on the back buffer, and compares the two.
        mExpected = cloneBitmap (gBackBuffer);
        // The type table is global, so the fields an earlier test set are cleared here.
        gTdefs[TYPE] = Tdef{};
    }

    void expectFrame (const char *what)
    {
        EXPECT_EQ (firstDifference (mExpected.get (), gBackBuffer), "") << what;
    }
};

struct ModeCase
{
    int renderMode;
    int pickupEvent;
    float z;
    bool rleOnly;
};

TEST_F (ThingDrawing, perspectiveModesMatchTheLibrarySpriteAtTheProjectedCorner)
{
    // A pickup event brings modes 0 and 3 onto the perspective path too. Depth 256 is included
    // because it would make the divisor 256 - z zero, and the rleOnly cases must give the same
    // pixels as a plain bitmap would.
    const ModeCase cases[] = {
        { 1, 0, 0, false },   { 1, 0, 60, false },  { 1, 0, -90, false }, { 1, 0, 256, false },
        { 2, 0, 0, false },   { 2, 0, 40, false },  { 2, 0, -200, false }, { 2, 0, 40, true },
        { 5, 0, 30, false },  { 5, 0, 30, true },   { 0, 1, 50, false },  { 3, 2, -40, false },
        { 1, 0, 120, true },
    };
    for (const ModeCase &c : cases)
    {
        RenderWorld world;
        // Taken again for each case, after the new world is made and before its thing is drawn, so
        // pixels from the last case are not part of the comparison.
        mExpected = cloneBitmap (gBackBuffer);
        BITMAP *sprite = makeSprite (31, 23, c.renderMode);
        world.setSprite (SLOT, sprite, c.rleOnly);
        gTdefs[TYPE].renderMode = c.renderMode;
        gTdefs[TYPE].pickupEvent = c.pickupEvent;
        gCameraX = 37;
        Thing &thing = world.makeThing (10, TYPE, SLOT, 151.5f, 97.25f, c.z);
        thing.spriteOffsetX = -4;
        thing.spriteOffsetY = 3;

        float viewX = thing.x - 4 - gCameraX;
        float viewY = thing.y + 3;
        // Depth spreads positions away from the point (140, 150). At z = 60 the view position
        // (110.5, 100.25) is scaled by 256 / 196, which gives 101.47 and 85.02, drawn at (101,
        // 85). At z = 256 the divisor becomes 1, which throws this sprite far off the frame.
        float divisor = c.z == 256 ? 1 : 256 - c.z;
        int x = (int) ((viewX - 140) * 256 / divisor + 140);
        int y = (int) ((viewY - 150) * 256 / divisor + 150);
        // The pickup's map goes before the mode's: event 1 always takes the 90 map, and the light
        // map is used only for mode 5 without it.
        COLOR_MAP *map = c.pickupEvent == 1 ? &gTransMap90 : c.renderMode == 5 ? &gLightMap : &gTransMap128;
        color_map = map;
        if (c.renderMode == 2 && c.pickupEvent == 0)
            draw_sprite (mExpected.get (), sprite, x, y);
        else
        {
            // The library's 8-bit draw_trans_sprite blends colour 0 as well; its RLE form skips it.
            RLE_SPRITE *rle = get_rle_sprite (sprite);
            draw_trans_rle_sprite (mExpected.get (), rle, x, y);
            destroy_rle_sprite (rle);
        }
        // Put back before the call, so drawThing has to select the map itself and cannot pass on
        // the one chosen above.
        color_map = &gTransMap128;

        drawThing (10);
        SCOPED_TRACE (testing::Message () << "mode " << c.renderMode << " pickup " << c.pickupEvent << " z " << c.z
                                          << (c.rleOnly ? " rle" : ""));
        expectFrame ("");
        // The faint pickup leaves its map selected for what draws next.
        EXPECT_EQ (color_map, c.pickupEvent == 1 ? &gTransMap90 : &gTransMap128);
        EXPECT_EQ (_drawing_mode, DRAW_MODE_SOLID);
    }
}

TEST_F (ThingDrawing, plainModeFlipsOnTheFlipCodesAndTurnsOtherwise)
{
    struct Case
    {
        float angle;
        int w, h;
    };
    // The angles 900, 901 and 902 are codes for the mirrored forms, matched exactly. Any other
    // non-zero value is a real turn in 256ths of a circle, including fractions and negative ones.
    const Case cases[] = {
        { 0, 40, 30 }, { 900, 40, 30 }, { 901, 40, 30 }, { 902, 40, 30 }, { 37.5f, 90, 70 }, { -20, 100, 40 },
    };
    for (const Case &c : cases)
    {
        RenderWorld world;
        mExpected = cloneBitmap (gBackBuffer);
        BITMAP *sprite = makeSprite (c.w, c.h, 3);
        world.setSprite (SLOT, sprite);
        gCameraX = 12;
        Thing &thing = world.makeThing (20, TYPE, SLOT, 80.75f, 120.5f, 99);   // depth is ignored here
        thing.angle = c.angle;
        // The camera is taken off before the fraction is dropped: 80.75 - 12 = 68.75 is drawn at
        // 68.
        int x = (int) (thing.x - gCameraX);
        int y = (int) thing.y;
        if (c.angle == 0)
            draw_sprite (mExpected.get (), sprite, x, y);
        else if (c.angle == 900)
            draw_sprite_h_flip (mExpected.get (), sprite, x, y);
        else if (c.angle == 901)
            draw_sprite_v_flip (mExpected.get (), sprite, x, y);
        else if (c.angle == 902)
            draw_sprite_vh_flip (mExpected.get (), sprite, x, y);
        else
            rotate_scaled_sprite (mExpected.get (), sprite, x, y, (fixed) (c.angle * 65536), itofix (1));
        drawThing (20);
        SCOPED_TRACE (testing::Message () << "angle " << c.angle);
        expectFrame ("");
    }
}

TEST_F (ThingDrawing, blendedTurnedModesPlaceAndScaleAsTheModelSays)
{
    struct Case
    {
        int renderMode;
        float z;
        int extraSize;
    };
    // Mode 3 has a depth of 80 here but is expected at its plain place and full size, while mode 4
    // follows the depth.
    const Case cases[] = { { 3, 80, 0 }, { 4, 0, 0 }, { 4, 64, 0 }, { 4, -128, 6 }, { 4, 100, -200 } };
    for (const Case &c : cases)
    {
        RenderWorld world;
        mExpected = cloneBitmap (gBackBuffer);
        BITMAP *sprite = makeSprite (30, 20, 2);
        world.setSprite (SLOT, sprite);
        gTdefs[TYPE].renderMode = c.renderMode;
        gCameraX = 20;
        Thing &thing = world.makeThing (6, TYPE, SLOT, 120.5f, 90.5f, c.z);
        thing.angle = 40.25f;
        thing.extraSize = c.extraSize;
        int angle = (int) (40.25 * 65536);
        float viewX = 100.5f, viewY = 90.5f;
        color_map = &gTransMap128;
        if (c.renderMode == 3)
            drawRotatedBlendedSprite (mExpected.get (), sprite, 100, 90, angle, 65536);
        else
        {
            int qx = modelProjectX (viewX, c.z), qy = modelProjectY (viewY, c.z);
            int ex = modelProjectX (viewX + 30, c.z) + c.extraSize;
            int ey = modelProjectY (viewY + 20, c.z) + c.extraSize;
            // The size is the projected width plus height over the sprite's own 30 + 20 = 50. The
            // extra goes into both far corners, so it counts twice: -200 takes 400 off the sum,
            // which turns it negative, and the scale is held at 0.
            float scale = std::max (0.0f, (float) (ex - qx + ey - qy) / 50);
            drawRotatedBlendedSprite (mExpected.get (), sprite, qx, qy, angle, (int) (scale * 65536.0));
        }
        drawThing (6);
        SCOPED_TRACE (testing::Message () << "mode " << c.renderMode << " z " << c.z << " extra " << c.extraSize);
        expectFrame ("");
    }
}

TEST_F (ThingDrawing, rotationFramesTakeTheWholeAngleBelowSlot256)
{
    BITMAP *sprite = makeSprite (20, 20, 1);
    mWorld.setSprite (40, sprite);
    BITMAP *frames[ROTATION_FRAMES_PER_SLOT];
    for (int k = 0; k < ROTATION_FRAMES_PER_SLOT; k++)
    {
        frames[k] = makeSprite (25, 25, k);
        gRotationFrames[40 * ROTATION_FRAMES_PER_SLOT + k] = frames[k];
    }
    Thing &thing = mWorld.makeThing (3, TYPE, 40, 100, 100);
    // On this path 901 is an ordinary angle and not the vertical flip it stands for in slots
    // without frames.
    thing.angle = 901;   // 901 folds to 133: frame 8
    // The frames are larger than the sprite they replace, so they start an eighth of their width
    // up and to the left: 25 / 8 = 3, which puts the corner at (97, 97).
    draw_sprite (mExpected.get (), frames[8], 100 - 25 / 8, 100 - 25 / 8);
    drawThing (3);
    expectFrame ("rotation frame 8");
    for (int k = 0; k < ROTATION_FRAMES_PER_SLOT; k++)
    {
        destroy_bitmap (frames[k]);
        // Both the frames and their table entries must go, or a later thing in slot 40 would be
        // drawn from freed bitmaps.
        gRotationFrames[40 * ROTATION_FRAMES_PER_SLOT + k] = nullptr;
    }
}

TEST_F (ThingDrawing, skipRulesLeaveTheFrameUntouched)
{
    struct Case
    {
        const char *name;
        int frame;
        int frozen;
        int flickerClass;
        int lifetime;
        int actTicks;
        int parity;
        bool drawn;
    };
    // Frames 0 to 511 can be drawn, provided the slot holds a sprite. Class 1 is hidden on each
    // odd step. Class 2 is hidden on odd steps only near the end of its lifetime or once its act
    // ticks reach 25: 24 is still drawn and 25 is not.
    const Case cases[] = {
        { "frame 512", 512, 0, 0, 666, 0, 0, false },
        { "frame -1", -1, 0, 0, 666, 0, 0, false },
        { "frame 511", 511, 0, 0, 666, 0, 0, true },
        { "empty slot", 299, 0, 0, 666, 0, 0, false },
        { "frozen", 511, 1, 0, 666, 0, 0, false },
        { "class 1 odd", 511, 0, 1, 666, 0, 1, false },
        { "class 1 even", 511, 0, 1, 666, 0, 0, true },
        { "class 2 young odd", 511, 0, 2, 666, 24, 1, true },
        { "class 2 ending odd", 511, 0, 2, 29, 0, 1, false },
        { "class 2 old act odd", 511, 0, 2, 666, 25, 1, false },
        { "class 2 ending even", 511, 0, 2, 29, 30, 0, true },
    };
    mWorld.setSprite (511, makeSprite (16, 16, 2));
    for (const Case &c : cases)
    {
        // Painted again for each case, since one that draws would leave its sprite in the frame
        // for the next comparison.
        paintPattern (gBackBuffer);
        gTdefs[TYPE].flickerClass = c.flickerClass;
        gFrameParity = c.parity;
        Thing &thing = mWorld.makeThing (5, TYPE, c.frame, 50, 60);
        thing.frozen = c.frozen;
        thing.lifetime = c.lifetime;
        thing.actTicks = c.actTicks;
        drawThing (5);
        EXPECT_EQ (samePixels (mExpected.get (), gBackBuffer), !c.drawn) << c.name;
    }
}

TEST_F (ThingDrawing, hitFlashDrawsTheFlashCopyWhenThereIsOne)
{
    BITMAP *sprite = makeSprite (20, 20, 1);
    BITMAP *flash = makeSprite (20, 20, 5);
    mWorld.setSprite (SLOT, sprite);
    Thing &thing = mWorld.makeThing (7, TYPE, SLOT, 30, 40);
    thing.hitFlash = 1;
    draw_sprite (mExpected.get (), sprite, 30, 40);
    drawThing (7);
    // With nothing in the flash slot the plain sprite has to appear, so a hit never makes the
    // thing vanish.
    expectFrame ("no flash copy");

    // The flash copy of a sprite sits 512 slots above it, here in slot 812.
    mWorld.setSprite (SLOT + 512, flash);
    paintPattern (gBackBuffer);
    paintPattern (mExpected.get ());
    draw_sprite (mExpected.get (), flash, 30, 40);
    drawThing (7);
    expectFrame ("flash copy");
    // The flash picture is chosen for the drawing only; a changed frame would stay on after the
    // flash.
    EXPECT_EQ (thing.frame, SLOT);
}

TEST_F (ThingDrawing, smallEnemyBulletsGlowThroughThe115Map)
{
    BITMAP *sprite = makeSprite (9, 11, 1);   // odd height: the glow moves with the step
    mWorld.setSprite (SLOT, sprite);
    gTdefs[TYPE].enemyBullet = 1;
    gTdefs[TYPE].renderMode = 2;
    for (int parity = 0; parity < 2; parity++)
    {
        paintPattern (gBackBuffer);
        paintPattern (mExpected.get ());
        gFrameParity = parity;
        Thing &thing = mWorld.makeThing (8, TYPE, SLOT, 100.5f, 80.5f);
        thing.halfWidth = 4;
        thing.halfHeight = 5;
        // The radius is (9 + 11) x 2 / 7 = 5 on both steps. Only the centre moves with the parity,
        // by one pixel right and down from the sprite's middle at (104, 85).
        int radius = parity + (9 + 11) * 2 / 7 - parity;
        color_map = &gTransMap115;
        drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
        fillCircle (mExpected.get (), 104 + parity, 85 + parity, radius, 15);
        // The solid mode and the 128 map are back before the sprite is drawn over the glow, and
        // also before drawThing, which has to choose the glow's settings on its own.
        solid_mode ();
        color_map = &gTransMap128;
        draw_sprite (mExpected.get (), sprite, 100, 80);
        drawThing (8);
        expectFrame (parity ? "odd step" : "even step");
    }
}

// The radius of an orb with only a core, read off the rows it covers.
int drawnOrbRadius (int size, float z, int flicker, int parity)
{
    RenderWorld world;
    gFrameParity = parity;
    BitmapPtr before = cloneBitmap (gBackBuffer);
    // Placed exactly at the centre of the perspective, where depth does not move a point, so the
    // disc stays at (140, 150) for every z and only its size can change.
    Thing &thing = world.makeThing (9, TYPE, SLOT, 140, 150, z);
    gCircles[100] = Circle{};
    gCircles[100].size = size;
    gCircles[100].coreColour = 250;
    gCircles[100].flicker = flicker;
    gCircles[100].timer = -2;
    thing.circles[2] = 100;
    drawCircleOrb (9, 2);
    if (samePixels (before.get (), gBackBuffer))
        return 0;
    // Tries discs of growing radius on the untouched frame until one matches pixel for pixel. A
    // shape that is no plain disc of that colour matches none and gives -1, which no case expects.
    for (int radius = 1; radius < 200; radius++)
    {
        BitmapPtr disc = cloneBitmap (before.get ());
        fillCircle (disc.get (), 140, 150, radius, 250);
        if (samePixels (disc.get (), gBackBuffer))
            return radius;
    }
    return -1;
}

TEST_F (ThingDrawing, orbRadiusFollowsSizeDepthAndFlicker)
{
    struct Case
    {
        int size;
        float z;
        int flicker;
        int parity;
        int radius;
    };
    // Without depth or flicker the radius is size / 6 rounded down: 140 gives 23, 6 gives 1, and 5
    // gives 0 and draws nothing. The largest size drawn is 767, with radius 127. Flicker adds 2 on
    // even steps and 1 on odd ones. Depth leaves size 140 alone but changes size 440.
    const Case cases[] = {
        { 140, 0, 0, 0, 23 },  { 140, 0, 1, 0, 25 }, { 140, 0, 1, 1, 24 },  { 140, 100, 0, 0, 23 },
        { 5, 0, 0, 0, 0 },     { 6, 0, 0, 0, 1 },    { 767, 0, 0, 0, 127 }, { 768, 0, 0, 0, 0 },
        { 440, 44, 0, 0, 66 }, { 440, -256, 0, 0, 0 },
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ (drawnOrbRadius (c.size, c.z, c.flicker, c.parity), c.radius)
            << "size " << c.size << " z " << c.z << " flicker " << c.flicker << " parity " << c.parity;
    }
}

TEST_F (ThingDrawing, orbOnATurnedThingTurnsItsOffsetAboutTheThingsCentre)
{
    Thing &thing = mWorld.makeThing (11, TYPE, SLOT, 100, 100);
    thing.halfWidth = 10;
    thing.halfHeight = 10;
    thing.angle = 64;   // a quarter turn clockwise
    gCircles[120] = Circle{};
    gCircles[120].x = 30;   // 20 right of the centre turns to 20 below it
    gCircles[120].y = 10;
    gCircles[120].size = 158;   // radius 158 / 6 = 26
    gCircles[120].coreColour = 250;
    gCircles[120].timer = -2;
    thing.circles[0] = 120;
    // The thing's centre is at (110, 110), and the orb lies 20 to its right before the turn. A
    // quarter turn brings it to (110, 130); without the turn it would be at (130, 110).
    fillCircle (mExpected.get (), 110, 130, 26, 250);
    drawCircleOrb (11, 0);
    expectFrame ("turned orb");
}

}
