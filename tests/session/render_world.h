// A play frame's world for the drawing tests: a patterned back buffer and
// layer scratch, colour maps that tell every map apart, no things, no
// layers, no particles, and the drawing globals at rest. Header-only: the
// renderer benchmark builds the same world.
#pragma once

#include <allegro.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/definitions.h"
#include "common/pictures.h"
#include "common/player.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/shrapnel.h"
#include "common/stage.h"
#include "common/things.h"
#include "common/tiles.h"
#include "common/timing.h"

// Every map of the renderer, with a seed that makes its entries its own.
struct NamedMap
{
    COLOR_MAP *map;
    int seed;
};

inline const std::vector<NamedMap> &renderMaps ()
{
    static const std::vector<NamedMap> maps = {
        { &gTransMap38, 38 },   { &gTransMap51, 51 },   { &gTransMap64, 64 },   { &gTransMap90, 90 },
        { &gTransMap115, 115 }, { &gTransMap128, 128 }, { &gTransMap141, 141 }, { &gTransMap166, 166 },
        { &gTransMap192, 192 }, { &gTransMap218, 218 }, { &gLightMap, 7 },
    };
    return maps;
}

// Entries that depend on both colours and on the map, never 0.
inline void fillDistinctMap (COLOR_MAP *map, int seed)
{
    for (int s = 0; s < PAL_SIZE; s++)
        for (int t = 0; t < PAL_SIZE; t++)
            map->data[s][t] = (unsigned char) (1 + (s * 7 + t * 3 + seed * 13) % 255);
}

inline void paintPattern (BITMAP *bmp)
{
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++)
            bmp->line[y][x] = (unsigned char) (1 + (x * 5 + y * 11) % 200);
}

// A sprite of w x h with a transparent border column and varied colours.
inline BITMAP *makeSprite (int w, int h, int seed)
{
    BITMAP *sprite = create_bitmap_ex (8, w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            sprite->line[y][x] = (x == 0 || (x + y + seed) % 7 == 0) ? 0 : (unsigned char) (20 + (x * 3 + y + seed) % 200);
    return sprite;
}

// Thing types the tests define for themselves; cleared afterwards.
constexpr int FIRST_TEST_TYPE = 500;

class RenderWorld
{
public:
    RenderWorld ()
    {
        mSavedBack = gBackBuffer;
        mSavedTemp = gLayerTemp;
        mSavedColourMap = color_map;
        for (const NamedMap &named : renderMaps ())
        {
            mSavedMaps.push_back (std::make_unique<COLOR_MAP> (*named.map));
            fillDistinctMap (named.map, named.seed);
        }
        gBackBuffer = create_bitmap_ex (8, 280, 300);
        gLayerTemp = create_bitmap_ex (8, 280, 300);
        paintPattern (gBackBuffer);
        clear_to_color (gLayerTemp, 0);
        color_map = &gTransMap128;
        drawing_mode (DRAW_MODE_SOLID, nullptr, 0, 0);
        for (Thing &thing : gThings)
        {
            memset (&thing, 0, sizeof thing);
            thing.state = -1;
            for (int &circle : thing.circles)
                circle = -1;
        }
        for (Circle &circle : gCircles)
        {
            memset (&circle, 0, sizeof circle);
            circle.timer = -1;
        }
        for (ShrapnelParticle &particle : gShrapnel)
        {
            memset (&particle, 0, sizeof particle);
            particle.shape = SHRAPNEL_FREE;
        }
        gShrapnelHighWater = 0;
        for (TileLayer &layer : gTileLayers)
        {
            memset (&layer, 0, sizeof layer);
            layer.active = LAYER_INACTIVE;
        }
        gLayerOrderCount = 0;
        gDrawCount = 0;
        gBossThing = -1;
        gCameraX = 0;
        gFrameParity = 0;
        gFrameCounter = 1;
        gInterlude = 0;
        gTransition = TRANSITION_OVER;
        gTransitionType = 0;
        gTransitionBlink = 0;
        gLevelState = 0;
        gPaused = 0;
        gDemoPlayback = 0;
        gDemoRecordState = 0;
        gShowFps = 0;
        gControlType = 1;
        gGameMode = 0;
        gShowScoreTags = 0;
        gPlayerState = 0;
        gPlayerPicture = -1;
        gPlayerBlink = 0;
        gOverdriveTimer = 0;
        gArmourHitTimer = 0;
        gPlayerFlash = 0;
        gPlayerShadowLayer = NO_SHADOW_LAYER;
        for (BlastRing &ring : gBlastRings)
            ring.state = BLAST_RING_FREE;
        gTileSwapFrom = -1;
        gTileSwapTo = -1;
        gLayerBlend = 0;
        gPlayfieldWidth = 280;
    }

    ~RenderWorld ()
    {
        for (int type = FIRST_TEST_TYPE; type < MAX_TDEFS; type++)
            memset (&gTdefs[type], 0, sizeof gTdefs[type]);
        for (int slot : mOwnedSprites)
        {
            destroy_bitmap (gThingSprites[slot]);
            gThingSprites[slot] = nullptr;
            if (gThingRle[slot])
                destroy_rle_sprite (gThingRle[slot]);
            gThingRle[slot] = nullptr;
        }
        for (int slot : mOwnedPictures)
        {
            destroy_bitmap (gPictures[slot]);
            gPictures[slot] = nullptr;
        }
        for (int image : mOwnedTiles)
        {
            destroy_rle_sprite (gTileImages[image]);
            gTileImages[image] = nullptr;
        }
        for (TileLayer &layer : gTileLayers)
        {
            free (layer.tiles);
            free (layer.triggers);
            layer.tiles = nullptr;
            layer.triggers = nullptr;
            layer.active = LAYER_INACTIVE;
        }
        destroy_bitmap (gBackBuffer);
        destroy_bitmap (gLayerTemp);
        gBackBuffer = mSavedBack;
        gLayerTemp = mSavedTemp;
        for (size_t i = 0; i < renderMaps ().size (); i++)
            *renderMaps ()[i].map = *mSavedMaps[i];
        color_map = mSavedColourMap;
        drawing_mode (DRAW_MODE_SOLID, nullptr, 0, 0);
        for (Thing &thing : gThings)
            thing.state = -1;
        gDrawCount = 0;
        gBossThing = -1;
        gShrapnelHighWater = 0;
        gLayerOrderCount = 0;
        gTransition = TRANSITION_OVER;
    }

    // The sprite slot takes the bitmap (and, held only as run-length, its RLE form).
    void setSprite (int slot, BITMAP *sprite, bool rleOnly = false)
    {
        gThingSprites[slot] = sprite;
        if (rleOnly)
            gThingRle[slot] = get_rle_sprite (sprite);
        mOwnedSprites.push_back (slot);
    }

    void setPicture (int slot, BITMAP *picture)
    {
        gPictures[slot] = picture;
        mOwnedPictures.push_back (slot);
    }

    // Tile image `image` and the TileDef row of the same number showing it.
    void setTile (int image, BITMAP *picture, int mode = 0)
    {
        gTileImages[image] = get_rle_sprite (picture);
        destroy_bitmap (picture);
        gTileDefs[image] = TileDef{ image, 0, 0, image, 0, 0, 0, mode };
        mOwnedTiles.push_back (image);
    }

    // Layer n with `rows` map rows of `columns` cells, every cell `tileRow`.
    TileLayer &makeLayer (int n, int tileSize, int columns, int rows, int tileRow)
    {
        TileLayer &layer = gTileLayers[n];
        layer.active = LAYER_ACTIVE;
        layer.tileSize = tileSize;
        layer.columns = columns;
        layer.rows = rows;
        layer.visibleRows = 300 / tileSize;
        layer.bufferRows = rows + 2 * layer.visibleRows;
        layer.wrapWidth = LAYER_WRAP_WIDTH;
        layer.tiles = (uint8_t *) calloc ((size_t) columns * layer.bufferRows, 1);
        layer.triggers = (uint8_t *) calloc ((size_t) layer.bufferRows, 1);
        memset (layer.tiles, tileRow, (size_t) columns * layer.bufferRows);
        return layer;
    }

    // A live thing in `slot` of type `type` showing sprite slot `frame` at (x, y, z).
    Thing &makeThing (int slot, int type, int frame, float x, float y, float z = 0)
    {
        Thing &thing = gThings[slot];
        memset (&thing, 0, sizeof thing);
        for (int &circle : thing.circles)
            circle = -1;
        thing.state = 0;
        thing.type = type;
        thing.frame = frame;
        thing.x = x;
        thing.y = y;
        thing.z = z;
        thing.lifetime = 666;
        thing.shadowLayer = -1;
        thing.tdef = &gTdefs[type];
        return thing;
    }

    void listOnly (std::initializer_list<int> ids)
    {
        gDrawCount = 0;
        for (int id : ids)
            gDrawList[gDrawCount++] = { 0, id };
    }

private:
    BITMAP *mSavedBack;
    BITMAP *mSavedTemp;
    COLOR_MAP *mSavedColourMap;
    std::vector<std::unique_ptr<COLOR_MAP>> mSavedMaps;
    std::vector<int> mOwnedSprites;
    std::vector<int> mOwnedPictures;
    std::vector<int> mOwnedTiles;
};

// The perspective projection of a view point at depth z, as the game defines it.
inline int modelProjectX (float viewX, float z)
{
    return (int) ((viewX - 140) * 256 / (256 - z) + 140);
}
inline int modelProjectY (float y, float z)
{
    return (int) ((y - 150) * 256 / (256 - z) + 150);
}
