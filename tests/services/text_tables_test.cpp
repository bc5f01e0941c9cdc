/*
 * Runs the readers for act, definition and track tables, and the number coding that acts and
 * definitions use, over small texts held in temporary streams. A test builds its text, calls a
 * reader with a capacity and compares the entries it filled; entries prefilled with one repeated
 * byte show where the reader wrote nothing. Act texts come from an ActSource passed through
 * actText. The act tests share a fixture that supplies pictures, because boxes, mirrored boxes,
 * half sizes and centred offsets are worked out from picture sizes. That fixture replaces global
 * sprite tables, so its set-up and tear-down must stay matched.
 */
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/definitions.h"
#include "common/pictures.h"
#include "services/text_tables.h"

namespace {

// A temporary stream holding `text`, positioned at its start.
class TextStream
{
public:
    explicit TextStream (const std::string &text)
    {
        // The object owns this stream and its destructor closes it, so code that borrows it
        // through get must not close it. The file disappears when closed.
        mStream = tmpfile ();
        fwrite (text.data (), 1, text.size (), mStream);
        // A stream open for both writing and reading must be repositioned between the two, so this
        // does more than return to the start.
        rewind (mStream);
    }
    ~TextStream () { fclose (mStream); }
    FILE *get () const { return mStream; }

private:
    FILE *mStream;
};

// Returns the whole stream whatever its current position, and leaves it at the end. The caller
// still has to close it.
std::string contentsOf (FILE *stream)
{
    rewind (stream);
    std::string text;
    // Kept as an int so that EOF stays distinct from any character read.
    int c;
    while ((c = getc (stream)) != EOF)
        text += (char) c;
    return text;
}

// Three characters of a number as an author writes them; -1 is the table
// idiom "00/".
std::string digits (int value)
{
    // A number is the sum of its character codes weighted 100, 10 and 1, less 5328, which is '0' *
    // 111. The slash is one code below '0', so this text gives -1. Other negatives take the format
    // below: -5 becomes "-05", which reads as 4500 + 480 + 53 - 5328 = -295.
    if (value == -1)
        return "00/";
    char text[16];
    snprintf (text, sizeof text, "%03d", value);
    return text;
}

// Puts the sign in a character of its own and passes on the magnitude, so -1 becomes "-001" here
// and not the "00/" form. The result has four characters for values from -999 to 999.
std::string signedDigits (int value)
{
    return (value < 0 ? "-" : "+") + digits (value < 0 ? -value : value);
}

// The values of one act in the order they appear in the text. Tests fill it by position with brace
// lists, so moving a member silently changes what those lists mean.
struct ActSource
{
    int frame, length, next;
    int x1, y1, x2, y2;
    int command, p1, p2, p3, p4, p5;
    int offsetX, offsetY;
    int move;
};

// One '[' and the 76 characters of an act, separators as ','.
std::string actText (const ActSource &a)
{
    std::string text = "[";
    for (int v : {a.frame, a.length, a.next})
        text += digits (v) + ",";
    // An extra separator closes each group of fields, on top of the one after each number. Leaving
    // it out would shift the fields that follow by one character.
    text += ",";
    for (int v : {a.x1, a.y1, a.x2, a.y2})
        text += digits (v) + ",";
    text += ",";
    for (int v : {a.command, a.p1, a.p2, a.p3, a.p4, a.p5})
        text += signedDigits (v) + ",";
    text += ",";
    for (int v : {a.offsetX, a.offsetY})
        text += signedDigits (v) + ",";
    text += ",";
    text += digits (a.move) + ",";
    // 1 + 12 + 1 + 16 + 1 + 30 + 1 + 10 + 1 + 4 = 77. A value too wide for its three digits breaks
    // the count and is reported here, not as a puzzling mismatch in a later field.
    EXPECT_EQ (text.size (), 77u);
    return text;
}

// A valid act with an empty box, no command and no offsets; tests change just the fields they are
// about. The length of 10 is what they look for to tell a stored record from an untouched one.
ActSource plainAct (int frame)
{
    return {frame, 10, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// An act filled with a pattern that the records in these tests do not produce, so a table entry
// still equal to it was not written.
Act guardAct ()
{
    Act act;
    memset (&act, 0x5a, sizeof act);
    return act;
}

bool sameBytes (const Act &a, const Act &b)
{
    return memcmp (&a, &b, sizeof a) == 0;
}

// Allegro memory bitmaps in the picture tables; everything is put back after.
class PictureTables : public ::testing::Test
{
protected:
    void SetUp () override
    {
        // Save first, then clear: the tests rely on slots they do not set having no picture and
        // the id 0.
        memcpy (mSavedIds, gSpriteIds, sizeof mSavedIds);
        memcpy (mSavedSprites, gThingSprites, sizeof mSavedSprites);
        memset (gSpriteIds, 0, sizeof gSpriteIds);
        memset (gThingSprites, 0, sizeof gThingSprites);
        memset (mPictures, 0, sizeof mPictures);
    }

    void TearDown () override
    {
        for (BITMAP *bitmap : mMade)
            destroy_bitmap (bitmap);
        // The pictures above are already destroyed, so the global table holds stale pointers until
        // these copies put the former contents back.
        memcpy (gSpriteIds, mSavedIds, sizeof mSavedIds);
        memcpy (gThingSprites, mSavedSprites, sizeof mSavedSprites);
    }

    BITMAP *makePicture (int width, int height)
    {
        // The colour depth is given explicitly, so the picture does not depend on the current
        // graphics mode. The fixture keeps ownership through mMade; the picture tables only borrow
        // the pointer.
        BITMAP *bitmap = create_bitmap_ex (8, width, height);
        mMade.push_back (bitmap);
        return bitmap;
    }

    // Reads a single act into a guard-filled entry. The translate mode also decides the picture
    // table: sprite ids are resolved against the global sprites, plain frames against the
    // fixture's own pictures.
    Act readOne (const ActSource &source, int translate)
    {
        Act act = guardAct ();
        TextStream stream (actText (source));
        if (translate == ACT_FRAMES_ARE_SPRITE_IDS)
            readActStream (stream.get (), &act, 1, gThingSprites, MAX_SPRITE_SLOTS, translate);
        else
            readActStream (stream.get (), &act, 1, mPictures, MAX_PICTURES, translate);
        return act;
    }

    BITMAP *mPictures[MAX_PICTURES];
    std::vector<BITMAP *> mMade;
    int mSavedIds[MAX_SPRITE_IDS];
    BITMAP *mSavedSprites[MAX_SPRITE_SLOTS];
};

}

TEST (NumberEncoding, threeCharactersReadAsTheirCodesLessTheDigitBias)
{
    struct Case
    {
        const char *text;
        int (*reader) (FILE *);
        int expected;
    };
    // Worked values: "0/+" is 4800 + 470 + 43 - 5328 = -15, and "A00" is 6500 + 480 + 48 - 5328 =
    // 1700. In "--01" the first '-' is the sign and "-01" reads as -299, which is negated to 299.
    // A sign character other than '-' leaves the number positive, even a digit as in "0123".
    const Case cases[] = {
        {"00/", readNumber, -1},
        {"999", readNumber, 999},
        {"000", readNumber, 0},
        {"0/+", readNumber, -15},
        {"A00", readNumber, 1700},
        {"-005", readSignedNumberBare, -5},
        {" 005", readSignedNumberBare, 5},
        {"+123", readSignedNumberBare, 123},
        {"0123", readSignedNumberBare, 123},
        {"--01", readSignedNumberBare, 299},
        {"-999,", readSignedNumber, -999},
    };
    for (const Case &c : cases)
    {
        TextStream stream (c.text);
        EXPECT_EQ (c.reader (stream.get ()), c.expected) << c.text;
    }
}

TEST (NumberEncoding, readersTakeExactlyTheirSeparator)
{
    // The separator may be any character, here ';' and 'x'. The bare reader takes none, so the '?'
    // has to be still waiting at the end.
    TextStream stream ("012;345;-678x-001?");
    EXPECT_EQ (readNumber (stream.get ()), 12);
    EXPECT_EQ (readNumber (stream.get ()), 345);
    EXPECT_EQ (readSignedNumber (stream.get ()), -678);
    EXPECT_EQ (readSignedNumberBare (stream.get ()), -1);
    EXPECT_EQ (getc (stream.get ()), '?');
}

TEST (NumberEncoding, writingMinusFifteenGivesBracketZeroSlashPlus)
{
    FILE *stream = tmpfile ();
    writeNumber (-15, stream);
    // Each digit carries the minus: 0, -1 and -5 added to the code of '0' give '0', '/' and '+'.
    EXPECT_EQ (contentsOf (stream), "[0/+");
    fclose (stream);
}

TEST (NumberEncoding, everyValueFromMinus999To999ReadsBackAfterItsBracket)
{
    FILE *stream = tmpfile ();
    for (int value = -999; value <= 999; value++)
        writeNumber (value, stream);
    rewind (stream);
    for (int value = -999; value <= 999; value++)
    {
        // Stops at the first mismatch, since one misplaced character would make the remaining
        // values fail as well.
        ASSERT_EQ (getc (stream), '[');
        // readNumber takes a separator too: the next value's '[' is put back.
        ASSERT_EQ (readNumber (stream), value);
        ungetc ('[', stream);
    }
    fclose (stream);
}

TEST_F (PictureTables, nextActOf888BecomesTheFollowingRecord)
{
    std::string text;
    for (int i = 0; i < 10; i++)
    {
        ActSource source = plainAct (0);
        source.next = 888;
        text += actText (source) + "\n";
    }
    Act table[10];
    TextStream stream (text);
    readActStream (stream.get (), table, 10, mPictures, MAX_PICTURES, ACT_FRAMES_ARE_PICTURES);
    EXPECT_EQ (table[0].nextAct, 1);
    // The last record points one past the table: 888 is plain index plus one, neither wrapped nor
    // limited to the capacity.
    EXPECT_EQ (table[9].nextAct, 10);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ (table[i].nextAct, i + 1);
}

TEST_F (PictureTables, boxX1Of666IsTheWholePictureBeforeTheOffsets)
{
    mPictures[3] = makePicture (40, 30);
    ActSource source = plainAct (3);
    // The box starts as 0, 0, 40, 30 and then moves by the offsets 5 and -7, giving 5, -7, 45, 23.
    // Mirroring subtracts the moved edges from the picture width and swaps them.
    source.x1 = 666;
    source.y1 = 5;   // ignored with the whole picture
    source.x2 = 7;
    source.y2 = 9;
    source.offsetX = 5;
    source.offsetY = -7;
    Act act = readOne (source, ACT_FRAMES_ARE_PICTURES);
    EXPECT_EQ (act.frame, 3);
    EXPECT_EQ (act.boxX1, 5);
    EXPECT_EQ (act.boxY1, -7);
    EXPECT_EQ (act.boxX2, 45);
    EXPECT_EQ (act.boxY2, 23);
    EXPECT_EQ (act.boxWidth, 40);
    EXPECT_EQ (act.boxHeight, 30);
    EXPECT_EQ (act.mirrorX1, 40 - 45);
    EXPECT_EQ (act.mirrorX2, 40 - 5);
    EXPECT_EQ (act.halfWidth, 20);
    EXPECT_EQ (act.halfHeight, 15);
}

TEST_F (PictureTables, offsetsAbove600CountFromThePictureCentre)
{
    // The odd height shows that the half size is rounded down: 31 / 2 is 15.
    mPictures[1] = makePicture (40, 31);
    struct Case
    {
        int offsetX, offsetY, expectedX, expectedY;
    };
    const Case cases[] = {
        {610, 620, -10, 5},       // 610 - 600 - 20, 620 - 600 - 15
        {600, 600, 600, 600},     // only above 600
        {601, 999, -19, 384},
        {-610, 0, -610, 0},
    };
    for (const Case &c : cases)
    {
        ActSource source = plainAct (1);
        source.x1 = 2;
        source.y1 = 3;
        source.x2 = 10;
        source.y2 = 12;
        source.offsetX = c.offsetX;
        source.offsetY = c.offsetY;
        Act act = readOne (source, ACT_FRAMES_ARE_PICTURES);
        EXPECT_EQ (act.offsetX, c.expectedX) << c.offsetX;
        EXPECT_EQ (act.offsetY, c.expectedY) << c.offsetY;
        // The box moves by the converted offset, not the written one: with 610 the left edge is 2
        // - 10 = -8.
        EXPECT_EQ (act.boxX1, 2 + c.expectedX);
        EXPECT_EQ (act.boxY1, 3 + c.expectedY);
        EXPECT_EQ (act.boxX2, 10 + c.expectedX);
        EXPECT_EQ (act.boxY2, 12 + c.expectedY);
        EXPECT_EQ (act.boxWidth, 8);
        EXPECT_EQ (act.boxHeight, 9);
        EXPECT_EQ (act.mirrorX1, 40 - act.boxX2);
        EXPECT_EQ (act.mirrorX2, 40 - act.boxX1);
    }
}

TEST_F (PictureTables, fieldsAreReadInLayoutOrder)
{
    mPictures[2] = makePicture (16, 8);
    // Neighbouring fields get different values so that a swap shows. The length of 666 also checks
    // that this number is special only as the box's first x.
    ActSource source = {2, 666, 17, 1, 2, 3, 4, -5, 6, -7, 8, -9, 999, 0, 0, 999};
    Act act = readOne (source, ACT_FRAMES_ARE_PICTURES);
    EXPECT_EQ (act.frame, 2);
    EXPECT_EQ (act.length, 666);
    EXPECT_EQ (act.nextAct, 17);
    EXPECT_EQ (act.boxX1, 1);
    EXPECT_EQ (act.boxY1, 2);
    EXPECT_EQ (act.boxX2, 3);
    EXPECT_EQ (act.boxY2, 4);
    EXPECT_EQ (act.command, -5);
    EXPECT_EQ (act.param1, 6);
    EXPECT_EQ (act.param2, -7);
    EXPECT_EQ (act.param3, 8);
    EXPECT_EQ (act.param4, -9);
    EXPECT_EQ (act.param5, 999);
    EXPECT_EQ (act.move, 999);
    EXPECT_EQ (act.halfWidth, 8);
    EXPECT_EQ (act.halfHeight, 4);
}

TEST_F (PictureTables, framesWithoutAPictureShowSlotZeroAsAOnePixelPicture)
{
    mPictures[0] = nullptr;
    mPictures[5] = makePicture (20, 20);
    // Slot 9 is empty, and negative frames have no slot at all; these and the high numbers must
    // all end the same way. The one-pixel size makes the half width 0, so the centred offset is
    // 610 - 600 - 0 = 10.
    for (int frame : {70, 64, 9, -1, -5})
    {
        ActSource source = plainAct (frame);
        source.x1 = 666;
        source.offsetX = 610;
        Act act = readOne (source, ACT_FRAMES_ARE_PICTURES);
        EXPECT_EQ (act.frame, 0) << frame;
        EXPECT_EQ (act.halfWidth, 0);
        EXPECT_EQ (act.halfHeight, 0);
        EXPECT_EQ (act.offsetX, 10);   // 610 - 600 - 1 / 2
        EXPECT_EQ (act.boxX1, 10);
        EXPECT_EQ (act.boxX2, 11);
        EXPECT_EQ (act.boxY2, 1);
        EXPECT_EQ (act.mirrorX1, 1 - 11);
    }
}

TEST_F (PictureTables, spriteIdsBecomeTheFirstSlotHoldingThem)
{
    gSpriteIds[0] = 300;
    gSpriteIds[5] = 77;
    gSpriteIds[9] = 77;
    // Slot 7 has no picture, so if -1 were looked up the box would be one pixel wide instead of
    // the 12 of slot 0.
    gSpriteIds[7] = -1;
    gSpriteIds[511] = 42;
    gThingSprites[0] = makePicture (12, 10);
    gThingSprites[5] = makePicture (24, 16);
    gThingSprites[511] = makePicture (6, 4);

    struct Case
    {
        int id, slot, width, height;
    };
    const Case cases[] = {
        {77, 5, 24, 16},
        {42, 511, 6, 4},
        {300, 0, 12, 10},
        {123, 0, 12, 10},   // no slot holds it: slot 0 and its picture
        {-1, 0, 12, 10},    // -1 is not looked up, though slot 7 holds it
    };
    for (const Case &c : cases)
    {
        ActSource source = plainAct (c.id);
        source.x1 = 666;
        Act act = readOne (source, ACT_FRAMES_ARE_SPRITE_IDS);
        EXPECT_EQ (act.frame, c.slot) << c.id;
        EXPECT_EQ (act.boxX2, c.width) << c.id;
        EXPECT_EQ (act.boxY2, c.height) << c.id;
        EXPECT_EQ (act.halfWidth, c.width / 2) << c.id;
    }
}

// Slot 0 has a 12 by 10 picture here, yet the act gets the one-pixel size. This differs from an id
// that no slot holds, which does take the size of slot 0.
TEST_F (PictureTables, translatedFrameWhoseSlotHasNoPictureCountsAsAbsent)
{
    gSpriteIds[8] = 90;
    gThingSprites[0] = makePicture (12, 10);
    ActSource source = plainAct (90);
    source.x1 = 666;
    Act act = readOne (source, ACT_FRAMES_ARE_SPRITE_IDS);
    EXPECT_EQ (act.frame, 0);
    EXPECT_EQ (act.boxX2, 1);
    EXPECT_EQ (act.halfWidth, 0);
}

TEST_F (PictureTables, charactersOutsideRecordsAreSkipped)
{
    mPictures[1] = makePicture (8, 8);
    std::string text = "# acts\n\n" + actText (plainAct (1)) + " trailing words\n" + actText (plainAct (1));
    Act table[3] = {guardAct (), guardAct (), guardAct ()};
    TextStream stream (text);
    readActStream (stream.get (), table, 3, mPictures, MAX_PICTURES, ACT_FRAMES_ARE_PICTURES);
    EXPECT_EQ (table[0].frame, 1);
    EXPECT_EQ (table[1].frame, 1);
    EXPECT_EQ (table[1].length, 10);
    EXPECT_TRUE (sameBytes (table[2], guardAct ()));
}

TEST_F (PictureTables, recordsPastTheCapacityAreNotStored)
{
    std::string text;
    for (int i = 0; i < 5; i++)
        text += actText (plainAct (0)) + "\n";
    Act table[3] = {guardAct (), guardAct (), guardAct ()};
    TextStream stream (text);
    readActStream (stream.get (), table, 2, mPictures, MAX_PICTURES, ACT_FRAMES_ARE_PICTURES);
    EXPECT_EQ (table[1].length, 10);
    EXPECT_TRUE (sameBytes (table[2], guardAct ()));
    EXPECT_EQ (getc (stream.get ()), EOF);   // read on to the end
}

TEST_F (PictureTables, recordCutShortByTheEndOfTheObjectIsNotStored)
{
    std::string whole = actText (plainAct (0));
    // Cut anywhere before the last digit of the move: the record is dropped.
    for (size_t keep : {0u, 1u, 40u, 74u})
    {
        Act table[2] = {guardAct (), guardAct ()};
        // The count leaves out the bracket, so 0 keeps just '[' and 74 stops one character short
        // of the final digit. The complete record in front must be stored each time.
        TextStream stream (whole + whole.substr (0, keep + 1));
        readActStream (stream.get (), table, 2, mPictures, MAX_PICTURES, ACT_FRAMES_ARE_PICTURES);
        EXPECT_EQ (table[0].length, 10) << keep;
        EXPECT_TRUE (sameBytes (table[1], guardAct ())) << keep;
    }
    // Only the last separator missing: the record is whole.
    Act table[2] = {guardAct (), guardAct ()};
    TextStream stream (whole + whole.substr (0, 76));
    readActStream (stream.get (), table, 2, mPictures, MAX_PICTURES, ACT_FRAMES_ARE_PICTURES);
    EXPECT_EQ (table[1].length, 10);
}

TEST (DefTables, fortyGroupsFillRecordZeroAndEightWordsOfRecordOne)
{
    std::string text;
    // Group i holds i + 1, negative when i is odd: +001, -002 and so on. The occasional line break
    // shows that groups may be split over lines.
    for (int i = 0; i < 40; i++)
        text += (i % 2 ? "[-" : "[+") + digits (i + 1) + (i % 7 == 0 ? "\n" : "");
    PlayDef records[3];
    memset (records, 0x5a, sizeof records);
    // All three records hold the same bytes, so this copy serves both for the unwritten words of
    // record one and for record two.
    PlayDef guard = records[2];
    TextStream stream (text);
    readDefStream (stream.get (), records, 3);
    for (int word = 0; word < 32; word++)
        EXPECT_EQ (records[0].words[word], word % 2 ? -(word + 1) : word + 1);
    // Record one continues the count, from 33 in word 0 to -40 in word 7.
    for (int word = 0; word < 8; word++)
        EXPECT_EQ (records[1].words[word], (32 + word) % 2 ? -(33 + word) : 33 + word);
    for (int word = 8; word < 32; word++)
        EXPECT_EQ (records[1].words[word], guard.words[word]) << word;
    EXPECT_EQ (memcmp (&records[2], &guard, sizeof guard), 0);
}

TEST (DefTables, groupIsTheBracketAndASignedNumberWithoutSeparator)
{
    PlayDef record;
    memset (&record, 0, sizeof record);
    // After the bracket comes one sign character, then three digits, and anything up to the next
    // bracket is skipped. In "[0012" the first 0 stands in the sign's place, leaving 012.
    TextStream stream ("junk [ 005[-00/x[+999  [0012 [[-100");
    readDefStream (stream.get (), &record, 1);
    EXPECT_EQ (record.words[0], 5);
    EXPECT_EQ (record.words[1], 1);     // "-00/" is minus -1
    EXPECT_EQ (record.words[2], 999);
    EXPECT_EQ (record.words[3], 12);
    // "[[-10" is a group of sign '[' and "-10", then "0" outside any group.
    EXPECT_EQ (record.words[4], '-' * 100 + '1' * 10 + '0' - 5328);
    EXPECT_EQ (record.words[5], 0);
}

TEST (DefTables, recordsPastTheCapacityAreReadButNotStored)
{
    std::string text;
    // 32 words make a record, so this is four records of text for a capacity of two.
    for (int i = 0; i < 32 * 4; i++)
        text += "[+007";
    PlayDef records[3];
    memset (records, 0x33, sizeof records);
    PlayDef guard = records[2];
    TextStream stream (text);
    readDefStream (stream.get (), records, 2);
    EXPECT_EQ (records[1].words[31], 7);
    EXPECT_EQ (memcmp (&records[2], &guard, sizeof guard), 0);
    EXPECT_EQ (getc (stream.get ()), EOF);
}

TEST (DefTables, groupCutShortByTheEndKeepsItsWord)
{
    for (const char *tail : {"[", "[+", "[+0", "[+00"})
    {
        PlayDef record;
        memset (&record, 0x11, sizeof record);
        // An incomplete number must leave the earlier word value in place, not write a partial one
        // or a zero.
        int32_t old = record.words[1];
        TextStream stream (std::string ("[+004") + tail);
        readDefStream (stream.get (), &record, 1);
        EXPECT_EQ (record.words[0], 4) << tail;
        EXPECT_EQ (record.words[1], old) << tail;
    }
    PlayDef record;
    TextStream stream ("[+004[-002");   // whole at the very end
    readDefStream (stream.get (), &record, 1);
    EXPECT_EQ (record.words[1], -2);
}

TEST (DefTables, zeroCapacityStoresNothing)
{
    PlayDef record;
    memset (&record, 0x22, sizeof record);
    PlayDef guard = record;
    TextStream stream ("[+001[+002");
    readDefStream (stream.get (), &record, 0);
    EXPECT_EQ (memcmp (&record, &guard, sizeof guard), 0);
}

TEST (TrackTables, recordGivesFileTitleAndComposerAndTheTitleMayHoldBrackets)
{
    TrackInfo tracks[3];
    // Filling with 'x' leaves no zero byte, so the string comparisons below also prove that the
    // reader ends its texts, including empty ones.
    memset (tracks, 'x', sizeof tracks);
    // The title runs to the '|', which is why its brackets do not end it; the composer runs to the
    // next ']'.
    TextStream stream ("header text\n[menu.xm]Theme [Remix] one|Team Q]\n  [b.it]|]\n");
    readTrackStream (stream.get (), tracks, 3);
    EXPECT_STREQ (tracks[0].file, "menu.xm");
    EXPECT_STREQ (tracks[0].title, "Theme [Remix] one");
    EXPECT_STREQ (tracks[0].composer, "Team Q");
    EXPECT_STREQ (tracks[1].file, "b.it");
    EXPECT_STREQ (tracks[1].title, "");
    EXPECT_STREQ (tracks[1].composer, "");
    EXPECT_EQ (tracks[2].file[0], 'x');
}

TEST (TrackTables, longTextsAreCutToTheirFieldWithATerminatingZero)
{
    std::string file (40, 'f');
    std::string title (100, 't');
    std::string composer (80, 'c');
    TrackInfo tracks[2];
    // The second record shows that the surplus characters are read and dropped. Left in the
    // stream, they would spill into the fields that follow.
    TextStream stream ("[" + file + "]" + title + "|" + composer + "][next.xm]T|C]");
    readTrackStream (stream.get (), tracks, 2);
    EXPECT_EQ (std::string (tracks[0].file), std::string (31, 'f'));
    EXPECT_EQ (std::string (tracks[0].title), std::string (63, 't'));
    EXPECT_EQ (std::string (tracks[0].composer), std::string (63, 'c'));
    EXPECT_STREQ (tracks[1].file, "next.xm");
    EXPECT_STREQ (tracks[1].title, "T");
    EXPECT_STREQ (tracks[1].composer, "C");
}

TEST (TrackTables, recordsPastTheCapacityOrCutShortAreNotStored)
{
    TrackInfo tracks[3];
    memset (tracks, 'x', sizeof tracks);
    TextStream stream ("[a]A|1][b]B|2][c]C|3]");
    readTrackStream (stream.get (), tracks, 2);
    EXPECT_STREQ (tracks[1].file, "b");
    EXPECT_EQ (tracks[2].file[0], 'x');

    // The text ends inside the file, the title and the composer in turn. Without the closing ']'
    // nothing may reach the entry, not even a file name that was complete.
    for (const char *cut : {"[a", "[a]A", "[a]A|1"})
    {
        TrackInfo track;
        memset (&track, 'x', sizeof track);
        TextStream partial (cut);
        readTrackStream (partial.get (), &track, 1);
        EXPECT_EQ (track.file[0], 'x') << cut;
    }
}
