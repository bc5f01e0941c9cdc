// Tile lists: rows, chains and images from packed archives, "*skip*" and
// "*blank*", the blanked level pictures, and freeing images exactly once.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "common/run_state.h"
#include "common/screen.h"
#include "common/tiles.h"
#include "services/archive.h"
#include "services/colour_tables.h"
#include "services/sprite_list.h"
#include "services/tile_list.h"
#include "tests/support/child_process.h"
#include "tests/support/colour_maps.h"
#include "tests/support/packed_archive.h"
#include "tests/support/pictures.h"

namespace {

// The same seed gives the same pixels in each run. About a third of them are 0, which an RLE
// sprite treats as transparent, and the rest lie between 1 and 255, so an image has both drawn and
// skipped runs.
BitmapPtr makeNoisePicture (int w, int h, unsigned seed)
{
    std::mt19937 rng (seed);
    BitmapPtr picture = makeBitmap (w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            picture->line[y][x] = rng () % 3 == 0 ? 0 : (unsigned char) (1 + rng () % 255);
    return picture;
}

// The tile image drawn back into a bitmap of its size.
bool tileShows (int row, BITMAP *picture)
{
    RLE_SPRITE *image = gTileImages[row];
    if (!image)
        return false;
    // Transparent pixels leave the canvas as it was, so the comparison relies on makeBitmap
    // handing out a canvas of zeros.
    BitmapPtr canvas = makeBitmap (image->w, image->h);
    draw_rle_sprite (canvas.get (), image, 0, 0);
    return samePixels (canvas.get (), picture);
}

// Gives each test an empty tile table at stage 0 and puts the previous stage and definitions back
// afterwards. Images are not saved: whatever a test loads is freed by clearTileRows. The colour
// maps are set up once for the whole suite.
class TileListTest : public ::testing::Test, protected PackedMainArchive
{
protected:
    static void SetUpTestSuite ()
    {
        // Saved before the palette and the maps are overwritten, so that restoreColourMaps can put
        // the old ones back.
        saveColourMaps ();
        makeRandomPalette (gGamePalette, 4107u);
        buildStartupColourMaps ();
    }

    static void TearDownTestSuite () { restoreColourMaps (); }

    void SetUp () override
    {
        mSavedStage = gStageIndex;
        std::memcpy (mSavedDefs, gTileDefs, sizeof gTileDefs);
        gStageIndex = 0;
        // This comes after the memcpy because it overwrites gTileDefs as well as freeing the
        // images.
        clearTileRows ();
    }

    void TearDown () override
    {
        // Clearing must come before the copy back; the other way round it would wipe the restored
        // definitions.
        clearTileRows ();
        std::memcpy (gTileDefs, mSavedDefs, sizeof gTileDefs);
        gStageIndex = mSavedStage;
    }

    // Adds a list to the archive's source folder. The tests add all their files first and call
    // openArchive afterwards.
    void addText (const std::string &name, const std::string &text)
    {
        mSource.write ("level/" + name, text);
    }

    int mSavedStage = 0;
    TileDef mSavedDefs[MAX_TILE_ROWS];
};

// Checks a row as a load leaves it: the image index is the row's own number, the current values
// equal the defined ones and the animation counter is back at 0.
void expectRow (int row, int next, int delay, int mode)
{
    SCOPED_TRACE (row);
    const TileDef &def = gTileDefs[row];
    EXPECT_EQ (def.image, row);
    EXPECT_EQ (def.currentImage, row);
    EXPECT_EQ (def.next, next);
    EXPECT_EQ (def.currentNext, next);
    EXPECT_EQ (def.delay, delay);
    EXPECT_EQ (def.currentDelay, delay);
    EXPECT_EQ (def.counter, 0);
    EXPECT_EQ (def.mode, mode);
}

// Leaves the next row, the delays, the counter and the mode unchecked; the test of clearTileRows
// looks at those itself.
void expectEmptyRow (int row)
{
    SCOPED_TRACE (row);
    EXPECT_EQ (gTileDefs[row].image, NO_TILE_IMAGE);
    EXPECT_EQ (gTileDefs[row].currentImage, NO_TILE_IMAGE);
    EXPECT_EQ (gTileDefs[row].currentNext, NO_TILE_IMAGE);
    EXPECT_EQ (gTileImages[row], nullptr);
}

// The first character after the bracket encodes the next row: "!" is code 33 and gives 0, the
// double quote is 34 and gives 1, and "~" is 126 and gives 93.
TEST (TileListLine, theNextRowIsTheCharacterCodeMinus33)
{
    struct Case
    {
        std::string text;
        int next;
        int delay;
        int mode;
        std::string name;
    };
    // Text before the bracket is passed over, and the last entry is still read although its stream
    // ends without a closing bracket.
    const Case cases[] = {
        {"[!,000,000,a.png]", 0, 0, 0, "a.png"},
        {"[\",012,001,b.png]", 1, 12, 1, "b.png"},
        {"text first [~,100,002,c.png]\n", 93, 100, 2, "c.png"},
        {"[#,005,000," + std::string (63, 'n') + "]", 2, 5, 0, std::string (MAX_OBJECT_NAME, 'n')},
        {"[$,001,002,open.png", 3, 1, 2, "open.png"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.text);
        // The stream reads straight from the string's buffer, so the string must outlive it. Mode
        // "r" never writes, which is why casting away const does no harm here.
        FILE *stream = fmemopen ((void *) c.text.data (), c.text.size (), "r");
        TileListEntry entry;
        ASSERT_EQ (readTileListEntry (stream, &entry), 1);
        EXPECT_EQ (entry.next, c.next);
        EXPECT_EQ (entry.delay, c.delay);
        EXPECT_EQ (entry.mode, c.mode);
        EXPECT_EQ (std::string (entry.name), c.name);
        // A second read gives 0, so neither a trailing newline nor the end of the stream counts as
        // an entry.
        EXPECT_EQ (readTileListEntry (stream, &entry), 0);
        fclose (stream);
    }
}

TEST_F (TileListTest, aLevelListFillsRowsInOrderAndSkipUsesNoRow)
{
    BitmapPtr a = makeNoisePicture (16, 16, 1);
    BitmapPtr b = makeNoisePicture (8, 24, 2);
    addPicture ("a.png", a.get ());
    addPicture ("b.png", b.get ());
    // Three lines fill two rows: the "*skip*" line takes no row, so b.png lands in row 1 and row 2
    // stays empty.
    addText ("level.til", "[\",004,001,a.png]\n[!,000,000,*skip*]\n[~,002,002,b.png]\n");
    openArchive ();
    // A stale counter, which the load has to set back to 0; expectRow checks this for row 0.
    gTileDefs[0].counter = 55;

    loadTileList ("level.til");
    expectRow (0, 1, 4, 1);
    expectRow (1, 93, 2, 2);
    EXPECT_TRUE (tileShows (0, a.get ()));
    EXPECT_TRUE (tileShows (1, b.get ()));
    expectEmptyRow (2);
}

TEST_F (TileListTest, aLevelListLoadsTheTwoBlankedPicturesAsBlankPng)
{
    BitmapPtr blank = makeNoisePicture (16, 16, 3);
    BitmapPtr other = makeNoisePicture (16, 16, 4);
    // No list here names blank.png. The level list loader asks for it by itself in place of two of
    // the level pictures.
    addPicture ("blank.png", blank.get ());
    addPicture ("level4_bg2.png", other.get ());
    addPicture ("level6_bg_city2.png", other.get ());
    addPicture ("level4_bg3.png", other.get ());
    addText ("level.til", "[!,000,000,level4_bg2.png]\n[!,000,000,level6_bg_city2.png]\n[!,000,000,level4_bg3.png]\n");
    addText ("set.til", "[!,000,000,level4_bg2.png]\n");
    openArchive ();

    loadTileList ("level.til");
    EXPECT_TRUE (tileShows (0, blank.get ()));
    EXPECT_TRUE (tileShows (1, blank.get ()));
    EXPECT_TRUE (tileShows (2, other.get ()));

    // Freeing both blanked rows must not free one image twice.
    ChildResult result = runInChild ([] { clearTileRows (); });
    // A crash while freeing ends only the child and shows up here as a signal, and the parent can
    // go on using its tiles.
    EXPECT_EQ (result.signal, 0) << result.errors;
    EXPECT_EQ (result.exitStatus, 0) << result.errors;

    // A tile set loads the names as they are.
    loadTileSet ("set.til");
    EXPECT_TRUE (tileShows (0, other.get ()));
}

// Unlike a level list, a tile set counts a "*skip*" line as a row: the row's definition is
// rewritten and its image stays.
TEST_F (TileListTest, aTileSetRewritesARowForEveryLineAndSkipKeepsTheImage)
{
    BitmapPtr a = makeNoisePicture (16, 16, 5);
    BitmapPtr b = makeNoisePicture (16, 8, 6);
    BitmapPtr c = makeNoisePicture (8, 8, 7);
    BitmapPtr d = makeNoisePicture (12, 12, 8);
    addPicture ("a.png", a.get ());
    addPicture ("b.png", b.get ());
    addPicture ("c.png", c.get ());
    addPicture ("d.png", d.get ());
    addText ("level.til", "[!,000,000,a.png]\n[!,000,000,b.png]\n[!,000,000,c.png]\n");
    addText ("set.til", "[\",001,000,d.png]\n[$,002,001,*skip*]\n[!,003,002,*blank*]\n");
    openArchive ();

    loadTileList ("level.til");
    // Comparing the pointer, and not just the pixels, shows that the image was left alone and not
    // loaded again.
    RLE_SPRITE *kept = gTileImages[1];
    // The skipped row must lose this count too, although its image is kept.
    gTileDefs[1].counter = 9;
    loadTileSet ("set.til");

    expectRow (0, 1, 1, 0);
    expectRow (1, 3, 2, 1);
    expectRow (2, 0, 3, 2);
    EXPECT_TRUE (tileShows (0, d.get ()));
    EXPECT_EQ (gTileImages[1], kept);
    EXPECT_TRUE (tileShows (1, b.get ()));
    EXPECT_TRUE (tileShows (2, makeBitmap (4, 4).get ())) << "\"*blank*\" is an empty 4 x 4 image";
    expectEmptyRow (3);
}

TEST_F (TileListTest, tilesGetTheStagesArtworkCorrections)
{
    gStageIndex = 1;
    BitmapPtr sky = makeNoisePicture (400, 600, 9);
    // The expected picture is the sky with each pixel looked up in gDarkenTable, so the check
    // follows the table whatever the palette is.
    BitmapPtr darkened = makeBitmap (400, 600);
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 400; x++)
            darkened->line[y][x] = gDarkenTable[sky->line[y][x]];
    // If darkening changed nothing, the checks below would pass even for a loader that makes no
    // correction.
    ASSERT_FALSE (samePixels (sky.get (), darkened.get ()));
    addPicture ("sky.png", sky.get ());
    addText ("level.til", "[!,000,000,sky.png]\n");
    openArchive ();

    // Both loaders must make the same correction. The rows are cleared between the two, so the
    // second load cannot pass on the image of the first.
    for (auto load : {loadTileList, loadTileSet})
    {
        load ("level.til");
        EXPECT_TRUE (tileShows (0, darkened.get ()));
        clearTileRows ();
    }
}

// The lists hold 131 and 140 lines, more than the table has rows; loading must stop at the last
// row without an error.
TEST_F (TileListTest, listsLongerThanTheTableFillOnlyItsRows)
{
    BitmapPtr a = makeNoisePicture (4, 4, 10);
    addPicture ("a.png", a.get ());
    std::string lines;
    for (int i = 0; i < 131; i++)
        lines += "[!,001,000,a.png]\n";
    std::string skips;
    for (int i = 0; i < 140; i++)
        skips += "[!,002,000,*skip*]\n";
    addText ("long.til", lines);
    addText ("skips.til", skips);
    openArchive ();

    loadTileList ("long.til");
    for (int row = 0; row < MAX_TILE_ROWS; row++)
        ASSERT_TRUE (tileShows (row, a.get ())) << row;
    // Skip lines on a full table change the delay from 1 to 2 in each row and leave a.png in
    // place.
    loadTileSet ("skips.til");
    for (int row = 0; row < MAX_TILE_ROWS; row++)
    {
        ASSERT_EQ (gTileDefs[row].delay, 2) << row;
        ASSERT_TRUE (tileShows (row, a.get ())) << row;
    }
}

TEST_F (TileListTest, listErrorsStopWithTheirNumberedMessage)
{
    BitmapPtr a = makeNoisePicture (4, 4, 11);
    addPicture ("a.png", a.get ());
    // This file is present but is no picture, which gives error 201; a name that is not in the
    // archive gives error 200.
    mSource.write ("png/bad.png", "no picture in here");
    addText ("bad.til", "[!,000,000,a.png]\n[!,000,000,bad.png]\n");
    addText ("blank.til", "[!,000,000,*blank*]\n");
    addText ("missing.til", "[!,000,000,gone.png]\n");
    openArchive ();

    struct Case
    {
        const char *what;
        std::function<void ()> load;
        std::string errors;
    };
    const Case cases[] = {
        {"undecodable in a level list", [] { loadTileList ("bad.til"); }, "Ack!  Error 201: Error reading file bad.png\n\n"},
        {"undecodable in a tile set", [] { loadTileSet ("bad.til"); }, "Ack!  Error 201: Error reading file bad.png\n\n"},
        {"missing in a tile set", [] { loadTileSet ("missing.til"); }, "Ack!  Error 200: Couldn't find file gone.png\n\n"},
        {"\"*blank*\" is an ordinary name in a level list", [] { loadTileList ("blank.til"); },
         "Ack!  Error 200: Couldn't find file *blank*\n\n"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.what);
        // These loaders end the program on an error, so each runs in a child whose exit status and
        // error text can be compared.
        ChildResult result = runInChild (c.load);
        EXPECT_EQ (result.exitStatus, 1);
        EXPECT_EQ (result.errors, c.errors);
    }
}

// The stream readers return instead of ending the program. They give 0 when the whole list was
// read and 1 when it stopped, and ListStop then carries the reason: code 0 for a missing file, 1
// for one that cannot be decoded, plus the file's name.
TEST_F (TileListTest, theStreamReadersReportWhatWouldStopTheProgramAndReturn)
{
    BitmapPtr a = makeNoisePicture (4, 4, 11);
    addPicture ("a.png", a.get ());
    mSource.write ("png/bad.png", "no picture in here");
    openArchive ();

    struct Case
    {
        std::string list;
        int (*reader) (FILE *, ListStop *);
        ListStopKind kind;
        int code;
        std::string name;
    };
    const Case cases[] = {
        {"[!,000,000,a.png]\n[!,000,000,*skip*]\n", readTileListStream, LIST_READ, 0, ""},
        {"[!,000,000,*blank*]\n[!,000,000,*skip*]\n", readTileSetStream, LIST_READ, 0, ""},
        {"[!,000,000,a.png]\n[!,000,000,bad.png]\n", readTileListStream, LIST_FILE_ERROR, 1, "bad.png"},
        {"[!,000,000,bad.png]\n", readTileSetStream, LIST_FILE_ERROR, 1, "bad.png"},
        {"[!,000,000,*blank*]\n", readTileListStream, LIST_FILE_ERROR, 0, "*blank*"},
        {"[!,000,000,gone.png]\n", readTileSetStream, LIST_FILE_ERROR, 0, "gone.png"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE (c.list);
        FILE *list = fmemopen ((void *) c.list.data (), c.list.size (), "r");
        ListStop stop;
        EXPECT_EQ (c.reader (list, &stop), c.kind == LIST_READ ? 0 : 1);
        fclose (list);
        EXPECT_EQ (stop.kind, c.kind);
        // The code and the name are compared only for a list that stopped.
        if (c.kind != LIST_READ)
        {
            EXPECT_EQ (stop.code, c.code);
            EXPECT_EQ (std::string (stop.name), c.name);
        }
        // A list that stops halfway may have filled rows already, as with a.png before bad.png, so
        // each case has to start from an empty table.
        clearTileRows ();
    }
}

TEST_F (TileListTest, anImageSharedByTwoRowsIsFreedOnce)
{
    BitmapPtr picture = makeNoisePicture (8, 8, 12);
    RLE_SPRITE *shared = get_rle_sprite (picture.get ());
    gTileImages[3] = shared;
    gTileImages[70] = shared;
    gTileImages[5] = get_rle_sprite (picture.get ());

    // The child releases its own copies of the images; the parent's three rows stay filled for the
    // single release below.
    ChildResult result = runInChild ([] {
        releaseTileImages ();
        printf ("%d %d %d", gTileImages[3] == nullptr, gTileImages[70] == nullptr, gTileImages[5] == nullptr);
    });
    EXPECT_EQ (result.signal, 0) << result.errors;
    EXPECT_EQ (result.output, "1 1 1");

    // Releasing one row empties each row that shares its image, so row 3 keeps no pointer to freed
    // memory. Row 5 has the same picture but its own sprite, and stays.
    releaseTileImage (70);
    EXPECT_EQ (gTileImages[3], nullptr);
    EXPECT_EQ (gTileImages[70], nullptr);
    EXPECT_NE (gTileImages[5], nullptr);
    // Row numbers just outside the table, on either side, must be accepted and do nothing.
    releaseTileImage (-1);
    releaseTileImage (MAX_TILE_ROWS);
}

TEST_F (TileListTest, clearingTheRowsLeavesEveryRowEmpty)
{
    BitmapPtr picture = makeNoisePicture (8, 8, 13);
    for (int row = 0; row < MAX_TILE_ROWS; row++)
    {
        // The fields that a cleared row holds as 0 get other values first, so one that clearing
        // misses shows up below.
        gTileDefs[row] = TileDef {row, 1, 2, row, 3, 4, 5, 1};
        // Rows 0, 3, 6 and so on have no image, so clearing meets both empty and filled rows.
        gTileImages[row] = row % 3 ? get_rle_sprite (picture.get ()) : nullptr;
    }
    clearTileRows ();
    // Nothing of the list before stays, not even in rows no chain reaches.
    for (int row = 0; row < MAX_TILE_ROWS; row++)
    {
        expectEmptyRow (row);
        const TileDef &def = gTileDefs[row];
        EXPECT_EQ (def.next, 0);
        EXPECT_EQ (def.delay, 0);
        EXPECT_EQ (def.counter, 0);
        EXPECT_EQ (def.currentDelay, 0);
        EXPECT_EQ (def.mode, 0);
    }
}

}
