#include "services/tile_list.h"

#include <allegro.h>
#include <cstring>

#include "common/file_errors.h"
#include "common/tiles.h"
#include "services/archive.h"
#include "services/blitters.h"
#include "services/fatal_errors.h"
#include "services/sprite_list.h"
#include "services/text_tables.h"

namespace {

constexpr int NEXT_ROW_BASE = 33;   // '!' is row 0, no chain
constexpr int BLANK_TILE_SIZE = 4;

const char *const SKIP_NAME = "*skip*";
const char *const BLANK_NAME = "*blank*";

// Pictures that the level tile lists replace by an empty one.
const char *const BLANKED_PICTURES[] = {"level4_bg2.png", "level6_bg_city2.png"};
const char *const BLANK_PICTURE = "blank.png";

void fillTileRow (int row, const TileListEntry *entry)
{
    TileDef *def = &gTileDefs[row];
    def->image = row;
    def->currentImage = row;
    def->next = entry->next;
    def->currentNext = entry->next;
    def->delay = entry->delay;
    def->currentDelay = entry->delay;
    def->counter = 0;
    def->mode = entry->mode;
}

// The run-length form of a tile picture, with the stage's artwork corrections.
RLE_SPRITE *encodeTile (BITMAP *picture)
{
    RLE_SPRITE *image = makeLevelRle (picture, 1);
    destroy_bitmap (picture);
    return image;
}

RLE_SPRITE *loadTileImage (FILE *list, const char *name)
{
    BITMAP *picture = loadImageObject (name);
    if (!picture)
    {
        fclose (list);
        exitWithFileError (FILE_ERROR_NOT_DECODED, name);
    }
    return encodeTile (picture);
}

RLE_SPRITE *makeBlankTile ()
{
    BITMAP *picture = create_bitmap_ex (8, BLANK_TILE_SIZE, BLANK_TILE_SIZE);
    if (!picture)
        return nullptr;
    clear_to_color (picture, 0);
    return encodeTile (picture);
}

const char *levelPictureName (const char *name)
{
    for (const char *blanked : BLANKED_PICTURES)
        if (strcmp (name, blanked) == 0)
            return BLANK_PICTURE;
    return name;
}

}

int readTileListEntry (FILE *stream, TileListEntry *entry)
{
    if (!skipToListLine (stream))
        return 0;
    entry->next = getc (stream) - NEXT_ROW_BASE;
    getc (stream);
    entry->delay = readNumber (stream);
    entry->mode = readNumber (stream);
    readListName (stream, entry->name, sizeof entry->name);
    return 1;
}

void loadTileList (const char *name)
{
    FILE *list = openTextObject (name);
    int row = 0;
    TileListEntry entry;
    while (row < MAX_TILE_ROWS && readTileListEntry (list, &entry))
    {
        if (strcmp (entry.name, SKIP_NAME) == 0)
            continue;
        fillTileRow (row, &entry);
        releaseTileImage (row);
        gTileImages[row] = loadTileImage (list, levelPictureName (entry.name));
        row++;
    }
    fclose (list);
}

void loadTileSet (const char *name)
{
    FILE *list = openTextObject (name);
    TileListEntry entry;
    for (int row = 0; row < MAX_TILE_ROWS && readTileListEntry (list, &entry); row++)
    {
        fillTileRow (row, &entry);
        if (strcmp (entry.name, SKIP_NAME) == 0)
            continue;
        releaseTileImage (row);
        if (strcmp (entry.name, BLANK_NAME) == 0)
            gTileImages[row] = makeBlankTile ();
        else
            gTileImages[row] = loadTileImage (list, entry.name);
    }
    fclose (list);
}

void releaseTileImage (int row)
{
    if (row < 0 || row >= MAX_TILE_ROWS)
        return;
    RLE_SPRITE *image = gTileImages[row];
    if (!image)
        return;
    for (RLE_SPRITE *&other : gTileImages)
        if (other == image)
            other = nullptr;
    destroy_rle_sprite (image);
}

void releaseTileImages ()
{
    for (int row = 0; row < MAX_TILE_ROWS; row++)
        releaseTileImage (row);
}

void clearTileRows ()
{
    releaseTileImages ();
    for (TileDef &def : gTileDefs)
    {
        def.image = NO_TILE_IMAGE;
        def.currentImage = NO_TILE_IMAGE;
        def.currentNext = NO_TILE_IMAGE;
    }
}
