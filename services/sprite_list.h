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

struct BITMAP;

// What stopped a list reader, so that the readers can run without ending the
// program; the loaders end with the fatal error it names.
enum ListStopKind
{
    LIST_READ,          // read to its end
    LIST_ERROR,         // numbered error `code` showing `value`
    LIST_FILE_ERROR     // file error kind `code` naming `name`
};

struct ListStop
{
    ListStopKind kind;
    int code;
    int value;
    char name[MAX_OBJECT_NAME + 1];
};

// Ends the program with the stop's fatal error; nothing for LIST_READ.
void exitOnListStop (const ListStop *stop);
// Sets a file error stop naming the object; returns 1, the stopped result.
int stopWithFileError (ListStop *stop, int kind, const char *name);
// 1 when the archive holds the object at an offset inside it; else the stop
// is the file error that looking it up would give (200 missing, 204 outside).
int listObjectIsReachable (const DataFile *file, const char *name, ListStop *stop);
// Decodes a picture as loadImageObject does (the patch archive first); none,
// with the stop set, where loading it would end the program (200, 201, 204).
BITMAP *loadListPicture (const char *name, ListStop *stop);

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
// The same over an open list stream, never ending the program: returns 0
// when the list was read and its IDs are distinct, else 1 with the fatal
// error in `stop`. The stream stays open.
int readSpriteListStream (FILE *list, int firstSlot, ListStop *stop);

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
