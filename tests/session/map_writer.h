// Map-layer files written from their record: the header's seven number
// fields, then one line per map row (tile characters, a space-signed trigger).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "session/map_layers.h"

struct MapFile
{
    int xSpeed = 0;      // tenths
    int ySpeed = 0;
    int depth = 0;
    int depthFar = 0;
    int tileSize = 20;
    int columns = 4;
    int shadowMode = 0;
    std::vector<std::string> rows;   // tile characters, row 0 first
    std::vector<int> triggers;       // one per row
};

// Sign character, three digits, separator.
inline std::string mapNumberField (int value, char sign)
{
    int magnitude = std::abs (value);
    std::string field (1, value < 0 ? '-' : sign);
    field += (char) ('0' + magnitude / 100);
    field += (char) ('0' + magnitude / 10 % 10);
    field += (char) ('0' + magnitude % 10);
    field += ',';
    return field;
}

inline std::string writeMapFile (const MapFile &map)
{
    std::string bytes = "#";
    for (int value : {map.xSpeed, map.ySpeed, map.depth, map.depthFar, map.tileSize, map.columns, map.shadowMode})
        bytes += mapNumberField (value, '+');
    bytes += '\n';
    for (size_t row = 0; row < map.rows.size (); row++)
    {
        bytes += map.rows[row];
        bytes += mapNumberField (row < map.triggers.size () ? map.triggers[row] : 0, ' ');
        bytes += '\n';
    }
    return bytes;
}

// The tile character of TileDef row r.
inline char tileChar (int row)
{
    return (char) (33 + row);
}

// A map of `rows` rows of `columns` tiles of row 1, with the given triggers.
inline MapFile plainMap (int rows, int tileSize, int columns = 2)
{
    MapFile map;
    map.tileSize = tileSize;
    map.columns = columns;
    map.rows.assign (rows, std::string (columns, tileChar (1)));
    map.triggers.assign (rows, 0);
    return map;
}

// Reads the bytes into a layer through the stream reader.
inline MapLayerStatus readMapBytes (int layer, const std::string &bytes, int *requestedBytes = nullptr)
{
    int requested = 0;
    FILE *stream = fmemopen ((void *) bytes.data (), bytes.size (), "rb");
    MapLayerStatus status = readMapLayerStream (stream, layer, &requested);
    fclose (stream);
    if (requestedBytes)
        *requestedBytes = requested;
    return status;
}
