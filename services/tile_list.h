// Tile lists: the pictures of a level's map tiles with their animation chains
// and modes, into gTileDefs and gTileImages (common/tiles.h).
#pragma once

#include <cstdio>

#include "common/data_file.h"

// One line of a tile list: "[c,ddd,mmm,name]", c the next-row character.
struct TileListEntry
{
    int next;                          // the character's code minus 33
    int delay;
    int mode;
    char name[MAX_OBJECT_NAME + 1];    // longer names are cut
};

// Fills rows from 0 up, a "*skip*" line using no row; rows past the table
// are not read.
void loadTileList (const char *name);
// Rewrites rows from 0 up, one per line; a "*skip*" row keeps its image and
// "*blank*" gives an empty 4 x 4 image.
void loadTileSet (const char *name);

struct ListStop;
// The two readers over an open list stream, never ending the program: 0 when
// the list was read, else 1 with the fatal error in `stop`. The stream stays
// open.
int readTileListStream (FILE *list, ListStop *stop);
int readTileSetStream (FILE *list, ListStop *stop);

// Frees a row's image; any other row that shares it loses it too, so an image
// is never freed twice.
void releaseTileImage (int row);
void releaseTileImages ();
// Frees every image and leaves every row empty (image, current image and
// current next row 93).
void clearTileRows ();

int readTileListEntry (FILE *stream, TileListEntry *entry);
