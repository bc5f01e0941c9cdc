// Map-layer files: a header of seven number fields, then one line per map row
// (tile characters, the row's trigger), row 0 first.
#pragma once

#include <cstdio>

enum MapLayerStatus
{
    MAP_LAYER_LOADED = 0,
    MAP_LAYER_BAD_SIZE = 3,   // tile size outside 1 to 300 or columns outside 1 to 400
    MAP_LAYER_NO_MEMORY = 17,
};

constexpr int MIN_MAP_TILE_SIZE = 1;
constexpr int MAX_MAP_TILE_SIZE = 300;
constexpr int MIN_MAP_COLUMNS = 1;
constexpr int MAX_MAP_COLUMNS = 400;

// Reads a map file from the stream's start into layer 0 to 7 and never stops
// the program: a bad size leaves the layer as it was; on MAP_LAYER_NO_MEMORY
// `requestedBytes` holds the size of the buffer that could not be had. Runs
// no script row.
MapLayerStatus readMapLayerStream (FILE *stream, int layer, int *requestedBytes);

// Loads the object (a path, looked up by its bare name) into the layer (a number outside 0 to 7 does nothing), then
// runs the script row named by the trigger of map row 0. A bad size stops
// with error 3, a buffer that cannot be had with error 17.
void loadMapLayer (int layer, const char *name);

// Frees a layer's buffers (a reload does it too) and leaves it inactive.
void releaseTileLayer (int layer);
void releaseTileLayers ();
