/*
 * Turns a text list into filled sprite slots: an entry gives an ID, a preparation type and a
 * picture name, and takes the next slot. loadSpriteList opens the list and hands it to
 * readSpriteListStream, which empties the slot, loads the picture and lets prepareSprite recolour
 * it and derive its flash copy, rotation frames or run-length form. Failures in the reader travel
 * back in a ListStop, which exitOnListStop acts on once the list is closed. Recolouring reads
 * gStageIndex and gGamePalette, so both must be set before a list is loaded.
 */
#include "services/sprite_list.h"

#include <allegro.h>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/file_errors.h"
#include "common/pictures.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "services/archive.h"
#include "services/blitters.h"
#include "services/colour_tables.h"
#include "services/fatal_errors.h"
#include "services/rotated_sprites.h"
#include "services/text_tables.h"

namespace {

constexpr int ERROR_DUPLICATE_SPRITE_ID = 23;
constexpr int ERROR_SPRITE_LIMIT = 27;

constexpr int FREE_SPRITE_ID = -1;
// The flash copy of the sprite in slot s lives at s + MAX_SPRITE_IDS, in the bitmap table and in
// the run-length table alike.
constexpr int FLASH_SLOT_OFFSET = MAX_SPRITE_IDS;
constexpr int ROTATION_STEP = 16;                // angle units between frames
constexpr int LARGE_PICTURE_SPAN = 400;          // w + h from which only the RLE form is kept

// A one-way replacement, not an exchange: pixels that already have the colour `to` keep it. Two
// pairs may share a target, as in SUBSTITUTION_A, where 12 and 40 both become 42, so the original
// colours cannot be recovered from the result.
struct ColourSwap
{
    unsigned char from;
    unsigned char to;
};

const ColourSwap SUBSTITUTION_A[] = {{4, 6}, {12, 42}, {40, 42}, {112, 114}, {252, 244}};
const ColourSwap SUBSTITUTION_B[] = {{4, 5}, {12, 37}, {40, 35}, {112, 107}, {252, 249}};
const ColourSwap SUBSTITUTION_C[] = {{4, 2}, {12, 10}, {40, 48}, {112, 120}, {252, 254}};
const ColourSwap SWAPS_TYPE_6[] = {{15, 56}, {102, 56}};
const ColourSwap SWAPS_TYPE_7[] = {{15, 102}, {5, 1}, {13, 9}, {35, 55}, {60, 56}};
const ColourSwap SWAPS_TYPE_8[] = {{55, 34}, {1, 5}, {9, 13}, {56, 59}, {102, 81}};
const ColourSwap SWAPS_TYPE_9[] = {{54, 34}, {1, 126}, {9, 79}, {56, 79}, {100, 81}};
const ColourSwap SWAPS_STAGE_1[] = {{71, 95}, {72, 7}, {10, 25}};

// Pixels that stage 10 turns blue on "base_" pictures whatever their colour.
const unsigned char STAGE_10_EXTRA_COLOURS[] = {144, 10, 168, 164, 216};

// Pictures that stay bitmaps however large they are.
const char *const LARGE_BITMAP_NAMES[] = {"base_bigship.png", "city_boss.png", "tempest_big_ship_1.png"};

enum Recolour
{
    RECOLOUR_NONE,
    RECOLOUR_NEGATIVE,          // (63 - r, 63 - g, 63 - b)
    RECOLOUR_RED_BLUE_MEAN,     // (m, g, m), m = (r + b) / 2
    RECOLOUR_RED_GREEN_MEAN,    // (m, m / 2, b), m = (r + g) / 2
    RECOLOUR_STAGE_10_BLUE      // (0, 0, min (63, g x 1.25))
};

// What one list type asks for. The columns are independent and may be combined: type 4 both swaps
// colours and makes rotation frames. A null map, null swaps, RECOLOUR_NONE or a zero turns that
// column off.
struct SpritePreparation
{
    int type;
    COLOR_MAP *flashMap;        // a hit-flash copy through this map
    const ColourSwap *swaps;
    int swapCount;
    Recolour recolour;
    int rotate;
};

const SpritePreparation PREPARATIONS[] = {
    {1, &gBrightMap175, nullptr, 0, RECOLOUR_NONE, 0},
    {2, nullptr, SUBSTITUTION_A, (int) std::size (SUBSTITUTION_A), RECOLOUR_NONE, 0},
    {3, nullptr, nullptr, 0, RECOLOUR_NONE, 1},
    {4, nullptr, SUBSTITUTION_A, (int) std::size (SUBSTITUTION_A), RECOLOUR_NONE, 1},
    {5, nullptr, SUBSTITUTION_B, (int) std::size (SUBSTITUTION_B), RECOLOUR_NONE, 1},
    {6, nullptr, SWAPS_TYPE_6, (int) std::size (SWAPS_TYPE_6), RECOLOUR_NONE, 0},
    {7, nullptr, SWAPS_TYPE_7, (int) std::size (SWAPS_TYPE_7), RECOLOUR_NONE, 0},
    {8, nullptr, SWAPS_TYPE_8, (int) std::size (SWAPS_TYPE_8), RECOLOUR_NONE, 0},
    {9, nullptr, SWAPS_TYPE_9, (int) std::size (SWAPS_TYPE_9), RECOLOUR_NONE, 0},
    {10, nullptr, SUBSTITUTION_C, (int) std::size (SUBSTITUTION_C), RECOLOUR_NONE, 1},
    {11, nullptr, nullptr, 0, RECOLOUR_NEGATIVE, 0},
    {13, nullptr, nullptr, 0, RECOLOUR_RED_BLUE_MEAN, 0},
    {14, nullptr, nullptr, 0, RECOLOUR_RED_GREEN_MEAN, 0},
    {16, &gBrightMap175, nullptr, 0, RECOLOUR_NONE, 0},
    {20, &gBrightMap110, nullptr, 0, RECOLOUR_NONE, 0},
    {21, &gBrightMap135, nullptr, 0, RECOLOUR_NONE, 0},
};

// Gives null for a type without a row, such as 12. That is no error: prepareSprite then applies
// just the stage recolouring and the size rule.
const SpritePreparation *preparationOf (int type)
{
    for (const SpritePreparation &preparation : PREPARATIONS)
        if (preparation.type == type)
            return &preparation;
    return nullptr;
}

void releaseBitmap (BITMAP **bitmap)
{
    if (*bitmap)
        destroy_bitmap (*bitmap);
    *bitmap = nullptr;
}

void releaseRle (RLE_SPRITE **sprite)
{
    if (*sprite)
        destroy_rle_sprite (*sprite);
    *sprite = nullptr;
}

// Everything a slot below 512 owns: the sprite, its flash copy, their
// run-length forms and its rotation frames.
void releaseSpriteSlot (int slot)
{
    releaseBitmap (&gThingSprites[slot]);
    releaseRle (&gThingRle[slot]);
    releaseBitmap (&gThingSprites[slot + FLASH_SLOT_OFFSET]);
    releaseRle (&gThingRle[slot + FLASH_SLOT_OFFSET]);
    // Rotation frames are indexed by slot times frames per slot, and prepareSprite makes them just
    // for slots below ROTATION_SLOTS, so higher slots must not reach into that table.
    if (slot < ROTATION_SLOTS)
        for (int k = 0; k < ROTATION_FRAMES_PER_SLOT; k++)
            releaseBitmap (&gRotationFrames[slot * ROTATION_FRAMES_PER_SLOT + k]);
}

BITMAP *createClearedBitmap (int w, int h)
{
    BITMAP *bitmap = create_bitmap_ex (8, w, h);
    if (bitmap)
        clear_to_color (bitmap, 0);
    return bitmap;
}

// Stands in for a picture kept only in run-length form: it reports the full
// size, but all its rows start one byte apart in a single zeroed strip of
// w + h bytes, so it costs next to nothing and even a stray draw stays
// inside its memory.
BITMAP *makeSizeOnlyBitmap (int w, int h)
{
    // A strip one pixel wide makes row y start at byte y. For a 300 x 200 picture the strip has
    // 500 bytes, and the last pixel of the last row falls on byte 199 + 299 = 498.
    BITMAP *bitmap = createClearedBitmap (1, w + h);
    if (!bitmap)
        return nullptr;
    bitmap->w = bitmap->cr = w;
    bitmap->h = bitmap->cb = h;
    return bitmap;
}

// Every pixel p becomes map[p]; pixel 0 always stays 0.
void remapPixels (BITMAP *bitmap, unsigned char *map)
{
    // This writes into the caller's array, so callers pass a local map and never a shared table.
    map[0] = 0;
    for (int y = 0; y < bitmap->h; y++)
    {
        unsigned char *row = bitmap->line[y];
        for (int x = 0; x < bitmap->w; x++)
            row[x] = map[row[x]];
    }
}

void identityMap (unsigned char *map)
{
    for (int p = 0; p < 256; p++)
        map[p] = (unsigned char) p;
}

// Builds the whole map before touching a pixel, so each pixel is replaced at most once and the
// result of one pair is never fed into another.
void swapColours (BITMAP *bitmap, const ColourSwap *swaps, int count)
{
    unsigned char map[256];
    identityMap (map);
    for (int i = 0; i < count; i++)
        map[swaps[i].from] = swaps[i].to;
    remapPixels (bitmap, map);
}

int isStage10Colour (int p)
{
    for (unsigned char extra : STAGE_10_EXTRA_COLOURS)
        if (p == extra)
            return 1;
    // The remaining candidates have little red and no blue at all: a palette entry of (10, 40, 0)
    // qualifies, while (21, 40, 0) and (10, 40, 1) keep their colour.
    return gGamePalette[p].r < 21 && gGamePalette[p].b == 0;
}

int recolourOf (Recolour recolour, int p)
{
    const RGB &c = gGamePalette[p];
    int r = c.r;
    int g = c.g;
    int b = c.b;
    switch (recolour)
    {
    case RECOLOUR_NEGATIVE:
        return bestfit_color (gGamePalette, 63 - r, 63 - g, 63 - b);
    case RECOLOUR_RED_BLUE_MEAN:
    {
        int m = (r + b) / 2;
        return bestfit_color (gGamePalette, m, g, m);
    }
    case RECOLOUR_RED_GREEN_MEAN:
    {
        // Integer halves round down: (41, 20, 10) gives m = 30 and asks for the best fit to (30,
        // 15, 10).
        int m = (r + g) / 2;
        return bestfit_color (gGamePalette, m, m / 2, b);
    }
    case RECOLOUR_STAGE_10_BLUE:
    {
        if (!isStage10Colour (p))
            return p;
        // The cap keeps the result inside the palette's 0 to 63 range: green 40 gives blue 50,
        // while green 52 would give 65 and is held at 63.
        double blue = g * 1.25;
        if (blue > 63)
            blue = 63;
        return bestfit_color (gGamePalette, 0, 0, (int) blue);
    }
    case RECOLOUR_NONE:
        break;
    }
    return p;
}

// The best fits are searched once per colour the picture uses, not per pixel.
void recolourPixels (BITMAP *bitmap, Recolour recolour)
{
    unsigned char used[256] = {};
    for (int y = 0; y < bitmap->h; y++)
        for (int x = 0; x < bitmap->w; x++)
            used[bitmap->line[y][x]] = 1;
    unsigned char map[256];
    identityMap (map);
    // Starts at 1 because colour 0 is the transparent one, which remapPixels keeps at 0 anyway.
    for (int p = 1; p < 256; p++)
        if (used[p])
            map[p] = (unsigned char) recolourOf (recolour, p);
    remapPixels (bitmap, map);
}

// Stages 3 and 1 pick their pictures by exact size, stage 10 by name, so resizing or renaming a
// picture can silently drop its recolouring.
void applyStageRecolours (BITMAP *bitmap, const char *name)
{
    int w = bitmap->w;
    int h = bitmap->h;
    if (gStageIndex == 3 && ((w == 62 && h == 50) || (w == 38 && h == 27)))
    {
        unsigned char map[256];
        // Copied first because remapPixels sets entry 0 of the map it is given, which would
        // otherwise change the shared grey table.
        memcpy (map, gGreyTable, sizeof map);
        remapPixels (bitmap, map);
    }
    else if (gStageIndex == 1 && w == 86 && h == 64)
        swapColours (bitmap, SWAPS_STAGE_1, (int) std::size (SWAPS_STAGE_1));
    else if (gStageIndex == 10 && strstr (name, "base_"))
        recolourPixels (bitmap, RECOLOUR_STAGE_10_BLUE);
}

// The copy keeps 0 where the sprite is 0 and has map[s][0] elsewhere; the map
// stays the current colour map afterwards.
BITMAP *makeFlashCopy (BITMAP *sprite, COLOR_MAP *map)
{
    BITMAP *copy = createClearedBitmap (sprite->w, sprite->h);
    // Must be set before the draw, which blends through the current map. The copy is all 0 at that
    // point, which is why the second index of the map is 0.
    color_map = map;
    if (copy)
        drawBlendedSprite (copy, sprite, 0, 0);
    return copy;
}

void makeRotationFrames (int slot, BITMAP *sprite)
{
    int w = sprite->w;
    int h = sprite->h;
    for (int k = 0; k < ROTATION_FRAMES_PER_SLOT; k++)
    {
        // The frame is a quarter larger than the sprite, which is drawn an eighth in from the left
        // and top, leaving room for turned corners. A 40 x 32 sprite gets a 50 x 40 frame and sits
        // at (5, 4). The angle is in 16.16 fixed point, so frame 4 stands at 64 units.
        BITMAP *frame = createClearedBitmap (w + w / 4, h + h / 4);
        if (frame)
            drawRotatedSprite (frame, sprite, w / 8, h / 8, (ROTATION_STEP * k) << 16, FIXED_ONE);
        BITMAP **stored = &gRotationFrames[slot * ROTATION_FRAMES_PER_SLOT + k];
        releaseBitmap (stored);
        *stored = frame;
    }
}

int keepsLargeBitmap (const char *name)
{
    for (const char *exempt : LARGE_BITMAP_NAMES)
        if (strcmp (name, exempt) == 0)
            return 1;
    return 0;
}

// Replaces the bitmap of a slot by its run-length form and a size-only entry.
void keepOnlyRle (int slot)
{
    BITMAP *picture = gThingSprites[slot];
    if (!picture)
        return;
    releaseRle (&gThingRle[slot]);
    // The run-length form is made from the real pixels and the size is read from them, so the
    // picture can be destroyed only after both new entries exist. An empty slot was turned away
    // above, which lets prepareSprite call this for a flash copy that was never made.
    gThingRle[slot] = makeLevelRle (picture, 0);
    gThingSprites[slot] = makeSizeOnlyBitmap (picture->w, picture->h);
    destroy_bitmap (picture);
}

// The first pair of slots in slot order holding one ID other than free.
int findDuplicateSpriteId (int *id)
{
    // Compares the whole table, so a new list also clashes with sprites left by earlier ones. With
    // IDs 5, 7, 7, 5 the answer is 5, since the outer loop starts from the lowest slot.
    for (int first = 0; first < MAX_SPRITE_IDS; first++)
    {
        if (gSpriteIds[first] == FREE_SPRITE_ID)
            continue;
        for (int second = first + 1; second < MAX_SPRITE_IDS; second++)
            if (gSpriteIds[second] == gSpriteIds[first])
            {
                *id = gSpriteIds[first];
                return 1;
            }
    }
    return 0;
}

int stopWithError (ListStop *stop, int code, int value)
{
    stop->kind = LIST_ERROR;
    stop->code = code;
    stop->value = value;
    stop->name[0] = '\0';
    return 1;
}

// A first slot past the table could only write outside it.
int firstSlotFits (int firstSlot)
{
    // A first slot equal to MAX_SPRITE_IDS is accepted: an empty list is then still fine, and the
    // first entry, if there is one, gives the limit error.
    return firstSlot >= 0 && firstSlot <= MAX_SPRITE_IDS;
}

}

int skipToListLine (FILE *stream)
{
    int c;
    while ((c = getc (stream)) != EOF)
        if (c == '[')
            return 1;
    return 0;
}

void readListName (FILE *stream, char *name, size_t size)
{
    size_t length = 0;
    int c;
    // Reading goes on to ']' even when the buffer is full, so the rest of a long name is not taken
    // for list text. With a size of 4, "abcdef]" is stored as "abc". The end of the stream closes
    // a name too.
    while ((c = getc (stream)) != EOF && c != ']')
        if (length + 1 < size)
            name[length++] = (char) c;
    if (size > 0)
        name[length] = '\0';
}

int readSpriteListEntry (FILE *stream, SpriteListEntry *entry)
{
    // Whatever stands between entries is skipped up to the next '[', so text outside the brackets
    // has no effect as long as it contains no '['.
    if (!skipToListLine (stream))
        return 0;
    entry->id = readNumber (stream);
    entry->type = readNumber (stream);
    readListName (stream, entry->name, sizeof entry->name);
    return 1;
}

// The order matters. Stage recolouring and the type's own colours come first, because the flash
// copy and the rotation frames are made from the finished pixels. The run-length step comes last,
// since it destroys the bitmap the others read.
void prepareSprite (int slot, const SpriteListEntry *entry)
{
    if (!spriteSlotInRange (slot))
        return;
    BITMAP *sprite = gThingSprites[slot];
    if (!sprite)
        return;

    applyStageRecolours (sprite, entry->name);

    const SpritePreparation *preparation = preparationOf (entry->type);
    if (preparation)
    {
        if (preparation->swaps)
            swapColours (sprite, preparation->swaps, preparation->swapCount);
        if (preparation->recolour != RECOLOUR_NONE)
            recolourPixels (sprite, preparation->recolour);
        if (preparation->flashMap)
        {
            BITMAP **flash = &gThingSprites[slot + FLASH_SLOT_OFFSET];
            releaseBitmap (flash);
            *flash = makeFlashCopy (sprite, preparation->flashMap);
        }
        if (preparation->rotate && slot < ROTATION_SLOTS)
            makeRotationFrames (slot, sprite);
    }

    // Width and height are added, so a 250 x 150 picture just reaches the limit. After this step
    // `sprite` points to a destroyed bitmap and must not be used again; the slot holds the
    // size-only entry instead.
    if (sprite->w + sprite->h >= LARGE_PICTURE_SPAN && !keepsLargeBitmap (entry->name))
    {
        keepOnlyRle (slot);
        keepOnlyRle (slot + FLASH_SLOT_OFFSET);
    }
}

void exitOnListStop (const ListStop *stop)
{
    if (stop->kind == LIST_ERROR)
        exitWithError (stop->code, stop->value);
    if (stop->kind == LIST_FILE_ERROR)
        exitWithFileError (stop->code, stop->name);
}

// Returns 1 so that a reader can record the error and stop in one statement. A name longer than
// the field in `stop` is cut and still terminated.
int stopWithFileError (ListStop *stop, int kind, const char *name)
{
    stop->kind = LIST_FILE_ERROR;
    stop->code = kind;
    stop->value = 0;
    snprintf (stop->name, sizeof stop->name, "%s", name);
    return 1;
}

// A data file that is not open counts as one without the object. On success `stop` is left
// untouched.
int listObjectIsReachable (const DataFile *file, const char *name, ListStop *stop)
{
    int index = file->stream ? findDataFileEntry (file, name) : -1;
    if (index < 0)
    {
        stopWithFileError (stop, FILE_ERROR_NOT_FOUND, name);
        return 0;
    }
    if (!dataFileOffsetIsValid (file, index))
    {
        stopWithFileError (stop, FILE_ERROR_OUT_OF_BOUNDS, name);
        return 0;
    }
    return 1;
}

BITMAP *loadListPicture (const char *name, ListStop *stop)
{
    // A zero from patchHasObject selects the patch file, so a patched picture is checked against
    // the patch's own entries and not against the main file.
    const DataFile *file = patchHasObject (name) == 0 ? &gPatchData : &gMainData;
    if (!listObjectIsReachable (file, name, stop))
        return nullptr;
    BITMAP *picture = loadImageObject (name);
    if (!picture)
        stopWithFileError (stop, FILE_ERROR_NOT_DECODED, name);
    return picture;
}

int readSpriteListStream (FILE *list, int firstSlot, ListStop *stop)
{
    stop->kind = LIST_READ;
    if (!firstSlotFits (firstSlot))
        return stopWithError (stop, ERROR_SPRITE_LIMIT, 0);
    int slot = firstSlot;
    SpriteListEntry entry;
    while (readSpriteListEntry (list, &entry))
    {
        if (slot >= MAX_SPRITE_IDS)
            return stopWithError (stop, ERROR_SPRITE_LIMIT, 0);
        // The slot is emptied before the new picture loads, so a reload leaks nothing. If loading
        // then fails, the slot has no picture but already carries the new ID, and the entries
        // before it stay loaded.
        releaseSpriteSlot (slot);
        gSpriteIds[slot] = entry.id;
        BITMAP *picture = loadListPicture (entry.name, stop);
        if (!picture)
            return 1;
        gThingSprites[slot] = picture;
        prepareSprite (slot, &entry);
        slot++;
    }
    int id;
    // Checked once after the last entry, when the whole list is in the table; a list that stopped
    // early is reported for its own error instead.
    if (findDuplicateSpriteId (&id))
        return stopWithError (stop, ERROR_DUPLICATE_SPRITE_ID, id);
    return 0;
}

void loadSpriteList (const char *name, int firstSlot)
{
    // The reader makes the same test, but here it comes before the list object is opened.
    if (!firstSlotFits (firstSlot))
        exitWithError (ERROR_SPRITE_LIMIT, 0);
    FILE *list = openTextObject (name);
    ListStop stop;
    readSpriteListStream (list, firstSlot, &stop);
    fclose (list);
    exitOnListStop (&stop);
}

// Only the flash copies of the freed slots go: freeing every slot from 512 up
// would take the hit flash away from the global sprites at each stage start.
void releaseSpriteSlots (int first)
{
    if (first < 0)
        first = 0;
    for (int slot = first; slot < MAX_SPRITE_IDS; slot++)
    {
        releaseSpriteSlot (slot);
        // The ID is freed along with the pictures; otherwise the duplicate search would still find
        // it when the next list brings the same sprite back.
        gSpriteIds[slot] = FREE_SPRITE_ID;
    }
}
