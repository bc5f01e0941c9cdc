/*
 * Draws a tile layer and the shadows cast on it. The tile walk goes from far above the view down
 * to the target's bottom, looks up each cell's tile row, turns it into an image and places that
 * with the layer's scroll, wrap and parallax. The shadow pass walks gDrawList again for each layer
 * and keeps the things whose shadowLayer matches. Positions are computed in wide or floating types
 * and clamped to int before drawing.
 */
#include "session/layer_drawing.h"

#include <allegro.h>

#include "common/definitions.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/screen.h"
#include "common/stage.h"
#include "common/thing_codes.h"
#include "common/things.h"
#include "common/tiles.h"
#include "services/circles.h"
#include "services/saturate.h"
#include "session/draw_support.h"

namespace {

constexpr int SHADOW_COLOUR = 16;
constexpr int MAX_SHADOW_RADIUS = 255;
// An image hangs down from its cell's top edge, so a tall one from a row far above can still reach
// into the view.
constexpr int ROWS_ABOVE_VIEW = 9;       // rows drawn above the view, in visible rows
constexpr int MAX_CAMERA_X = 120;
constexpr int PARALLAX_CENTRE_X = 60;
constexpr int SMALLEST_DRAWN_TILE = 4;   // images this small both ways are markers
constexpr int HIDDEN_TILE_IMAGE = 92;

// Values of a thing definition's castsShadow; a value without a case in shadowRadius gets the
// plain size.
enum ShadowMode
{
    SHADOW_PLAIN = 0,
    SHADOW_BIGGER = 2,
    SHADOW_WIDER = 3,
    SHADOW_HALVED = 4,
    SHADOW_WIDER_TOO = 5,
    SHADOW_SMALLER = 6,
    SHADOW_SLIGHTLY_SMALLER = 7,
};

COLOR_MAP *tileBlendMap ()
{
    switch (gLayerBlend)
    {
    case 1:
        return &gTransMap90;
    case 2:
        return &gTransMap64;
    case 3:
        return &gTransMap192;
    case 4:
        return &gTransMap218;
    case 5:
        return &gTransMap166;
    default:
        return &gTransMap128;
    }
}

// Half sizes 20 and 16 at z 40 give an extent of 26; with depth 20 the base is (26 + 10) / 2 = 18.
// From that, wider gives 27, halved 9 and smaller 12. A large z can bring the result to zero or
// below, which the caller drops.
int shadowRadius (const Thing &thing, int depth)
{
    int extent = saturateToInt (thing.halfWidth + thing.halfHeight - 0.25 * thing.z);
    int base = (extent + depth / 2) / 2;
    switch (thing.tdef->castsShadow)
    {
    case SHADOW_BIGGER:
        return saturateToInt (base * 1.25);
    case SHADOW_WIDER:
    case SHADOW_WIDER_TOO:
        return saturateToInt (base * 1.5);
    case SHADOW_HALVED:
        return (extent + depth / 2) / 4;
    case SHADOW_SMALLER:
        return saturateToInt (base * 2.0 / 3.0);
    case SHADOW_SLIGHTLY_SMALLER:
        return saturateToInt (base * 0.8);
    default:
        return base;
    }
}

void drawPlayerShadow (int layer, int depth, float scale)
{
    BITMAP *ship = pictureInSlot (gPlayerPicture);
    if (gPlayerState == PLAYER_DESTROYED || gPlayerShadowLayer != layer || !ship)
        return;
    // Tested before the act is looked up, since the index goes straight into gPlayerActs.
    if (gPlayerAct < 0 || gPlayerAct >= MAX_PLAYER_ACTS)
        return;
    const Act &act = gPlayerActs[gPlayerAct];
    // The ship's size comes from its current picture, not from the act; the act only centres the
    // shadow.
    int radius = (ship->h / 2 + ship->w / 2 + depth / 2) / 2;
    if (radius <= 0)
        return;
    // The centre's distance from the point (140, 150) is scaled and added back: a centre at screen
    // x 180 with scale 0.5 lands at 160.
    int x = saturateToInt ((gPlayerX - 140 + act.halfWidth - gCameraX) * scale + 140);
    int y = saturateToInt ((gPlayerY - 150 + act.halfHeight) * scale + 150);
    fillCircle (gBackBuffer, x, y, radius, SHADOW_COLOUR);
}

// The image drawn for a TileDef row, or -1 for none.
int tileImageOf (int tileRow)
{
    if (tileRow < 0 || tileRow >= MAX_TILE_ROWS)
        return -1;
    int image = gTileDefs[tileRow].currentImage;
    // The swap applies to whichever layer is drawn, and comes before the tests below, so the
    // replacement image is checked too. A negative gTileSwapTo turns it off.
    if (image == gTileSwapFrom && gTileSwapTo >= 0)
        image = gTileSwapTo;
    if (image < 0 || image >= MAX_TILE_ROWS || image == HIDDEN_TILE_IMAGE || image == NO_TILE_IMAGE)
        return -1;
    const RLE_SPRITE *sprite = gTileImages[image];
    // Both sides must be small: a 4 by 4 image is skipped, a 4 by 16 one is drawn.
    if (!sprite || (sprite->w <= SMALLEST_DRAWN_TILE && sprite->h <= SMALLEST_DRAWN_TILE))
        return -1;
    return image;
}

void drawTile (BITMAP *target, const RLE_SPRITE *sprite, bool translucent, int x, int y)
{
    if (translucent)
        draw_trans_rle_sprite (target, sprite, x, y);
    else
        draw_rle_sprite (target, sprite, x, y);
}

// A layer that is not wrapped draws each tile once, where it can be seen; a
// wrapped one draws a tile crossing the wrap edge on both sides.
void placeTile (BITMAP *target, const TileLayer &layer, const RLE_SPRITE *sprite, bool translucent, int sx, int y)
{
    // An xPos of exactly 0 marks the layer as not wrapped.
    if (layer.xPos == 0)
    {
        if (sx + sprite->w >= 0 && sx <= gPlayfieldWidth)
            drawTile (target, sprite, translucent, sx, y);
        return;
    }
    // The wrap is judged without the camera. With a wrap width of 360 and the camera at 0, a tile
    // 32 wide at 340 reaches 372, so it is drawn at 340 and again at -20.
    int worldX = sx + gCameraX;
    if (worldX + sprite->w >= layer.wrapWidth)
    {
        drawTile (target, sprite, translucent, sx, y);
        sx -= layer.wrapWidth;
    }
    drawTile (target, sprite, translucent, sx, y);
    if (worldX < 0)
        drawTile (target, sprite, translucent, sx + layer.wrapWidth, y);
}

}

void drawLayerShadows (int layer)
{
    if (layer < 0 || layer >= MAX_TILE_LAYERS)
        return;
    int depth = gTileLayers[layer].depth;
    float scale = 256.0f / perspectiveDivisor ((float) (256 - depth));
    selectTranslucent (&gTransMap128);
    drawPlayerShadow (layer, depth, scale);
    for (int i = 0; i < gDrawCount && i < MAX_THINGS; i++)
    {
        int id = gDrawList[i].id;
        // The list also holds ids of the ship, the shrapnel and the tile layers, which must not
        // index gThings.
        if (!thingSlotInRange (id))
            continue;
        const Thing &thing = gThings[id];
        // The definition is read by shadowRadius, so a thing without one is passed over here.
        if (thing.state == STATE_FREE || !thing.tdef || thing.shadowLayer != layer)
            continue;
        int radius = shadowRadius (thing, depth);
        if (radius < 1 || radius > MAX_SHADOW_RADIUS)
            continue;
        int x = saturateToInt ((thing.x - 140 + thing.halfWidth - gCameraX) * scale + 140);
        int y = saturateToInt ((thing.y - 150 + thing.halfHeight) * scale + 150);
        fillCircle (gBackBuffer, x, y, radius, SHADOW_COLOUR);
    }
    // Ends the translucent mode chosen above, which would otherwise carry over to the next
    // drawing.
    selectSolid ();
}

void drawTileLayer (int layer, BITMAP *target)
{
    if (layer < 0 || layer >= MAX_TILE_LAYERS || !target)
        return;
    const TileLayer &tiles = gTileLayers[layer];
    // Translucent tiles blend through the global color_map, so it is chosen before any tile is
    // drawn.
    color_map = tileBlendMap ();
    int cameraX = gCameraX;
    // A layer with negative depth follows the camera only in part, around x 60. At depth -256 a
    // camera at 120 counts as 60 * 256 / 512 + 60 = 90, and one at 0 as 30.
    if (tiles.depth < 0)
        cameraX = clampToRange ((gCameraX - PARALLAX_CENTRE_X) * 256 / (256 - tiles.depth) + PARALLAX_CENTRE_X,
                                0, MAX_CAMERA_X);
    // A tile size or row count from a damaged script cannot make the walk endless.
    int visibleRows = clampToRange (tiles.visibleRows, 0, LAYER_VIEW_HEIGHT);
    long long mapCells = (long long) tiles.columns * tiles.rows;
    int yPos = saturateToInt (tiles.yPos);
    int xPos = saturateToInt (tiles.xPos);
    for (int r = -ROWS_ABOVE_VIEW * visibleRows; r <= visibleRows; r++)
    {
        long long y = (long long) yPos + (long long) r * tiles.tileSize;
        // Rows run downwards, so once one starts below the target the rest do too.
        if (y >= target->h)
            break;
        // Map rows count upwards while r goes down the screen: with currentRow 5 and 10 visible
        // rows, r = 10 reads row 5 and r = 0 reads row 15.
        long long mapRow = (long long) tiles.currentRow + visibleRows - r;
        long long start = mapRow * tiles.columns;
        // A row outside the map shows the map's first row instead, which also keeps the cell index
        // within the map.
        if (start < 0 || start >= mapCells)
            start = 0;
        for (int column = 0; column < tiles.columns; column++)
        {
            int tileRow = layerCellTileRow (tiles, start + column);
            int image = tileImageOf (tileRow);
            if (image < 0)
                continue;
            const RLE_SPRITE *sprite = gTileImages[image];
            if (y + sprite->h < 0)
                continue;
            // Worked out in 64 bits, since columns and tile size come from a script and their
            // product may not fit an int.
            long long sx = (long long) column * tiles.tileSize + xPos - cameraX;
            bool translucent = gTileDefs[tileRow].mode == TILE_TRANSLUCENT;
            placeTile (target, tiles, sprite, translucent, clampToInt (sx), (int) y);
        }
    }
}
