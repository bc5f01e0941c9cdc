// Sprite lists: the pictures of the sprite slots and their preparation at
// load time (hit-flash copies, colour substitutions and recolours, pre-rotated
// frames, run-length form for very large pictures).
//
// A slot held only in run-length form has its RLE_SPRITE in gThingRle[slot];
// gThingSprites[slot] then keeps a size-only bitmap: its w and h are the
// picture's, its pixels are not the picture's and it is never drawn.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/data_file.h"

// One line of a sprite list: "[iii,ttt,name]".
struct SpriteListEntry
{
    int id;
    int type;
    char name[MAX_OBJECT_NAME + 1];   // longer names are cut
};

// Fills the slots from `firstSlot` on, one per line, and then looks for IDs
// held by two slots (error 23). A line that would need slot 512 is error 27,
// and so is a first slot outside 0 to 512.
void loadSpriteList (const char *name, int firstSlot);

// Frees the sprites of the slots from `first` to 511 with their hit-flash
// copies, run-length forms and rotation frames, and sets their IDs to -1.
// The slots below `first` and their flash copies are kept.
void releaseSpriteSlots (int first);

// Runs the per-stage recolours and the preparation of the entry's type on the
// picture already loaded into gThingSprites[slot] (slot 0 to 511).
void prepareSprite (int slot, const SpriteListEntry *entry);

// Reads the next list line, skipping everything up to its '['; returns 0 at
// the end of the object.
int readSpriteListEntry (FILE *stream, SpriteListEntry *entry);

// The name field that the list loaders share: characters up to ']' or the end
// of the object, cut to fit `size` bytes with its terminator.
void readListName (FILE *stream, char *name, size_t size);
// Skips to just past the next '['; returns 0 when the object ends first.
int skipToListLine (FILE *stream);
