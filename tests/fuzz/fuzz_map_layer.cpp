// Feeds arbitrary bytes to the map-layer reader, then scrolls the layer to
// its end: reading and scrolling must stay inside the layer's buffers and
// end, whatever the file holds.
#include <cstdint>
#include <cstdio>

#include "common/stage.h"
#include "common/things.h"
#include "session/map_layers.h"
#include "session/stage_calls.h"
#include "session/tile_layers.h"
#include "tests/fuzz/fuzz_stream.h"

namespace {

constexpr int MAX_STEPS = 2000;

// The trigger rows a scroll runs move the layer as script commands may.
void moveLayerByRow (int row)
{
    TileLayer &layer = gTileLayers[0];
    if (row % 7 == 0)
        layer.currentRow -= row;
    else if (row % 11 == 0)
        layer.currentRow += row * 1000;
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
    FILE *stream = openInputStream (data, size);
    if (!stream)
        return 0;
    int requestedBytes;
    MapLayerStatus status = readMapLayerStream (stream, 0, &requestedBytes);
    closeUsableStream (stream, data);
    if (status != MAP_LAYER_LOADED)
        return 0;

    TileLayer &layer = gTileLayers[0];
    for (long long cell = 0; cell < (long long) layer.columns * layer.bufferRows; cell++)
        if (layerCellTileRow (layer, cell) >= 128)
            __builtin_trap ();
    gStageCalls.runScriptRow = moveLayerByRow;
    gInterlude = 0;
    gScrollSpeed = (float) (data[0] % 64) * 0.5f;
    for (int step = 0; step < MAX_STEPS && layer.active == LAYER_ACTIVE; step++)
        scrollTileLayers ();
    releaseTileLayer (0);
    return 0;
}
