/*
 * Turns a map file into a tile layer in gTileLayers and frees such layers again.
 * readMapLayerStream passes over the stream twice, first for the header and the row count, then
 * for the rows themselves, and touches the layer only once both new buffers exist. loadMapLayer
 * wraps it for the game: it ends the program on a failure and otherwise runs the script row of map
 * row 0. A layer owns its two buffers, which a reload or a release frees.
 */
#include "session/map_layers.h"

#include <climits>
#include <cstdlib>

#include "common/stage.h"
#include "services/archive.h"
#include "services/fatal_errors.h"
#include "services/text_tables.h"
#include "session/stage_calls.h"

namespace {

constexpr int ERROR_DATA_CORRUPTED = 3;
constexpr int ERROR_NO_MAP_MEMORY = 17;

// Rows are found by this fixed offset, not by where the header reads stopped, so the header must
// keep its width.
constexpr long MAP_ROWS_OFFSET = 37;
// Bytes 33 to 255 give tiles 0 to 222. A lower byte wraps round: a space, 32, would become 255 and
// would also be counted as a further row.
constexpr int TILE_CHARACTER_BASE = 33;   // '!' is TileDef row 0
constexpr int MAX_TRIGGER = 255;

struct MapHeader
{
    int xSpeed;       // tenths of a pixel per step
    int ySpeed;
    int depth;
    int depthFar;
    int tileSize;
    int columns;
    int shadowMode;
};

// A signed number field and its separator; a field the object ends inside
// reads 0, and `ended` is set.
int readField (FILE *stream, int *ended)
{
    // `ended` is set but never cleared here, so one flag can serve a whole run of fields.
    int value = readSignedNumberBare (stream);
    if (feof (stream) || ferror (stream))
    {
        *ended = 1;
        return 0;
    }
    getc (stream);
    return value;
}

int sizeIsValid (const MapHeader &header)
{
    // The lower bound on tileSize also protects the division that yields visibleRows.
    return header.tileSize >= MIN_MAP_TILE_SIZE && header.tileSize <= MAX_MAP_TILE_SIZE
           && header.columns >= MIN_MAP_COLUMNS && header.columns <= MAX_MAP_COLUMNS;
}

// Each map row holds exactly one space, its trigger's sign.
long long countSpacesToEnd (FILE *stream)
{
    long long spaces = 0;
    for (int c = getc (stream); c != EOF; c = getc (stream))
        if (c == ' ')
            spaces++;
    return spaces;
}

// The map rows, as far as the object goes: what it lacks stays 0.
void readMapRows (FILE *stream, TileLayer *layer)
{
    // Counting left the stream at its end. A successful fseek clears that end mark, which
    // readField would otherwise take for a cut-off field.
    if (fseek (stream, MAP_ROWS_OFFSET, SEEK_SET) != 0)
        return;
    for (int row = 0; row < layer->rows; row++)
    {
        uint8_t *cells = layer->tiles + (long long) row * layer->columns;
        for (int column = 0; column < layer->columns; column++)
        {
            int c = getc (stream);
            if (c == EOF)
                return;
            cells[column] = (uint8_t) ((c - TILE_CHARACTER_BASE) & 255);
        }
        int ended = 0;
        int trigger = readField (stream, &ended);
        if (ended)
            return;
        // An out-of-range trigger becomes 0, which loadMapLayer treats as no script row; a plain
        // cast would turn 256 + 5 into row 5.
        layer->triggers[row] = (uint8_t) (trigger >= 0 && trigger <= MAX_TRIGGER ? trigger : 0);
        getc (stream);   // the line end
    }
}

void freeLayerBuffers (TileLayer *layer)
{
    free (layer->tiles);
    free (layer->triggers);
    layer->tiles = nullptr;
    layer->triggers = nullptr;
    layer->bufferRows = 0;
}

}

MapLayerStatus readMapLayerStream (FILE *stream, int layerNumber, int *requestedBytes)
{
    *requestedBytes = 0;
    if (layerNumber < 0 || layerNumber >= MAX_TILE_LAYERS || fseek (stream, 0, SEEK_SET) != 0)
        return MAP_LAYER_BAD_SIZE;

    getc (stream);
    MapHeader header;
    int ended = 0;
    header.xSpeed = readField (stream, &ended);
    header.ySpeed = readField (stream, &ended);
    header.depth = readField (stream, &ended);
    header.depthFar = readField (stream, &ended);
    header.tileSize = readField (stream, &ended);
    header.columns = readField (stream, &ended);
    header.shadowMode = readField (stream, &ended);
    // Fields missing from a short file read 0, so a lost tile size or column count fails here. A
    // file cut off in shadowMode passes, with no map rows.
    if (!sizeIsValid (header))
        return MAP_LAYER_BAD_SIZE;

    // The reads above end at offset 36, where the count starts.
    long long rows = ended ? 0 : countSpacesToEnd (stream);
    int visibleRows = LAYER_VIEW_HEIGHT / header.tileSize;
    // The buffer is longer than the map by twice the visible rows: 100 rows with 8 visible make
    // 116. The extra rows keep the zeros from calloc.
    long long bufferRows = rows + 2LL * visibleRows;
    long long tileBytes = bufferRows * header.columns;
    // Besides limiting the request, this makes the later casts to int fit, as columns is at least
    // 1 and bufferRows cannot exceed tileBytes.
    if (tileBytes > INT_MAX)
    {
        *requestedBytes = INT_MAX;
        return MAP_LAYER_NO_MEMORY;
    }
    uint8_t *tiles = (uint8_t *) calloc ((size_t) tileBytes, 1);
    if (!tiles)
    {
        *requestedBytes = (int) tileBytes;
        return MAP_LAYER_NO_MEMORY;
    }
    uint8_t *triggers = (uint8_t *) calloc ((size_t) bufferRows, 1);
    if (!triggers)
    {
        free (tiles);
        *requestedBytes = (int) bufferRows;
        return MAP_LAYER_NO_MEMORY;
    }

    TileLayer *layer = &gTileLayers[layerNumber];
    // The old buffers go only now, after both allocations succeeded, so a failed load leaves the
    // layer intact.
    freeLayerBuffers (layer);
    // Tenths become pixels: 25 in the file is 2.5 per step.
    layer->xSpeed = header.xSpeed * 0.1;
    layer->ySpeed = header.ySpeed * 0.1;
    layer->depth = header.depth;
    layer->depthFar = header.depthFar;
    layer->tileSize = header.tileSize;
    layer->columns = header.columns;
    layer->shadowMode = header.shadowMode;
    layer->xPos = 0.0f;
    layer->yPos = 0.0f;
    layer->wrapWidth = LAYER_WRAP_WIDTH;
    layer->currentRow = 0;
    layer->visibleRows = visibleRows;
    layer->active = LAYER_ACTIVE;
    for (TileLayerEffect &effect : layer->effect)
        effect = TileLayerEffect {};
    layer->rows = (int) rows;
    layer->bufferRows = (int) bufferRows;
    layer->tiles = tiles;
    layer->triggers = triggers;
    // Must come last, since it relies on the layer's rows, columns and zeroed buffers.
    readMapRows (stream, layer);
    return MAP_LAYER_LOADED;
}

void loadMapLayer (int layerNumber, const char *name)
{
    if (layerNumber < 0 || layerNumber >= MAX_TILE_LAYERS)
        return;
    FILE *stream = openBinaryObject (makeObjectName (name));
    int requestedBytes;
    MapLayerStatus status = readMapLayerStream (stream, layerNumber, &requestedBytes);
    fclose (stream);
    if (status == MAP_LAYER_BAD_SIZE)
        exitWithError (ERROR_DATA_CORRUPTED, 0);
    if (status == MAP_LAYER_NO_MEMORY)
        exitWithError (ERROR_NO_MAP_MEMORY, requestedBytes);

    int firstTrigger = layerRowTrigger (gTileLayers[layerNumber], 0);
    if (firstTrigger != 0)
        gStageCalls.runScriptRow (firstTrigger);
}

void releaseTileLayer (int layerNumber)
{
    if (layerNumber < 0 || layerNumber >= MAX_TILE_LAYERS)
        return;
    // Free before the record is cleared; the other way round the pointers would be lost.
    freeLayerBuffers (&gTileLayers[layerNumber]);
    // Nothing of the layer outlives it: a stage that loads fewer layers than
    // the game before must start the same whatever that game left.
    gTileLayers[layerNumber] = TileLayer {};
    gTileLayers[layerNumber].active = LAYER_INACTIVE;
}

void releaseTileLayers ()
{
    for (int layer = 0; layer < MAX_TILE_LAYERS; layer++)
        releaseTileLayer (layer);
}
