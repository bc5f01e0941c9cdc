// Tile layers against the library's run-length sprite calls at the places
// the layer's rows and columns give, the wrap edge, the parallax camera, the
// blend maps, the image skips, the effects and the shadows.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "services/blitters.h"
#include "services/circles.h"
#include "session/layer_drawing.h"
#include "tests/session/render_world.h"
#include "tests/support/pictures.h"

namespace {

// Draws layers, effects and shadows through the session code and compares each result with a frame
// built from Allegro calls, or checks counts, counters and whether the picture changed. A test
// usually sets the global layer, camera and blend state, builds the expected picture in a clone of
// the back buffer, then calls the draw function and compares pixel by pixel. Both pictures must
// start from identical pixels, so looping tests repaint or clone them again on each pass.
// Allegro's colour map and drawing mode are global too, so a reference that blends sets them
// first.
constexpr int TILE = 20;
constexpr int IMAGE = 5;

// A map that counts: every blend adds one to the pixel under it.
COLOR_MAP gCountMap;

class LayerDrawing : public ::testing::Test
{
protected:
    RenderWorld mWorld;
    BitmapPtr mExpected;

    // Runs after mWorld is constructed, so the clone holds the back buffer as that world left it.
    // Tests that don't repaint use it as their starting picture.
    void SetUp () override { mExpected = cloneBitmap (gBackBuffer); }

    // An empty string from firstDifference means the pictures are equal; otherwise the failure
    // message carries the difference along with `what`. A null target stands for the back buffer.
    void expectFrame (const char *what, BITMAP *target = nullptr)
    {
        EXPECT_EQ (firstDifference (mExpected.get (), target ? target : gBackBuffer), "") << what;
    }
};

// The model of a plain layer: every map row from -9 to 1 view heights, all
// columns, each cell's tile at its place.
void drawLayerModel (BITMAP *target, const TileLayer &layer, int cameraX, RLE_SPRITE *sprite)
{
    for (int r = -9 * layer.visibleRows; r <= layer.visibleRows; r++)
        for (int column = 0; column < layer.columns; column++)
        {
            // The position is cut to a whole number before the row offset is added: with yPos 7.75
            // and 20-pixel tiles, row -1 lands at 7 - 20 = -13. Truncating the sum instead would
            // give -12.
            int y = (int) layer.yPos + r * layer.tileSize;
            int x = column * layer.tileSize + (int) layer.xPos - cameraX;
            // A sprite with y + h below 0 lies wholly above the target, so skipping it changes no
            // pixel.
            if (y + sprite->h >= 0)
                draw_rle_sprite (target, sprite, x, y);
        }
}

TEST_F (LayerDrawing, plainLayerMatchesTheLibraryRleSpriteAtEveryCell)
{
    BITMAP *picture = makeSprite (TILE, TILE, 4);
    // get_rle_sprite makes a separate compressed copy, which is why the test destroys the
    // reference itself at the end.
    RLE_SPRITE *reference = get_rle_sprite (picture);
    mWorld.setTile (IMAGE, picture);
    TileLayer &layer = mWorld.makeLayer (0, TILE, 14, 40, IMAGE);
    // The fraction tells truncation from rounding: the tiles must sit at 7, not 8. currentRow has
    // no part in the model, because all cells hold the same image.
    layer.yPos = 7.75f;
    layer.currentRow = 3;
    drawLayerModel (mExpected.get (), layer, 0, reference);
    drawTileLayer (0, gBackBuffer);
    expectFrame ("plain layer");
    destroy_rle_sprite (reference);
}

TEST_F (LayerDrawing, negativeDepthMovesTheCameraWithinItsRange)
{
    struct Case
    {
        int cameraX, depth, layerCamera;
    };
    // The layer is 400 pixels wide and the view 280, so the camera ranges over 0 to 120 with its
    // middle at 60. At depth -256 the distance from the middle is halved: 120 gives 60 + 30 = 90,
    // and 0 gives 60 - 30 = 30. The middle itself stays put at depth -100, and depths of 0 or more
    // leave the camera as it is.
    const Case cases[] = {
        { 60, -100, 60 }, { 120, -256, 90 }, { 0, -256, 30 }, { 100, 0, 100 }, { 120, 100, 120 },
    };
    BITMAP *picture = makeSprite (TILE, TILE, 2);
    RLE_SPRITE *reference = get_rle_sprite (picture);
    mWorld.setTile (IMAGE, picture);
    for (const Case &c : cases)
    {
        TileLayer &layer = mWorld.makeLayer (1, TILE, 20, 30, IMAGE);
        layer.depth = c.depth;
        gCameraX = c.cameraX;
        paintPattern (gBackBuffer);
        paintPattern (mExpected.get ());
        drawLayerModel (mExpected.get (), layer, c.layerCamera, reference);
        drawTileLayer (1, gBackBuffer);
        expectFrame ("camera");
        // Each pass asks for a new layer, so this one's arrays are released here, and the pointers
        // are nulled so that nothing can free or read them again.
        free (layer.tiles);
        free (layer.triggers);
        layer.tiles = layer.triggers = nullptr;
    }
    destroy_rle_sprite (reference);
}

// How many times each pixel of the view was covered by the layer's tiles.
BitmapPtr drawCounted (int xPos, int cameraX)
{
    // The result ignores the source colour s and depends only on the target pixel t, so a pixel
    // covered twice goes 0, 1, 2. The cast wraps 255 to 0, far above the counts expected here.
    for (int s = 0; s < PAL_SIZE; s++)
        for (int t = 0; t < PAL_SIZE; t++)
            gCountMap.data[s][t] = (unsigned char) (t + 1);
    BitmapPtr counts = makeBitmap (280, 300, 0);
    TileLayer &layer = gTileLayers[2];
    layer.xPos = (float) xPos;
    gCameraX = cameraX;
    gLayerBlend = 0;
    // Blend 0 selects gTransMap128, so its contents are swapped for the counting map during the
    // draw. They must be put back before returning, since other drawing uses the same global map.
    COLOR_MAP saved = gTransMap128;
    gTransMap128 = gCountMap;
    drawTileLayer (2, counts.get ());
    gTransMap128 = saved;
    return counts;
}

TEST_F (LayerDrawing, unwrappedLayerNeverDrawsATileTwiceAndAWrappedOneFillsBothEdges)
{
    BITMAP *picture = create_bitmap_ex (8, TILE, TILE);
    // The fill has no pixel of colour 0, which sprites treat as transparent, so each pixel a tile
    // covers is counted.
    clear_to_color (picture, 9);
    mWorld.setTile (IMAGE, picture, 1);
    mWorld.makeLayer (2, TILE, 20, 30, IMAGE);   // 400 pixels wide

    BitmapPtr counts = drawCounted (0, 60);
    int most = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 280; x++)
            most = std::max<int> (most, counts->line[y][x]);
    // Exactly 1 proves two things: something was drawn, and no pixel was blended twice.
    EXPECT_EQ (most, 1) << "xPos 0";

    // Shifted 10 right the last column crosses world x 400: it shows on the
    // left edge too, so the view's first ten columns are covered as well.
    counts = drawCounted (10, 0);
    for (int x : { 0, 5, 9, 10, 279 })
        EXPECT_GE (counts->line[150][x], 1) << "column " << x;
    // At camera 120 the view shows world x 120 to 399. The last column now covers 390 to 409, so
    // view column 279 must still be covered by its unwrapped copy.
    counts = drawCounted (10, 120);
    EXPECT_GE (counts->line[150][279], 1) << "right edge at camera 120";
}

TEST_F (LayerDrawing, translucentTilesUseTheMapOfTheLayerBlend)
{
    // Pins which number selects which map; 9, outside the run 0 to 5, falls back to the map of 0.
    const std::pair<int, COLOR_MAP *> cases[] = {
        { 0, &gTransMap128 }, { 1, &gTransMap90 },  { 2, &gTransMap64 }, { 3, &gTransMap192 },
        { 4, &gTransMap218 }, { 5, &gTransMap166 }, { 9, &gTransMap128 },
    };
    BITMAP *picture = makeSprite (TILE, TILE, 6);
    RLE_SPRITE *reference = get_rle_sprite (picture);
    mWorld.setTile (IMAGE, picture, 1);
    TileLayer &layer = mWorld.makeLayer (3, TILE, 14, 20, IMAGE);
    for (const auto &[blend, map] : cases)
    {
        gLayerBlend = blend;
        paintPattern (gBackBuffer);
        paintPattern (mExpected.get ());
        // draw_trans_rle_sprite blends through Allegro's global color_map, so it must point at the
        // expected map before the model is drawn.
        color_map = map;
        for (int r = -9 * layer.visibleRows; r <= layer.visibleRows; r++)
            for (int column = 0; column < 14; column++)
                draw_trans_rle_sprite (mExpected.get (), reference, column * TILE, r * TILE);
        drawTileLayer (3, gBackBuffer);
        SCOPED_TRACE (testing::Message () << "blend " << blend);
        expectFrame ("");
    }
    destroy_rle_sprite (reference);
}

TEST_F (LayerDrawing, imageSkipsAndSwaps)
{
    struct Case
    {
        const char *name;
        int cellImage;
        int swapFrom, swapTo;
        bool drawn;
    };
    mWorld.setTile (IMAGE, makeSprite (TILE, TILE, 1));
    mWorld.setTile (6, makeSprite (4, 4, 1));      // a marker: at most 4 x 4
    mWorld.setTile (7, makeSprite (5, 4, 1));
    mWorld.setTile (92, makeSprite (TILE, TILE, 1));
    mWorld.setTile (93, makeSprite (TILE, TILE, 1));
    gTileDefs[8] = TileDef{ 8, 0, 0, 8, 0, 0, 0, 0 };       // no image loaded
    gTileDefs[9] = TileDef{ 9, 0, 0, 200, 0, 0, 0, 0 };     // an image above 127
    // The skip rules apply to the image after the swap: a good cell swapped to 93 vanishes, while
    // the empty image 8 swapped to a good one appears. A swap target that is negative or 200 draws
    // nothing. Swap values of -1 on both sides leave the cell's own image in force.
    const Case cases[] = {
        { "plain", IMAGE, -1, -1, true },     { "4 x 4", 6, -1, -1, false },       { "5 x 4", 7, -1, -1, true },
        { "92", 92, -1, -1, false },          { "93", 93, -1, -1, false },         { "empty", 8, -1, -1, false },
        { "above 127", 9, -1, -1, false },    { "swapped away", IMAGE, IMAGE, 93, false },
        { "swapped in", 8, 8, IMAGE, true },  { "swap to -1", 8, 8, -1, false },   { "swap below -1", 8, 8, -7, false },
        { "swap to 200", IMAGE, IMAGE, 200, false },
    };
    for (const Case &c : cases)
    {
        TileLayer &layer = mWorld.makeLayer (4, TILE, 14, 20, c.cellImage);
        gTileSwapFrom = c.swapFrom;
        gTileSwapTo = c.swapTo;
        // Only the back buffer is repainted. mExpected keeps its clone from SetUp, which has to
        // equal this pattern for the undrawn cases to compare as unchanged.
        paintPattern (gBackBuffer);
        drawTileLayer (4, gBackBuffer);
        EXPECT_EQ (!samePixels (mExpected.get (), gBackBuffer), c.drawn) << c.name;
        free (layer.tiles);
        free (layer.triggers);
        layer.tiles = layer.triggers = nullptr;
    }
}

TEST_F (LayerDrawing, damagedLayerSizesDrawWithinTheirBuffers)
{
    mWorld.setTile (IMAGE, makeSprite (3, 3, 1));
    mWorld.setTile (7, makeSprite (5, 5, 1));
    TileLayer &layer = mWorld.makeLayer (5, 1, 400, 3, 7);
    // Nine times this row count no longer fits an int, and the later yPos of 1e30 either way has
    // no int value at all. The damage adds up from call to call, and no pixels are compared: the
    // test passes when all three calls return.
    layer.visibleRows = 1 << 30;
    layer.currentRow = -5000;
    drawTileLayer (5, gBackBuffer);
    layer.currentRow = 1 << 30;
    layer.yPos = -1e30f;
    drawTileLayer (5, gBackBuffer);
    layer.yPos = 1e30f;
    layer.tileSize = -3;
    drawTileLayer (5, gBackBuffer);
    SUCCEED ();
}

struct EffectFixture
{
    int type;
    int p0, p1, p2;
    bool changes;
};

TEST_F (LayerDrawing, fillAndNoiseEffectsEdgeCases)
{
    // For type 3, P0 0 covers the whole view with colour P2, 1 still changes it, and 250 and 251
    // leave it alone. For type 4, kinds 0 and 1 need a nonzero P1 to show, and the other kinds
    // listed change nothing here. Type 7 draws nothing.
    const EffectFixture cases[] = {
        { 3, 251, 0, 77, false }, { 3, 250, 0, 77, false }, { 3, 0, 0, 77, true },  { 3, 1, 0, 77, true },
        { 4, 0, 0, 0, false },    { 4, 1, 0, 0, false },    { 4, 0, 10, 0, true },  { 4, 1, 10, 0, true },
        { 4, 2, 0, 0, false },    { 4, 3, 5, 0, false },    { 4, 4, 5, 0, false },  { 4, 9, 5, 0, false },
        { 7, 0, 0, 0, false },
    };
    for (const EffectFixture &c : cases)
    {
        TileLayer &layer = gTileLayers[6];
        // Clears effects and counters left by the previous case. The fields below must be set
        // after it, or they would be wiped.
        memset (&layer, 0, sizeof layer);
        layer.active = LAYER_INACTIVE;
        layer.effect[0].param[7] = 2;   // effects straight onto the target
        layer.effect[1].type = c.type;
        layer.effect[1].param[0] = c.p0;
        layer.effect[1].param[1] = c.p1;
        layer.effect[1].param[2] = c.p2;
        paintPattern (gBackBuffer);
        drawTileLayerFx (6, gLayerTemp, gBackBuffer);
        SCOPED_TRACE (testing::Message () << "type " << c.type << " P0 " << c.p0 << " P1 " << c.p1);
        EXPECT_EQ (!samePixels (mExpected.get (), gBackBuffer), c.changes);
        if (c.type == 3 && c.p0 == 0)
        {
            BitmapPtr covered = makeBitmap (280, 300, 77);
            EXPECT_EQ (firstDifference (covered.get (), gBackBuffer), "");
        }
    }
}

TEST_F (LayerDrawing, rotatingPicturesCountTheirOwnFramesEvenWhenTheirPictureIsMissing)
{
    TileLayer &layer = gTileLayers[6];
    layer.effect[0].param[7] = 2;
    for (int kind : { 2, 3, 4 })
    {
        // Words 2 and 3 are reset for each kind, so two draws must give 10 + 2 = 12 and 20 + 2 =
        // 22. Kind 4 advances only word 2 and leaves word 3 at 20.
        layer.effect[2].type = 4;
        layer.effect[2].param[0] = kind;
        layer.effect[2].param[2] = 10;
        layer.effect[2].param[3] = 20;
        drawTileLayerFx (6, gLayerTemp, gBackBuffer);
        drawTileLayerFx (6, gLayerTemp, gBackBuffer);
        EXPECT_EQ (layer.effect[2].param[2], 12) << kind;
        EXPECT_EQ (layer.effect[2].param[3], kind == 4 ? 20 : 22) << kind;
    }
    // The kind is still 4 from the loop's last pass. The counter has to wrap to the lowest value,
    // which a plain signed increment does not guarantee in C++.
    layer.effect[2].param[2] = INT32_MAX;
    drawTileLayerFx (6, gLayerTemp, gBackBuffer);
    EXPECT_EQ (layer.effect[2].param[2], INT32_MIN);
}

TEST_F (LayerDrawing, pulseIsACheckerboardOfLibraryRectanglesThroughTheSelectedMap)
{
    TileLayer &layer = gTileLayers[6];
    layer.effect[0].param[7] = 2;
    layer.effect[3].type = 5;
    // The counter 360 corresponds to colour 40 in the expected rectangles, one ninth of it.
    layer.effect[3].param[2] = 9 * 40;
    color_map = &gTransMap141;
    drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
    for (int y = 0; y < 300; y += 64)
    {
        // rectfill includes both corners, so each square is 33 pixels wide and diagonal neighbours
        // share a corner. Pixel (32, 32) is therefore blended twice, and the effect must do the
        // same to match.
        for (int x = 0; x < 280; x += 64)
            rectfill (mExpected.get (), x, y, x + 32, y + 32, 40);
        for (int x = 32; x < 280; x += 64)
            rectfill (mExpected.get (), x, y + 32, x + 32, y + 64, 40);
    }
    // Ends the translucent mode set for the reference, so it does not carry over into the call
    // under test.
    solid_mode ();
    drawTileLayerFx (6, gLayerTemp, gBackBuffer);
    expectFrame ("pulse");
}

TEST_F (LayerDrawing, compositesTheScratchMaskedOrBlended)
{
    BITMAP *picture = makeSprite (TILE, TILE, 3);
    mWorld.setTile (IMAGE, picture);
    TileLayer &layer = mWorld.makeLayer (0, TILE, 14, 20, IMAGE);
    layer.effect[0].type = 3;
    layer.effect[0].param[0] = 300;   // draws nothing: only the layer itself
    // 0 lays the scratch over the target with colour 0 left out, and 1 blends it through
    // gTransMap128. 3 matches neither branch below, so the target must keep its bare pattern.
    for (int composite : { 0, 1, 3 })
    {
        layer.effect[0].param[7] = composite;
        paintPattern (gBackBuffer);
        paintPattern (mExpected.get ());
        BitmapPtr scratch = makeBitmap (280, 300, 0);
        drawTileLayer (0, scratch.get ());
        if (composite == 0)
            draw_sprite (mExpected.get (), scratch.get (), 0, 0);
        else if (composite == 1)
        {
            color_map = &gTransMap128;
            RLE_SPRITE *rle = get_rle_sprite (scratch.get ());
            draw_trans_rle_sprite (mExpected.get (), rle, 0, 0);
            destroy_rle_sprite (rle);
        }
        clear_to_color (gLayerTemp, 99);   // stale scratch: cleared before use
        drawTileLayerFx (0, gLayerTemp, gBackBuffer);
        SCOPED_TRACE (testing::Message () << "composite " << composite);
        expectFrame ("");
    }
}

TEST_F (LayerDrawing, rowWaveShiftsEachBandOfThreeRows)
{
    TileLayer &layer = gTileLayers[6];
    layer.effect[0].param[7] = 2;
    layer.effect[0].type = 1;
    layer.effect[0].param[0] = 5;
    layer.effect[0].param[1] = 3;
    layer.effect[0].param[2] = 150;
    // The start values mirror words 0 to 2, with 150 read as hundredths. The speed is pulled
    // towards x = 0 before each move: x goes 6.5, 6.5, 5, 2, -2.5, giving shifts of 6, 6, 5, 2 and
    // -2. The 100 bands of three rows fill the 300-row view.
    float x = 5, v = 3, a = 1.5f;
    for (int band = 0; band < 100; band++)
    {
        v += x >= 0 ? -a : a;
        x += v;
        // Source and target are the same bitmap, so columns the shifted band does not reach keep
        // their old pixels: with a shift of 6, columns 0 to 5 stay.
        blit (mExpected.get (), mExpected.get (), 0, band * 3, (int) x, band * 3, 280, 3);
    }
    drawTileLayerFx (6, gLayerTemp, gBackBuffer);
    expectFrame ("wave");
}

TEST_F (LayerDrawing, shadowsAreLibraryDiscsAtTheLayersPerspective)
{
    struct Case
    {
        int castsShadow;
        int radius;   // halves 10 + 6, z 8, layer depth 40: e = 14, base = (14 + 20) / 2 = 17
    };
    const Case cases[] = { { 0, 17 }, { 1, 17 }, { 2, 21 }, { 3, 25 }, { 4, 8 }, { 5, 25 }, { 6, 11 }, { 7, 13 } };
    for (const Case &c : cases)
    {
        RenderWorld world;
        // The clone must follow the new world, so that the reference starts from that world's back
        // buffer and not from the previous case's shadow.
        mExpected = cloneBitmap (gBackBuffer);
        gTileLayers[1].depth = 40;
        gTdefs[FIRST_TEST_TYPE].castsShadow = c.castsShadow;
        Thing &thing = world.makeThing (12, FIRST_TEST_TYPE, 0, 100, 90, 8);
        thing.halfWidth = 10;
        thing.halfHeight = 6;
        thing.shadowLayer = 1;
        // This thing's shadow belongs to layer 2, so drawing layer 1 must leave it out; the
        // expected frame holds one disc only.
        Thing &other = world.makeThing (13, FIRST_TEST_TYPE, 0, 10, 10, 0);
        other.shadowLayer = 2;
        world.listOnly ({ 12, 13, 6000 });
        gCameraX = 20;
        // The scale is 256 / (256 - 40), from the layer depth of 40, applied about the view's
        // centre (140, 150). For x, the thing's middle is 100 + 10 - 20 - 140 = -50 from the
        // centre, which scales to -59.26 and lands at 80 after truncation. Its z of 8 does not
        // move the disc.
        float k = 256.0f / 216;
        color_map = &gTransMap128;
        drawing_mode (DRAW_MODE_TRANS, nullptr, 0, 0);
        fillCircle (mExpected.get (), (int) ((100 - 140 + 10 - 20) * k + 140), (int) ((90 - 150 + 6) * k + 150), c.radius, 16);
        solid_mode ();
        drawLayerShadows (1);
        SCOPED_TRACE (testing::Message () << "castsShadow " << c.castsShadow);
        expectFrame ("");
    }
}

}
