#include "services/tile_list.h"

#include <allegro.h>
#include <cstring>

#include "common/file_errors.h"
#include "common/tiles.h"
#include "services/archive.h"
#include "services/blitters.h"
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

// Stores the row's image; 0 when the picture could not be loaded.
int loadTileImage (int row, const char *name, ListStop *stop)
{
    BITMAP *picture = loadListPicture (name, stop);
    if (!picture)
        return 0;
    gTileImages[row] = encodeTile (picture);
    return 1;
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

// Runs a reader over the list object; what stops it ends the program.
void readTileObject (const char *name, int (*reader) (FILE *, ListStop *))
{
    FILE *list = openTextObject (name);
    ListStop stop;
    reader (list, &stop);
    fclose (list);
    exitOnListStop (&stop);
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

int readTileListStream (FILE *list, ListStop *stop)
{
    stop->kind = LIST_READ;
    int row = 0;
    TileListEntry entry;
    while (row < MAX_TILE_ROWS && readTileListEntry (list, &entry))
    {
        if (strcmp (entry.name, SKIP_NAME) == 0)
            continue;
        fillTileRow (row, &entry);
        releaseTileImage (row);
        if (!loadTileImage (row, levelPictureName (entry.name), stop))
            return 1;
        row++;
    }
    return 0;
}

int readTileSetStream (FILE *list, ListStop *stop)
{
    stop->kind = LIST_READ;
    TileListEntry entry;
    for (int row = 0; row < MAX_TILE_ROWS && readTileListEntry (list, &entry); row++)
    {
        fillTileRow (row, &entry);
        if (strcmp (entry.name, SKIP_NAME) == 0)
            continue;
        releaseTileImage (row);
        if (strcmp (entry.name, BLANK_NAME) == 0)
            gTileImages[row] = makeBlankTile ();
        else if (!loadTileImage (row, entry.name, stop))
            return 1;
    }
    return 0;
}

void loadTileList (const char *name)
{
    readTileObject (name, readTileListStream);
}

void loadTileSet (const char *name)
{
    readTileObject (name, readTileSetStream);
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
    // Whole records: rows a shorter list leaves unused must not keep the
    // chains of the stage before, or a stage would not start the same after
    // any earlier game.
    for (TileDef &def : gTileDefs)
    {
        def = TileDef {};
        def.image = NO_TILE_IMAGE;
        def.currentImage = NO_TILE_IMAGE;
        def.currentNext = NO_TILE_IMAGE;
    }
}
