#include "session/tile_layers.h"

#include "common/stage.h"
#include "common/things.h"
#include "common/tiles.h"
#include "services/saturate.h"
#include "session/stage_calls.h"

namespace {

constexpr int PULSE_STEPS_PER_LEVEL = 9;   // the pulse turns at 9 x its bounds

// Rows and effect words can hold anything a script wrote: they saturate
// instead of overflowing.
int32_t saturatedAdd (int32_t a, long long b)
{
    return saturateToInt ((double) a + (double) b);
}

// 256 - depth, where a divisor of 0 becomes 1.
long long parallaxDivisor (int32_t depth)
{
    long long divisor = 256LL - depth;
    return divisor == 0 ? 1 : divisor;
}

// Returns 1 when the layer passes an end in this step.
int scrollLayer (TileLayer &layer)
{
    layer.xPos += layer.xSpeed;
    if (layer.xPos >= layer.wrapWidth)
        layer.xPos -= layer.wrapWidth;
    else if (layer.xPos < -layer.wrapWidth)
        layer.xPos += layer.wrapWidth;

    float step = gScrollSpeed * 256 / parallaxDivisor (layer.depth) + layer.ySpeed;
    layer.yPos += step;

    // Bounds a step at any speed (a float too large to lose a tile size would never stop).
    long long crossingsLeft = (long long) layer.rows + 2LL * layer.visibleRows;
    if (step > 0)
    {
        while (layer.yPos >= layer.tileSize && crossingsLeft-- > 0)
        {
            int trigger = layerRowTrigger (layer, (long long) layer.currentRow + layer.visibleRows);
            if (trigger != 0)
                gStageCalls.runScriptRow (trigger);
            // The row may have moved or reloaded the layer; this goes on from what it left.
            layer.currentRow = saturatedAdd (layer.currentRow, 1);
            layer.yPos -= layer.tileSize;
        }
    }
    else
    {
        while (layer.yPos <= -layer.tileSize && crossingsLeft-- > 0)
        {
            layer.yPos += layer.tileSize;
            layer.currentRow = saturatedAdd (layer.currentRow, -1);
        }
    }

    if (layer.currentRow >= (long long) layer.rows - 2LL * layer.visibleRows || layer.currentRow < 0)
    {
        layer.active = LAYER_INACTIVE;
        gThingsChanged = 1;
        return 1;
    }
    return 0;
}

void moveEffect (TileLayerEffect &effect)
{
    int32_t *param = effect.param;
    if (effect.type == LAYER_EFFECT_GROWING_FILL)
    {
        param[0] = saturatedAdd (param[0], param[1]);
        if (param[0] < 0)
            param[0] = 0;
    }
    else if (effect.type == LAYER_EFFECT_PULSE)
    {
        if (param[3] == 0)
        {
            param[2] = saturatedAdd (param[2], 1);
            if (param[2] == (long long) PULSE_STEPS_PER_LEVEL * param[1])
                param[3] = 1;
        }
        else if (param[3] == 1)
        {
            param[2] = saturatedAdd (param[2], -1);
            if (param[2] == (long long) PULSE_STEPS_PER_LEVEL * param[0])
                param[3] = 0;
        }
    }
}

// By depth, ascending; equal depths keep their order (the layer numbers').
void sortLayerOrder (LayerOrderEntry *entries, int count)
{
    for (int next = 1; next < count; next++)
    {
        LayerOrderEntry entry = entries[next];
        int at = next;
        for (; at > 0 && entries[at - 1].depth > entry.depth; at--)
            entries[at] = entries[at - 1];
        entries[at] = entry;
    }
}

}

void scrollTileLayers ()
{
    gLayerOrderCount = 0;
    if (gInterlude > 0)
        return;
    for (int number = 0; number < MAX_TILE_LAYERS; number++)
    {
        TileLayer &layer = gTileLayers[number];
        int ended = layer.active == LAYER_ACTIVE && scrollLayer (layer);
        for (TileLayerEffect &effect : layer.effect)
            moveEffect (effect);
        if (!ended)
            gLayerOrder[gLayerOrderCount++] = { layer.depth, number };
    }
    sortLayerOrder (gLayerOrder, gLayerOrderCount);
}

void animateTiles ()
{
    for (TileDef &def : gTileDefs)
    {
        if (def.currentImage == NO_TILE_IMAGE || def.currentNext == NO_TILE_IMAGE)
            continue;
        def.counter++;
        // A next row of 0 or above 127 stops the chain; the counter goes on counting.
        if (def.counter != def.currentDelay || def.currentNext < 1 || def.currentNext >= MAX_TILE_ROWS)
            continue;
        const TileDef &next = gTileDefs[def.currentNext];
        def.counter = 0;
        def.currentImage = next.image;
        def.currentDelay = next.delay;
        def.currentNext = next.next;
    }
}
